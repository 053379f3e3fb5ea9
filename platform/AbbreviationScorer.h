// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include <QFlags>
#include <QString>

namespace platform {

enum class AbbreviationScoreOption : unsigned {
    None = 0,
    // Long candidates lose less for the characters the abbreviation leaves out, so that
    // "imp" still rates "importas" close to "import".
    LongCandidatesPenalisedLess = 1u << 0,
};
Q_DECLARE_FLAGS(AbbreviationScoreOptions, AbbreviationScoreOption)

// How well `abbreviation` abbreviates `candidate`, from 0 (no match) to 1 (the strings are equal).
//
// The abbreviation's characters are looked for in order in the candidate, ignoring case. Each
// found character is worth more when it follows the previous match directly (or starts the
// candidate), when it starts a word ("_x", ".x", a camel hump) and when its case agrees. The
// average worth is then scaled down by the share of the candidate the abbreviation leaves
// unmatched (less so with LongCandidatesPenalisedLess).
//
// `fuzziness` decides what an abbreviation character the candidate lacks does: a value strictly
// between 0 and 1 keeps the match and multiplies the score by that value for each such character
// (0.9 costs a tenth per missing character, on top of the character being worth nothing); any
// other value makes a missing character fail the match.
double scoreAbbreviation(const QString& candidate, const QString& abbreviation, double fuzziness,
                         AbbreviationScoreOptions options = AbbreviationScoreOption::None);

} // namespace platform

Q_DECLARE_OPERATORS_FOR_FLAGS(platform::AbbreviationScoreOptions)
