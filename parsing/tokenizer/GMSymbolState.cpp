// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "parsing/tokenizer/GMSymbolState.h"

#include "parsing/tokenizer/GMReader.h"

#include <atomic>

GMSymbolState::GMSymbolState() : m_rootNode(std::make_unique<GMSymbolRootNode>()) {
    renewMark();
}

void GMSymbolState::renewMark() {
    // Unique over all symbol states, so that a trie handed from one state to another carries
    // no note that the other could take for its own.
    static std::atomic<std::uint64_t> lastMark{0};
    m_mark = ++lastMark;
}

bool GMSymbolState::isAddedSymbol(const GMSymbolNode& node) const {
    if (node.mark() == m_mark)
        return true;
    if (!m_addedSymbols.contains(node.pathFromRoot()))
        return false;
    node.setMark(m_mark);
    return true;
}

void GMSymbolState::add(const QString& symbol) {
    // A grammar's set-up adds the same symbols at every parse: a marked path is in the set.
    GMSymbolNode* node = m_rootNode->addPath(symbol);
    if (node && node->mark() == m_mark)
        return;
    m_addedSymbols.insert(symbol);
    if (node)
        node->setMark(m_mark);
}

void GMSymbolState::remove(const QString& symbol) {
    m_rootNode->remove(symbol);
    m_addedSymbols.remove(symbol);
    renewMark();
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
    // Back off from the longest path to the longest added symbol, returning characters.
    for (const GMSymbolNode* node = m_rootNode->nextNodeStartingWith(r, cin);
         node && node->pathFromRoot().size() >= 2; node = node->parent()) {
        if (isAddedSymbol(*node))
            return symbolTokenWithSymbol(node->pathFromRoot());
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
