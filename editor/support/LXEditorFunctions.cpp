// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "editor/support/LXEditorFunctions.h"

#include "editor/support/LXLineEnds.h"
#include "platform/MainQueue.h"

#include <algorithm>

namespace {

// Where the line that starts at `start` ends, just after its terminator.
qsizetype lineEnd(const QString& text, qsizetype start) {
    qsizetype i = start;
    while (i < text.size() && !LXIsLineEnd(text.at(i)))
        ++i;
    return i + LXLineEndLengthAt(text, i);
}

// The range of the line that holds `location`.
platform::Range lineRange(const QString& text, qsizetype location) {
    // A location past the end is clamped to the text's size. The walk back then finds the last
    // line, or an empty one when the text ends in a terminator.
    qsizetype start = std::min(location, text.size());
    while (start > 0 && !LXIsLineEnd(text.at(start - 1)))
        --start;
    const qsizetype end = lineEnd(text, start);
    return {std::uint64_t(start), std::uint64_t(end - start)};
}

} // namespace

std::uint64_t LXLineNumberAtIndex(const QString& text, std::uint64_t index) {
    if (text.isEmpty())
        return 1;
    std::uint64_t lines = 0;
    qsizetype position = 0;
    while (position < text.size()) {
        const qsizetype end = lineEnd(text, position);
        ++lines;
        if (std::uint64_t(end) >= index)
            return lines;
        position = end;
    }
    // Reached only when the index exceeds the text's size, such as 6 in "ab\ncd", which gives 3.
    return lines + 1;
}

platform::Range LXRangeOfLineNumber(const QString& text, std::uint64_t line) {
    // Without the not-found test, the loop below would count up to that value.
    if (line == 0 || line == std::uint64_t(platform::NotFound) || text.isEmpty())
        return {0, 0};
    platform::Range range = lineRange(text, 0);
    for (std::uint64_t i = 1; i < line; ++i)
        range = lineRange(text, qsizetype(range.end()));
    return range;
}

QString LXReversedString(const QString& text) {
    QString reversed(text);
    std::reverse(reversed.begin(), reversed.end());
    return reversed;
}

QColor LXInvertedColor(const QColor& colour) {
    // Colours held in another model, such as HSV, are converted first so that the channels can be
    // inverted; red 0.25 becomes 0.75.
    const QColor rgb = colour.toRgb();
    return QColor::fromRgbF(1.0f - rgb.redF(), 1.0f - rgb.greenF(), 1.0f - rgb.blueF(), 1.0f);
}

void LXContextAddRoundRect(QPainterPath& path, qreal radius, const QRectF& rect) {
    path.addRoundedRect(rect, radius, radius);
    path.closeSubpath();
}

void LXPerformOnMainQueue(std::function<void()> block) {
    platform::runOnMainQueue(std::move(block));
}

void LXPerformInBackground(std::function<void()> block) {
    // The block runs off the main thread, so it must not touch widgets; LXPerformOnMainQueue can
    // carry results back.
    platform::runOnGlobalQueue(std::move(block));
}

void LXPerformOnMainQueueAfterDelay(std::function<void()> block, double seconds) {
    platform::runOnMainQueueAfter(seconds, std::move(block));
}

void LXPerformInBackgroundAfterDelay(std::function<void()> block, double seconds) {
    platform::runOnGlobalQueueAfter(seconds, std::move(block));
}

QString LXStringByTrimmingLeadingCharactersInSet(const QString& text, const std::function<bool(QChar)>& set) {
    const auto first = std::find_if_not(text.cbegin(), text.cend(), set);
    // Covers both the empty text and one made up wholly of set characters, which comes back whole
    // rather than empty.
    if (first == text.cend())
        return text;
    return text.mid(first - text.cbegin());
}

QString LXStringByTrimmingTrailingCharactersInSet(const QString& text,
                                                  const std::function<bool(QChar)>& set) {
    // The signed index lets an empty text start at -1 and skip the loop. With spaces in the set,
    // "ab  " stops at index 1 and keeps 2 characters.
    for (qsizetype i = text.size() - 1; i >= 0; --i) {
        if (!set(text.at(i)))
            return text.left(i + 1);
    }
    return text;
}
