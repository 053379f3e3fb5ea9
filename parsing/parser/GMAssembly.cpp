// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "parsing/parser/GMAssembly.h"

#include <QStringList>

// Keeps the parse stack in two parts, consumed tokens as plain handles above a list of QVariants,
// and makes them act as one. Operations on the top alone look at the handles first; those that
// need the whole stack call this method to merge the parts, oldest token first. It is const
// because reading through a const assembly also merges, which changes the storage but not the
// stack's contents or order.
void GMAssembly::moveConsumedOntoStack() const {
    if (m_consumedOnTop.empty())
        return;
    for (GMTokenPtr& token : m_consumedOnTop)
        m_stack.append(QVariant::fromValue(std::move(token)));
    m_consumedOnTop.clear();
}

void GMAssembly::push(const QVariant& object) {
    if (!object.isValid())
        return;
    // The consumed tokens are older than the new object, so they must go beneath it.
    moveConsumedOntoStack();
    m_stack.append(object);
}

// Takes a consumed token without merging, so the others stay plain handles.
QVariant GMAssembly::pop() {
    if (!m_consumedOnTop.empty()) {
        QVariant top = QVariant::fromValue(std::move(m_consumedOnTop.back()));
        m_consumedOnTop.pop_back();
        return top;
    }
    if (m_stack.isEmpty())
        return QVariant();
    return m_stack.takeLast();
}

void GMAssembly::discardTop() {
    if (!m_consumedOnTop.empty())
        m_consumedOnTop.pop_back();
    else if (!m_stack.isEmpty())
        m_stack.removeLast();
}

// Tests for the exact type, so an object of another type is never converted to a token.
GMTokenPtr GMAssembly::tokenFromObject(const QVariant& object) {
    if (object.metaType() == QMetaType::fromType<GMTokenPtr>())
        return object.value<GMTokenPtr>();
    return nullptr;
}

QString GMAssembly::descriptionOfObject(const QVariant& object) {
    if (const GMTokenPtr token = tokenFromObject(object))
        return token->description();
    return object.toString();
}

// For a stack of "(", a, b with "(" as the fence, this returns b, a and leaves "(" in place.
QVariantList GMAssembly::objectsAbove(const QVariant& fence) {
    moveConsumedOntoStack();
    const GMTokenPtr fenceToken = tokenFromObject(fence);
    QVariantList out;
    while (!m_stack.isEmpty()) {
        QVariant top = m_stack.takeLast();
        bool isFence = false;
        // An invalid fence matches nothing, so the whole stack is popped.
        if (fence.isValid()) {
            if (fenceToken) {
                const GMTokenPtr token = tokenFromObject(top);
                isFence = token && token->isEqual(*fenceToken);
            } else {
                isFence = top == fence;
            }
        }
        if (isFence) {
            m_stack.append(top);
            break;
        }
        out.append(top);
    }
    return out;
}

QString GMAssembly::objectsFromToSeparatedBy(std::uint64_t first, std::uint64_t end,
                                             const QString& separator) const {
    if (!m_gathersConsumedTokens)
        return QStringLiteral("");
    QString out;
    // The range excludes `end` and is also cut off at the number of gathered tokens, so a count
    // beyond the list is harmless.
    for (std::uint64_t i = first; i < end && i < std::uint64_t(m_tokens.size()); ++i) {
        const GMTokenPtr& token = m_tokens.at(qsizetype(i));
        if (token->tokenType() == GMTokenTypeEOF)
            continue;
        out += token->stringValue();
        if (i + 1 != end)
            out += separator;
    }
    return out;
}

QString GMAssembly::consumedObjectsJoinedByString(const QString& separator) const {
    return objectsFromToSeparatedBy(0, objectsConsumed(), separator);
}

QString GMAssembly::lastConsumedObjectsJoinedByString(std::uint64_t n, const QString& separator) const {
    if (!m_gathersConsumedTokens)
        return QStringLiteral("");
    // Limiting the count to `end` keeps the unsigned subtraction below from wrapping: for n = 5
    // with 3 tokens, the loop starts at 0.
    const std::uint64_t end = qMin<std::uint64_t>(objectsConsumed(), std::uint64_t(m_tokens.size()));
    const std::uint64_t count = qMin(n, end);
    QStringList parts;
    for (std::uint64_t i = end - count; i < end; ++i)
        parts << m_tokens.at(qsizetype(i))->description();
    return parts.join(separator);
}

// Shows the stack in brackets, bottom first, then the gathered tokens and the cursor. Only a null
// delimiter or cursor is replaced, by "/" or "^".
QString GMAssembly::description() const {
    moveConsumedOntoStack();
    QStringList parts;
    for (const QVariant& object : m_stack)
        parts << descriptionOfObject(object);
    const QString delimiter = m_defaultDelimiter.isNull() ? QStringLiteral("/") : m_defaultDelimiter;
    const QString cursor = m_defaultCursor.isNull() ? QStringLiteral("^") : m_defaultCursor;
    return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']') +
           consumedObjectsJoinedByString(delimiter) + cursor;
}
