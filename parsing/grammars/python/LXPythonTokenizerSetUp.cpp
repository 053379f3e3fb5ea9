// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "parsing/grammars/python/LXPythonTokenizerSetUp.h"

#include "parsing/grammars/python/LXPdbPromptState.h"
#include "parsing/grammars/python/LXPythonNumberState.h"
#include "parsing/grammars/python/LXPythonStringState.h"
#include "parsing/tokenizer/GMCharacterSet.h"
#include "parsing/tokenizer/GMCommentState.h"
#include "parsing/tokenizer/GMDelimitState.h"
#include "parsing/tokenizer/GMQuoteState.h"
#include "parsing/tokenizer/GMSymbolState.h"
#include "parsing/tokenizer/GMTokenizer.h"
#include "parsing/tokenizer/GMWordState.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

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

// The state of type S in the table for `c`, made (with `make`) when the table has none yet:
// the set-up runs at every parse, on the same tokenizer.
template <typename S, typename Make> std::shared_ptr<S> stateFor(GMTokenizer& t, GMChar c, Make make) {
    if (auto state = std::dynamic_pointer_cast<S>(t.tokenizerStates()[std::size_t(c)]))
        return state;
    return make();
}

// The texts the set-up registers, made once: the set-up runs at every parse.
struct Texts {
    QStringList operators;
    QString errorLine = QStringLiteral("***");
    QString hash = QStringLiteral("#");
    QString doubleSlash = QStringLiteral("//");
    QString slashStar = QStringLiteral("/*");
    GMCharacterSet notNewline = GMCharacterSet::newlineCharacterSet().invertedSet();

    Texts() {
        for (const char16_t* op :
             {u"**",  u"//", u"<<", u">>", u"<=", u">=",  u"==",  u"!=",  u"+=", u"-=", u"*=", u"/=",
              u"//=", u"%=", u"&=", u"|=", u"^=", u">>=", u"<<=", u"**=", u"->", u":=", u"@=", u"..."})
            operators.append(QString::fromUtf16(op));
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

    // Operators; a minus is always one, never the sign of a number.
    for (const QString& op : x.operators)
        symbols.add(op);
    map(t, t.symbolStatePtr(), '-');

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

    // The debugger's prompt where a line begins with it, and its error lines: "***" to the end
    // of the line.
    const auto prompt =
        stateFor<LXPdbPromptState>(t, '(', [] { return std::make_shared<LXPdbPromptState>(); });
    map(t, prompt, '(');
    fallback(*prompt, t.symbolStatePtr(), '(');
    symbols.add(x.errorLine);
    map(t, t.delimitStatePtr(), '*');
    delimit.addStartMarkerEndMarkerAllowedCharacterSet(x.errorLine, QString(), x.notNewline);
    fallback(delimit, t.symbolStatePtr(), '*');

    // Letters never make URL tokens here: console text is full of addresses, and a URL token
    // is no kind the grammar can classify, so "http://x" and "www.x" read as words, symbols
    // and strings instead. Every other word reads as before, since the URL state hands every
    // non-address to the word state anyway.
    t.setTokenizerStateFromTo(t.wordStatePtr(), 'A', 'Z');
    t.setTokenizerStateFromTo(t.wordStatePtr(), 'a', 'z');

    // Strings, with every prefix the language knows (and the "ur" of old code). A letter that
    // begins no string starts a word; a quote goes to the quote state only while the editor
    // turns this state off to move by words inside strings.
    const auto strings = stateFor<LXPythonStringState>(t, doubleQuote, [] {
        auto state = std::make_shared<LXPythonStringState>();
        for (const char16_t* prefix : prefixes)
            state->addPrefix(QString::fromUtf16(prefix));
        return state;
    });
    for (GMChar quote : {doubleQuote, apostrophe}) {
        map(t, strings, quote);
        fallback(*strings, t.quoteStatePtr(), quote);
    }
    for (GMChar letter : {'b', 'B', 'r', 'R', 'u', 'U', 'f', 'F'}) {
        map(t, strings, letter);
        fallback(*strings, t.wordStatePtr(), letter);
    }

    // Numbers; a full stop that begins none is an operator ("." or "...").
    const auto numbers =
        stateFor<LXPythonNumberState>(t, '0', [] { return std::make_shared<LXPythonNumberState>(); });
    t.setTokenizerStateFromTo(numbers, '0', '9');
    map(t, numbers, '.');
    fallback(*numbers, t.symbolStatePtr(), '.');
}

} // namespace LXPythonTokenizerSetUp
