// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "parsing/tokenizer/GMEmailState.h"

#include "parsing/tokenizer/GMReader.h"
#include "parsing/tokenizer/GMTokenizer.h"

// Tries to read an address in two steps, a name up to an at sign and then a host, and passes the
// input to the next state when either step fails. take() moves m_c into the buffer and reads its
// successor, so m_c stays one character ahead of the buffer during both steps.
void GMEmailState::take(GMReader& r) {
    append(m_c);
    m_c = r.read();
}

GMTokenPtr GMEmailState::nextTokenFromReaderStartingWithTokenizer(GMReader& r, GMChar c0, GMTokenizer& t) {
    resetWithReader(r);
    m_lastChar = -1;
    m_c = c0;
    const bool found = parseNameFromReader(r) && parseHostFromReader(r);
    QString text = bufferedString();
    if (m_c != -1)
        r.unread();
    if (found) {
        if (m_lastChar == '.') {
            text.chop(1);
            r.unread();
        }
        GMTokenPtr token = GMToken::tokenWithTokenTypeStringValueDoubleValue(GMTokenTypeEmail, text, 0);
        token->setOffset(m_offset);
        return token;
    }
    // For "abc" before a space, two characters go back, so the next state starts with 'a' and
    // finds "bc" ahead.
    if (text.size() > 1)
        r.unread(std::uint64_t(text.size() - 1));
    GMTokenizerState* f = nextTokenizerStateForTokenizer(c0, t);
    return f ? f->nextTokenFromReaderStartingWithTokenizer(r, c0, t) : nullptr;
}

bool GMEmailState::parseNameFromReader(GMReader& r) {
    bool took = false;
    for (;;) {
        if (m_c == -1 || gmchar::isSpace(m_c))
            return false;
        // An at sign in first place is taken as part of the name.
        if (m_c == '@' && took)
            return true;
        take(r);
        took = true;
    }
}

// Starts with the at sign still in m_c, so that is the first character it takes.
bool GMEmailState::parseHostFromReader(GMReader& r) {
    bool took = false;
    bool dot = false;
    for (;;) {
        if (m_c == -1 || gmchar::isSpace(m_c) || m_c == '"' || m_c == '\'' || m_c == '(' || m_c == ')' ||
            m_c == '/' || m_c == '<' || m_c == '>')
            break;
        if (m_c == '.')
            dot = true;
        take(r);
        took = true;
    }
    return took && dot;
}
