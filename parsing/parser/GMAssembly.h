// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "parsing/tokenizer/GMToken.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <memory>
#include <vector>

// The working stack of one parse. The parser pushes every token it consumes outside a trial;
// delegates pop tokens and push the values they build (any QVariant; tokens are held as
// GMTokenPtr), and may set a target, the object the parse returns.
class GMAssembly {
public:
    static std::shared_ptr<GMAssembly> assembly() { return std::make_shared<GMAssembly>(); }

    // Pushes and counts the token, unless it is whitespace and whitespace is not preserved.
    // Inline: the parser consumes every token of a text.
    void consume(const GMTokenPtr& token) {
        if (keeps(token))
            kept(m_consumedOnTop.emplace_back(token));
    }
    void consume(GMTokenPtr&& token) {
        if (keeps(token))
            kept(m_consumedOnTop.emplace_back(std::move(token)));
    }
    // An invalid QVariant (none) is ignored.
    void push(const QVariant& object);
    void pushToken(const GMTokenPtr& token) { push(QVariant::fromValue(token)); }
    // None when the stack is empty.
    QVariant pop();
    // Pops and drops the top object, if any.
    void discardTop();
    bool isStackEmpty() const { return m_stack.isEmpty() && m_consumedOnTop.empty(); }

    // The tokens consumed since the stack was last read or written otherwise, oldest first: the
    // top of the stack, kept as plain token handles so that consuming costs no QVariant. A
    // delegate that takes consumed tokens off the top may work on them here (removing from the
    // end); anything else that reads or writes the stack first moves them onto it.
    std::vector<GMTokenPtr>& consumedOnTop() { return m_consumedOnTop; }
    // True when nothing lies on the stack below consumedOnTop().
    bool onlyConsumedOnStack() const { return m_stack.isEmpty(); }
    // Pops down to the first object equal to the fence (tokens compare as tokens), which stays
    // on the stack; answers the popped objects, topmost first. Without such a fence the stack
    // ends empty.
    QVariantList objectsAbove(const QVariant& fence);

    QString objectsFromToSeparatedBy(std::uint64_t first, std::uint64_t end, const QString& separator) const;
    QString consumedObjectsJoinedByString(const QString& separator) const;
    QString lastConsumedObjectsJoinedByString(std::uint64_t n, const QString& separator) const;
    QString description() const;

    // The token an object holds, or none.
    static GMTokenPtr tokenFromObject(const QVariant& object);
    // A token's text, else the object's text.
    static QString descriptionOfObject(const QVariant& object);

    QVariantList& stack() {
        moveConsumedOntoStack();
        return m_stack;
    }
    const QVariantList& stack() const {
        moveConsumedOntoStack();
        return m_stack;
    }
    void setStack(const QVariantList& stack) {
        m_consumedOnTop.clear();
        m_stack = stack;
    }
    const QVariant& target() const { return m_target; }
    void setTarget(const QVariant& target) { m_target = target; }
    bool preservesWhitespaceTokens() const { return m_preservesWhitespaceTokens; }
    void setPreservesWhitespaceTokens(bool f) { m_preservesWhitespaceTokens = f; }
    bool gathersConsumedTokens() const { return m_gathersConsumedTokens; }
    void setGathersConsumedTokens(bool f) { m_gathersConsumedTokens = f; }
    std::uint64_t index() const { return m_index; }
    void setIndex(std::uint64_t i) { m_index = i; }
    std::uint64_t objectsConsumed() const { return m_index; }
    const QString& defaultDelimiter() const { return m_defaultDelimiter; }
    void setDefaultDelimiter(const QString& s) { m_defaultDelimiter = s; }
    const QString& defaultCursor() const { return m_defaultCursor; }
    void setDefaultCursor(const QString& s) { m_defaultCursor = s; }
    const QList<GMTokenPtr>& tokens() const { return m_tokens; }
    void setTokens(const QList<GMTokenPtr>& tokens) { m_tokens = tokens; }

private:
    bool keeps(const GMTokenPtr& token) const {
        return token && (m_preservesWhitespaceTokens || !token->isWhitespace());
    }
    void kept(const GMTokenPtr& token) {
        ++m_index;
        if (m_gathersConsumedTokens)
            m_tokens.append(token);
    }
    void moveConsumedOntoStack() const;

    // The stack is m_stack with m_consumedOnTop above it.
    mutable QVariantList m_stack;
    mutable std::vector<GMTokenPtr> m_consumedOnTop;
    QVariant m_target;
    bool m_preservesWhitespaceTokens = false;
    bool m_gathersConsumedTokens = false;
    std::uint64_t m_index = 0;
    QString m_defaultDelimiter;
    QString m_defaultCursor = QStringLiteral("");
    QList<GMTokenPtr> m_tokens;
};

Q_DECLARE_METATYPE(std::shared_ptr<GMAssembly>)
