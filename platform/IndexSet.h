// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

// A set of unsigned indexes kept as sorted, disjoint runs (selections, dragged items).
//
//   platform::IndexSet set(3);           // {3}
//   set.addRange({5, 3});                // {3, 5, 6, 7}
//   set.firstIndex();                    // 3; NotFound when empty
//   set.indexGreaterThan(5);             // 6
//   set.shiftIndexesStartingAtIndex(5, -1); // {3, 4, 5, 6}
//   for (auto i : set.toVector()) ...

#include "platform/NotFound.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

namespace platform {

class IndexSet {
public:
    using Index = std::uint64_t;
    static constexpr Index None = static_cast<Index>(NotFound);

    IndexSet() = default;
    explicit IndexSet(Index index) { add(index); }
    explicit IndexSet(Range range) { addRange(range); }

    std::uint64_t count() const;
    bool isEmpty() const { return m_runs.empty(); }
    bool contains(Index index) const;
    bool containsAll(const IndexSet& other) const;
    bool intersectsRange(Range range) const;

    // None (NotFound) when there is no such index.
    Index firstIndex() const;
    Index lastIndex() const;
    Index indexGreaterThan(Index index) const;
    Index indexGreaterThanOrEqual(Index index) const;
    Index indexLessThan(Index index) const;
    Index indexLessThanOrEqual(Index index) const;

    void add(Index index) { addRange({index, 1}); }
    void addRange(Range range);
    void add(const IndexSet& other);
    void remove(Index index) { removeRange({index, 1}); }
    void removeRange(Range range);
    void remove(const IndexSet& other);
    void clear() { m_runs.clear(); }

    // Moves every index ≥ `start` by `delta`. Moving down drops the indexes it passes over
    // (those in [start + delta, start)); indexes that would go below 0 are dropped.
    void shiftIndexesStartingAtIndex(Index start, std::int64_t delta);

    std::vector<Index> toVector() const;
    const std::vector<Range>& ranges() const { return m_runs; }
    void forEach(const std::function<void(Index)>& fn) const;

    // "(3, 5-7)": for logs and test messages.
    QString description() const;

    friend bool operator==(const IndexSet&, const IndexSet&) = default;

private:
    std::vector<Range> m_runs; // sorted, disjoint, not adjacent, none empty
};

} // namespace platform
