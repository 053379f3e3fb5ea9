// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "platform/IndexSet.h"

#include <QStringList>

#include <algorithm>
#include <limits>

namespace platform {

namespace {
using Index = IndexSet::Index;
// The set is held in m_runs as ranges in ascending order, with overlapping and touching ones
// merged by addRange(); the searches depend on that order. Ends are exclusive and capped at this
// value, so the value itself is never reported as contained.
constexpr Index maxIndex = std::numeric_limits<Index>::max();

// End (exclusive) of a range, clamped so that a range reaching the top does not wrap.
Index endOf(Range r) {
    return r.length > maxIndex - r.location ? maxIndex : r.location + r.length;
}
} // namespace

std::uint64_t IndexSet::count() const {
    std::uint64_t total = 0;
    for (const Range& r : m_runs)
        total += r.length;
    return total;
}

// Finds the first run that starts after the index; only the run just before it can hold the index.
// With runs 0-2 and 7-9, index 5 lands on 0-2, whose end 3 is not above 5, so the answer is false.
bool IndexSet::contains(Index index) const {
    const auto it = std::upper_bound(m_runs.begin(), m_runs.end(), index,
                                     [](Index i, const Range& r) { return i < r.location; });
    if (it == m_runs.begin())
        return false;
    const Range& r = *std::prev(it);
    return index < endOf(r);
}

// Testing a single run for each range is enough only because touching runs are merged: if 0-2 and
// 3-5 were kept apart, 1-4 would be reported as missing.
bool IndexSet::containsAll(const IndexSet& other) const {
    for (const Range& r : other.m_runs) {
        const auto it = std::upper_bound(m_runs.begin(), m_runs.end(), r.location,
                                         [](Index i, const Range& run) { return i < run.location; });
        if (it == m_runs.begin())
            return false;
        if (endOf(*std::prev(it)) < endOf(r))
            return false;
    }
    return true;
}

bool IndexSet::intersectsRange(Range range) const {
    if (range.length == 0)
        return false;
    const Index end = endOf(range);
    // Both comparisons are strict because ends are exclusive: a range starting at 3 does not meet
    // the run 0-2, whose end is 3.
    return std::any_of(m_runs.begin(), m_runs.end(),
                       [&](const Range& r) { return r.location < end && range.location < endOf(r); });
}

Index IndexSet::firstIndex() const {
    return m_runs.empty() ? None : m_runs.front().location;
}

Index IndexSet::lastIndex() const {
    return m_runs.empty() ? None : endOf(m_runs.back()) - 1;
}

Index IndexSet::indexGreaterThanOrEqual(Index index) const {
    for (const Range& r : m_runs) {
        if (index < r.location)
            return r.location;
        if (index < endOf(r))
            return index;
    }
    return None;
}

Index IndexSet::indexGreaterThan(Index index) const {
    // The top index has no successor, and adding 1 to it would wrap to 0 and search from the
    // start.
    return index == maxIndex ? None : indexGreaterThanOrEqual(index + 1);
}

// Walks from the highest run down, so the first run that ends at or below the index gives the
// nearest member. With runs 0-2 and 7-9, index 5 passes over 7-9 and gives 2.
Index IndexSet::indexLessThanOrEqual(Index index) const {
    for (auto it = m_runs.rbegin(); it != m_runs.rend(); ++it) {
        if (index >= endOf(*it))
            return endOf(*it) - 1;
        if (index >= it->location)
            return index;
    }
    return None;
}

Index IndexSet::indexLessThan(Index index) const {
    return index == 0 ? None : indexLessThanOrEqual(index - 1);
}

// Rebuilds the runs in one pass, letting start and end grow over each run the new range meets. The
// grown range is written once, before the first run lying wholly above it, or after the loop when
// there is none.
void IndexSet::addRange(Range range) {
    if (range.length == 0)
        return;
    Index start = range.location;
    Index end = endOf(range);
    std::vector<Range> runs;
    runs.reserve(m_runs.size() + 1);
    bool placed = false;
    for (const Range& r : m_runs) {
        const Index rEnd = endOf(r);
        // Strict, so that a run ending exactly where the range starts is merged: adding 3-4 to 0-2
        // gives the one run 0-4.
        if (rEnd < start) {
            runs.push_back(r);
        } else if (end < r.location) {
            if (!placed) {
                runs.push_back({start, end - start});
                placed = true;
            }
            runs.push_back(r);
        } else { // overlapping or adjacent: merge
            start = std::min(start, r.location);
            end = std::max(end, rEnd);
        }
    }
    if (!placed)
        runs.push_back({start, end - start});
    std::sort(runs.begin(), runs.end(),
              [](const Range& a, const Range& b) { return a.location < b.location; });
    m_runs = std::move(runs);
}

void IndexSet::add(const IndexSet& other) {
    for (const Range& r : other.m_runs)
        addRange(r);
}

void IndexSet::removeRange(Range range) {
    if (range.length == 0)
        return;
    const Index start = range.location;
    const Index end = endOf(range);
    std::vector<Range> runs;
    for (const Range& r : m_runs) {
        const Index rEnd = endOf(r);
        if (rEnd <= start || end <= r.location) {
            runs.push_back(r);
            continue;
        }
        // A run can leave a piece on both sides: taking 3-5 out of 0-9 keeps 0-2 and 6-9.
        if (r.location < start)
            runs.push_back({r.location, start - r.location});
        if (end < rEnd)
            runs.push_back({end, rEnd - end});
    }
    m_runs = std::move(runs);
}

void IndexSet::remove(const IndexSet& other) {
    for (const Range& r : other.m_runs)
        removeRange(r);
}

// Moves the indexes from start upwards by delta and leaves the lower ones, as when items are
// inserted or deleted in a list. With 0-9 and start 5, a delta of 2 gives 0-4 and 7-11, and a
// delta of -2 gives 0-7.
void IndexSet::shiftIndexesStartingAtIndex(Index start, std::int64_t delta) {
    if (delta == 0 || m_runs.empty())
        return;
    IndexSet below;
    IndexSet moved;
    for (const Range& r : m_runs) {
        const Index rEnd = endOf(r);
        if (rEnd <= start) {
            below.addRange(r);
            continue;
        }
        Range part = r;
        // A run that straddles start is cut there, and only its upper part moves.
        if (r.location < start) {
            below.addRange({r.location, start - r.location});
            part = {start, rEnd - start};
        }
        if (delta > 0) {
            const Index d = static_cast<Index>(delta);
            // Indexes pushed past the top are dropped: a whole part here, or its tail through the
            // shortened length below.
            if (part.location > maxIndex - d)
                continue;
            const Index length = std::min(part.length, maxIndex - d - part.location);
            moved.addRange({part.location + d, length});
        } else {
            // Negating after adding 1 keeps the most negative delta from overflowing, since its
            // magnitude does not fit in the signed type.
            const Index d = static_cast<Index>(-(delta + 1)) + 1;
            const Index pEnd = endOf(part);
            if (pEnd <= d)
                continue;
            // Indexes that would fall below 0 are dropped. Moving 2-5 down by 3 loses 2 and leaves
            // 0-2.
            const Index newStart = part.location > d ? part.location - d : 0;
            moved.addRange({newStart, pEnd - d - newStart});
        }
    }
    if (delta < 0) {
        // The indexes passed over are gone.
        const Index d = static_cast<Index>(-(delta + 1)) + 1;
        const Index from = start > d ? start - d : 0;
        // Must come before the moved runs are added, since they land in this same span and would
        // be erased with it.
        below.removeRange({from, start - from});
    }
    below.add(moved);
    m_runs = std::move(below.m_runs);
}

std::vector<Index> IndexSet::toVector() const {
    std::vector<Index> out;
    forEach([&](Index i) { out.push_back(i); });
    return out;
}

// The callback must not change this set, because the loop is walking its runs.
void IndexSet::forEach(const std::function<void(Index)>& fn) const {
    for (const Range& r : m_runs) {
        const Index end = endOf(r);
        for (Index i = r.location; i < end; ++i)
            fn(i);
    }
}

// Shows inclusive ends, so runs 1-3 and 7 read "(1-3, 7)" and an empty set reads "()".
QString IndexSet::description() const {
    QStringList parts;
    for (const Range& r : m_runs) {
        if (r.length == 1)
            parts.append(QString::number(r.location));
        else
            parts.append(QStringLiteral("%1-%2").arg(r.location).arg(endOf(r) - 1));
    }
    return QLatin1Char('(') + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
}

} // namespace platform
