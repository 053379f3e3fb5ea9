// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// The Python grammar's tokenizer set-up: what text becomes which tokens of which kinds, and
// that applying the set-up at every parse, on the same tokenizer, changes nothing.
#include "parsing/grammars/python/LXPythonParser.h"
#include "parsing/grammars/python/LXRuleEventRecorder.h"
#include "parsing/tokenizer/GMCommentState.h"
#include "parsing/tokenizer/GMDelimitState.h"
#include "parsing/tokenizer/GMSymbolState.h"
#include "parsing/tokenizer/GMTokenizer.h"
#include "parsing/tokenizer/GMURLState.h"
#include "parsing/tokenizer/GMWhitespaceState.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

#include <cmath>

namespace {

const char* typeName(std::int64_t type) {
    switch (type) {
    case GMTokenTypeNumber:
        return "Number";
    case GMTokenTypeQuotedString:
        return "Quoted";
    case GMTokenTypeSymbol:
        return "Symbol";
    case GMTokenTypeWord:
        return "Word";
    case GMTokenTypeWhitespace:
        return "Space";
    case GMTokenTypeComment:
        return "Comment";
    case GMTokenTypeDelimitedString:
        return "Delimited";
    case GMTokenTypeURL:
        return "URL";
    case GMTokenTypeEmail:
        return "Email";
    default:
        return "Invalid";
    }
}

// "Type/kind text" for every token of `text`, whitespace included, with the parser's kinds.
QStringList tokensOf(LXPythonParser& parser, const QString& text) {
    GMTokenizer& tokenizer = *parser.tokenizer();
    tokenizer.whitespaceState()->setReportsWhitespaceTokens(true);
    tokenizer.setString(text);
    QStringList out;
    for (GMTokenPtr token = tokenizer.nextToken(); !token->isEOF(); token = tokenizer.nextToken())
        out << QStringLiteral("%1/%2 %3")
                   .arg(QLatin1String(typeName(token->tokenType())))
                   .arg(parser.tokenKindForToken(*token))
                   .arg(token->stringValue());
    return out;
}

std::string joined(const QStringList& list) {
    return list.join(QStringLiteral(" | ")).toStdString();
}

// A parser whose tokenizer carries the Python set-up (applied by a first parse).
struct ConfiguredParser {
    LXPythonParser parser;
    ConfiguredParser() { parser.parseStringError(QString(), nullptr); }
};

struct TokenRow {
    const char* text;
    QStringList tokens;
};

} // namespace

TEST(LXPythonTokenizer, TextBecomesTokensOfTheGrammarKinds) {
    const TokenRow rows[] = {
        // Names: "_" belongs to words, "-" and "'" do not.
        {"__init__", {"Word/36 __init__"}},
        {"my_var", {"Word/4 my_var"}},
        {"_x", {"Word/4 _x"}},
        {"a-b", {"Word/4 a", "Symbol/3 -", "Word/4 b"}},
        {"it's", {"Word/4 it", "Quoted/2 's"}},
        // Case matters; built-in names and keywords have kinds, other words do not.
        {"True true", {"Word/28 True", "Space/5  ", "Word/4 true"}},
        {"print printer", {"Word/246 print", "Space/5  ", "Word/4 printer"}},
        {"IsADirectoryError ZeroDivisionError",
         {"Word/194 IsADirectoryError", "Space/5  ", "Word/192 ZeroDivisionError"}},
        // Floor division is an operator; "#" starts a comment to the end of its line.
        {"a//b", {"Word/4 a", "Symbol/3 //", "Word/4 b"}},
        {"a //= b", {"Word/4 a", "Space/5  ", "Symbol/3 //=", "Space/5  ", "Word/4 b"}},
        {"x # note\ny", {"Word/4 x", "Space/5  ", "Comment/6 # note", "Space/5 \n", "Word/4 y"}},
        {"/* c */",
         {"Symbol/3 /", "Symbol/3 *", "Space/5  ", "Word/4 c", "Space/5  ", "Symbol/3 *", "Symbol/3 /"}},
        {"x**=2", {"Word/4 x", "Symbol/3 **=", "Number/1 2"}},
        // A minus is an operator, never part of the number after it.
        {"-x -1", {"Symbol/3 -", "Word/4 x", "Space/5  ", "Symbol/3 -", "Number/1 1"}},
        {"x-1", {"Word/4 x", "Symbol/3 -", "Number/1 1"}},
        {"x-=1", {"Word/4 x", "Symbol/3 -=", "Number/1 1"}},
        {"(y:=f)->x@=z",
         {"Symbol/149 (", "Word/4 y", "Symbol/3 :=", "Word/4 f", "Symbol/152 )", "Symbol/3 ->", "Word/4 x",
          "Symbol/3 @=", "Word/4 z"}},
        {"x[...]", {"Word/4 x", "Symbol/247 [", "Symbol/3 ...", "Symbol/253 ]"}},
        {"a.b", {"Word/4 a", "Symbol/165 .", "Word/4 b"}},
        // Numbers as the language writes them.
        {"1e3 1e-6 1.5E-3 24. .5 1.e5",
         {"Number/1 1e3", "Space/5  ", "Number/1 1e-6", "Space/5  ", "Number/1 1.5E-3", "Space/5  ",
          "Number/1 24.", "Space/5  ", "Number/1 .5", "Space/5  ", "Number/1 1.e5"}},
        {"0xffff_ffff 999_999_999 0x_FF 0XFF 0O17 0B1",
         {"Number/1 0xffff_ffff", "Space/5  ", "Number/1 999_999_999", "Space/5  ", "Number/1 0x_FF",
          "Space/5  ", "Number/1 0XFF", "Space/5  ", "Number/1 0O17", "Space/5  ", "Number/1 0B1"}},
        {"1j 1_000j 1.5J 0x1j",
         {"Number/1 1j", "Space/5  ", "Number/1 1_000j", "Space/5  ", "Number/1 1.5J", "Space/5  ",
          "Number/1 0x1", "Word/4 j"}},
        // What is no part of a number starts the next token.
        {"1_ 1__0 1e 1e+x 0b102 0x",
         {"Number/1 1", "Word/4 _", "Space/5  ", "Number/1 1", "Word/4 __0", "Space/5  ", "Number/1 1",
          "Word/4 e", "Space/5  ", "Number/1 1", "Word/4 e", "Symbol/3 +", "Word/4 x", "Space/5  ",
          "Number/1 0b10", "Number/1 2", "Space/5  ", "Number/1 0", "Word/4 x"}},
        // Strings: prefixed and triple-quoted ones are delimited strings of their own kinds.
        {"r\"a\\\"b\"", {"Delimited/332 r\"a\\\"b\""}},
        {"BR\"\"\"a\"\"\"", {"Delimited/95 BR\"\"\"a\"\"\""}},
        {"ur'''a'''", {"Delimited/241 ur'''a'''"}},
        {"\"\"\"a\nb\"\"\"", {"Delimited/202 \"\"\"a\nb\"\"\""}},
        {"'''a'''", {"Delimited/51 '''a'''"}},
        {"'a' \"b\"", {"Quoted/2 'a'", "Space/5  ", "Quoted/2 \"b\""}},
        // Every prefix of the language, empty strings too.
        {"f\"x\"", {"Delimited/361 f\"x\""}},
        {"rb\"x\"", {"Delimited/371 rb\"x\""}},
        {"Rb'x' FR'''y'''", {"Delimited/401 Rb'x'", "Space/5  ", "Delimited/408 FR'''y'''"}},
        {"b'' u\"\" r''",
         {"Delimited/211 b''", "Space/5  ", "Delimited/339 u\"\"", "Space/5  ", "Delimited/104 r''"}},
        {"''", {"Quoted/2 ''"}},
        {"\"\"\"\"\"\"x", {"Delimited/202 \"\"\"\"\"\"", "Word/4 x"}},
        // Letters that make no prefix begin a word.
        {"ub'x' fb'y'", {"Word/4 ub", "Quoted/2 'x'", "Space/5  ", "Word/4 fb", "Quoted/2 'y'"}},
        // A string in one quote ends with its line when its quote is not closed, unless a
        // backslash carries it over; the text after it is code again.
        {"r\"a\nb\"", {"Delimited/332 r\"a", "Space/5 \n", "Delimited/77 b\""}},
        {"x = 'abc\ny = 1",
         {"Word/4 x", "Space/5  ", "Symbol/3 =", "Space/5  ", "Quoted/2 'abc", "Space/5 \n", "Word/4 y",
          "Space/5  ", "Symbol/3 =", "Space/5  ", "Number/1 1"}},
        {"'a\\\nb' c", {"Quoted/2 'a\\\nb'", "Space/5  ", "Word/4 c"}},
        {"'a\\\r\nb'", {"Quoted/2 'a\\\r\nb'"}},
        {"f\"{'\"'}\"\nz", {"Delimited/361 f\"{'\"", "Quoted/2 '}\"", "Space/5 \n", "Word/4 z"}},
        // A backslash takes the next character, in raw strings too.
        {"r'\\'' x", {"Delimited/104 r'\\''", "Space/5  ", "Word/4 x"}},
        {"r\"abc", {"Delimited/332 r\"abc"}},
        // A triple quote that is never closed is a symbol, and the text after it code.
        {"\"\"\"abc", {"Symbol/327 \"\"\"", "Word/4 abc"}},
        {"b'''abc", {"Word/4 b", "Symbol/217 '''", "Word/4 abc"}},
        {"x = \"", {"Word/4 x", "Space/5  ", "Symbol/3 =", "Space/5  ", "Quoted/2 \""}},
        // Words that begin with a prefix letter read as words.
        {"bytes read until", {"Word/151 bytes", "Space/5  ", "Word/4 read", "Space/5  ", "Word/4 until"}},
        // The debugger's prompt and error lines.
        {"(Pdb) p x", {"Symbol/130 (Pdb)", "Space/5  ", "Word/4 p", "Space/5  ", "Word/4 x"}},
        {"x\n(Pdb) ", {"Word/4 x", "Space/5 \n", "Symbol/130 (Pdb)", "Space/5  "}},
        {"(P", {"Symbol/149 (", "Word/4 P"}},
        // Anywhere but at a line's start "(Pdb)" is code.
        {"class D(Pdb):",
         {"Word/162 class", "Space/5  ", "Word/4 D", "Symbol/149 (", "Word/4 Pdb", "Symbol/152 )",
          "Symbol/190 :"}},
        {" (Pdb)", {"Space/5  ", "Symbol/149 (", "Word/4 Pdb", "Symbol/152 )"}},
        {"*** Error: x\ny", {"Delimited/7 *** Error: x", "Space/5 \n", "Word/4 y"}},
        {"*** at end", {"Delimited/7 *** at end"}},
        {"a ** b * c",
         {"Word/4 a", "Space/5  ", "Symbol/3 **", "Space/5  ", "Word/4 b", "Space/5  ", "Symbol/3 *",
          "Space/5  ", "Word/4 c"}},
        // Radix prefixes.
        {"0x1F 0o17 0b101", {"Number/1 0x1F", "Space/5  ", "Number/1 0o17", "Space/5  ", "Number/1 0b101"}},
        // Addresses read as words, symbols and strings, never as URL tokens.
        {"http://x.org/a",
         {"Word/4 http", "Symbol/190 :", "Symbol/3 //", "Word/4 x", "Symbol/165 .", "Word/4 org",
          "Symbol/3 /", "Word/4 a"}},
        {"www.x", {"Word/4 www", "Symbol/165 .", "Word/4 x"}},
        {"ftp://h", {"Word/4 ftp", "Symbol/190 :", "Symbol/3 //", "Word/4 h"}},
        {"u://h", {"Word/4 u", "Symbol/190 :", "Symbol/3 //", "Word/4 h"}},
        {"b.www.c", {"Word/4 b", "Symbol/165 .", "Word/4 www", "Symbol/165 .", "Word/4 c"}},
    };
    ConfiguredParser p;
    for (const TokenRow& row : rows)
        EXPECT_EQ(joined(tokensOf(p.parser, QString::fromUtf8(row.text))), joined(row.tokens)) << row.text;
}

TEST(LXPythonTokenizer, RadixPrefixesGiveTheirValues) {
    ConfiguredParser p;
    GMTokenizer& t = *p.parser.tokenizer();
    const std::pair<const char*, double> rows[] = {
        {"0x1F", 31},   {"0o17", 15},    {"0b101", 5},        {"42", 42},         {"0XFF", 255},
        {"0x_FF", 255}, {"1_000", 1000}, {"1e3", 1000},       {"1.5E-3", 0.0015}, {"24.", 24},
        {".5", 0.5},    {"2j", 2},       {"1e999", HUGE_VAL}, {"1e-999", 0}};
    for (const auto& [text, value] : rows) {
        t.setString(QString::fromLatin1(text));
        const GMTokenPtr token = t.nextToken();
        EXPECT_TRUE(token->isNumber()) << text;
        EXPECT_EQ(token->doubleValue(), value) << text;
        EXPECT_TRUE(t.nextToken()->isEOF()) << text;
    }
}

TEST(LXPythonTokenizer, EditorMetadataIsSetByTheSetUp) {
    ConfiguredParser p;
    EXPECT_EQ(p.parser.statementTerminator(), QStringLiteral(":"));
    EXPECT_EQ(p.parser.singleLineCommentMarker(), QStringLiteral("#"));
    EXPECT_EQ(p.parser.blockStartMarker(), QStringLiteral(":"));
    EXPECT_TRUE(p.parser.blockEndMarker().isEmpty());
    EXPECT_FALSE(p.parser.blockEndMarker().isNull());
    EXPECT_EQ(p.parser.braces(), QStringLiteral("( ) [ ] { }"));
    EXPECT_TRUE(p.parser.multiLineCommentStartMarker().isNull());
    EXPECT_TRUE(p.parser.multiLineCommentEndMarker().isNull());
    EXPECT_EQ(p.parser.startRuleName(), QStringLiteral("program"));
    EXPECT_TRUE(p.parser.enableAutomaticErrorRecovery());
}

TEST(LXPythonTokenizer, RepeatedSetUpsNeitherGrowTheTablesNorChangeTheTokens) {
    const QString sample = QStringLiteral("class A(B):\n    def f(self, x=r'a'):  # c\n        return "
                                          "\"\"\"d\"\"\" // 0x1F\n*** e\n(Pdb) p x\n");
    LXPythonParser parser;
    parser.setSilentlyConsumesWhitespace(true);
    parser.parseStringError(sample, nullptr);
    GMTokenizer& t = *parser.tokenizer();

    struct Sizes {
        qsizetype singleLineMarkers, multiLineStarts, multiLineEnds, descriptorKeys, descriptors, symbols;
        bool operator==(const Sizes&) const = default;
    };
    const auto sizes = [&t] {
        qsizetype descriptors = 0;
        for (const auto& list : t.delimitState()->collection().descTab())
            descriptors += list.size();
        return Sizes{t.commentState()->singleLineState()->startMarkers().size(),
                     t.commentState()->multiLineState()->startMarkers().size(),
                     t.commentState()->multiLineState()->endMarkers().size(),
                     t.delimitState()->collection().descTab().size(),
                     descriptors,
                     t.symbolState()->addedSymbols().size()};
    };
    const Sizes first = sizes();
    EXPECT_EQ(first.singleLineMarkers, 1);
    EXPECT_EQ(first.multiLineStarts, 0);
    EXPECT_EQ(first.descriptors, 1); // "***"; strings have a state of their own
    const QStringList firstTokens = tokensOf(parser, sample);

    for (int i = 0; i < 1000; ++i)
        parser.parseStringError(sample, nullptr);
    EXPECT_EQ(sizes(), first);
    EXPECT_EQ(joined(tokensOf(parser, sample)), joined(firstTokens));

    // A fresh parser tokenizes the text exactly as the reused one does.
    ConfiguredParser fresh;
    EXPECT_EQ(joined(tokensOf(fresh.parser, sample)), joined(firstTokens));
}

TEST(LXPythonTokenizer, ASecondParseGivesTheSameEventsAndStartsWithEmptyMemos) {
    const QString text = QStringLiteral("def f(x=1):\n    return print(x, 'a')\nclass A: pass\n");
    LXRuleEventRecorder recorder;
    LXPythonParser parser(&recorder);
    parser.setSilentlyConsumesWhitespace(true);
    recorder.finishWithResult(parser.parseStringError(text, nullptr));
    const QString first = recorder.trace();
    recorder.clear();
    EXPECT_TRUE(parser.program_memo.isEmpty());
    EXPECT_TRUE(parser.element_memo.isEmpty());
    recorder.finishWithResult(parser.parseStringError(text, nullptr));
    EXPECT_EQ(recorder.trace().toStdString(), first.toStdString());
    EXPECT_TRUE(parser.tokenizer()->string().isEmpty());
}

TEST(LXPythonTokenizer, KeepingURLsOutChangesNothingButURLs) {
    // The same set-up with letters handed to the URL state again, as the standard
    // configuration does.
    LXPythonParser withURLs;
    withURLs.parseStringError(QString(), nullptr);
    GMTokenizer& u = *withURLs.tokenizer();
    u.setTokenizerStateFromTo(u.URLStatePtr(), 'A', 'Z');
    u.setTokenizerStateFromTo(u.URLStatePtr(), 'a', 'z');
    const GMTokenizerStatePtr strings = u.tokenizerStates()['"'];
    for (GMChar letter : {'b', 'B', 'r', 'R', 'u', 'U', 'f', 'F'}) {
        u.setTokenizerStateFromTo(strings, letter, letter);
        strings->setFallbackStateFromTo(u.URLStatePtr(), letter, letter);
    }
    ConfiguredParser p;

    const QDir lib(QStringLiteral("/usr/lib/python3.11"));
    const QStringList files = lib.entryList({QStringLiteral("*.py")}, QDir::Files, QDir::Name);
    if (files.size() < 10)
        GTEST_SKIP() << "no Python 3.11 standard library here";
    int compared = 0;
    for (const QString& name : files.mid(0, 60)) {
        QFile file(lib.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        const QStringList mended = tokensOf(p.parser, text);
        const QStringList before = tokensOf(withURLs, text);
        if (mended == before) {
            ++compared;
            continue;
        }
        // Where they differ, the standard configuration made a URL token.
        EXPECT_TRUE(before.filter(QRegularExpression(QStringLiteral("^URL/"))).size() > 0)
            << name.toStdString();
        EXPECT_TRUE(mended.filter(QRegularExpression(QStringLiteral("^URL/"))).isEmpty())
            << name.toStdString();
    }
    EXPECT_GT(compared, 50);
    EXPECT_EQ(joined(tokensOf(withURLs, QStringLiteral("www.x"))), "URL/8 www.x");
}
