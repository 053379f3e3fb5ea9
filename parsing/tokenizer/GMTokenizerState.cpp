// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "parsing/tokenizer/GMTokenizerState.h"

#include "parsing/tokenizer/GMReader.h"
#include "parsing/tokenizer/GMTokenizer.h"
#include "parsing/tokenizer/GMTokenizerException.h"

#include <algorithm>
#include <vector>

// Holds what the states have in common: the text buffer and start offset of the token being read,
// the fallbacks to other states, and the making of the finished token. A state calls
// resetWithReader before it buffers text, and makeToken then turns buffer and offset into a token.
// Short common texts come from a table built once and never freed.
GMTokenizerState::~GMTokenizerState() = default;

GMTokenPtr GMTokenizerState::nextTokenFromReaderStartingWithTokenizer(GMReader&, GMChar, GMTokenizer&) {
    return nullptr;
}

void GMTokenizerState::resetWithReader(GMReader& r) {
    m_buffer.clear();
    // The reader already stands past the first character, so offset 5 means the token began at 4.
    // A reader still at 0 gives 0 rather than a wrapped value.
    m_offset = r.offset() > 0 ? r.offset() - 1 : 0;
}

void GMTokenizerState::setFallbackStateFromTo(const GMTokenizerStatePtr& state, GMChar first, GMChar last) {
    // The 256 handles are allocated only for states that use them.
    if (!m_fallbackStates)
        m_fallbackStates = std::make_unique<FallbackTable>();
    for (GMChar c = first; c <= last; ++c) {
        if (c < 0 || c > 255)
            throw GMTokenizerException(GMTokenizerException::rangeExceptionName(),
                                       QStringLiteral("character %1 lies outside 0..255").arg(c));
        (*m_fallbackStates)[size_t(c)] = state;
    }
}

GMTokenizerState* GMTokenizerState::nextTokenizerStateForTokenizer(GMChar c, GMTokenizer& t) const {
    if (m_fallbackStates && c >= 0 && c <= 255) {
        // An empty slot is no answer; the search goes on to the general fallback.
        if (GMTokenizerState* s = (*m_fallbackStates)[size_t(c)].get())
            return s;
    }
    if (m_fallbackState)
        return m_fallbackState.get();
    // This may be the very state that asked, so callers following the chain need a limit.
    return t.defaultTokenizerStateFor(c);
}

namespace {

constexpr qsizetype maxSharedSpaces = 64;

// Texts over storage that is never freed, so that copies share them without counting
// references.
struct SharedTexts {
    QString ascii[128];
    QString indents[maxSharedSpaces + 1]; // a line break and i spaces
    QString spaces[maxSharedSpaces + 1];  // i spaces

    // Needs a length of at least 1, since the first character is written regardless. A length of 3
    // with a line break and a space gives the break and two spaces.
    static QString permanent(char16_t first, char16_t rest, qsizetype length) {
        char16_t* text = new char16_t[std::size_t(length) + 1];
        text[0] = first;
        std::fill(text + 1, text + length, rest);
        text[length] = 0;
        return QString::fromRawData(reinterpret_cast<const QChar*>(text), length);
    }
    SharedTexts() {
        for (char16_t c = 0; c < 128; ++c)
            ascii[c] = permanent(c, c, 1);
        for (qsizetype i = 0; i <= maxSharedSpaces; ++i) {
            indents[i] = permanent(u'\n', u' ', i + 1);
            // No text is made for zero spaces, which permanent cannot build.
            if (i > 0)
                spaces[i] = permanent(u' ', u' ', i);
        }
    }
};

const SharedTexts& sharedTexts() {
    static const SharedTexts texts;
    return texts;
}

} // namespace

const QString* GMTokenizerState::sharedAsciiTexts() {
    return sharedTexts().ascii;
}

QString GMTokenizerState::otherTokenText(QStringView text) {
    const qsizetype n = text.size();
    // The longest shared text is a break and 64 spaces, 65 characters.
    if (n == 0 || n > maxSharedSpaces + 1)
        return text.toString();
    const char16_t first = text.front().unicode();
    if (n == 1 && first < 128)
        return sharedTexts().ascii[first];
    if (first != u'\n' && first != u' ')
        return text.toString();
    for (qsizetype i = 1; i < n; ++i) {
        if (text[i] != u' ')
            return text.toString();
    }
    if (first == u'\n')
        return sharedTexts().indents[n - 1];
    // 65 spaces pass the first length test but have no shared text, so they are copied.
    if (n <= maxSharedSpaces)
        return sharedTexts().spaces[n];
    return text.toString();
}

GMTokenPtr GMTokenizerState::makeToken(std::int64_t type, double value) {
    GMTokenPtr token = GMToken::tokenWithTokenTypeStringValueDoubleValue(
        type, tokenText(QStringView(m_buffer.data(), qsizetype(m_buffer.size()))), value);
    token->setOffset(m_offset);
    // Only after the text has been taken, because the view above points into this buffer.
    releaseLargeBuffer();
    return token;
}

// A subclass that holds further states must cut those links too, and report them in
// collectLinkedStates, or cycles through them stay alive.
void GMTokenizerState::dropStateLinks() {
    m_fallbackState.reset();
    m_fallbackStates.reset();
}

void GMTokenizerState::collectLinkedStates(std::vector<GMTokenizerState*>& out) const {
    if (m_fallbackState)
        out.push_back(m_fallbackState.get());
    if (m_fallbackStates) {
        for (const GMTokenizerStatePtr& s : *m_fallbackStates) {
            if (s)
                out.push_back(s.get());
        }
    }
}
