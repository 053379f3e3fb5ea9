// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "parsing/tokenizer/GMWordState.h"

#include "parsing/tokenizer/GMReader.h"
#include "parsing/tokenizer/GMTokenizerException.h"

// Reads a word by going on until a character that isWordChar() rejects, and gives that character
// back to the reader. Characters below 256 are looked up in a table, which the constructor fills
// with defaults and setWordCharsFromTo() changes by ranges. The first character is not checked
// against the table, so a word token holds at least one character.
GMWordState::GMWordState() {
    for (int c = 'a'; c <= 'z'; ++c)
        m_wordChars[size_t(c)] = true;
    for (int c = 'A'; c <= 'Z'; ++c)
        m_wordChars[size_t(c)] = true;
    for (int c = '0'; c <= '9'; ++c)
        m_wordChars[size_t(c)] = true;
    m_wordChars['-'] = true;
    m_wordChars['_'] = true;
    m_wordChars['\''] = true;
    // In Latin-1 these are the accented letters, but also the signs × (215) and ÷ (247), which
    // therefore continue a word by default.
    for (int c = 192; c <= 255; ++c)
        m_wordChars[size_t(c)] = true;
}

void GMWordState::setWordCharsFromTo(bool yes, GMChar first, GMChar last) {
    if (first < 0 || first > 255 || last < 0 || last > 255)
        throw GMTokenizerException(
            QStringLiteral("GMWordStateNotSupportedException"),
            QStringLiteral(
                "GMWordState only supports setting word chars for chars in the latin1 set (under 256)"));
    // Both ends are included; when first is greater than last, nothing changes.
    for (GMChar c = first; c <= last; ++c)
        m_wordChars[size_t(c)] = yes;
}

GMTokenPtr GMWordState::nextTokenFromReaderStartingWithTokenizer(GMReader& r, GMChar cin, GMTokenizer&) {
    resetWithReader(r);
    if (r.hasString()) {
        // Reading a string, the word is the text from its first character on: take it at
        // once rather than a character at a time.
        GMChar c = r.read();
        while (isWordChar(c))
            c = r.read();
        // This must come before the text is cut, because the word's length is the reader's offset
        // less m_offset. In "ab c" the space is read and given back, which leaves a length of 2.
        // The end of input, -1, is not given back.
        if (c != -1)
            r.unread();
        GMTokenPtr token = GMToken::tokenWithTokenTypeStringValueDoubleValue(
            GMTokenTypeWord,
            tokenText(QStringView(r.string()).mid(qsizetype(m_offset), qsizetype(r.offset() - m_offset))), 0);
        token->setOffset(m_offset);
        return token;
    }
    append(cin);
    GMChar c = r.read();
    while (isWordChar(c)) {
        append(c);
        c = r.read();
    }
    if (c != -1)
        r.unread();
    return makeToken(GMTokenTypeWord);
}
