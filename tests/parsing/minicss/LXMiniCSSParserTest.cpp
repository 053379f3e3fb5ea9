// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "MiniCSSTestSupport.h"

#include "parsing/tokenizer/GMTokenizer.h"

#include <gtest/gtest.h>

namespace {

// Hears every action of the grammar and notes what it saw.
class RecordingDelegate : public GMParserDelegate {
public:
    // Answering true for every rule leaves no gap in what is recorded, so a test can compare the
    // whole list of actions instead of looking for single entries.
    bool respondsToRule(GMRuleId) const override { return true; }
    // The assembly is only read here. Nothing is popped, so the tokens of a rule set are still on
    // the stack when its own action takes the snapshot.
    void parserDidMatchRule(GMParser&, GMRuleId rule, GMAssembly& assembly) override {
        actions << LXMiniCSSRuleName(rule);
        // When bareNum is reported, the number token it matched is on top of the stack, so last()
        // is that token. For "12px" the value noted is 12, before "px" has its turn.
        if (rule == LXMiniCSSRuleBareNum)
            numbers << GMAssembly::tokenFromObject(assembly.stack().last())->doubleValue();
        if (rule == LXMiniCSSRuleRuleset)
            stacksAtRuleset << describeStack(assembly);
    }

    // Rule names in the order the actions arrived, repeats included.
    QStringList actions;
    // One value for each bareNum action, in text order.
    QList<double> numbers;
    // One line for each ruleset action, written as text at once because the stack changes as
    // parsing goes on.
    QStringList stacksAtRuleset;
};

// Keeps the verdict, the error and the recording of one parse together, so that two runs can be
// compared field by field.
struct Outcome {
    bool ok = false;
    platform::Error error;
    RecordingDelegate heard;
};

// Without a second argument the text goes through a new parser. With one, the caller's parser is
// used and keeps whatever state earlier parses left in it, which is what the reuse test needs.
Outcome parse(const QString& text, LXMiniCSSParser* reused = nullptr) {
    Outcome outcome;
    LXMiniCSSParser fresh;
    LXMiniCSSParser& parser = reused ? *reused : fresh;
    // The delegate is a member of the local outcome, so the parser may hold this pointer only
    // while this function runs.
    parser.setDelegate(&outcome.heard);
    outcome.ok = parser.parseStringError(text, &outcome.error).isValid();
    // A reused parser outlives this call. Clearing the delegate keeps it from pointing into an
    // outcome whose lifetime has ended.
    parser.setDelegate(nullptr);
    return outcome;
}

} // namespace

TEST(LXMiniCSSParser, DeclaresItsKindsAndRules) {
    LXMiniCSSParser parser;
    EXPECT_EQ(parser.startRuleName(), QStringLiteral("stylesheet"));
    // Each row is checked in both directions, literal to kind and kind to literal, so a change to
    // one mapping alone is noticed.
    const struct {
        const char* literal;
        std::int64_t kind;
    } kinds[] = {{",", 14},     {":", 15},    {"color", 16}, {"px", 23}, {"background-color", 24},
                 {"%", 26},     {"font", 27}, {"(", 30},     {"{", 31},  {"}", 34},
                 {"normal", 35}};
    for (const auto& k : kinds) {
        EXPECT_EQ(parser.tokenKindForString(QString::fromLatin1(k.literal)), k.kind) << k.literal;
        EXPECT_EQ(parser.stringForTokenKind(k.kind), QString::fromLatin1(k.literal));
    }
    // The highest kind in the rows above is 35, and kinds counted from 0 up to 35 need 36 entries.
    EXPECT_EQ(parser.tokenKindNameTab().size(), 36);
    EXPECT_EQ(LXMiniCSSRuleCount, 41);
    EXPECT_EQ(LXMiniCSSRuleName(LXMiniCSSRuleStylesheet), QStringLiteral("stylesheet"));
    EXPECT_EQ(LXMiniCSSRuleName(LXMiniCSSRuleBackgroundColor), QStringLiteral("backgroundColor"));
    EXPECT_EQ(LXMiniCSSRuleName(LXMiniCSSRuleUnderline), QStringLiteral("underline"));
    // The count is not itself a rule. In Qt a null string equals an empty one, so this check
    // accepts either as the answer.
    EXPECT_EQ(LXMiniCSSRuleName(LXMiniCSSRuleCount), QString());
}

TEST(LXMiniCSSParser, TextWithoutRulesSendsOnlyTheStylesheetAction) {
    // No text, white space alone and comments alone all count as a valid stylesheet with no rule
    // sets. Comparing the full list also shows that no selector or declaration action slips out.
    for (const char* text : {"", "  \n\t ", "// a note\n/* a block\n   of lines */\n"}) {
        const Outcome outcome = parse(QString::fromUtf8(text));
        EXPECT_TRUE(outcome.ok) << text;
        EXPECT_EQ(outcome.heard.actions, QStringList{QStringLiteral("stylesheet")}) << text;
    }
}

TEST(LXMiniCSSParser, SelectorsJoinedByACommaShareOneBlock) {
    const Outcome outcome = parse(QStringLiteral(".a, .b { color: #ff0000; }"));
    ASSERT_TRUE(outcome.ok);
    EXPECT_EQ(outcome.heard.actions.count(QStringLiteral("selector")), 2);
    // The first selector stands alone and only ".b" follows a comma, hence two selector actions
    // but one commaSelector. The closing "}" is also absent from the stack text expected below.
    EXPECT_EQ(outcome.heard.actions.count(QStringLiteral("commaSelector")), 1);
    // Only kept tokens reach the stack: the comma and the ";" are dropped.
    EXPECT_EQ(outcome.heard.stacksAtRuleset, QStringList{QStringLiteral(".a .b { color : #ff0000")});
}

TEST(LXMiniCSSParser, SendsInnerActionsBeforeOuterOnes) {
    const Outcome outcome = parse(QStringLiteral(".a { font-size: 12px; }"));
    ASSERT_TRUE(outcome.ok);
    // The order is a contract for any delegate that works on the stack: bareNum and px come before
    // pixelValue, and that before expr, so a rule finds its parts already handled when its own
    // action arrives.
    const QStringList expected = {
        QStringLiteral("selector"),   QStringLiteral("selectors"),   QStringLiteral("fontSize"),
        QStringLiteral("property"),   QStringLiteral("bareNum"),     QStringLiteral("px"),
        QStringLiteral("pixelValue"), QStringLiteral("expr"),        QStringLiteral("normalDecl"),
        QStringLiteral("decl"),       QStringLiteral("actualDecls"), QStringLiteral("decls"),
        QStringLiteral("ruleset"),    QStringLiteral("stylesheet"),
    };
    // Since rules are tried before they are run, comparing the complete list also proves that a
    // trial match sends no action of its own. Otherwise names would appear twice.
    EXPECT_EQ(outcome.heard.actions, expected);
}

TEST(LXMiniCSSParser, AcceptsTheDialectAndRejectsWhatItLacks) {
    // A fault is reported at the first token the grammar could not take, with the message of
    // the last rule that failed there: every rule is tried before it is run, and the real pass
    // fails only at the first token of the rule set that holds the fault.
    const struct {
        const char* text;
        // Rows that parse leave the remaining fields blank, because nothing after the verdict is
        // checked for them.
        bool parses;
        // Some messages end in a line break of their own. The check adds another, so for those the
        // reason must hold an empty line after the message.
        const char* message;
        const char* found;
        quint64 line;
        // Lines and columns count from 1. In ".a { color: #ff0000 }" the number fills columns 13
        // to 19 and a space follows, so the "}" is found at column 21.
        quint64 column;
    } rows[] = {
        {".a { font: 12px Menlo; }", true, "", "", 0, 0},
        {".a { font: bold italic 12px \"Menlo\", monospace; }", true, "", "", 0, 0},
        {".a { font: normal underline 9px 'x y'; }", true, "", "", 0, 0},
        {".a { color: \"red\"; }", true, "", "", 0, 0},
        {".a { color: rgb(50%, 10, 0); }", true, "", "", 0, 0},
        {".a { background: rgba(1, 2, 3, 0.5); font-style: bold italic; }", true, "", "", 0, 0},
        {".a {}", true, "", "", 0, 0},
        {".a { font-family: \"DejaVu Serif\"; font-size: 10 px; }", true, "", "", 0, 0},
        // The last declaration lacks its ";".
        {".a { color: #ff0000 }", false, "Expected : ;\n", "}", 1, 21},
        // So does one before another, on the line above the token that shows it.
        {".a {\n  color: #000000\n  background: #ffffff;\n}", false, "Expected : ;\n", "background", 3, 3},
        // A font needs its pixel size before the family.
        {".ok { color: #000000; }\n.a {\n  font: Menlo;\n}", false, "Expected : Number\n", "Menlo", 3, 9},
        {".a { color: red; }", false, "No viable alternative found in rule 'expr'.", "red", 1, 13},
        {".a { colour: #000000; }", false, "Expected : }\n", "colour", 1, 6},
        {".a { color: rgba(1, 2, 3); }", false, "Expected : ,\n", ")", 1, 25},
        // "#" starts a number; without hexadecimal digits it is a symbol.
        {"#x { color: #000000; }", false, "Expected : \u00abEOF\u00bb\n", "#", 1, 1},
        {".a .b { }", false, "Expected : {\n", ".b", 1, 4},
        {".a { color: #000000; } }", false, "Expected : \u00abEOF\u00bb\n", "}", 1, 24},
        // The end of the text stands after its last character.
        {".a { color: #000000;", false, "Expected : }\n", "\u00abEOF\u00bb", 1, 21},
        {".a {\n  color: #000000;\n", false, "Expected : }\n", "\u00abEOF\u00bb", 3, 1},
    };
    for (const auto& row : rows) {
        // Names the stylesheet in each failure message, as all rows share the same checks.
        SCOPED_TRACE(row.text);
        const Outcome outcome = parse(QString::fromUtf8(row.text));
        EXPECT_EQ(outcome.ok, row.parses);
        if (row.parses)
            continue;
        const QString reason = outcome.error.failureReason;
        EXPECT_EQ(outcome.error.domain, QStringLiteral("GramletErrorDomain"));
        EXPECT_EQ(outcome.error.code, 1);
        EXPECT_EQ(outcome.error.userInfo.value(GMParser::errorDescriptionKey()).toString(),
                  QStringLiteral("Failed to match next input token"));
        EXPECT_TRUE(reason.startsWith(QStringLiteral("Line : %1\nNear : ").arg(row.line)))
            << reason.toStdString();
        // The line breaks on both sides make the message match from the start of a line, so a
        // longer line that merely ends with it does not pass.
        EXPECT_TRUE(reason.contains(QLatin1Char('\n') + QString::fromUtf8(row.message) + QLatin1Char('\n')))
            << reason.toStdString();
        EXPECT_TRUE(reason.endsWith(QStringLiteral("Found : ") + QString::fromUtf8(row.found)))
            << reason.toStdString();
        // A missing key would read as 0 here, and failing rows have lines and columns of at least
        // 1, so an absent entry cannot pass unnoticed.
        EXPECT_EQ(outcome.error.userInfo.value(GMParser::errorLineNumberKey()).toULongLong(), row.line);
        EXPECT_EQ(outcome.error.userInfo.value(GMParser::errorColumnNumberKey()).toULongLong(), row.column);
    }
}

TEST(LXMiniCSSParser, HashNumbersAreHexadecimalWithoutShorthand) {
    const Outcome outcome =
        parse(QStringLiteral(".a { color: #abc; background: #ff8800; font-size: 12px; }"));
    ASSERT_TRUE(outcome.ok);
    // "#abc" gives 0xabc, which is 2748, and not 0xaabbcc. The last entry shows that a number
    // without "#" is still read as decimal.
    EXPECT_EQ(outcome.heard.numbers, (QList<double>{0xabc, 0xff8800, 12}));
}

TEST(LXMiniCSSParser, AParserUsedAgainBehavesAsANewOne) {
    const QString first = QStringLiteral(".a, .b { color: #ff0000; font: bold 12px Menlo; }");
    // The second text fails in its second rule set, after the first one has been accepted, so the
    // parser is left in the middle of a stylesheet.
    const QString second = QStringLiteral(".c { background-color: rgb(1, 2, 3); }\n.d { color: red; }");
    LXMiniCSSParser reused;
    // Alternating the two texts over several rounds covers a good parse after a failed one as well
    // as a failed one after a good one.
    for (int round = 0; round < 3; ++round) {
        for (const QString& text : {first, second}) {
            const Outcome again = parse(text, &reused);
            const Outcome fresh = parse(text);
            EXPECT_EQ(again.ok, fresh.ok);
            EXPECT_EQ(again.heard.actions, fresh.heard.actions);
            // Tokens left over from the previous text would show up at the front of these
            // snapshots.
            EXPECT_EQ(again.heard.stacksAtRuleset, fresh.heard.stacksAtRuleset);
            EXPECT_EQ(again.error.failureReason, fresh.error.failureReason);
        }
    }
    // After a parse the tokenizer holds no text.
    ASSERT_TRUE(reused.tokenizer());
    // The last text parsed was the failing one, so the tokenizer lets go of its text after an
    // error too.
    EXPECT_TRUE(reused.tokenizer()->string().isEmpty());
}
