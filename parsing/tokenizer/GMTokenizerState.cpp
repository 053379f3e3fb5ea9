// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "parsing/tokenizer/GMTokenizerState.h"

#include "parsing/tokenizer/GMReader.h"
#include "parsing/tokenizer/GMTokenizer.h"
#include "parsing/tokenizer/GMTokenizerException.h"

#include <vector>

GMTokenizerState::~GMTokenizerState() = default;

GMTokenPtr GMTokenizerState::nextTokenFromReaderStartingWithTokenizer(GMReader&, GMChar, GMTokenizer&) {
    return nullptr;
}

void GMTokenizerState::resetWithReader(GMReader& r) {
    m_stringbuf.resize(0);
    m_offset = r.offset() > 0 ? r.offset() - 1 : 0;
}

void GMTokenizerState::setFallbackStateFromTo(const GMTokenizerStatePtr& state, GMChar first, GMChar last) {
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
        if (GMTokenizerState* s = (*m_fallbackStates)[size_t(c)].get())
            return s;
    }
    if (m_fallbackState)
        return m_fallbackState.get();
    return t.defaultTokenizerStateFor(c);
}

GMTokenPtr GMTokenizerState::makeToken(std::int64_t type, double value) const {
    GMTokenPtr token = std::make_shared<GMToken>(type, bufferedString(), value);
    token->setOffset(m_offset);
    return token;
}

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
