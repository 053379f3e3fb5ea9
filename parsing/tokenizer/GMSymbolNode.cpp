// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "parsing/tokenizer/GMSymbolNode.h"

#include "parsing/tokenizer/GMReader.h"

#include <QStringList>

// Builds a trie of symbol characters and walks it to find the longest path the input spells.
// Adding goes down from the root and creates the links that are missing; each parent owns its
// children, sorted by UTF-16 unit so that finding, inserting and removing can share a binary
// search. Reading follows the same links and ends at a node whose stored path is the text read.
// That path need not have been added itself: with only "<=>" added, the input "<=" still ends at a
// node.
GMSymbolNode::GMSymbolNode(GMSymbolNode* parent, GMChar character)
    : m_character(character), m_parent(parent) {
    if (character != -1)
        m_string = QString(QChar(char16_t(character & 0xFFFF)));
    else
        m_string = QString(QChar(char16_t(0xFFFF)));
    // Needs m_string to be set already, since the path is put together from it.
    determineAncestry();
}

void GMSymbolNode::determineAncestry() {
    if (m_character == -1) {
        m_ancestry = QString();
        return;
    }
    if (m_parent && m_parent->character() == -1) {
        m_ancestry = m_string;
        return;
    }
    QString path;
    // Climbing meets the last character first, so each string goes in front: for "=" below "<" the
    // path grows from "=" to "<=".
    for (const GMSymbolNode* n = this; n && n->character() != -1; n = n->parent())
        path.prepend(n->string());
    m_ancestry = path;
}

GMSymbolNode* GMSymbolNode::addChild(GMChar c, bool reportsAddedSymbolsOnly) {
    auto node = std::make_unique<GMSymbolNode>(this, c);
    node->setReportsAddedSymbolsOnly(reportsAddedSymbolsOnly);
    GMSymbolNode* raw = node.get();
    raw->m_pathFromRoot = m_pathFromRoot + QChar(char16_t(c & 0xFFFF));
    const char16_t unit = char16_t(c & 0xFFFF);
    const auto it = std::lower_bound(m_children.begin(), m_children.end(), unit,
                                     [](const Child& child, char16_t u) { return child.character < u; });
    // Replacing a child destroys the old node and all below it, so addWithFirstRestParent looks
    // for an existing child before it calls this.
    if (it != m_children.end() && it->character == unit)
        it->node = std::move(node);
    else
        m_children.insert(it, Child{unit, std::move(node)});
    return raw;
}

void GMSymbolNode::removeChild(GMChar c) {
    const char16_t unit = char16_t(c & 0xFFFF);
    const auto it = std::lower_bound(m_children.begin(), m_children.end(), unit,
                                     [](const Child& child, char16_t u) { return child.character < u; });
    if (it != m_children.end() && it->character == unit)
        m_children.erase(it);
}

void GMSymbolRootNode::add(const QString& s) {
    addPath(s);
}

GMSymbolNode* GMSymbolRootNode::addPath(QStringView s) {
    if (s.isEmpty())
        return nullptr;
    return addWithFirstRestParent(s.at(0).unicode(), s.mid(1), this);
}

const GMSymbolNode* GMSymbolRootNode::nodeFor(QStringView s) const {
    const GMSymbolNode* node = this;
    for (QChar c : s) {
        node = node->child(c.unicode());
        if (!node)
            return nullptr;
    }
    return node == this ? nullptr : node;
}

GMSymbolNode* GMSymbolRootNode::addWithFirstRestParent(GMChar c, QStringView rest, GMSymbolNode* parent) {
    for (;;) {
        GMSymbolNode* node = parent->child(c);
        if (!node)
            node = parent->addChild(c, reportsAddedSymbolsOnly());
        if (rest.isEmpty())
            return node;
        c = rest.at(0).unicode();
        rest = rest.mid(1);
        parent = node;
    }
}

void GMSymbolRootNode::remove(const QString& s) {
    if (s.isEmpty())
        return;
    removeWithFirstRestParent(s.at(0).unicode(), QStringView(s).mid(1), this);
}

void GMSymbolRootNode::removeWithFirstRestParent(GMChar c, QStringView rest, GMSymbolNode* parent) {
    GMSymbolNode* node = parent->child(c);
    if (!node || rest.isEmpty())
        return;
    // For "<=>" the inner call cuts "=" from "<", then this one cuts "<" from the root, and a path
    // such as "<<" goes with it. A one-character symbol has returned above and removes nothing.
    if (rest.size() >= 2)
        removeWithFirstRestParent(rest.at(0).unicode(), rest.mid(1), node);
    parent->removeChild(c);
}

const GMSymbolNode* GMSymbolRootNode::nextNodeStartingWith(GMReader& r, GMChar cin) const {
    // The greedy walk: follow children while the input spells a path. When it leaves the trie
    // below the root, the character that left is pushed back.
    const GMSymbolNode* p = this;
    GMChar c = cin;
    for (;;) {
        const GMSymbolNode* child = p->child(c);
        if (child) {
            const GMChar n = r.read();
            // The read at the end did not move the reader, so there is nothing to push back.
            if (n == -1)
                return child;
            p = child;
            c = n;
            continue;
        }
        // Here c is still cin, which the caller read, so it is not pushed back.
        if (p == this)
            return nullptr;
        r.unread();
        return p;
    }
}

QString GMSymbolRootNode::nextSymbolStartingWith(GMReader& r, GMChar cin) const {
    // The text read is the path of the node where the walk ends, kept on the node, so no text
    // is built.
    if (const GMSymbolNode* node = nextNodeStartingWith(r, cin))
        return node->pathFromRoot();
    return reportsAddedSymbolsOnly() ? QString() : QString(QChar(char16_t(cin & 0xFFFF)));
}
