// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "platform/AbbreviationScorer.h"

#include <algorithm>

namespace platform {

namespace {

// Worth of one found character; the parts add up to 1 for a consecutive match of the same case.
constexpr double FoundWorth = 0.2;
constexpr double ConsecutiveBonus = 0.6;
constexpr double WordStartBonus = 0.5;
constexpr double SameCaseBonus = 0.2;

// Share of the score that depends on how much of the candidate the abbreviation covers.
constexpr double LengthWeight = 0.5;
constexpr double LengthWeightForLongCandidates = 0.15;

bool startsWord(const QString& text, qsizetype at) {
    if (at == 0)
        return true;
    const QChar before = text.at(at - 1);
    const QChar here = text.at(at);
    if (!before.isLetterOrNumber())
        return true;
    return before.isLower() && here.isUpper();
}

} // namespace

double scoreAbbreviation(const QString& candidate, const QString& abbreviation, double fuzziness,
                         AbbreviationScoreOptions options) {
    if (candidate == abbreviation)
        return 1.0;
    if (candidate.isEmpty() || abbreviation.isEmpty())
        return 0.0;

    const bool fuzzy = fuzziness > 0.0 && fuzziness < 1.0;
    // Per UTF-16 unit, folded one at a time: no copies of the strings are made.
    const auto indexOfFolded = [&candidate](QChar wanted, qsizetype from) -> qsizetype {
        const QChar folded = wanted.toCaseFolded();
        for (qsizetype i = from; i < candidate.size(); ++i) {
            if (candidate.at(i).toCaseFolded() == folded)
                return i;
        }
        return -1;
    };

    double worth = 0.0;
    double missFactor = 1.0;
    qsizetype found = 0;
    qsizetype from = 0;      // where the search for the next character starts
    qsizetype previous = -1; // index of the previous match
    for (qsizetype i = 0; i < abbreviation.size(); ++i) {
        const qsizetype at = indexOfFolded(abbreviation.at(i), from);
        if (at < 0) {
            if (!fuzzy)
                return 0.0;
            missFactor *= fuzziness;
            continue;
        }
        double charWorth = FoundWorth;
        if (at == previous + 1)
            charWorth += ConsecutiveBonus;
        else if (startsWord(candidate, at))
            charWorth += WordStartBonus;
        if (candidate.at(at) == abbreviation.at(i))
            charWorth += SameCaseBonus;
        worth += std::min(charWorth, 1.0);
        ++found;
        previous = at;
        from = at + 1;
    }
    if (found == 0)
        return 0.0;

    const double average = worth / static_cast<double>(abbreviation.size());
    const double coverage = std::min(1.0, static_cast<double>(found) / static_cast<double>(candidate.size()));
    const double weight = options.testFlag(AbbreviationScoreOption::LongCandidatesPenalisedLess)
                              ? LengthWeightForLongCandidates
                              : LengthWeight;
    const double score = average * ((1.0 - weight) + weight * coverage) * missFactor;
    // Only equal strings reach 1: anything else stays just below it.
    return std::clamp(score, 0.0, 0.999999);
}

} // namespace platform
