// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "parsing/grammars/python/LXPythonTokenizerSetUp.h"

#include "parsing/tokenizer/GMCharacterSet.h"
#include "parsing/tokenizer/GMCommentState.h"
#include "parsing/tokenizer/GMDelimitState.h"
#include "parsing/tokenizer/GMNumberState.h"
#include "parsing/tokenizer/GMQuoteState.h"
#include "parsing/tokenizer/GMSymbolState.h"
#include "parsing/tokenizer/GMTokenizer.h"
#include "parsing/tokenizer/GMWordState.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace LXPythonTokenizerSetUp {

namespace {

constexpr GMChar doubleQuote = '"';
constexpr GMChar apostrophe = '\'';

void map(GMTokenizer& t, const GMTokenizerStatePtr& state, GMChar c) {
    t.setTokenizerStateFromTo(state, c, c);
}

void fallback(GMTokenizerState& of, const GMTokenizerStatePtr& to, GMChar c) {
    of.setFallbackStateFromTo(to, c, c);
}

// The texts the set-up registers, made once: the set-up runs at every parse.
struct Texts {
    QStringList operators;
    QString pdbPrompt = QStringLiteral("(Pdb)");
    QString errorLine = QStringLiteral("***");
    QString tripleDouble = QStringLiteral("\"\"\"");
    QString tripleSingle = QStringLiteral("'''");
    QString hash = QStringLiteral("#");
    QString doubleSlash = QStringLiteral("//");
    QString slashStar = QStringLiteral("/*");
    QString hex = QStringLiteral("0x");
    QString octal = QStringLiteral("0o");
    QString binary = QStringLiteral("0b");
    GMCharacterSet notNewline = GMCharacterSet::newlineCharacterSet().invertedSet();
    // Prefixed string openers, quote by quote, prefix by prefix.
    QStringList prefixedOpeners;
    // The same openers, prefix by prefix within each quote, with their closing quote.
    QList<std::pair<QString, QString>> prefixedStrings;

    Texts() {
        for (const char16_t* op : {u"**", u"//", u"<<",  u">>", u"<=", u">=", u"==", u"!=",  u"+=",  u"-=",
                                   u"*=", u"/=", u"//=", u"%=", u"&=", u"|=", u"^=", u">>=", u"<<=", u"**="})
            operators.append(QString::fromUtf16(op));
        for (const char16_t* quote : quotes) {
            for (const char16_t* prefix : prefixes)
                prefixedOpeners.append(QString::fromUtf16(prefix) + QString::fromUtf16(quote));
        }
        for (const char16_t* q : quotes) {
            const QString quote = QString::fromUtf16(q);
            for (const char16_t* prefix : prefixes)
                prefixedStrings.append({QString::fromUtf16(prefix) + quote, quote});
        }
    }
};

const Texts& texts() {
    static const Texts t;
    return t;
}

} // namespace

void apply(GMTokenizer& t) {
    const Texts& x = texts();
    GMSymbolState& symbols = *t.symbolState();
    GMDelimitState& delimit = *t.delimitState();

    // Operators.
    for (const QString& op : x.operators)
        symbols.add(op);

    // A minus that begins no number is a symbol.
    map(t, t.numberStatePtr(), '-');
    fallback(*t.numberState(), t.symbolStatePtr(), '-');

    // Names: "_" starts and continues words; "-" and "'" end them.
    map(t, t.wordStatePtr(), '_');
    t.wordState()->setWordCharsFromTo(true, '_', '_');
    t.wordState()->setWordCharsFromTo(false, '-', '-');
    t.wordState()->setWordCharsFromTo(false, apostrophe, apostrophe);

    // "#" comments, reported; "/" is an operator, never a comment.
    GMCommentState& comments = *t.commentState();
    comments.setReportsCommentTokens(true);
    map(t, t.symbolStatePtr(), '/');
    comments.removeSingleLineStartMarker(x.doubleSlash);
    comments.removeMultiLineStartMarker(x.slashStar);
    map(t, t.commentStatePtr(), '#');
    comments.addSingleLineStartMarker(x.hash);
    comments.setFallbackState(t.symbolStatePtr());

    // The debugger's prompt, and its error lines: "***" to the end of the line.
    symbols.add(x.pdbPrompt);
    symbols.add(x.errorLine);
    map(t, t.delimitStatePtr(), '*');
    delimit.addStartMarkerEndMarkerAllowedCharacterSet(x.errorLine, QString(), x.notNewline);
    fallback(delimit, t.symbolStatePtr(), '*');

    // Quoted strings cut off by the end of the text get no closing quote added.
    t.quoteState()->setBalancesEOFTerminatedQuotes(false);
    symbols.add(x.tripleDouble);
    symbols.add(x.tripleSingle);

    // Triple-quoted strings; a quote that opens none goes on to the symbol state and from
    // there to the quote state.
    map(t, t.delimitStatePtr(), doubleQuote);
    map(t, t.delimitStatePtr(), apostrophe);
    delimit.addStartMarkerEndMarkerAllowedCharacterSet(x.tripleDouble, x.tripleDouble, std::nullopt);
    delimit.addStartMarkerEndMarkerAllowedCharacterSet(x.tripleSingle, x.tripleSingle, std::nullopt);
    fallback(delimit, t.symbolStatePtr(), doubleQuote);
    fallback(delimit, t.symbolStatePtr(), apostrophe);
    fallback(symbols, t.quoteStatePtr(), doubleQuote);
    fallback(symbols, t.quoteStatePtr(), apostrophe);

    // A lone quote with text behind it reaches the quote state instead of becoming a symbol.
    t.quoteState()->setAllowsEOFTerminatedQuotes(true);
    symbols.prevent(doubleQuote);
    symbols.prevent(apostrophe);

    // Prefixed string openers ("r\"", "BR'''").
    for (const QString& opener : x.prefixedOpeners)
        symbols.add(opener);

    // Letters never make URL tokens here: console text is full of addresses, and a URL token
    // is no kind the grammar can classify, so "http://x" and "www.x" read as words, symbols
    // and strings instead. Every other word reads as before, since the URL state hands every
    // non-address to the word state anyway.
    t.setTokenizerStateFromTo(t.wordStatePtr(), 'A', 'Z');
    t.setTokenizerStateFromTo(t.wordStatePtr(), 'a', 'z');

    // String prefix letters start delimited strings; what is no string opener is a word.
    for (GMChar letter : {'b', 'B', 'r', 'R', 'u', 'U'}) {
        map(t, t.delimitStatePtr(), letter);
        fallback(delimit, t.wordStatePtr(), letter);
    }

    // Prefixed strings run to the next closing quote of their form, over lines if need be.
    for (const auto& [opener, quote] : x.prefixedStrings)
        delimit.addStartMarkerEndMarkerAllowedCharacterSet(opener, quote, std::nullopt);

    // Radix prefixes.
    t.numberState()->addPrefixForRadix(x.hex, 16);
    t.numberState()->addPrefixForRadix(x.octal, 8);
    t.numberState()->addPrefixForRadix(x.binary, 2);
}

} // namespace LXPythonTokenizerSetUp
