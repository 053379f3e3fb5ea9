// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "parsing/tokenizer/GMCharacterClass.h"

#include <QString>

#include <algorithm>

#include <cstdint>
#include <memory>
#include <vector>

class GMReader;

// One node of a symbol trie: a character and the path of characters down to it. The trie
// records paths only; which paths are real symbols its user decides.
class GMSymbolNode {
public:
    GMSymbolNode(GMSymbolNode* parent, GMChar character);
    virtual ~GMSymbolNode() = default;
    GMSymbolNode(const GMSymbolNode&) = delete;
    GMSymbolNode& operator=(const GMSymbolNode&) = delete;

    void determineAncestry();
    QString description() const { return QStringLiteral("<GMSymbolNode %1>").arg(m_ancestry); }

    struct Child {
        char16_t character;
        std::unique_ptr<GMSymbolNode> node;
    };

    // The child for `c` (its low 16 bits), or none.
    GMSymbolNode* child(GMChar c) const {
        const char16_t unit = char16_t(c & 0xFFFF);
        const auto it = std::lower_bound(m_children.begin(), m_children.end(), unit,
                                         [](const Child& child, char16_t u) { return child.character < u; });
        return it != m_children.end() && it->character == unit ? it->node.get() : nullptr;
    }
    GMSymbolNode* addChild(GMChar c, bool reportsAddedSymbolsOnly);
    void removeChild(GMChar c);
    // In character order; a node has few children, so a sorted array finds one fastest.
    const std::vector<Child>& children() const { return m_children; }

    const QString& ancestry() const { return m_ancestry; }
    void setAncestry(const QString& a) { m_ancestry = a; }
    bool reportsAddedSymbolsOnly() const { return m_reportsAddedSymbolsOnly; }
    void setReportsAddedSymbolsOnly(bool f) { m_reportsAddedSymbolsOnly = f; }
    GMSymbolNode* parent() const { return m_parent; }
    void setParent(GMSymbolNode* p) { m_parent = p; }
    GMChar character() const { return m_character; }
    void setCharacter(GMChar c) { m_character = c; }
    const QString& string() const { return m_string; }
    void setString(const QString& s) { m_string = s; }

    // The characters of the child links from the root down to this node, set when the node
    // is linked in; what a walk through the trie that ends here has read.
    const QString& pathFromRoot() const { return m_pathFromRoot; }

    // A mark the trie's user may leave on a node to remember what it found out about its path
    // (the symbol state notes there that the path is an added symbol); 0 until set.
    std::uint64_t mark() const { return m_mark; }
    void setMark(std::uint64_t mark) const { m_mark = mark; }

private:
    mutable std::uint64_t m_mark = 0;
    bool m_reportsAddedSymbolsOnly = false;
    GMChar m_character;
    QString m_pathFromRoot;
    QString m_ancestry;
    GMSymbolNode* m_parent;
    std::vector<Child> m_children;
    QString m_string;
};

// The root of a symbol trie: it owns every node and finds the longest path the input spells.
class GMSymbolRootNode : public GMSymbolNode {
public:
    GMSymbolRootNode() : GMSymbolNode(nullptr, -1) {}

    void add(const QString& s);
    // Adds the path and answers its last node (none for an empty text).
    GMSymbolNode* addPath(QStringView s);
    // The node at the end of the path, if the trie holds it.
    const GMSymbolNode* nodeFor(QStringView s) const;
    // Cuts the trie at the symbol's first character (for symbols of two or more characters):
    // every path beginning with that character goes.
    void remove(const QString& s);
    // The longest path from `cin` (already read) that the reader spells out; the characters
    // after the first are consumed, the first one that leaves the path is pushed back. Empty
    // when the root reports added symbols only and `cin` begins no path.
    QString nextSymbolStartingWith(GMReader& r, GMChar cin) const;
    // The same walk, answering the node where it ends (its pathFromRoot() is the text read);
    // none when `cin` begins no path.
    const GMSymbolNode* nextNodeStartingWith(GMReader& r, GMChar cin) const;

private:
    GMSymbolNode* addWithFirstRestParent(GMChar c, QStringView rest, GMSymbolNode* parent);
    void removeWithFirstRestParent(GMChar c, QStringView rest, GMSymbolNode* parent);
};
