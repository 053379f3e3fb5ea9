// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "platform/NotFound.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <initializer_list>
#include <set>

// The toolkit's "no index" for unsigned item indexes.
inline constexpr std::uint64_t ZRNotFoundIndex = static_cast<std::uint64_t>(platform::NotFound);

// An ordered set of item indexes, as the list view's selection and dragging indexes use.
class ZRIndexSet {
public:
    using const_iterator = std::set<std::uint64_t>::const_iterator;

    ZRIndexSet() = default;
    ZRIndexSet(std::initializer_list<std::uint64_t> indexes) : m_indexes(indexes) {}

    // The indexes from `first` to `last`, both included; empty when last < first.
    static ZRIndexSet fromRange(std::uint64_t first, std::uint64_t last) {
        ZRIndexSet set;
        set.addRange(first, last);
        return set;
    }

    bool isEmpty() const { return m_indexes.empty(); }
    std::uint64_t count() const { return m_indexes.size(); }
    bool contains(std::uint64_t index) const { return m_indexes.count(index) != 0; }
    // The lowest and highest index; ZRNotFoundIndex when the set is empty.
    std::uint64_t firstIndex() const { return m_indexes.empty() ? ZRNotFoundIndex : *m_indexes.begin(); }
    std::uint64_t lastIndex() const { return m_indexes.empty() ? ZRNotFoundIndex : *m_indexes.rbegin(); }

    void add(std::uint64_t index) { m_indexes.insert(index); }
    void remove(std::uint64_t index) { m_indexes.erase(index); }
    void addRange(std::uint64_t first, std::uint64_t last) {
        if (last < first)
            return;
        for (std::uint64_t i = first;; ++i) {
            m_indexes.insert(m_indexes.end(), i);
            if (i == last)
                break;
        }
    }
    // Removes every index below `index` (not `index` itself).
    void removeBelow(std::uint64_t index) {
        m_indexes.erase(m_indexes.begin(), m_indexes.lower_bound(index));
    }
    // Removes every index above `index` (not `index` itself).
    void removeAbove(std::uint64_t index) { m_indexes.erase(m_indexes.upper_bound(index), m_indexes.end()); }
    void clear() { m_indexes.clear(); }

    // Every index moved by `delta`; indexes that would fall below 0 are dropped.
    ZRIndexSet shiftedBy(std::int64_t delta) const {
        ZRIndexSet shifted;
        for (std::uint64_t i : m_indexes) {
            const std::int64_t moved = static_cast<std::int64_t>(i) + delta;
            if (moved >= 0)
                shifted.add(static_cast<std::uint64_t>(moved));
        }
        return shifted;
    }

    const_iterator begin() const { return m_indexes.begin(); }
    const_iterator end() const { return m_indexes.end(); }

    // "{1, 2, 5}", for logs and test failures.
    QString description() const {
        QStringList parts;
        for (std::uint64_t i : m_indexes)
            parts << QString::number(i);
        return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
    }

    friend bool operator==(const ZRIndexSet&, const ZRIndexSet&) = default;

private:
    std::set<std::uint64_t> m_indexes;
};
