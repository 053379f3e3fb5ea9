// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// The generated kind and rule tables of the Python grammar hold together: every kind once,
// the group sizes the rules rely on, and the kinds that other code and themes know by number.
#include "parsing/grammars/python/LXPythonTables.h"

#include <QSet>
#include <QString>

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

using namespace LXPythonTables;

namespace {

// Checks the constant tables `kinds` and `rules` against numbers and literals written out here, so
// a change to either table has to be matched by these expectations. The tests by literal turn an
// entry's UTF-16 text into a QString and scan `kinds` for it; the others walk a table from end to
// end. The first two tests complete each other: one finds distinct kinds with 14 and 416 as their
// ends, the other group sizes that add up to 403, which is 416 - 14 + 1, so no number in between
// is unused.
QString literalOf(const KindEntry& entry) {
    return QString::fromUtf16(entry.literal);
}

// Scans from the front and compares case-sensitively, giving nullptr when no entry has the
// literal. The pointer leads into the table itself, so a caller can step on to the entries behind
// it, as the prefix test does.
const KindEntry* findLiteral(const QString& literal) {
    for (const KindEntry& entry : kinds) {
        if (literalOf(entry) == literal)
            return &entry;
    }
    return nullptr;
}

} // namespace

// The entries need not stand in ascending order of kind: the ordered set finds the lowest and the
// highest wherever they are. `groupOf` works from the number alone and must agree with the group
// stored in the entry.
TEST(LXPythonTables, KindsRunFrom14OnEachOnceWithDistinctLiterals) {
    std::set<std::int64_t> seenKinds;
    QSet<QString> seenLiterals;
    for (const KindEntry& entry : kinds) {
        EXPECT_TRUE(seenKinds.insert(entry.kind).second) << entry.kind;
        EXPECT_FALSE(seenLiterals.contains(literalOf(entry))) << literalOf(entry).toStdString();
        seenLiterals.insert(literalOf(entry));
        EXPECT_EQ(groupOf(entry.kind), entry.group);
    }
    // 14 to 358 for good, and those added since from 359 on.
    ASSERT_EQ(seenKinds.size(), std::size_t(kindCount));
    EXPECT_EQ(*seenKinds.begin(), 14);
    EXPECT_EQ(*seenKinds.rbegin(), lastKind);
    EXPECT_EQ(lastKind, 416);
    // 13 and 417 are the nearest numbers outside the range, and a negative kind must get the same
    // answer.
    EXPECT_EQ(groupOf(13), Group::None);
    EXPECT_EQ(groupOf(lastKind + 1), Group::None);
    EXPECT_EQ(groupOf(-1), Group::None);
}

TEST(LXPythonTables, GroupsHaveTheirSizesAndAreContiguous) {
    const std::map<Group, int> expected = {
        {Group::Keyword, 30},         {Group::Definition, 2},        {Group::Constant, 3},
        {Group::LanguageVariable, 1}, {Group::LanguageFunction, 10}, {Group::Builtin, 229},
        {Group::Braces, 6},           {Group::Separators, 5},        {Group::TripleQuote, 2},
        {Group::PdbPrompt, 1},        {Group::DocString, 2},         {Group::PrefixedString, 112},
    };
    std::map<Group, int> sizes;
    std::set<Group> closed;
    Group previous = Group::None;
    for (const KindEntry& entry : kinds) {
        // A group is closed once another one begins. In the order Keyword, Definition, Keyword the
        // third entry fails, because Keyword went into `closed` when Definition started.
        if (entry.group != previous) {
            EXPECT_FALSE(closed.count(entry.group)) << "group split at kind " << entry.kind;
            closed.insert(previous);
            previous = entry.group;
        }
        ++sizes[entry.group];
    }
    // Comparing whole maps also catches a group that is present on one side only, not just a wrong
    // count.
    EXPECT_EQ(sizes, expected);
}

// The literal of a string kind is its opening and closing marks joined by a comma, so r"," is the
// kind of r"abc". A bare ''' or """ has a kind apart from the string it would delimit: 217 against
// 51 for the single quotes.
TEST(LXPythonTables, QuotedKindsKeepTheirNumbers) {
    const std::map<QString, std::int64_t> known = {
        {QStringLiteral("__init__"), 36},
        {QStringLiteral("True"), 28},
        {QStringLiteral("False"), 140},
        {QStringLiteral("None"), 89},
        {QStringLiteral("print"), 246},
        {QStringLiteral("(Pdb)"), 130},
        {QStringLiteral("from"), 294},
        {QStringLiteral("raise"), 216},
        {QStringLiteral("zip"), 265},
        {QStringLiteral("class"), 162},
        {QStringLiteral("def"), 196},
        {QStringLiteral("'''"), 217},
        {QStringLiteral("\"\"\""), 327},
        {QStringLiteral("''','''"), 51},
        {QStringLiteral("\"\"\",\"\"\""), 202},
        {QStringLiteral("r\",\""), 332},
        {QStringLiteral("ur''','''"), 241},
        {QStringLiteral("BR\"\"\",\"\"\""), 95},
        {QStringLiteral("BR''','''"), 214},
        // Kinds added since, after 358.
        {QStringLiteral("async"), 359},
        {QStringLiteral("await"), 360},
        {QStringLiteral("f\",\""), 361},
        {QStringLiteral("RB''','''"), 416},
        // Corrected spellings keep the numbers of the names they replace.
        {QStringLiteral("IsADirectoryError"), 194},
        {QStringLiteral("ZeroDivisionError"), 192},
    };
    for (const auto& [literal, kind] : known) {
        const KindEntry* entry = findLiteral(literal);
        // Ends the test at a missing literal, since the next line reads through the pointer.
        ASSERT_NE(entry, nullptr) << literal.toStdString();
        EXPECT_EQ(entry->kind, kind) << literal.toStdString();
    }
    // The replaced spellings must be gone rather than kept as second entries, and "true" shows
    // that a literal matches only in its own case.
    EXPECT_EQ(findLiteral(QStringLiteral("IsADirectoryErrorError")), nullptr);
    EXPECT_EQ(findLiteral(QStringLiteral("ZeroDivision")), nullptr);
    EXPECT_EQ(findLiteral(QStringLiteral("true")), nullptr);
}

// Two sets of 14 prefixes with 4 quote forms each make the 112 entries of the PrefixedString
// group.
TEST(LXPythonTables, PrefixedStringKindsPairEveryPrefixWithEveryQuote) {
    // The prefixes of old, then those of today's language (f-strings, and "rb" in every case
    // and order), each set once with every quote form.
    const std::vector<const char*> sets[] = {
        {"r", "u", "ur", "R", "U", "UR", "Ur", "uR", "b", "B", "br", "Br", "bR", "BR"},
        {"f", "F", "fr", "fR", "Fr", "FR", "rf", "rF", "Rf", "RF", "rb", "rB", "Rb", "RB"},
    };
    const char* quotes[] = {"\"", "\"\"\"", "'", "'''"};
    // Runs on through all three loops without a reset, so an entry's place is 56 * set + 14 *
    // quote + prefix. For rb"," that is 56 + 0 + 10 = 66.
    int index = 0;
    // The data lists them in the order the string rule tests them: quote form, then prefix.
    const KindEntry* first = findLiteral(QStringLiteral("r\",\""));
    ASSERT_NE(first, nullptr);
    for (const std::vector<const char*>& prefixes : sets) {
        for (const char* quote : quotes) {
            for (const char* prefix : prefixes) {
                const QString q = QString::fromLatin1(quote);
                const QString literal = QString::fromLatin1(prefix) + q + u',' + q;
                EXPECT_EQ(literalOf(first[index]), literal);
                EXPECT_EQ(first[index].group, Group::PrefixedString);
                ++index;
            }
        }
    }
}

// A rule of kind 0 matches no single fixed token. Interior rules must have 0, while a leaf may
// have either.
TEST(LXPythonTables, RulesSplitIntoLeavesAndInteriorsWithUniqueNames) {
    std::set<std::string> names;
    int leaves = 0;
    int oneTokenLeaves = 0;
    for (int i = 0; i < ruleCount; ++i) {
        const RuleEntry& entry = rules[i];
        // The set holds std::string, so names are compared by their characters and not by pointer.
        EXPECT_TRUE(names.insert(entry.name).second) << entry.name;
        if (entry.isLeaf) {
            ++leaves;
            if (entry.kind != 0)
                ++oneTokenLeaves;
        } else {
            EXPECT_EQ(entry.kind, 0) << entry.name;
        }
    }
    EXPECT_EQ(ruleCount, 177);
    EXPECT_EQ(leaves, 154);
    EXPECT_EQ(ruleCount - leaves, 23);
    // All but className, functionName and pdbError match one token of a fixed kind.
    EXPECT_EQ(oneTokenLeaves, 151);

    // Looking a rule up by its enumerator must reach the row of the same name; these samples fail
    // if the enumeration and the table get out of step.
    EXPECT_STREQ(rule(Rule::program).name, "program");
    EXPECT_STREQ(rule(Rule::bigBbigRSingleSingleStr).name, "bigBbigRSingleSingleStr");
    EXPECT_EQ(rule(Rule::bigBbigRSingleSingleStr).kind, 214);
    EXPECT_STREQ(rule(Rule::bigRbigBSingleSingleStr).name, "bigRbigBSingleSingleStr");
    EXPECT_EQ(rule(Rule::fDoubleStr).kind, 361);
    EXPECT_EQ(rule(Rule::initFunction).kind, 36);
    // Kind 4 lies below the table's first kind, 14: it is what the tokenizer tests see for words
    // without an entry of their own, such as my_var.
    EXPECT_EQ(rule(Rule::identifier).kind, 4);
    EXPECT_TRUE(rule(Rule::pdbError).isLeaf);
    EXPECT_FALSE(rule(Rule::constant).isLeaf);
    EXPECT_FALSE(rule(Rule::tripleQuote).isLeaf);
    EXPECT_TRUE(rule(Rule::tripleDoubleQuote).isLeaf);
}
