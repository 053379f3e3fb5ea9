// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "parsing/tokenizer/GMQuoteState.h"

#include "parsing/tokenizer/GMReader.h"

GMTokenPtr GMQuoteState::nextTokenFromReaderStartingWithTokenizer(GMReader& r, GMChar q, GMTokenizer& t) {
    resetWithReader(r);
    append(q);
    const GMChar escape = m_usesCSVStyleEscaping ? q : GMChar('\\');
    for (;;) {
        const GMChar b = r.read();
        if (b == -1) {
            if (m_allowsEOFTerminatedQuotes) {
                if (m_balancesEOFTerminatedQuotes)
                    append(q);
                break;
            }
            r.unread(std::uint64_t(m_buffer.size() - 1));
            GMTokenizerState* f = nextTokenizerStateForTokenizer(q, t);
            return f ? f->nextTokenFromReaderStartingWithTokenizer(r, q, t) : nullptr;
        }
        if (b == escape) {
            const GMChar e = r.read();
            if (e == '\\' || e == q) {
                append(b);
                append(e);
                continue;
            }
            if (e != -1)
                r.unread();
            append(b);
            if (b == q)
                break;
            continue;
        }
        append(b);
        if (b == q)
            break;
    }
    return makeToken(GMTokenTypeQuotedString);
}
