// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "parsing/tokenizer/GMTokenizerState.h"

#include <array>

// Reads runs of whitespace, counting line feeds into the tokenizer's line number; the runs
// are skipped unless whitespace tokens are asked for.
class GMWhitespaceState final : public GMTokenizerState {
public:
    GMWhitespaceState();

    // Raises GMWhitespaceStateNotSupportedException for characters outside 0..255.
    void setWhitespaceCharsFromTo(bool yes, GMChar first, GMChar last);
    bool isWhitespaceChar(GMChar c) const { return c >= 0 && c < 256 && m_whitespaceChars[size_t(c)]; }

    bool reportsWhitespaceTokens() const { return m_reportsWhitespaceTokens; }
    void setReportsWhitespaceTokens(bool f) { m_reportsWhitespaceTokens = f; }
    const std::array<bool, 256>& whitespaceChars() const { return m_whitespaceChars; }
    void setWhitespaceChars(const std::array<bool, 256>& chars) { m_whitespaceChars = chars; }

    GMTokenPtr nextTokenFromReaderStartingWithTokenizer(GMReader& r, GMChar cin, GMTokenizer& t) override;

private:
    bool m_reportsWhitespaceTokens = false;
    std::array<bool, 256> m_whitespaceChars{};
};
