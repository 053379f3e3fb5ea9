// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "TokenizerTestSupport.h"

#include "parsing/tokenizer/GMCommentState.h"
#include "parsing/tokenizer/GMDelimitState.h"
#include "parsing/tokenizer/GMEmailState.h"
#include "parsing/tokenizer/GMNumberState.h"
#include "parsing/tokenizer/GMQuoteState.h"
#include "parsing/tokenizer/GMReader.h"
#include "parsing/tokenizer/GMSymbolState.h"
#include "parsing/tokenizer/GMTokenizerDelegate.h"
#include "parsing/tokenizer/GMURLState.h"
#include "parsing/tokenizer/GMWhitespaceState.h"
#include "parsing/tokenizer/GMWordState.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Config = std::function<void(GMTokenizer&)>;

// Input and expected tokens, both in UTF-8. The tokens read as type letter, colon and text, with a
// space between them, so "S:* W:x" is a star symbol followed by the word x. Skipped whitespace and
// comments that are not reported leave no trace in the list.
struct ConfiguredCase {
    const char* input;
    const char* tokens;
};

// Passes the set-up to tokenList for each input and prints the input when a case fails. Tests of
// the standard states pass {} as the set-up.
void expectTokens(const Config& setUp, std::initializer_list<ConfiguredCase> cases) {
    for (const ConfiguredCase& c : cases)
        EXPECT_EQ(tokenList(QString::fromUtf8(c.input), setUp), QString::fromUtf8(c.tokens)) << c.input;
}

// Looks at the first token only, so text left over after the number goes unnoticed. The check
// inside does not stop the test: a token of another type is reported and its value is still
// returned.
double numberValue(const QString& text, const Config& setUp) {
    GMTokenizer t;
    setUp(t);
    t.setString(text);
    const GMTokenPtr token = t.nextToken();
    EXPECT_TRUE(token->isNumber()) << qPrintable(text);
    return token->doubleValue();
}

TEST(GMSymbolState, longestAddedSymbolWins) {
    expectTokens(
        [](GMTokenizer& t) {
            // The longest match is taken at each position: in "***" the first two stars form a
            // symbol, and the third is left to start its own.
            t.symbolState()->add("**");
            t.symbolState()->add("**=");
        },
        {{"**=", "S:**="}, {"**x", "S:** W:x"}, {"*x", "S:* W:x"}, {"***", "S:** S:*"}});
    expectTokens(
        [](GMTokenizer& t) {
            // The standard table sends '/' to the comment state, so it is rerouted first. With
            // only "//=" added, "//x" is followed two slashes deep, finds no "=", and backs off to
            // a single slash, as "//" itself was not added.
            t.setTokenizerStateFromTo(t.symbolStatePtr(), '/', '/');
            t.symbolState()->add("//=");
        },
        {{"//x", "S:/ S:/ W:x"}, {"//=", "S://="}});
}

TEST(GMSymbolState, preventedCharacterReachesItsFallback) {
    const Config setUp = [](GMTokenizer& t) {
        // A quote goes to the symbol state, is barred there and passes on to the quote state. With
        // nothing behind it, it still comes back as a symbol instead of getting lost.
        t.setTokenizerStateFromTo(t.symbolStatePtr(), '"', '"');
        t.symbolState()->prevent('"');
        t.symbolState()->setFallbackStateFromTo(t.quoteStatePtr(), '"', '"');
    };
    expectTokens(setUp, {{"\"abc\"", "Q:\"abc\""}, {"\"", "S:\""}, {"x\"", "W:x S:\""}});
}

TEST(GMSymbolState, removingCutsTheTrieAtTheFirstCharacter) {
    GMTokenizer t;
    t.symbolState()->add("<<");
    // Removing works on the first character: all that starts with '<' is cut, including the "<<"
    // added just before, so the text falls apart into four symbols. The list of added symbols
    // still names "<<", so it does not tell what is matched.
    t.symbolState()->remove("<=");
    t.setString("<< <=");
    QStringList texts;
    for (const GMTokenPtr& token : t)
        texts << token->stringValue();
    EXPECT_EQ(texts, (QStringList{"<", "<", "<", "="}));
    EXPECT_TRUE(t.symbolState()->addedSymbols().contains("<<"));
}

TEST(GMSymbolState, offsetIsTheFirstCharacterAfterBackingOff) {
    GMTokenizer t(QStringLiteral("a **x"));
    // With "***" added, two stars are read before the x rules it out, and one is pushed back. The
    // token must still carry offset 2, where it began, and the next star offset 3.
    t.symbolState()->add("***");
    t.nextToken();
    const GMTokenPtr star = t.nextToken();
    EXPECT_EQ(star->stringValue(), "*");
    EXPECT_EQ(star->offset(), 2u);
    EXPECT_EQ(t.nextToken()->offset(), 3u);
}

TEST(GMNumberState, radixPrefixesAndSuffixes) {
    // A prefix counts only when a digit of its radix follows. In "0xg" the x is given back,
    // leaving the number 0 and the word xg. Case matters too: "0X1F" does not match the prefix
    // "0x".
    const Config hex = [](GMTokenizer& t) { t.numberState()->addPrefixForRadix("0x", 16); };
    expectTokens(hex, {{"0x1F", "N:0x1F"}, {"0xg", "N:0 W:xg"}, {"0X1F", "N:0 W:X1F"}, {"0x", "N:0 W:x"}});
    EXPECT_EQ(numberValue("0x1F", hex), 31);
    // Twenty hex digits make 80 bits, more than a 64-bit integer holds, so the value has to be
    // built as a double. At this size the -1 is lost in rounding on the expected side.
    EXPECT_EQ(numberValue("0xffffffffffffffffffff", hex), std::ldexp(1.0, 80) - 1);

    // The digit 2 is counted although the radix is 2: 1*4 + 0*2 + 2 = 6.
    EXPECT_EQ(numberValue("0b102", [](GMTokenizer& t) { t.numberState()->addPrefixForRadix("0b", 2); }), 6);

    const Config css = [](GMTokenizer& t) {
        // The '#' must be routed to the number state, or the prefix would never be tried. "#gg"
        // has no hex digit and falls back to a symbol and a word; "#a0" is 10*16 = 160.
        t.setTokenizerStateFromTo(t.numberStatePtr(), '#', '#');
        t.numberState()->addPrefixForRadix("#", 16);
    };
    expectTokens(css, {{"#ff8800", "N:#ff8800"}, {"#gg", "S:# W:gg"}});
    EXPECT_EQ(numberValue("#a0", css), 160);

    // The radix is known only once the suffix has been seen, after the digits: "-1Fh" is -(1*16 +
    // 15) = -31.
    const Config suffix = [](GMTokenizer& t) { t.numberState()->addSuffixForRadix("h", 16); };
    expectTokens(suffix, {{"-1Fh x", "N:-1Fh W:x"}});
    EXPECT_EQ(numberValue("-1Fh", suffix), -31);
}

TEST(GMNumberState, separatorsFractionsAndExponents) {
    // A separator needs a digit in front of it. In "-_1" it comes straight after the sign, so the
    // sign and the underscore become symbols and the number starts at 1.
    const Config grouping = [](GMTokenizer& t) { t.numberState()->addGroupingSeparatorForRadix('_', 10); };
    expectTokens(grouping, {{"1_000", "N:1_000"}, {"-_1", "S:- S:_ N:1"}});
    EXPECT_EQ(numberValue("1_000", grouping), 1000);

    // The exponent is taken only if a digit follows the e or its sign. Otherwise the number ends
    // before the e and all read since is pushed back: "1e-x" gives 1 and then the word e-x, as '-'
    // may stand inside a word.
    const Config sci = [](GMTokenizer& t) { t.numberState()->setAllowsScientificNotation(true); };
    expectTokens(sci, {{"1e3", "N:1e3"},
                       {"2E-2", "N:2E-2"},
                       {"1ex", "N:1 W:ex"},
                       {"1e- ", "N:1 W:e-"},
                       {"1e-x", "N:1 W:e-x"},
                       {"1e+5", "N:1e+5"},
                       {"1e", "N:1 W:e"}});
    EXPECT_EQ(numberValue("1e3", sci), 1000);
    EXPECT_DOUBLE_EQ(numberValue("2E-2", sci), 0.02);
    EXPECT_EQ(numberValue("-2.5e2", sci), -250);

    // By default the point in "5." is a symbol of its own; with this option it joins the number
    // even when no digit follows.
    expectTokens([](GMTokenizer& t) { t.numberState()->setAllowsTrailingDecimalSeparator(true); },
                 {{"5.", "N:5."}, {"5.x", "N:5. W:x"}});
    expectTokens([](GMTokenizer& t) { t.numberState()->setAllowsFloatingPoint(false); },
                 {{"3.25", "N:3 S:. N:25"}});
}

TEST(GMNumberState, hugeExponentsSaturateQuickly) {
    const Config sci = [](GMTokenizer& t) { t.numberState()->setAllowsScientificNotation(true); };
    // An exponent of 200000 digits overflows any integer type and must not be worked off step by
    // step, so it has to be capped while it is read.
    const QString digits(200000, QLatin1Char('9'));
    EXPECT_TRUE(std::isinf(numberValue("1e" + digits, sci)));
    EXPECT_EQ(numberValue("1e-" + digits, sci), 0);
    // Zero times an infinite power of ten would be NaN, so a zero mantissa needs to stay zero
    // whatever the exponent.
    EXPECT_EQ(numberValue("0e" + digits, sci), 0);
    EXPECT_TRUE(std::isinf(numberValue("1e99999999999999999999999", sci)));
    EXPECT_DOUBLE_EQ(numberValue("1e308", sci), 1e308);
    // The 400 digits taken as a whole number and the matching power of ten both exceed the largest
    // double, about 1.8e308. Dividing one by the other would give NaN instead of a third.
    EXPECT_NEAR(numberValue("0." + QString(400, QLatin1Char('3')), sci), 1.0 / 3, 1e-12)
        << "long fractions stay numbers";
}

TEST(GMCommentState, reportedComments) {
    const Config report = [](GMTokenizer& t) { t.commentState()->setReportsCommentTokens(true); };
    expectTokens(report, {{"/* a */b", "C:/* a */ W:b"},
                          {"/* open", "C:/* open"},
                          {"/**/", "C:/**/"},
                          {"/* x **/y", "C:/* x **/ W:y"},
                          {"// x\r\ny", "C:// x W:y"},
                          {"a//b", "W:a C://b"}});
    expectTokens(
        [](GMTokenizer& t) {
            // Balancing appends the missing end marker, so the token's text is then longer than
            // the input it came from.
            t.commentState()->setReportsCommentTokens(true);
            t.commentState()->setBalancesEOFTerminatedComments(true);
        },
        {{"/* open", "C:/* open*/"}});

    GMTokenizer t(QStringLiteral("// x\r\ny"));
    report(t);
    t.whitespaceState()->setReportsWhitespaceTokens(true);
    EXPECT_EQ(t.nextToken()->stringValue(), "// x");
    EXPECT_EQ(t.nextToken()->stringValue(), "\r\n") << "the line break is left for the whitespace state";

    // The offset is that of the start marker, not of the comment's text behind it.
    GMTokenizer offsets(QStringLiteral("ab /* c */"));
    report(offsets);
    offsets.nextToken();
    EXPECT_EQ(offsets.nextToken()->offset(), 3u);
}

TEST(GMCommentState, removingAMarkerCutsTheOthersUnderItsFirstCharacter) {
    expectTokens([](GMTokenizer& t) { t.commentState()->removeSingleLineStartMarker("//"); },
                 {{"/* x */", "S:/ S:* W:x S:* S:/"}});
    expectTokens(
        [](GMTokenizer& t) {
            t.commentState()->setReportsCommentTokens(true);
            t.setTokenizerStateFromTo(t.commentStatePtr(), '#', '#');
            for (int i = 0; i < 3; ++i)
                t.commentState()->addSingleLineStartMarker("#");
        },
        {{"a # note\nb", "W:a C:# note W:b"}});
    // The state is used on its own here, without a tokenizer, since only its marker lists matter.
    GMCommentState state;
    for (int i = 0; i < 5; ++i) {
        state.addSingleLineStartMarker("#");
        state.addMultiLineStartMarkerEndMarker("/*", "*/");
    }
    EXPECT_EQ(state.singleLineState()->startMarkers().size(), 1) << "repeated set-ups do not grow the lists";
    EXPECT_EQ(state.multiLineState()->startMarkers().size(), 1);
}

TEST(GMQuoteState, unterminatedAndEscapedStrings) {
    // In the second case two backslashes stand before the quote. The first escapes the second, so
    // the quote is not escaped, closes the string and leaves b as a word.
    expectTokens({}, {{"\"abc", "Q:\"abc"}, {"\"a\\\\\"b", "Q:\"a\\\\\" W:b"}});
    expectTokens([](GMTokenizer& t) { t.quoteState()->setBalancesEOFTerminatedQuotes(true); },
                 {{"\"abc", "Q:\"abc\""}});
    // When the closing quote is missing, all that was read is given back: the quote turns into a
    // symbol and abc is read again as a word.
    expectTokens([](GMTokenizer& t) { t.quoteState()->setAllowsEOFTerminatedQuotes(false); },
                 {{"\"abc", "S:\" W:abc"}, {"\"abc\"", "Q:\"abc\""}});
    // A doubled quote is now content. By default 'it''s' would be two quoted strings side by side.
    expectTokens([](GMTokenizer& t) { t.quoteState()->setUsesCSVStyleEscaping(true); },
                 {{"'it''s' x", "Q:'it''s' W:x"}, {"'a' b", "Q:'a' W:b"}});
}

// Answers 42 for the markers "(,)" and 0 for others, and keeps every question in order. The string
// it gets is the start and the end marker joined by a comma, not the token's text.
struct KindDelegate : GMTokenizerDelegate {
    std::int64_t tokenizerTokenKindForStringValue(GMTokenizer&, const QString& s) override {
        asked << s;
        return s == QStringLiteral("(,)") ? 42 : 0;
    }
    QStringList asked;
};

// Returns a set-up for round brackets. The flags are captured by value because the function object
// is called after this function has returned.
Config brackets(bool nested, bool balanced) {
    return [=](GMTokenizer& t) {
        t.setTokenizerStateFromTo(t.delimitStatePtr(), '(', '(');
        t.delimitState()->addStartMarkerEndMarkerAllowedCharacterSet("(", ")", std::nullopt);
        t.delimitState()->setAllowsNestedMarkers(nested);
        t.delimitState()->setBalancesEOFTerminatedStrings(balanced);
    };
}

TEST(GMDelimitState, markersNestingAndBalancing) {
    // Nested markers are counted, so the inner ")" closes only the inner pair. Without an end
    // marker the text is given back and the bracket becomes a symbol.
    expectTokens(brackets(true, false), {{"(a(b)c)d", "D:(a(b)c) W:d"}, {"(abc", "S:( W:abc"}});
    // Without nesting the first unescaped ")" ends the string, and the last one is left as a
    // symbol. "\)" stays inside, while in "\\)" the backslash itself is escaped and the bracket
    // closes.
    expectTokens(
        brackets(false, false),
        {{"(a(b)c)d", "D:(a(b) W:c S:) W:d"}, {"(a\\)b)", "D:(a\\)b)"}, {"(a\\\\)b", "D:(a\\\\) W:b"}});
    expectTokens(brackets(false, true), {{"(abc", "D:(abc)"}});

    const Config templates = [](GMTokenizer& t) {
        t.setTokenizerStateFromTo(t.delimitStatePtr(), '$', '$');
        t.delimitState()->addStartMarkerEndMarkerAllowedCharacterSet("${", "}", std::nullopt);
        // Also adding the opener as a symbol keeps it whole when no "}" is found: "${name" gives
        // S:${ and not two symbols.
        t.symbolState()->add("${");
    };
    expectTokens(templates, {{"${name} x", "D:${name} W:x"}, {"${name", "S:${ W:name"}, {"$x", "S:$ W:x"}});

    const Config errors = [](GMTokenizer& t) {
        t.setTokenizerStateFromTo(t.delimitStatePtr(), '*', '*');
        // With no end marker the string runs on while characters belong to the allowed set, here
        // all but line breaks. It ends before the line break or at the end of the input, and
        // neither counts as unterminated.
        t.delimitState()->addStartMarkerEndMarkerAllowedCharacterSet(
            "***", QString(), GMCharacterSet::newlineCharacterSet().invertedSet());
        t.delimitState()->setFallbackStateFromTo(t.symbolStatePtr(), '*', '*');
    };
    expectTokens(errors, {{"*** error\nx", "D:*** error W:x"}, {"*** end", "D:*** end"}, {"* x", "S:* W:x"}});

    const Config quotes = [](GMTokenizer& t) {
        t.setTokenizerStateFromTo(t.delimitStatePtr(), '\'', '\'');
        t.delimitState()->addStartMarkerEndMarkerAllowedCharacterSet("'", "'", std::nullopt);
        // Both start markers begin with the same quote, and the longer one wins where it fits:
        // '''a'b''' keeps the single quote as content. '' followed by x gives no delimited string
        // but two symbols.
        t.delimitState()->addStartMarkerEndMarkerAllowedCharacterSet("'''", "'''", std::nullopt);
        t.delimitState()->setFallbackStateFromTo(t.symbolStatePtr(), '\'', '\'');
    };
    expectTokens(quotes, {{"'\\''", "D:'\\''"}, {"''x", "S:' S:' W:x"}, {"'''a'b'''", "D:'''a'b'''"}});
}

TEST(GMDelimitState, kindComesFromTheDelegateAndRepeatsDoNotGrow) {
    // Declared before the tokenizer, which is given its address, so it is destroyed after it.
    KindDelegate delegate;
    GMTokenizer t;
    brackets(false, false)(t);
    // For a marker without an end the question ends at the comma, as the "${," below shows.
    t.delimitState()->addStartMarkerEndMarkerAllowedCharacterSet("${", QString(), std::nullopt);
    t.setTokenizerStateFromTo(t.delimitStatePtr(), '$', '$');
    t.setDelegate(&delegate);
    t.setString("(x) ${y");
    EXPECT_EQ(t.nextToken()->tokenKind(), 42);
    const GMTokenPtr open = t.nextToken();
    EXPECT_EQ(open->stringValue(), "${y");
    EXPECT_EQ(open->tokenKind(), 0);
    EXPECT_EQ(delegate.asked, (QStringList{"(,)", "${,"}));

    for (int i = 0; i < 5; ++i)
        brackets(false, false)(t);
    EXPECT_EQ(t.delimitState()->collection().descriptorsForStartMarker("(").size(), 1);
}

TEST(GMURLState, addressesAndEmail) {
    // "mailto:x" is not taken as an address. In the second case the ")" has no opening partner
    // inside the address and so ends it.
    expectTokens({}, {{"mailto:x", "W:mailto S:: W:x"}, {"a://b)c", "U:a://b S:) W:c"}});

    const Config email = [](GMTokenizer& t) {
        auto state = std::make_shared<GMEmailState>();
        // The letters a to z now go to this state first, so plain words need the way back to the
        // word state. "jo@host" is not accepted as an address and comes out in pieces, while the
        // full stop after a real one is left as a symbol.
        state->setFallbackState(t.wordStatePtr());
        t.setTokenizerStateFromTo(state, 'a', 'z');
    };
    expectTokens(email, {{"jo.doe@ex.org.", "E:jo.doe@ex.org S:."}, {"jo@host x", "W:jo S:@ W:host W:x"}});
}

} // namespace
