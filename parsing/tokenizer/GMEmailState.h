// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "parsing/tokenizer/GMTokenizerState.h"

// Recognises e-mail addresses (a name, an at sign and a host with a full stop). The standard
// configuration does not install it.
class GMEmailState final : public GMTokenizerState {
public:
    void append(GMChar c) override {
        m_lastChar = c;
        GMTokenizerState::append(c);
    }

    GMTokenPtr nextTokenFromReaderStartingWithTokenizer(GMReader& r, GMChar cin, GMTokenizer& t) override;
    bool parseNameFromReader(GMReader& r);
    bool parseHostFromReader(GMReader& r);

    GMChar c() const { return m_c; }
    void setC(GMChar c) { m_c = c; }
    GMChar lastChar() const { return m_lastChar; }
    void setLastChar(GMChar c) { m_lastChar = c; }

private:
    void take(GMReader& r);

    GMChar m_c = 0;
    GMChar m_lastChar = 0;
};
