// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "parsing/tokenizer/GMTokenizerState.h"

// Recognises URLs written in text: a scheme, a colon and one or two slashes, or "www.", then a
// host and a path. Text that is no URL goes back, past its first character, to the fallback
// (the word state in the standard configuration).
class GMURLState final : public GMTokenizerState {
public:
    void append(GMChar c) override {
        m_lastChar = c;
        GMTokenizerState::append(c);
    }

    GMTokenPtr nextTokenFromReaderStartingWithTokenizer(GMReader& r, GMChar cin, GMTokenizer& t) override;
    bool parseWWWFromReader(GMReader& r);
    bool parseSchemeFromReader(GMReader& r);
    bool parseHostFromReader(GMReader& r);
    void parsePathFromReader(GMReader& r);

    bool allowsWWWPrefix() const { return m_allowsWWWPrefix; }
    void setAllowsWWWPrefix(bool f) { m_allowsWWWPrefix = f; }
    GMChar c() const { return m_c; }
    void setC(GMChar c) { m_c = c; }
    GMChar lastChar() const { return m_lastChar; }
    void setLastChar(GMChar c) { m_lastChar = c; }

private:
    void take(GMReader& r);

    bool m_allowsWWWPrefix = true;
    GMChar m_c = -1;
    GMChar m_lastChar = -1;
    std::uint64_t m_taken = 0; // characters taken into the token
};
