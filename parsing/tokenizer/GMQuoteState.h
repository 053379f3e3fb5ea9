// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "parsing/tokenizer/GMTokenizerState.h"

// Reads quoted strings from the opening quote to the matching closing one, with backslash
// escapes (or doubled quotes, CSV style). The text keeps quotes and escapes as written.
class GMQuoteState final : public GMTokenizerState {
public:
    bool allowsEOFTerminatedQuotes() const { return m_allowsEOFTerminatedQuotes; }
    void setAllowsEOFTerminatedQuotes(bool f) { m_allowsEOFTerminatedQuotes = f; }
    bool balancesEOFTerminatedQuotes() const { return m_balancesEOFTerminatedQuotes; }
    void setBalancesEOFTerminatedQuotes(bool f) { m_balancesEOFTerminatedQuotes = f; }
    bool usesCSVStyleEscaping() const { return m_usesCSVStyleEscaping; }
    void setUsesCSVStyleEscaping(bool f) { m_usesCSVStyleEscaping = f; }

    GMTokenPtr nextTokenFromReaderStartingWithTokenizer(GMReader& r, GMChar cin, GMTokenizer& t) override;
    bool enclosesText() const override { return true; }

private:
    bool m_allowsEOFTerminatedQuotes = true;
    bool m_balancesEOFTerminatedQuotes = false;
    bool m_usesCSVStyleEscaping = false;
};
