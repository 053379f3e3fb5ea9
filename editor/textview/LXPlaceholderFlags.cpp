// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "editor/textview/LXPlaceholderFlags.h"

#include <algorithm>

// Keeps a sorted list of flagged stretches in step with a text. Stretches are added, cut or
// dropped by range, and after a change followEdit passes both ends of each one through
// mappedPosition. That mapping never swaps two positions, so the moved list needs no new sort.
// runsInRange clips the list to a range, while pendingPlaceholders works stretches out from a
// trigger without touching the list.
std::uint64_t LXPlaceholderFlags::mappedPosition(std::uint64_t x, std::uint64_t position,
                                                 std::uint64_t removed, std::uint64_t added) {
    // Tested first so that a pure insertion moves the position it lands on: 2 characters added at
    // 10 turn {10, 5} into {12, 5}, and added at 15 they turn it into {10, 7}.
    if (x >= position + removed)
        return x + added - removed;
    return x <= position ? x : position;
}

void LXPlaceholderFlags::add(platform::Range range) {
    if (range.length == 0 || range.location == std::uint64_t(platform::NotFound))
        return;
    // Nothing is merged or trimmed here: the list stays disjoint only if the new stretch overlaps
    // none already held.
    const auto at = std::lower_bound(
        m_ranges.begin(), m_ranges.end(), range,
        [](const platform::Range& a, const platform::Range& b) { return a.location < b.location; });
    m_ranges.insert(at, range);
}

void LXPlaceholderFlags::removeTouching(std::uint64_t start, std::uint64_t end) {
    // Both tests are strict, so a stretch that merely ends at `start` or begins at `end` stays.
    m_ranges.removeIf(
        [&](const platform::Range& r) { return r.location < end && r.location + r.length > start; });
}

void LXPlaceholderFlags::subtract(platform::Range range) {
    if (range.location == std::uint64_t(platform::NotFound) || range.length == 0)
        return;
    const std::uint64_t end = range.location + range.length;
    QList<platform::Range> kept;
    for (const platform::Range& flag : std::as_const(m_ranges)) {
        const std::uint64_t flagEnd = flag.location + flag.length;
        if (flagEnd <= range.location || flag.location >= end) {
            kept.append(flag);
            continue;
        }
        // A cut in the middle leaves two pieces, in order: {10, 10} less {13, 4} gives {10, 3} and
        // {17, 3}.
        if (flag.location < range.location)
            kept.append({flag.location, range.location - flag.location});
        if (flagEnd > end)
            kept.append({end, flagEnd - end});
    }
    m_ranges = kept;
}

void LXPlaceholderFlags::followEdit(std::uint64_t position, std::uint64_t removed, std::uint64_t added) {
    QList<platform::Range> moved;
    for (const platform::Range& flag : std::as_const(m_ranges)) {
        const std::uint64_t a = mappedPosition(flag.location, position, removed, added);
        const std::uint64_t b = mappedPosition(flag.location + flag.length, position, removed, added);
        // A stretch whose text was all removed has both ends on one position and is dropped.
        if (b > a)
            moved.append({a, b - a});
    }
    m_ranges = moved;
}

QList<LXBackgroundRun> LXPlaceholderFlags::runsInRange(platform::Range range, const QColor& flag) const {
    QList<LXBackgroundRun> runs;
    const std::uint64_t end = range.location + range.length;
    for (const platform::Range& r : m_ranges) {
        const std::uint64_t a = std::max(r.location, range.location);
        const std::uint64_t b = std::min(r.location + r.length, end);
        if (a < b)
            runs.append({{a, b - a}, flag});
    }
    return runs;
}

std::optional<QList<platform::Range>> LXPlaceholderFlags::pendingPlaceholders(LXTrigger trigger,
                                                                              platform::Range selection,
                                                                              std::uint64_t textLength) {
    QList<platform::Range> pending;
    const bool started = !trigger.isFirst();
    // An empty list means nothing is pending; nullopt is kept for a snippet that no longer fits.
    if (!trigger.hasMoreRanges() || (!started && trigger.offset() == std::uint64_t(platform::NotFound)))
        return pending;
    std::uint64_t p = started ? selection.location : trigger.offset();
    while (trigger.hasMoreRanges() && !trigger.isLast()) {
        const bool skip = !started && trigger.isFirst();
        const platform::Range range = trigger.nextRange();
        // Each range counts from the end of the one before: from 100, {4, 3} then {2, 5} stand at
        // 104 and 109. A skipped range must still advance `p`.
        const std::uint64_t position = p + range.location;
        p = position + range.length;
        if (p > textLength)
            return std::nullopt;
        if (!skip && range.length > 0)
            pending.append({position, range.length});
    }
    return pending;
}
