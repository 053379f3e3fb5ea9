// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "toolkit/listview/ZRListItemQueue.h"

#include "toolkit/listview/ZRListItem.h"

#include <QStringList>

// Pools list items by reuse identifier: `enqueue` stores an item, and `dequeueWithIdentifier`
// hands it out again. The pools hold weak pointers, so the queue owns nothing and items may die
// while pooled. An item already in its pool is refused, since a second entry could be handed out
// for two indexes at once.
bool ZRListItemQueue::enqueue(ZRListItem* item) {
    if (!item || item->reuseIdentifier().isEmpty())
        return false;
    QList<QPointer<ZRListItem>>& pool = m_dict[item->reuseIdentifier()];
    for (const QPointer<ZRListItem>& pooled : pool) {
        if (pooled == item)
            return false;
    }
    pool.append(item);
    return true;
}

// Takes from the end, so the item pooled last comes back first: with A, B and a destroyed C, it
// returns B and leaves A.
ZRListItem* ZRListItemQueue::dequeueWithIdentifier(const QString& identifier) {
    const auto found = m_dict.find(identifier);
    if (found == m_dict.end())
        return nullptr;
    ZRListItem* item = nullptr;
    // Items destroyed while pooled leave empty pointers behind; they are skipped.
    while (!item && !found->isEmpty())
        item = found->takeLast();
    // Emptied pools are dropped; this comes last because erasing invalidates `found`.
    if (found->isEmpty())
        m_dict.erase(found);
    return item;
}

// Counts living items only: three entries with one destroyed give 2.
std::uint64_t ZRListItemQueue::count() const {
    std::uint64_t n = 0;
    for (const auto& pool : m_dict) {
        for (const QPointer<ZRListItem>& item : pool)
            n += item ? 1 : 0;
    }
    return n;
}

QString ZRListItemQueue::description() const {
    QStringList entries;
    for (auto it = m_dict.cbegin(); it != m_dict.cend(); ++it) {
        QStringList items;
        for (const QPointer<ZRListItem>& item : it.value())
            items << QString::asprintf("%p", static_cast<const void*>(item.data()));
        entries << it.key() + QStringLiteral(" = (") + items.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    // Sorted so that the text does not depend on the dictionary's order.
    entries.sort();
    return QString::asprintf("<ZRListItemQueue %p ", static_cast<const void*>(this)) + QLatin1Char('{') +
           entries.join(QStringLiteral("; ")) + QStringLiteral("}>");
}
