// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "TokenizerTestSupport.h"

#include "parsing/tokenizer/GMCommentState.h"
#include "parsing/tokenizer/GMQuoteState.h"
#include "parsing/tokenizer/GMSymbolState.h"
#include "parsing/tokenizer/GMTokenizerException.h"
#include "parsing/tokenizer/GMURLState.h"
#include "parsing/tokenizer/GMWhitespaceState.h"
#include "parsing/tokenizer/GMWordState.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Case {
    const char* input;
    const char* tokens;
};

// The standard configuration: words, numbers, quotes, symbols, comments, URLs.
TEST(GMTokenizer, defaultConfigurationSplitsText) {
    const Case cases[] = {
        {"a<=b", "W:a S:<= W:b"},
        {"<=5", "S:<= N:5"},
        {"<5", "S:< N:5"},
        {"a!=b==c>=d", "W:a S:!= W:b S:== W:c S:>= W:d"},
        {"/", "S:/"},
        {"/x", "S:/ W:x"},
        {"3.5", "N:3.5"},
        {"-x", "S:- W:x"},
        {"a // note\nb", "W:a W:b"},
        {"a /* x */ b", "W:a W:b"},
        {"/* open", ""},
        {"foo-bar_baz's", "W:foo-bar_baz's"},
        {"foo.bar", "W:foo S:. W:bar"},
        {"foo_bar", "W:foo_bar"},
        {"42 -7 3.25 .5", "N:42 N:-7 N:3.25 N:.5"},
        {"5.", "N:5 S:."},
        {"1.5.2", "N:1.5 N:.2"},
        {"- a", "S:- W:a"},
        {"-", "S:-"},
        {".", "S:."},
        {"\"a\\\"b\"", "Q:\"a\\\"b\""},
        {"\"abc", "Q:\"abc"},
        {"'it''s'", "Q:'it' Q:'s'"},
        {"\"ab\\", "Q:\"ab\\"},
        {"\xc3\xbf\xc3\xbf", "W:\xc3\xbf\xc3\xbf"},
        {"\xe2\x80\x94", "S:\xe2\x80\x94"},
        {"\xc3\xa9t\xc3\xa9", "W:\xc3\xa9t\xc3\xa9"},
        {"\xc2\xa9", "S:\xc2\xa9"},
        {"\xe4\xb8\xad\xe6\x96\x87", "W:\xe4\xb8\xad\xe6\x96\x87"},
        {"http://example.com", "U:http://example.com"},
        {"httpexample", "W:httpexample"},
        {"see http://a.org/x(y), z", "W:see U:http://a.org/x(y) S:, W:z"},
        {"go to www.example.com.", "W:go W:to U:www.example.com S:."},
        {"www a", "W:www W:a"},
        {"ww", "W:ww"},
        {"http:x", "W:http S:: W:x"},
        {"file:/etc", "U:file:/etc"},
        {"(http://a.b)", "S:( U:http://a.b S:)"},
        {"x-y http://h/p-", "W:x-y U:http://h/p S:-"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tokenList(QString::fromUtf8(c.input)), QString::fromUtf8(c.tokens)) << c.input;
}

TEST(GMTokenizer, tokenOffsetsAndTextsMatchTheInput) {
    const QString text = QStringLiteral("a <= 12.5 \"q\" /*c*/ http://x.y/z ;");
    GMTokenizer t(text);
    std::vector<std::uint64_t> offsets;
    for (const GMTokenPtr& token : t) {
        // The offset must point at the token's own first unit and not at the whitespace or comment
        // skipped before it.
        EXPECT_EQ(text.mid(qsizetype(token->offset()), token->stringValue().size()), token->stringValue());
        offsets.push_back(token->offset());
    }
    // The comment at 14 gives no token but still takes up room, so the address after it starts at
    // 20.
    EXPECT_EQ(offsets, (std::vector<std::uint64_t>{0, 2, 5, 10, 20, 33}));
}

TEST(GMTokenizer, countsLineFeedsInWhitespaceOnly) {
    // Writes each token as text@line. Line feeds in the text are shown as \n so that the expected
    // strings stay on one line.
    const auto lines = [](const QString& text, bool reportWhitespace) {
        GMTokenizer t(text);
        t.whitespaceState()->setReportsWhitespaceTokens(reportWhitespace);
        QStringList out;
        for (const GMTokenPtr& token : t)
            out << QStringLiteral("%1@%2")
                       .arg(QString(token->stringValue()).replace('\n', "\\n"))
                       .arg(token->lineNumber());
        return out.join(' ');
    };
    EXPECT_EQ(lines("a\nb", true), "a@1 \\n@2 b@2");
    EXPECT_EQ(lines("a\nb", false), "a@1 b@2");
    EXPECT_EQ(lines("a\n\nb", false), "a@1 b@3");
    EXPECT_EQ(lines("\"a\nb\" c\nd", false), "\"a\\nb\"@1 c@1 d@2");
    EXPECT_EQ(lines("a\r\rb\r\nc", false), "a@1 b@1 c@2") << "carriage returns are not counted";
    EXPECT_EQ(lines("/* a\nb */ c", false), "c@1");
}

TEST(GMTokenizer, emptyInputAndRestarting) {
    GMTokenizer t(QStringLiteral(""));
    EXPECT_TRUE(t.nextToken()->isEOF());
    // Asking again after the end is allowed and gives the end token again.
    EXPECT_TRUE(t.nextToken()->isEOF());
    EXPECT_EQ(t.begin(), t.end());

    t.setString(QStringLiteral("a\nb"));
    EXPECT_EQ(t.nextToken()->stringValue(), "a");
    t.setString(QStringLiteral("c"));
    const GMTokenPtr c = t.nextToken();
    EXPECT_EQ(c->stringValue(), "c");
    EXPECT_EQ(c->lineNumber(), 1u);

    int seen = 0;
    t.setString(QStringLiteral("x y z"));
    // The flag is set during the second call and ends the loop before another token is read, so z
    // is still there for nextToken.
    t.enumerateTokensUsingBlock([&](const GMTokenPtr&, bool* stop) { *stop = ++seen == 2; });
    EXPECT_EQ(seen, 2);
    EXPECT_EQ(t.nextToken()->stringValue(), "z");
}

TEST(GMTokenizer, aStreamGivesTheSameTokensAsAString) {
    // Plain ASCII, so one byte and one UTF-16 unit mean the same and the offsets can be compared.
    // Full stops after addresses and the quote left open at the end make the reader push back or
    // meet the end of the stream.
    const QByteArray text = "see http://a.org/x(y), www.b.c. foo-bar 3.5 -x \"q\\\"\" /* c */ a<=b // z\n'e";
    const auto all = [](GMTokenizer& t) {
        QStringList out;
        for (const GMTokenPtr& token : t)
            out << tokenTypeLetter(token->tokenType()) + ':' + token->stringValue() + '@' +
                       QString::number(token->offset());
        return out;
    };
    GMTokenizer fromString(QString::fromLatin1(text));
    QBuffer buffer;
    buffer.setData(text);
    buffer.open(QIODevice::ReadOnly);
    // The tokenizer reads from the buffer while it runs, so the buffer is declared first and stays
    // open.
    GMTokenizer fromStream(&buffer);
    const QStringList expected = all(fromString);
    EXPECT_EQ(all(fromStream), expected);
    // Both lists would also be equal if both tokenizers stopped early in the same way; the fixed
    // count rules that out.
    EXPECT_EQ(expected.size(), 14);
}

TEST(GMTokenizer, skippingManyCommentLinesUsesNoStack) {
    QString text;
    // Each unreported comment makes the tokenizer look for the next token. Done by a nested call
    // per comment, 100000 of them could exhaust the stack, so it has to be a loop.
    for (int i = 0; i < 100000; ++i)
        text += QStringLiteral("// comment line\n");
    text += QStringLiteral("x");
    GMTokenizer t(text);
    const GMTokenPtr x = t.nextToken();
    EXPECT_EQ(x->stringValue(), "x");
    EXPECT_EQ(x->lineNumber(), 100001u);
    EXPECT_TRUE(t.nextToken()->isEOF());

    QString comments;
    // The same without whitespace in between, so one comment is followed directly by the next.
    for (int i = 0; i < 100000; ++i)
        comments += QStringLiteral("/**/");
    EXPECT_EQ(tokenList(comments + "y"), "W:y");
}

TEST(GMTokenizer, disabledStatesFollowFallbacksAndEndlessChainsStop) {
    EXPECT_EQ(tokenList("// x", [](GMTokenizer& t) { t.commentState()->setDisabled(true); }), "S:/ S:/ W:x");

    // Two disabled states that fall back to each other: the lookup gives up and uses the
    // symbol state instead of looping.
    const QString tokens = tokenList("/a", [](GMTokenizer& t) {
        t.commentState()->setDisabled(true);
        t.quoteState()->setDisabled(true);
        t.commentState()->setFallbackState(t.quoteStatePtr());
        t.quoteState()->setFallbackState(t.commentStatePtr());
    });
    EXPECT_EQ(tokens, "S:/ W:a");
}

TEST(GMTokenizer, tablesRejectCharactersOutsideLatin1) {
    GMTokenizer t;
    // Runs the call and returns "name: reason" of the exception, or an empty string if none was
    // thrown. Exceptions of other types pass through and fail the test.
    const auto nameOf = [](const std::function<void()>& f) {
        try {
            f();
        } catch (const GMTokenizerException& e) {
            return e.name() + ": " + e.reason();
        }
        return QString();
    };
    EXPECT_EQ(
        nameOf([&] { t.wordState()->setWordCharsFromTo(true, 250, 256); }),
        "GMWordStateNotSupportedException: GMWordState only supports setting word chars for chars in the "
        "latin1 set (under 256)");
    EXPECT_TRUE(t.wordState()->isWordChar(250)) << "nothing changes when the range is refused";
    EXPECT_FALSE(nameOf([&] { t.wordState()->setWordCharsFromTo(false, -1, 10); }).isEmpty());
    EXPECT_TRUE(t.wordState()->isWordChar('0'));
    EXPECT_EQ(nameOf([&] { t.whitespaceState()->setWhitespaceCharsFromTo(true, 0, 300); }).section(':', 0, 0),
              "GMWhitespaceStateNotSupportedException");
    EXPECT_TRUE(nameOf([&] { t.wordState()->setWordCharsFromTo(false, 'z', 'a'); }).isEmpty());
    EXPECT_TRUE(t.wordState()->isWordChar('m')) << "first above last changes nothing";

    // 254 and 255 are valid and only 256 is not. The check of 255 below shows that the range is
    // refused as a whole and not filled up to the bad value.
    EXPECT_EQ(nameOf([&] { t.setTokenizerStateFromTo(t.wordStatePtr(), 254, 256); }).section(':', 0, 0),
              GMTokenizerException::rangeExceptionName());
    EXPECT_EQ(t.tokenizerStateFor(255), t.wordState());

    // A reversed range is an empty one and not an error. 'a' keeps the URL state, which sees such
    // letters first because an address may start with them; "httpexample" still ends up as a word.
    t.setTokenizerStateFromTo(t.symbolStatePtr(), 'b', 'a');
    EXPECT_EQ(t.tokenizerStateFor('a'), t.URLState());
}

TEST(GMTokenizer, wordAndWhitespaceTables) {
    // The character 255 ends the first word, but the tokenizer's table still sends it to the word
    // state, which takes its first character without asking its own table.
    EXPECT_EQ(
        tokenList("a\xc3\xbf", [](GMTokenizer& t) { t.wordState()->setWordCharsFromTo(false, 255, 255); }),
        "W:a W:\xc3\xbf");
    // The space and the tab form one token, written with the letter "_".
    EXPECT_EQ(
        tokenList("a \tb", [](GMTokenizer& t) { t.whitespaceState()->setReportsWhitespaceTokens(true); }),
        "W:a _: \t W:b");
    // A word state reached for a non-word character still makes a word of it.
    EXPECT_EQ(tokenList("+", [](GMTokenizer& t) { t.setTokenizerStateFromTo(t.wordStatePtr(), '+', '+'); }),
              "W:+");
    // A character routed to the whitespace state that its table does not mark is still taken.
    EXPECT_EQ(
        tokenList("a+b", [](GMTokenizer& t) { t.setTokenizerStateFromTo(t.whitespaceStatePtr(), '+', '+'); }),
        "W:a W:b");
}

TEST(GMTokenizer, tokenizersShareNoStates) {
    GMTokenizer a;
    GMTokenizer b;
    EXPECT_NE(a.symbolState(), b.symbolState());
    // Adding to one tokenizer must leave the other's symbols alone, so b still splits "**" into
    // single stars.
    a.symbolState()->add(QStringLiteral("**"));
    a.setString(QStringLiteral("**"));
    b.setString(QStringLiteral("**"));
    EXPECT_EQ(a.nextToken()->stringValue(), "**");
    EXPECT_EQ(b.nextToken()->stringValue(), "*");
}

TEST(GMTokenizer, arbitraryInputNeverBreaksTheTokenizer) {
    // Random UTF-16 text through the standard and a reconfigured tokenizer: every token's text
    // is the input at its offset, and the tokens come in order.
    std::uint32_t seed = 12345;
    // A linear congruential generator on 32-bit unsigned numbers, whose wrap-around is defined in
    // C++. It returns the bits above the lowest 16, as 0 to 32767. The fixed seed makes a failing
    // round repeatable.
    const auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7fff;
    };
    // Mostly characters that open, close or escape something. The last one is stored as two
    // surrogates, which are picked singly, so broken pairs turn up as well.
    const char16_t alphabet[] = u"ab/*\"'\\-.0x9e#${}() \n\r\t:@w_\u00e9\u2014\U0001F600";
    for (int round = 0; round < 400; ++round) {
        QString text;
        const int n = int(next() % 60);
        for (int i = 0; i < n; ++i) {
            // About one unit in eight is an arbitrary even value up to 65534. The others come from
            // the alphabet, whose size is reduced by one to leave out the closing null.
            if (next() % 8 == 0)
                text += QChar(char16_t(next() * 2));
            else
                text += QChar(alphabet[next() % (std::size(alphabet) - 1)]);
        }
        for (bool reconfigured : {false, true}) {
            GMTokenizer t;
            // These settings change which tokens appear but not their texts. Balancing must stay
            // off, as added end markers would break the comparison with the input.
            if (reconfigured) {
                t.commentState()->setReportsCommentTokens(true);
                t.whitespaceState()->setReportsWhitespaceTokens(true);
                t.symbolState()->prevent('"');
                t.symbolState()->setFallbackStateFromTo(t.quoteStatePtr(), '"', '"');
            }
            t.setString(text);
            std::uint64_t end = 0;
            for (const GMTokenPtr& token : t) {
                // Gaps are allowed, since skipped whitespace and comments leave them, but a token
                // may not start before the previous one ended. The first failure leaves the test.
                ASSERT_GE(token->offset(), end) << qPrintable(text);
                ASSERT_EQ(text.mid(qsizetype(token->offset()), token->stringValue().size()),
                          token->stringValue())
                    << qPrintable(text);
                end = token->offset() + std::uint64_t(token->stringValue().size());
            }
        }
    }
}

} // namespace
