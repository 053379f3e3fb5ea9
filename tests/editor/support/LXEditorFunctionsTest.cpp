// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "editor/support/LXEditorFunctions.h"

#include "platform/KeyMapping.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>

// These tests pin down the free editor helpers: line lookup, string reversal and trimming,
// modifier flags, colours and shapes, and deferred work. The lookups run through tables of input
// and expected result that include the edges: empty text, an index past the end, and line numbers
// that do not exist. Only the last test needs a running event loop.
TEST(LXEditorFunctions, LineNumberAtIndex) {
    const struct {
        const char* text;
        std::uint64_t index;
        std::uint64_t line;
    } rows[] = {
        {"a\nb", 0, 1},
        {"a\nb", 1, 1},
        {"a\nb", 2, 1},
        {"a\nb", 3, 2},
        {"", 0, 1},
        {"", 5, 1},
        // Past the end: one more than the number of lines.
        {"a\nb", 4, 3},
        {"a\n", 3, 2},
        {"a\r\nb\rc", 3, 1},
        {"a\r\nb\rc", 4, 2},
        {"a\r\nb\rc", 5, 2},
        {"a\r\nb\rc", 6, 3},
    };
    for (const auto& row : rows)
        EXPECT_EQ(LXLineNumberAtIndex(QString::fromUtf8(row.text), row.index), row.line)
            << row.text << " @" << row.index;
}

TEST(LXEditorFunctions, RangeOfLineNumber) {
    const QString text = QStringLiteral("one\ntwo\r\nthree");
    const struct {
        std::uint64_t line;
        platform::Range range;
    } rows[] = {
        {1, {0, 4}}, {2, {4, 5}},
        {3, {9, 5}}, // the last line has no terminator
        {0, {0, 0}}, {std::uint64_t(platform::NotFound), {0, 0}},
    };
    for (const auto& row : rows)
        EXPECT_EQ(LXRangeOfLineNumber(text, row.line), row.range) << row.line;
    EXPECT_EQ(LXRangeOfLineNumber(QString(), 1), (platform::Range{0, 0}));
    EXPECT_EQ(LXRangeOfLineNumber(QStringLiteral("a\n"), 2), (platform::Range{2, 0}));
}

TEST(LXEditorFunctions, ReversedStringAndTrimming) {
    EXPECT_EQ(LXReversedString(QStringLiteral("abc")), QStringLiteral("cba"));
    EXPECT_EQ(LXReversedString(QString()), QString());
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    const struct {
        const char* text;
        const char* leading;
        const char* trailing;
    } rows[] = {
        {"  a b \t", "a b \t", "  a b"},
        {"ab", "ab", "ab"},
        // Made only of the set: given back unchanged, not emptied.
        {" \t ", " \t ", " \t "},
        {"", "", ""},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(LXStringByTrimmingLeadingCharactersInSet(QString::fromUtf8(row.text), blank),
                  QString::fromUtf8(row.leading));
        EXPECT_EQ(LXStringByTrimmingTrailingCharactersInSet(QString::fromUtf8(row.text), blank),
                  QString::fromUtf8(row.trailing));
    }
}

TEST(LXEditorFunctions, ModifierTestsReadThePlatformFlags) {
    // The expected flags follow macOS, as Qt does there: Meta stands for the Control key and
    // Control for the Command key.
    const struct {
        Qt::KeyboardModifiers modifiers;
        bool shift, control, option, command;
    } rows[] = {
        {Qt::ShiftModifier, true, false, false, false},
        {Qt::MetaModifier, false, true, false, false},
        {Qt::AltModifier, false, false, true, false},
        {Qt::ControlModifier, false, false, false, true},
        {Qt::ShiftModifier | Qt::ControlModifier, true, false, false, true},
        {Qt::NoModifier, false, false, false, false},
    };
    for (const auto& row : rows) {
        const std::uint64_t flags = platform::modifierFlags(row.modifiers);
        EXPECT_EQ(LXShiftKeyDown(flags), row.shift);
        EXPECT_EQ(LXControlKeyDown(flags), row.control);
        EXPECT_EQ(LXOptionKeyDown(flags), row.option);
        EXPECT_EQ(LXCommandKeyDown(flags), row.command);
    }
}

TEST(LXEditorFunctions, ColoursAndShapes) {
    const QColor inverted = LXInvertedColor(QColor::fromRgbF(1, 1, 1, 0.25f));
    // The alpha of 0.25 is not kept: the inverse is opaque.
    EXPECT_EQ(inverted.toRgb(), QColor(0, 0, 0, 255));
    EXPECT_EQ(LXInvertedColor(QColor(255, 0, 51)).toRgb(), QColor(0, 255, 204));
    EXPECT_EQ(LXGrowRect(QRectF(10, 20, 30, 40), 2, 3), QRectF(8, 17, 34, 46));
    QPainterPath path;
    // With a radius of 4 the corner's centre is (4, 4); the point (0.5, 0.5) is about 4.95 away
    // from it and so outside.
    LXContextAddRoundRect(path, 4, QRectF(0, 0, 20, 10));
    EXPECT_EQ(path.boundingRect(), QRectF(0, 0, 20, 10));
    EXPECT_FALSE(path.contains(QPointF(0.5, 0.5))); // the corner is rounded off
    EXPECT_TRUE(path.contains(QPointF(10, 5)));
}

TEST(LXEditorFunctions, DeferredWorkRuns) {
    bool onMain = false;
    LXPerformOnMainQueueAfterDelay([&] { onMain = true; }, 0.05);
    std::atomic<bool> inBackground = false;
    LXPerformInBackground([&] { inBackground = true; });
    // The wait keeps the event loop turning, without which the delayed main-queue job could not
    // run. The background flag is atomic because another thread sets it.
    QTRY_VERIFY_WITH_TIMEOUT(onMain && inBackground, 10000);
    EXPECT_TRUE(onMain);
}
