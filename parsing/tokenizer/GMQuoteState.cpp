// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "parsing/tokenizer/GMQuoteState.h"

#include "parsing/tokenizer/GMReader.h"

GMTokenPtr GMQuoteState::nextTokenFromReaderStartingWithTokenizer(GMReader& r, GMChar q, GMTokenizer& t) {
    resetWithReader(r);
    // Reading a string, the token's text is the string's own from the opening quote on: it is
    // taken at once at the end rather than gathered a character at a time, so that a string
    // that runs to the end of a large file is not held twice while it is read.
    const bool direct = r.hasString();
    const auto take = [&](GMChar c) {
        if (!direct)
            append(c);
    };
    take(q);
    bool balanced = false;
    const GMChar escape = m_usesCSVStyleEscaping ? q : GMChar('\\');
    for (;;) {
        const GMChar b = r.read();
        if (b == -1) {
            if (m_allowsEOFTerminatedQuotes) {
                if (m_balancesEOFTerminatedQuotes) {
                    take(q);
                    balanced = direct;
                }
                break;
            }
            r.unread(r.offset() - m_offset - 1);
            releaseLargeBuffer();
            GMTokenizerState* f = nextTokenizerStateForTokenizer(q, t);
            return f ? f->nextTokenFromReaderStartingWithTokenizer(r, q, t) : nullptr;
        }
        if (b == escape) {
            const GMChar e = r.read();
            if (e == '\\' || e == q) {
                take(b);
                take(e);
                continue;
            }
            if (e != -1)
                r.unread();
            take(b);
            if (b == q)
                break;
            continue;
        }
        take(b);
        if (b == q)
            break;
    }
    if (!direct)
        return makeToken(GMTokenTypeQuotedString);
    const QStringView read =
        QStringView(r.string()).mid(qsizetype(m_offset), qsizetype(r.offset() - m_offset));
    GMTokenPtr token = GMToken::tokenWithTokenTypeStringValueDoubleValue(
        GMTokenTypeQuotedString, balanced ? read.toString() + QChar(char16_t(q)) : tokenText(read), 0);
    token->setOffset(m_offset);
    return token;
}
