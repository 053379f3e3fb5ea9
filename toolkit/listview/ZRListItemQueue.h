// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>

#include <cstdint>

class ZRListItem;

// The list view's reuse pool: items waiting to be filled again, kept per reuse identifier.
// The pool does not own the items; the list view that shows them does.
class ZRListItemQueue {
public:
    using Dictionary = QHash<QString, QList<QPointer<ZRListItem>>>;

    // Pools the item under its reuse identifier; false, storing nothing, when the item has no
    // identifier or is pooled already.
    bool enqueue(ZRListItem* item);
    // Takes any one pooled item of that identifier; none when the pool holds none.
    ZRListItem* dequeueWithIdentifier(const QString& identifier);
    // The number of pooled items over all identifiers.
    std::uint64_t count() const;
    void clear() { m_dict.clear(); }

    QString description() const;

    const Dictionary& dict() const { return m_dict; }
    void setDict(const Dictionary& dict) { m_dict = dict; }

private:
    Dictionary m_dict;
};
