// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "platform/NotFound.h"

#include <QColor>
#include <QPainterPath>
#include <QRectF>
#include <QString>

#include <cstdint>
#include <functional>

// Functions the editor's views share: line arithmetic on text, modifier-key tests, colours and
// shapes for drawing, deferred work, and trimming.

// The 1-based line that holds `index`. An index at the start of a line counts for the line
// before; an empty text gives 1; an index past the end gives one more than the number of lines.
std::uint64_t LXLineNumberAtIndex(const QString& text, std::uint64_t index);
// The range of 1-based line `line`, its terminator included; (0, 0) for line 0, the not-found
// value or an empty text.
platform::Range LXRangeOfLineNumber(const QString& text, std::uint64_t line);
// The text with its UTF-16 code units in reverse order.
QString LXReversedString(const QString& text);

// Tests of the platform's modifier flags (platform::modifierFlags of Qt's modifiers).
inline bool LXShiftKeyDown(std::uint64_t flags) {
    return flags & (1u << 17);
}
inline bool LXControlKeyDown(std::uint64_t flags) {
    return flags & (1u << 18);
}
inline bool LXOptionKeyDown(std::uint64_t flags) {
    return flags & (1u << 19);
}
inline bool LXCommandKeyDown(std::uint64_t flags) {
    return flags & (1u << 20);
}

// The colour with red, green and blue each replaced by 1 minus itself; alpha 1.
QColor LXInvertedColor(const QColor& colour);
// The rectangle grown by dx on the left and right and dy on the top and bottom.
inline QRectF LXGrowRect(const QRectF& rect, qreal dx, qreal dy) {
    return QRectF(rect.x() - dx, rect.y() - dy, rect.width() + 2 * dx, rect.height() + 2 * dy);
}
// Adds a closed rounded rectangle with corners of `radius` to the path.
void LXContextAddRoundRect(QPainterPath& path, qreal radius, const QRectF& rect);

// Deferred work: on the main thread's event loop, or on the shared background pool.
void LXPerformOnMainQueue(std::function<void()> block);
void LXPerformInBackground(std::function<void()> block);
void LXPerformOnMainQueueAfterDelay(std::function<void()> block, double seconds);
void LXPerformInBackgroundAfterDelay(std::function<void()> block, double seconds);

// The text from its first character not in `set` on; the text itself when it is empty or
// every character is in the set.
QString LXStringByTrimmingLeadingCharactersInSet(const QString& text, const std::function<bool(QChar)>& set);
// The text up to and including its last character not in `set`; the text itself when it is
// empty or every character is in the set.
QString LXStringByTrimmingTrailingCharactersInSet(const QString& text, const std::function<bool(QChar)>& set);
