// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "parsing/parser/GMAST.h"

#include "platform/NotFound.h"

#include <QStringList>

#include <typeinfo>

// Builds, prints, compares and copies syntax-tree nodes. Children are held by shared pointer and
// may be null, which printing and comparing both allow for. Both walk the tree by recursion, so
// their depth is that of the tree.
void GMAST::addChild(std::shared_ptr<GMAST> child) {
    if (!m_children)
        m_children.emplace();
    m_children->append(std::move(child));
}

std::int64_t GMAST::type() const {
    return platform::NotFound;
}

// A "+" node with children 1 and 2 gives "(+ 1 2)"; the same children under a node without a token
// give "1 2".
QString GMAST::treeDescription() const {
    if (!m_children || m_children->isEmpty())
        return name();
    QString out;
    if (m_token)
        out += QLatin1Char('(') + name() + QLatin1Char(' ');
    QStringList parts;
    for (const auto& child : *m_children)
        parts << (child ? child->treeDescription() : QString());
    out += parts.join(QLatin1Char(' '));
    if (m_token)
        out += QLatin1Char(')');
    return out;
}

bool GMAST::operator==(const GMAST& other) const {
    // Nodes of different dynamic classes are unequal, even with the same token and children.
    if (typeid(*this) != typeid(other))
        return false;
    if (bool(m_token) != bool(other.m_token))
        return false;
    if (m_token && !m_token->isEqual(*other.m_token))
        return false;
    if (m_children && other.m_children) {
        if (m_children->size() != other.m_children->size())
            return false;
        for (qsizetype i = 0; i < m_children->size(); ++i) {
            const auto& a = m_children->at(i);
            const auto& b = other.m_children->at(i);
            if (bool(a) != bool(b) || (a && !(*a == *b)))
                return false;
        }
    }
    return true;
}

// Only the list is copied: adding a child to the copy leaves this node alone, but a change inside
// a shared child shows in both.
std::shared_ptr<GMAST> GMAST::copy() const {
    auto node = std::make_shared<GMAST>(m_token);
    node->m_children = m_children
                           ? m_children
                           : std::optional<QList<std::shared_ptr<GMAST>>>(QList<std::shared_ptr<GMAST>>());
    return node;
}
