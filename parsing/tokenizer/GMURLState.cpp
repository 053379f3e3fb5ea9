// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "parsing/tokenizer/GMURLState.h"

#include "parsing/tokenizer/GMReader.h"
#include "parsing/tokenizer/GMTokenizer.h"

void GMURLState::take(GMReader& r) {
    // Reading a string, the taken characters are the text from the token's offset on, so
    // only their count is kept; a stream has no such text and is buffered.
    if (r.hasString())
        m_lastChar = m_c;
    else
        append(m_c);
    ++m_taken;
    m_c = r.read();
}

GMTokenPtr GMURLState::nextTokenFromReaderStartingWithTokenizer(GMReader& r, GMChar c0, GMTokenizer& t) {
    resetWithReader(r);
    m_lastChar = -1;
    m_taken = 0;
    m_c = c0;
    const std::uint64_t afterFirst = r.offset();

    bool found = false;
    bool prefixed = false;
    if (m_allowsWWWPrefix && m_c == 'w') {
        prefixed = parseWWWFromReader(r);
        if (!prefixed) {
            r.unread(r.offset() - afterFirst);
            resetWithReader(r);
            m_lastChar = -1;
            m_taken = 0;
            m_c = c0;
        }
    }
    if (prefixed || parseSchemeFromReader(r))
        found = parseHostFromReader(r);
    if (found)
        parsePathFromReader(r);

    if (m_c != -1)
        r.unread();
    if (!found) {
        // c0 was read before this state was called and stays read. For "ab c" two characters were
        // taken, so one goes back and the fallback reads on from "b".
        if (m_taken > 1)
            r.unread(m_taken - 1);
        GMTokenizerState* f = nextTokenizerStateForTokenizer(c0, t);
        return f ? f->nextTokenFromReaderStartingWithTokenizer(r, c0, t) : nullptr;
    }
    QString text = r.hasString() ? r.string().mid(qsizetype(m_offset), qsizetype(m_taken)) : bufferedString();
    if (m_lastChar == ',' || m_lastChar == '-' || m_lastChar == '.') {
        text.chop(1);
        r.unread();
    }
    GMTokenPtr token = GMToken::tokenWithTokenTypeStringValueDoubleValue(GMTokenTypeURL, text, 0);
    token->setOffset(m_offset);
    return token;
}

bool GMURLState::parseWWWFromReader(GMReader& r) {
    for (int i = 0; i < 3; ++i) {
        if (m_c != 'w')
            return false;
        take(r);
    }
    if (m_c != '.')
        return false;
    take(r);
    return true;
}

bool GMURLState::parseSchemeFromReader(GMReader& r) {
    while (gmchar::isLetterOrDigit(m_c) || m_c == '-')
        take(r);
    if (m_c != ':')
        return false;
    take(r);
    if (m_c != '/')
        return false;
    take(r);
    if (m_c == '/')
        take(r);
    return true;
}

bool GMURLState::parseHostFromReader(GMReader& r) {
    bool took = false;
    for (;;) {
        if (m_c == -1 || gmchar::isSpace(m_c) || m_c == '(' || m_c == ')' || m_c == '<' || m_c == '>')
            break;
        if (m_c == '/' && took)
            break;
        take(r);
        took = true;
    }
    return took;
}

void GMURLState::parsePathFromReader(GMReader& r) {
    bool open = false;
    for (;;) {
        if (m_c == -1 || gmchar::isSpace(m_c) || m_c == '<' || m_c == '>')
            return;
        if (m_c == '(') {
            open = true;
        } else if (m_c == ')') {
            if (!open)
                return;
            open = false;
        }
        take(r);
    }
}
