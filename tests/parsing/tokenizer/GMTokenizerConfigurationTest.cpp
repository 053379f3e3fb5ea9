// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// The states working together in a configuration shaped like the Python highlighter's: string
// prefixes and triple quotes through the delimited-string state, lone quotes handed on from the
// symbol state to the quote state, "#" comments, operators.
#include "TokenizerTestSupport.h"

#include "parsing/tokenizer/GMCommentState.h"
#include "parsing/tokenizer/GMDelimitState.h"
#include "parsing/tokenizer/GMNumberState.h"
#include "parsing/tokenizer/GMQuoteState.h"
#include "parsing/tokenizer/GMSymbolState.h"
#include "parsing/tokenizer/GMWordState.h"

#include <gtest/gtest.h>

namespace {

// Builds a set-up for a script language and checks the tokens it gives, also after it has been
// applied many times to one tokenizer. The tokenizer's table picks a state by a token's first
// character; a state that can make nothing of the text hands over to its fallback, so a quote can
// pass through the delimited-string, symbol and quote states in turn. Prefixes, markers and
// symbols are therefore registered with more than one state. Adding a marker twice must leave one
// entry, as the set-up is meant to be repeatable.
void applyScriptConfiguration(GMTokenizer& t) {
    for (const char* s : {"**", "//", "<<", ">>", "+=", "-=", "**=", "//="})
        t.symbolState()->add(QString::fromLatin1(s));
    // A minus goes to the number state first, so that "-1" is one number. With no digit behind it
    // the fallback makes it a symbol: "-1 - 1" gives N:-1 S:- N:1.
    t.setTokenizerStateFromTo(t.numberStatePtr(), '-', '-');
    t.numberState()->setFallbackStateFromTo(t.symbolStatePtr(), '-', '-');
    t.setTokenizerStateFromTo(t.wordStatePtr(), '_', '_');
    t.wordState()->setWordCharsFromTo(true, '_', '_');
    // The standard word characters include '-' and the apostrophe. Left in, "a-b" and "it's" would
    // each be one word, and the quote in the second would never open a string.
    t.wordState()->setWordCharsFromTo(false, '-', '-');
    t.wordState()->setWordCharsFromTo(false, '\'', '\'');

    t.commentState()->setReportsCommentTokens(true);
    // Slashes belong to the operators here, so '/' moves away from the comment state; otherwise
    // "//=" would not reach the symbol state first.
    t.setTokenizerStateFromTo(t.symbolStatePtr(), '/', '/');
    t.commentState()->removeSingleLineStartMarker("//");
    t.commentState()->removeMultiLineStartMarker("/*");
    t.setTokenizerStateFromTo(t.commentStatePtr(), '#', '#');
    t.commentState()->addSingleLineStartMarker("#");
    t.commentState()->setFallbackState(t.symbolStatePtr());

    t.quoteState()->setBalancesEOFTerminatedQuotes(false);
    // With the triple quotes known as symbols, an opener that is never closed comes out whole:
    // '''open gives S:''' W:open.
    t.symbolState()->add("\"\"\"");
    t.symbolState()->add("'''");
    t.setTokenizerStateFromTo(t.delimitStatePtr(), '"', '"');
    t.setTokenizerStateFromTo(t.delimitStatePtr(), '\'', '\'');
    // Passing std::nullopt puts no limit on the characters inside, so a triple-quoted string may
    // run over several lines.
    t.delimitState()->addStartMarkerEndMarkerAllowedCharacterSet("\"\"\"", "\"\"\"", std::nullopt);
    t.delimitState()->addStartMarkerEndMarkerAllowedCharacterSet("'''", "'''", std::nullopt);
    t.delimitState()->setFallbackStateFromTo(t.symbolStatePtr(), '"', '"');
    t.delimitState()->setFallbackStateFromTo(t.symbolStatePtr(), '\'', '\'');
    // Last link for a lone quote: '' has no triple marker, the symbol state is barred from taking
    // it, and so the quote state returns Q:''.
    t.symbolState()->setFallbackStateFromTo(t.quoteStatePtr(), '"', '"');
    t.symbolState()->setFallbackStateFromTo(t.quoteStatePtr(), '\'', '\'');
    t.quoteState()->setAllowsEOFTerminatedQuotes(true);
    // Without this the symbol state would accept a single quote character as a symbol and its
    // fallback to the quote state would not be used.
    t.symbolState()->prevent('"');
    t.symbolState()->prevent('\'');

    // This makes six openers, from r" to br', each closed by the bare quote. The prefix "rb" is
    // not among them, so rb"x" gives a word followed by a quoted string.
    for (const char* quote : {"\"", "'"}) {
        for (const char* prefix : {"r", "b", "br"}) {
            const QString opener = QString::fromLatin1(prefix) + QString::fromLatin1(quote);
            t.symbolState()->add(opener);
            t.delimitState()->addStartMarkerEndMarkerAllowedCharacterSet(opener, QString::fromLatin1(quote),
                                                                         std::nullopt);
        }
    }
    // The prefixes begin with b or r, so these two letters are enough. Ordinary words start with
    // them too and must still come out as words, which "return break" checks.
    for (char c : {'b', 'r'})
        t.setTokenizerStateFromTo(t.delimitStatePtr(), c, c);
    t.numberState()->addPrefixForRadix("0x", 16);
}

TEST(GMTokenizerConfiguration, scriptLikeText) {
    // Expected tokens are written as a type letter, a colon and the text, with a space between
    // tokens. In the raw-string case the backslash keeps the inner quote from closing the string,
    // yet stays in the token text.
    const struct {
        const char* input;
        const char* tokens;
    } cases[] = {
        {"it's", "W:it Q:'s"},
        {"my_var __init__ a-b", "W:my_var W:__init__ W:a S:- W:b"},
        {"x //= 2 ** 3", "W:x S://= N:2 S:** N:3"},
        {"a # note\nb", "W:a C:# note W:b"},
        {"r\"raw\\\"s\" b'x'", "D:r\"raw\\\"s\" D:b'x'"},
        {"rb\"x\"", "W:rb Q:\"x\""},
        {"return break", "W:return W:break"},
        {"\"\"\"doc\nstring\"\"\" x", "D:\"\"\"doc\nstring\"\"\" W:x"},
        {"'''open", "S:''' W:open"},
        {"'' x", "Q:'' W:x"},
        {"\"", "S:\""},
        {"\"abc", "Q:\"abc"},
        {"-1 - 1 0x1F", "N:-1 S:- N:1 N:0x1F"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tokenList(QString::fromUtf8(c.input), applyScriptConfiguration),
                  QString::fromUtf8(c.tokens))
            << c.input;
}

TEST(GMTokenizerConfiguration, applyingTheSetUpAgainChangesNothing) {
    const QString text =
        QStringLiteral("def f(x='a', *r): # c\n    return br\"\"\"s\"\"\" // 0x10 '''d'''\n");
    GMTokenizer t;
    applyScriptConfiguration(t);
    t.setString(text);
    QStringList first;
    for (const GMTokenPtr& token : t)
        first << token->stringValue();
    // Counting the call above, the set-up has now been applied 21 times to the same tokenizer.
    for (int i = 0; i < 20; ++i)
        applyScriptConfiguration(t);
    t.setString(text);
    QStringList again;
    for (const GMTokenPtr& token : t)
        again << token->stringValue();
    EXPECT_EQ(first, again);
    // Equal token texts would not reveal markers stored twice, so the stored entries are counted
    // as well.
    EXPECT_EQ(t.commentState()->singleLineState()->startMarkers().size(), 1);
    EXPECT_EQ(t.delimitState()->collection().descriptorsForStartMarker("'''").size(), 1);
}

} // namespace

namespace {

// Setting the string starts again from its beginning but keeps the states, so each call sees the
// markers added so far.
QString firstTokenText(GMTokenizer& t, const QString& text) {
    t.setString(text);
    return t.nextToken()->stringValue();
}

} // namespace

// A set-up applied again leaves the escapes of a delimited string as they were, and a new end
// marker for a start marker already in use is known to the escapes at once.
TEST(GMTokenizerConfiguration, markersAddedAgainOrAnewKeepEscapesRight) {
    GMTokenizer t;
    t.setTokenizerStateFromTo(t.delimitStatePtr(), '<', '<');
    const auto add = [&](const char* end) {
        t.delimitState()->addStartMarkerEndMarkerAllowedCharacterSet("<<", QString::fromLatin1(end),
                                                                     std::nullopt);
    };
    // While ">>" is the only end marker, both "]]" are plain content and the string runs up to
    // ">>".
    const QString text = QStringLiteral("<<a\\]]b]]c>> d");
    add(">>");
    EXPECT_EQ(firstTokenText(t, text), "<<a\\]]b]]c>>");
    add(">>"); // the same again, as every parse's set-up does
    EXPECT_EQ(firstTokenText(t, text), "<<a\\]]b]]c>>");
    // Now "<<" has two end markers and the string stops at the first unescaped one. The "]]" after
    // the backslash is passed over, and the one after b closes the string before ">>" is reached.
    add("]]");
    EXPECT_EQ(firstTokenText(t, text), "<<a\\]]b]]") << "the escaped end marker stays inside the string";
}
