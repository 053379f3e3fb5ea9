// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "editor/textview/LXTextViewDelegate.h"
#include "editor/triggers/LXTrigger.h"
#include "platform/NotFound.h"

#include <QColor>
#include <QList>

#include <cstdint>
#include <optional>

// The stretches of a text that carry the placeholder flag: the pending placeholders of the
// active snippet. They follow every edit of the text as styles do (text typed where a stretch
// ends joins it, text typed where it begins does not), so an owner that does not re-style while
// a snippet is being filled still knows where its placeholders are.
class LXPlaceholderFlags {
public:
    const QList<platform::Range>& ranges() const { return m_ranges; }
    bool isEmpty() const { return m_ranges.isEmpty(); }
    void clear() { m_ranges.clear(); }
    void add(platform::Range range);
    // Drops the stretches that reach into [start, end).
    void removeTouching(std::uint64_t start, std::uint64_t end);
    // Takes `range` out of every stretch.
    void subtract(platform::Range range);
    // `removed` characters at `position` became `added` ones.
    void followEdit(std::uint64_t position, std::uint64_t removed, std::uint64_t added);
    // The flagged parts of `range`, as background runs in `flag`.
    QList<LXBackgroundRun> runsInRange(platform::Range range, const QColor& flag) const;

    // Where a text position goes when `removed` characters at `position` become `added` ones.
    static std::uint64_t mappedPosition(std::uint64_t x, std::uint64_t position, std::uint64_t removed,
                                        std::uint64_t added);
    // The pending placeholders of `trigger` (a copy is stepped): counted from its insertion
    // point before its first placeholder was visited, else from the selection's start; the
    // first placeholder of a snippet not yet started and the final caret position are not
    // pending. None when they run past `textLength`: the snippet no longer fits its text.
    static std::optional<QList<platform::Range>>
    pendingPlaceholders(LXTrigger trigger, platform::Range selection, std::uint64_t textLength);

private:
    QList<platform::Range> m_ranges; // sorted by location, disjoint
};
