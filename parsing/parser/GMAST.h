// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "parsing/tokenizer/GMToken.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

// A syntax-tree node: a token (possibly none) and child nodes.
class GMAST {
public:
    GMAST() = default;
    explicit GMAST(GMTokenPtr token) : m_token(std::move(token)) {}
    virtual ~GMAST() = default;

    static std::shared_ptr<GMAST> ASTWithToken(GMTokenPtr token) {
        return std::make_shared<GMAST>(std::move(token));
    }

    void addChild(std::shared_ptr<GMAST> child);
    bool isNil() const { return !m_token; }
    QString name() const { return m_token ? m_token->stringValue() : QString(); }
    std::int64_t type() const;
    QString treeDescription() const;
    QString description() const { return treeDescription(); }
    bool operator==(const GMAST& other) const;
    // A new node with the same token and the same children.
    std::shared_ptr<GMAST> copy() const;

    const GMTokenPtr& token() const { return m_token; }
    void setToken(GMTokenPtr token) { m_token = std::move(token); }
    // None until the first child is added.
    const std::optional<QList<std::shared_ptr<GMAST>>>& children() const { return m_children; }

private:
    GMTokenPtr m_token;
    std::optional<QList<std::shared_ptr<GMAST>>> m_children;
};
