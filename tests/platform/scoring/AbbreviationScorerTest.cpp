// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "platform/AbbreviationScorer.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {
// Pins down the abbreviation scorer by its properties: 1 for equal strings, 0 for no match, and a
// sensible order in between. Few exact scores are expected, so the formula may change as long as
// the rankings and the limits hold. Most calls pass the candidate first and the abbreviation
// second, followed by a fuzziness: Strict rejects a missing character, while Fuzzy lets it lower
// the score.
constexpr double Fuzzy = 0.9;
constexpr double Strict = 1.0;
const AbbreviationScoreOptions LongFriendly = AbbreviationScoreOption::LongCandidatesPenalisedLess;
} // namespace

TEST(AbbreviationScorer, EqualStringsScoreOneAndNothingElseDoes) {
    EXPECT_EQ(scoreAbbreviation("import", "import", Strict), 1.0);
    EXPECT_EQ(scoreAbbreviation("import", "import", Fuzzy, LongFriendly), 1.0);
    // Two empty strings count as equal, although an empty string on one side only scores 0.
    EXPECT_EQ(scoreAbbreviation("", "", Fuzzy), 1.0);
    EXPECT_LT(scoreAbbreviation("Import", "import", Fuzzy), 1.0); // case differs
    // Even with the option that eases the length penalty, one extra letter must keep the score
    // below 1.
    EXPECT_LT(scoreAbbreviation("imports", "import", Fuzzy, LongFriendly), 1.0);
    EXPECT_LT(scoreAbbreviation("import", "imports", Fuzzy), 1.0);
}

TEST(AbbreviationScorer, NoMatchScoresZero) {
    struct Case {
        const char* candidate;
        const char* abbreviation;
        double fuzziness;
    };
    // A fuzziness of 0.0 or 1.5 lies outside the usable range and must act like Strict, so "dx"
    // fails on its missing "x" just as it does at 1.0.
    const Case cases[] = {
        {"define", "xyz", Fuzzy},                           // not one character found
        {"define", "", Fuzzy},                              // nothing to match
        {"", "de", Fuzzy},        {"define", "dx", Strict}, // a missing character fails a strict match
        {"define", "ed", Strict},                           // order matters
        {"define", "dx", 0.0},                              // out-of-range fuzziness is strict
        {"define", "dx", 1.5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(scoreAbbreviation(c.candidate, c.abbreviation, c.fuzziness), 0.0)
            << c.candidate << " / " << c.abbreviation << " / " << c.fuzziness;
}

TEST(AbbreviationScorer, PrefixesOfCompletionCandidatesClearTheKeepThreshold) {
    // The completion list keeps candidates at 0.5 or more with fuzziness 0.9.
    const char* kept[][2] = {
        {"define", "de"},    {"__debug__", "de"}, {"isinstance", "isin"}, {"os.path", "path"},
        {"import", "imprt"}, {"getattr", "get"},  {"readLines", "rl"},    {"print", "p"},
    };
    for (auto& c : kept) {
        const double score = scoreAbbreviation(c[0], c[1], Fuzzy);
        EXPECT_GE(score, 0.5) << c[0] << " / " << c[1];
        EXPECT_LT(score, 1.0) << c[0] << " / " << c[1];
    }
    // One of two characters missing is enough to drop below the threshold, so "dx" would not be
    // kept for "define".
    EXPECT_LT(scoreAbbreviation("define", "dx", Fuzzy), 0.5);
    EXPECT_LT(scoreAbbreviation("isinstance", "zq", Fuzzy), 0.5);
}

TEST(AbbreviationScorer, BetterAbbreviationsScoreHigher) {
    struct Case {
        const char* better[2];
        const char* worse[2];
        const char* why;
    };
    // Each row changes one thing and compares two scores, so a failure names the rule that broke.
    // In the third row, for instance, both abbreviations have two letters, but "n" starts a word
    // in "get_name" while "m" sits inside "genome".
    const Case cases[] = {
        {{"define", "de"}, {"delete_file", "de"}, "shorter candidate covers more"},
        {{"define", "def"}, {"define", "dfn"}, "consecutive beats scattered"},
        {{"get_name", "gn"}, {"genome", "gm"}, "word start beats mid-word"},
        {{"getName", "gN"}, {"getname", "gN"}, "camel hump is a word start"},
        {{"define", "de"}, {"define", "DE"}, "same case beats other case"},
        {{"define", "de"}, {"define", "dxe"}, "a missing character costs"},
        {{"define", "dxe"}, {"define", "dxye"}, "each missing character costs"},
        {{"define", "de"}, {"xdefine", "de"}, "the candidate's start counts as a consecutive match"},
    };
    for (const Case& c : cases)
        EXPECT_GT(scoreAbbreviation(c.better[0], c.better[1], Fuzzy),
                  scoreAbbreviation(c.worse[0], c.worse[1], Fuzzy))
            << c.why;
}

TEST(AbbreviationScorer, FuzzinessKeepsMatchesWithMissingCharacters) {
    // The "x" is not in "define", so the score rests on "d" and "e" less the cost of one missing
    // character. It is the reference for the looser and stricter values below.
    const double one = scoreAbbreviation("define", "dxe", Fuzzy);
    EXPECT_GT(one, 0.0);
    EXPECT_EQ(scoreAbbreviation("define", "dxe", Strict), 0.0);
    // A looser fuzziness keeps more of the score.
    EXPECT_GT(scoreAbbreviation("define", "dxe", 0.95), one);
    EXPECT_LT(scoreAbbreviation("define", "dxe", 0.5), one);
    // An abbreviation longer than the candidate only matches fuzzily.
    EXPECT_EQ(scoreAbbreviation("def", "deff", Strict), 0.0);
    // Three of the four characters match and the second "f" finds nothing left, yet the score must
    // stay above one half.
    EXPECT_GT(scoreAbbreviation("def", "deff", Fuzzy), 0.5);
}

TEST(AbbreviationScorer, LongCandidateOptionLessensTheLengthPenalty) {
    const double plain = scoreAbbreviation("importas", "imp", Fuzzy);
    const double lenient = scoreAbbreviation("importas", "imp", Fuzzy, LongFriendly);
    EXPECT_GT(lenient, plain);
    // The gap between a short and a long candidate narrows.
    const double shortPlain = scoreAbbreviation("impo", "imp", Fuzzy);
    const double shortLenient = scoreAbbreviation("impo", "imp", Fuzzy, LongFriendly);
    // The option lifts both scores, but the longer candidate by more, so the lead of "impo" over
    // "importas" must shrink.
    EXPECT_LT(shortLenient - lenient, shortPlain - plain);
    // The option does not make a missing match appear.
    EXPECT_EQ(scoreAbbreviation("importas", "zz", Fuzzy, LongFriendly), 0.0);
}

TEST(AbbreviationScorer, ScoresStayInRangeForUnusualText) {
    // Text where characters, code units and case forms do not line up one to one: letters that
    // grow when folded, a ligature, and symbols outside the basic plane that take two code units
    // each.
    const QString texts[] = {QString(),
                             QStringLiteral("ß"),
                             QStringLiteral("Straße"),
                             QStringLiteral("ﬁle"),
                             QStringLiteral("😀x😀"),
                             QStringLiteral("a_b_c_d_e_f")};
    // Tries each text as candidate and as abbreviation, 36 pairs in all, including the empty
    // string on either side.
    for (const QString& candidate : texts)
        for (const QString& abbreviation : texts) {
            const double score = scoreAbbreviation(candidate, abbreviation, Fuzzy, LongFriendly);
            EXPECT_GE(score, 0.0);
            EXPECT_LE(score, 1.0);
            // The same text on both sides may score exactly 1; different texts must stay below it.
            if (candidate != abbreviation) {
                EXPECT_LT(score, 1.0);
            }
        }
    // Only asks for some match: "stra" is found in the other case, however the last letter is
    // treated.
    EXPECT_GT(scoreAbbreviation(QStringLiteral("STRASSE"), QStringLiteral("straß"), Fuzzy), 0.0);
}
