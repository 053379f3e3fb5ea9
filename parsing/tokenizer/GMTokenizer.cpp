// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "parsing/tokenizer/GMTokenizer.h"

#include "parsing/tokenizer/GMCommentState.h"
#include "parsing/tokenizer/GMDelimitState.h"
#include "parsing/tokenizer/GMNumberState.h"
#include "parsing/tokenizer/GMQuoteState.h"
#include "parsing/tokenizer/GMReader.h"
#include "parsing/tokenizer/GMSymbolState.h"
#include "parsing/tokenizer/GMTokenizerDelegate.h"
#include "parsing/tokenizer/GMTokenizerException.h"
#include "parsing/tokenizer/GMURLState.h"
#include "parsing/tokenizer/GMWhitespaceState.h"
#include "parsing/tokenizer/GMWordState.h"

#include "parsing/tokenizer/GMParsingLog.h"

#include <unordered_set>
#include <vector>

// Turns characters into tokens by dispatch: nextToken reads one character, picks a state for it
// and lets that state read the rest from the same reader. The other ways of walking the tokens,
// enumerateTokensUsingBlock and the iterator, go through nextToken, so they share one reader
// position and one line count. The constructor first gives the reader its source, then builds the
// states, links their fallbacks and fills the table. Disabled states are passed over along their
// fallbacks, and the destructor cuts those links.
GMTokenizer::GMTokenizer(const QString& string, QIODevice* stream) {
    m_string = string;
    m_stream = stream;
    m_lineNumber = 1;
    setReader(std::make_shared<GMReader>());
    applyDefaultConfiguration();
}

GMTokenizer::~GMTokenizer() {
    // States refer to each other through fallbacks, possibly in cycles (the symbol state
    // falling back to the quote state, which falls back to the symbol state): cut every link
    // of the states reachable from this tokenizer so that they can go.
    std::vector<GMTokenizerState*> pending;
    for (const GMTokenizerStatePtr& s : m_tokenizerStates)
        pending.push_back(s.get());
    // The table need not hold every state: the delimit state, for one, is not put there by
    // default, so the named states are added too.
    for (GMTokenizerState* s : {static_cast<GMTokenizerState*>(m_numberState.get()),
                                static_cast<GMTokenizerState*>(m_quoteState.get()),
                                static_cast<GMTokenizerState*>(m_commentState.get()),
                                static_cast<GMTokenizerState*>(m_symbolState.get()),
                                static_cast<GMTokenizerState*>(m_whitespaceState.get()),
                                static_cast<GMTokenizerState*>(m_wordState.get()),
                                static_cast<GMTokenizerState*>(m_delimitState.get()),
                                static_cast<GMTokenizerState*>(m_URLState.get())})
        pending.push_back(s);
    std::unordered_set<GMTokenizerState*> seen;
    std::vector<GMTokenizerState*> reached;
    while (!pending.empty()) {
        GMTokenizerState* s = pending.back();
        pending.pop_back();
        // Null handles and states already visited are passed over; without the set, a cycle of
        // fallbacks would keep this loop running for ever.
        if (!s || !seen.insert(s).second)
            continue;
        reached.push_back(s);
        s->collectLinkedStates(pending);
    }
    for (GMTokenizerState* s : reached)
        s->dropStateLinks();
}

void GMTokenizer::applyDefaultConfiguration() {
    m_numberState = std::make_shared<GMNumberState>();
    m_quoteState = std::make_shared<GMQuoteState>();
    m_commentState = std::make_shared<GMCommentState>();
    m_symbolState = std::make_shared<GMSymbolState>();
    m_whitespaceState = std::make_shared<GMWhitespaceState>();
    m_wordState = std::make_shared<GMWordState>();
    m_delimitState = std::make_shared<GMDelimitState>();
    m_URLState = std::make_shared<GMURLState>();

    // These three need an explicit fallback, because defaultTokenizerStateFor would hand them back
    // to themselves: for '-' it answers the number state, for a quote mark the quote state, for a
    // letter the URL state.
    m_numberState->setFallbackState(m_symbolState);
    m_quoteState->setFallbackState(m_symbolState);
    m_URLState->setFallbackState(m_wordState);

    // defaultTokenizerStateFor answers a bare pointer, but the table shares ownership, so the
    // pointer is matched back to its handle. The states must therefore exist before this loop
    // runs.
    for (int c = 0; c < 256; ++c) {
        GMTokenizerState* s = defaultTokenizerStateFor(c);
        if (s == m_whitespaceState.get())
            m_tokenizerStates[size_t(c)] = m_whitespaceState;
        else if (s == m_quoteState.get())
            m_tokenizerStates[size_t(c)] = m_quoteState;
        else if (s == m_numberState.get())
            m_tokenizerStates[size_t(c)] = m_numberState;
        else if (s == m_URLState.get())
            m_tokenizerStates[size_t(c)] = m_URLState;
        else if (s == m_wordState.get())
            m_tokenizerStates[size_t(c)] = m_wordState;
        else
            m_tokenizerStates[size_t(c)] = m_symbolState;
    }

    m_symbolState->add(QStringLiteral("<="));
    m_symbolState->add(QStringLiteral(">="));
    m_symbolState->add(QStringLiteral("!="));
    m_symbolState->add(QStringLiteral("=="));

    m_commentState->addSingleLineStartMarker(QStringLiteral("//"));
    m_commentState->addMultiLineStartMarkerEndMarker(QStringLiteral("/*"), QStringLiteral("*/"));
    // Must follow the loop above, which gave '/' (47) to the symbol state. No fallback is set here
    // for the comment state, so its default for '/' is still the symbol state.
    setTokenizerStateFromTo(m_commentState, '/', '/');
}

void GMTokenizer::setString(const QString& string) {
    m_string = string;
    m_reader->setString(m_string);
    m_lineNumber = 1;
}

void GMTokenizer::setStream(QIODevice* stream) {
    m_stream = stream;
    m_reader->setStream(stream);
    m_lineNumber = 1;
}

// A null reader or the current one changes nothing. A new reader is given the stored text, or the
// stream when the text is null; an empty but non-null text still counts as text. The line number
// is left as it is.
void GMTokenizer::setReader(const std::shared_ptr<GMReader>& reader) {
    if (!reader || reader == m_reader)
        return;
    m_reader = reader;
    if (!m_string.isNull())
        m_reader->setString(m_string);
    else
        m_reader->setStream(m_stream);
}

// One token serves all tokenizers and is recognised by its address, so a state must return this
// very object and not an equal one.
const GMTokenPtr& GMTokenizer::skippedToken() {
    static const GMTokenPtr skipped = std::make_shared<GMToken>(GMTokenTypeInvalid, QString(), 0);
    return skipped;
}

GMTokenPtr GMTokenizer::nextToken() {
    // Skipped whitespace and comments come back as the skip marker and the loop reads on, so
    // any number of them in a row costs no stack.
    GMReader& r = *m_reader;
    const GMToken* skipped = m_skipped;
    for (;;) {
        const GMChar c = r.read();
        // The end token is returned before setLineNumber is reached, so it is not stamped with a
        // line here.
        if (c == -1)
            return GMToken::EOFToken();
        GMTokenizerState* state = tokenizerStateFor(c);
        if (!state)
            return GMToken::EOFToken();
        GMTokenPtr token = state->nextTokenFromReaderStartingWithTokenizer(r, c, *this);
        if (token.get() == skipped)
            continue;
        // A state that answers null ends the input for the caller, as the base class
        // implementation does.
        if (!token)
            return GMToken::EOFToken();
        // Stamped after the state has run, so it includes any lines counted while this token was
        // being read.
        token->setLineNumber(m_lineNumber);
        return token;
    }
}

void GMTokenizer::enumerateTokensUsingBlock(const std::function<void(const GMTokenPtr&, bool*)>& block) {
    bool stop = false;
    for (;;) {
        GMTokenPtr token = nextToken();
        if (token->isEOF())
            return;
        block(token, &stop);
        // The token that set the flag is already consumed; a later nextToken goes on with the one
        // after it.
        if (stop)
            return;
    }
}

GMTokenizer::iterator& GMTokenizer::iterator::operator++() {
    if (!m_tokenizer)
        return *this;
    m_token = m_tokenizer->nextToken();
    // Clearing the tokenizer pointer is what makes this iterator equal to end(), since equality
    // compares only that pointer. Further increments then do nothing.
    if (m_token->isEOF()) {
        m_tokenizer = nullptr;
        m_token.reset();
    }
    return *this;
}

void GMTokenizer::setTokenizerStateFromTo(const GMTokenizerStatePtr& state, GMChar first, GMChar last) {
    for (GMChar c = first; c <= last; ++c) {
        // Checked per character, so entries before the bad one stay changed: 250..260 sets 250 to
        // 255 and then throws at 256.
        if (c < 0 || c > 255)
            throw GMTokenizerException(GMTokenizerException::rangeExceptionName(),
                                       QStringLiteral("character %1 lies outside 0..255").arg(c));
        m_tokenizerStates[size_t(c)] = state;
    }
}

// Reached when the inline lookup finds no enabled state: the character is above 255 or negative,
// its slot is empty, or its state is disabled. An empty slot gives null, which nextToken treats as
// the end of input.
GMTokenizerState* GMTokenizer::tokenizerStateOutsideTable(GMChar c) {
    GMTokenizerState* state =
        (c >= 0 && c < 256) ? m_tokenizerStates[size_t(c)].get() : defaultTokenizerStateFor(c);
    int hops = 0;
    while (state && state->disabled()) {
        // A disabled whitespace state without fallbacks shows the need: its default for a space is
        // itself. After 32 hops the next disabled state met yields the symbol state, whether or
        // not that one is disabled.
        if (++hops > maxDisabledStateHops) {
            // The chain of disabled states does not end: use the symbol state rather than loop.
            qCWarning(korvaneParsingLog, "disabled tokenizer states form an endless chain for character %d",
                      int(c));
            return m_symbolState.get();
        }
        state = state->nextTokenizerStateForTokenizer(c, *this);
    }
    return state;
}

GMTokenizerState* GMTokenizer::defaultTokenizerStateFor(GMChar c) const {
    if (c >= 0 && c <= 32)
        return m_whitespaceState.get();
    if (c == 34 || c == 39)
        return m_quoteState.get();
    if (c == 45 || c == 46 || (c >= 48 && c <= 57))
        return m_numberState.get();
    // Letters start in the URL state, which by default falls back to the word state.
    if ((c >= 65 && c <= 90) || (c >= 97 && c <= 122))
        return m_URLState.get();
    if (c >= 192 && c <= 255)
        return m_wordState.get();
    // The order of the tests matters: this takes what the earlier ones left below 192, such as '_'
    // (95).
    if (c >= 0 && c < 192)
        return m_symbolState.get();
    // Above 255 these ranges are symbols and the rest are words: 0x2014 goes to the symbol state,
    // 0x4E2D to the word state.
    if ((c >= 0x19E0 && c <= 0x19FF) || (c >= 0x2000 && c <= 0x2BFF) || (c >= 0x2E00 && c <= 0x2E7F) ||
        (c >= 0x3000 && c <= 0x303F) || (c >= 0x3200 && c <= 0x33FF) || (c >= 0x4DC0 && c <= 0x4DFF) ||
        (c >= 0xFE30 && c <= 0xFE6F) || (c >= 0xFF00 && c <= 0xFFFF))
        return m_symbolState.get();
    if (c < 0)
        return m_symbolState.get();
    return m_wordState.get();
}

std::int64_t GMTokenizer::tokenKindForStringValue(const QString& stringValue) {
    return m_delegate ? m_delegate->tokenizerTokenKindForStringValue(*this, stringValue) : 0;
}

// Like the setters below, this swaps only the named handle. Table entries and fallbacks keep the
// old state until they are set again, while defaultTokenizerStateFor answers with the new one at
// once.
void GMTokenizer::setNumberState(std::shared_ptr<GMNumberState> s) {
    m_numberState = std::move(s);
}
void GMTokenizer::setQuoteState(std::shared_ptr<GMQuoteState> s) {
    m_quoteState = std::move(s);
}
void GMTokenizer::setCommentState(std::shared_ptr<GMCommentState> s) {
    m_commentState = std::move(s);
}
// This handle is also the last resort for endless chains of disabled states.
void GMTokenizer::setSymbolState(std::shared_ptr<GMSymbolState> s) {
    m_symbolState = std::move(s);
}
void GMTokenizer::setWhitespaceState(std::shared_ptr<GMWhitespaceState> s) {
    m_whitespaceState = std::move(s);
}
void GMTokenizer::setWordState(std::shared_ptr<GMWordState> s) {
    m_wordState = std::move(s);
}
void GMTokenizer::setDelimitState(std::shared_ptr<GMDelimitState> s) {
    m_delimitState = std::move(s);
}
void GMTokenizer::setURLState(std::shared_ptr<GMURLState> s) {
    m_URLState = std::move(s);
}
