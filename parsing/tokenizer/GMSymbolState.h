// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "parsing/tokenizer/GMSymbolNode.h"
#include "parsing/tokenizer/GMTokenizerState.h"

#include <QSet>
#include <QString>

#include <array>
#include <memory>

// Reads symbols: the longest added symbol the input spells out, else the single character.
class GMSymbolState final : public GMTokenizerState {
public:
    GMSymbolState();

    void add(const QString& symbol);
    // Removes the symbol; the trie is cut at its first character (see GMSymbolRootNode::remove).
    void remove(const QString& symbol);
    // Keeps a character (0..127) from becoming a one-character symbol when more text follows,
    // so that it reaches the state's fallback. Other characters are ignored.
    void prevent(GMChar c);
    bool isPrevented(GMChar c) const { return c >= 0 && c < 128 && m_prevented[size_t(c)]; }

    GMTokenPtr symbolTokenWith(GMChar c) const;
    GMTokenPtr symbolTokenWithSymbol(const QString& symbol) const;

    GMTokenPtr nextTokenFromReaderStartingWithTokenizer(GMReader& r, GMChar cin, GMTokenizer& t) override;

    GMSymbolRootNode& rootNode() { return *m_rootNode; }
    void setRootNode(std::unique_ptr<GMSymbolRootNode> root) {
        m_rootNode = std::move(root);
        renewMark();
    }
    const QSet<QString>& addedSymbols() const { return m_addedSymbols; }
    void setAddedSymbols(const QSet<QString>& symbols) {
        m_addedSymbols = symbols;
        renewMark();
    }

private:
    // Whether the node's path is an added symbol. A node found to be one is marked with this
    // state's current mark, so that the set is asked once; the mark is renewed (which forgets
    // every note) whenever the set or the trie is replaced or a symbol removed.
    bool isAddedSymbol(const GMSymbolNode& node) const;
    void renewMark();

    std::uint64_t m_mark = 0;
    std::array<bool, 128> m_prevented{};
    std::unique_ptr<GMSymbolRootNode> m_rootNode;
    QSet<QString> m_addedSymbols;
};
