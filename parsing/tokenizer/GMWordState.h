// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "parsing/tokenizer/GMTokenizerState.h"

#include <array>

// Reads words: the first character whatever it is, then every word character after it.
class GMWordState final : public GMTokenizerState {
public:
    GMWordState();

    // Marks first..last (both in 0..255) as word characters or not; raises
    // GMWordStateNotSupportedException for characters outside that range.
    void setWordCharsFromTo(bool yes, GMChar first, GMChar last);
    bool isWordChar(GMChar c) const {
        if (c < 0)
            return false;
        if (c < 256)
            return m_wordChars[size_t(c)];
        return !((c >= 0x2000 && c <= 0x2BFF) || (c >= 0xFE30 && c <= 0xFE6F) ||
                 (c >= 0xFF00 && c <= 0xFF65) || (c >= 0xFFF0 && c <= 0xFFFF));
    }

    GMTokenPtr nextTokenFromReaderStartingWithTokenizer(GMReader& r, GMChar cin, GMTokenizer& t) override;

    const std::array<bool, 256>& wordChars() const { return m_wordChars; }
    void setWordChars(const std::array<bool, 256>& chars) { m_wordChars = chars; }

private:
    std::array<bool, 256> m_wordChars{};
};
