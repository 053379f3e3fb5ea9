// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "parsing/tokenizer/GMWhitespaceState.h"

#include "parsing/tokenizer/GMReader.h"
#include "parsing/tokenizer/GMTokenizer.h"
#include "parsing/tokenizer/GMTokenizerException.h"

GMWhitespaceState::GMWhitespaceState() {
    for (int c = 0; c <= 32; ++c)
        m_whitespaceChars[size_t(c)] = true;
}

void GMWhitespaceState::setWhitespaceCharsFromTo(bool yes, GMChar first, GMChar last) {
    if (first < 0 || first > 255 || last < 0 || last > 255)
        throw GMTokenizerException(QStringLiteral("GMWhitespaceStateNotSupportedException"),
                                   QStringLiteral("GMWhitespaceState only supports setting word chars for "
                                                  "chars in the latin1 set (under 256)"));
    for (GMChar c = first; c <= last; ++c)
        m_whitespaceChars[size_t(c)] = yes;
}

GMTokenPtr GMWhitespaceState::nextTokenFromReaderStartingWithTokenizer(GMReader& r, GMChar cin,
                                                                       GMTokenizer& t) {
    const bool report = m_reportsWhitespaceTokens;
    if (report)
        resetWithReader(r);
    // Reading a string, a reported token's text is the string's own, taken at once.
    const bool gather = report && !r.hasString();
    // The character that selected this state is always taken, even when the tables disagree
    // about it; pushing it back would hand it to this state again, for ever.
    GMChar c = cin;
    do {
        if (c == '\n')
            t.incrementLineNumber();
        if (gather)
            append(c);
        c = r.read();
    } while (isWhitespaceChar(c));
    if (c != -1)
        r.unread();
    if (!report)
        return GMTokenizer::skippedToken();
    if (gather)
        return makeToken(GMTokenTypeWhitespace);
    GMTokenPtr token = GMToken::tokenWithTokenTypeStringValueDoubleValue(
        GMTokenTypeWhitespace,
        tokenText(QStringView(r.string()).mid(qsizetype(m_offset), qsizetype(r.offset() - m_offset))), 0);
    token->setOffset(m_offset);
    return token;
}
