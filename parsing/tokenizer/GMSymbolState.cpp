// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "parsing/tokenizer/GMSymbolState.h"

#include "parsing/tokenizer/GMReader.h"

GMSymbolState::GMSymbolState() : m_rootNode(std::make_unique<GMSymbolRootNode>()) {}

void GMSymbolState::add(const QString& symbol) {
    m_rootNode->add(symbol);
    m_addedSymbols.insert(symbol);
}

void GMSymbolState::remove(const QString& symbol) {
    m_rootNode->remove(symbol);
    m_addedSymbols.remove(symbol);
}

void GMSymbolState::prevent(GMChar c) {
    if (c >= 0 && c < 128)
        m_prevented[size_t(c)] = true;
}

GMTokenPtr GMSymbolState::symbolTokenWith(GMChar c) const {
    const char16_t unit = char16_t(c & 0xFFFF);
    return symbolTokenWithSymbol(tokenText(QStringView(&unit, 1)));
}

GMTokenPtr GMSymbolState::symbolTokenWithSymbol(const QString& symbol) const {
    GMTokenPtr token = GMToken::tokenWithTokenTypeStringValueDoubleValue(GMTokenTypeSymbol, symbol, 0);
    token->setOffset(m_offset);
    return token;
}

GMTokenPtr GMSymbolState::nextTokenFromReaderStartingWithTokenizer(GMReader& r, GMChar cin, GMTokenizer& t) {
    resetWithReader(r);
    QString s = m_rootNode->nextSymbolStartingWith(r, cin);
    // Back off from the longest path to the longest added symbol, returning characters.
    while (s.size() >= 2) {
        if (m_addedSymbols.contains(s))
            return symbolTokenWithSymbol(s);
        s.chop(1);
        r.unread();
    }
    if (!isPrevented(cin))
        return symbolTokenWith(cin);
    if (r.read() == -1)
        return symbolTokenWith(cin);
    r.unread();
    GMTokenizerState* f = nextTokenizerStateForTokenizer(cin, t);
    if (f && f != this)
        return f->nextTokenFromReaderStartingWithTokenizer(r, cin, t);
    return symbolTokenWith(cin);
}
