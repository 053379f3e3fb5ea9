// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "editor/triggers/LXTrigger.h"

#include <gtest/gtest.h>

using platform::Range;

TEST(LXTrigger, TemplatesGiveTheirTextAndRelativePlaceholderRanges) {
    // Each location counts from the end of the range before it, the first from the start of the
    // text. In def function(arg): the name is {4, 8} and ends at 12, arg starts at 13, so {1, 3},
    // and ends at 16, and the final {2, 0} is the caret at 18, the end of the text.
    const struct {
        const char* templateText;
        const char* text;
        QList<Range> ranges;
    } rows[] = {
        {"dir()", "dir()", {{5, 0}}},
        {"__file__", "__file__", {{8, 0}}},
        {"def ${function}(${arg}):", "def function(arg):", {{4, 8}, {1, 3}, {2, 0}}},
        {"def ${method}(self${, }):", "def method(self, ):", {{4, 6}, {5, 2}, {2, 0}}},
        {"def __setattr__(self, ${name}, ${value}):",
         "def __setattr__(self, name, value):",
         {{22, 4}, {2, 5}, {2, 0}}},
        {"${}x", "x", {{0, 0}, {1, 0}}},
        // "$" without "{" and "/" are copied as they stand; spaces too.
        {"a $b / c  // d", "a $b / c  // d", {{14, 0}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.templateText);
        const LXTrigger trigger = LXTrigger::triggerWithTemplate(QString::fromUtf8(row.templateText));
        EXPECT_EQ(trigger.string(), QString::fromUtf8(row.text));
        EXPECT_EQ(trigger.ranges(), row.ranges);
        EXPECT_FALSE(trigger.wantsExactMatch());
    }
}

TEST(LXTrigger, SteppingThroughPlaceholdersFromTheInsertionPoint) {
    LXTrigger trigger = LXTrigger::triggerWithTemplateSpecifier(QStringLiteral("def ${method}(self${, }):"),
                                                                QStringLiteral("method"));
    const std::uint64_t p = 100;
    trigger.setOffset(p);
    std::uint64_t position = trigger.offset();
    QList<Range> absolute;
    EXPECT_TRUE(trigger.isFirst());
    // Turns relative ranges into absolute ones by moving the position to the end of each range:
    // 100 + 4 = 104 with length 6 ends at 110, 110 + 5 = 115 with length 2 ends at 117, and 117 +
    // 2 = 119 is the caret.
    while (trigger.hasMoreRanges()) {
        const Range r = trigger.nextRange();
        absolute.append({position + r.location, r.length});
        position += r.location + r.length;
    }
    EXPECT_EQ(absolute, (QList<Range>{{p + 4, 6}, {p + 15, 2}, {p + 19, 0}}));
    EXPECT_FALSE(trigger.hasMoreRanges());
    trigger.reset();
    EXPECT_TRUE(trigger.isFirst());
    trigger.nextRange();
    trigger.nextRange();
    // Two of the three ranges are used up, so what is left is the caret range {2, 0}.
    EXPECT_TRUE(trigger.isLast());
    // The caret range follows typing and deletion.
    trigger.incrementNextRangeLocationBy(1);
    // Both calls alter the range still to come: 2 + 1 - 3 = 0.
    trigger.incrementNextRangeLocationBy(-3);
    EXPECT_EQ(trigger.nextRange(), (Range{0, 0}));
}

TEST(LXTrigger, PlainTextsAndSpecifiers) {
    const LXTrigger plain = LXTrigger::triggerWithStringRanges(QStringLiteral("print(x, y)"), {});
    EXPECT_FALSE(plain.hasMoreRanges());
    EXPECT_FALSE(plain.isLast());
    // With no specifier given, it is the text up to and including the opening bracket, or the
    // whole text if there is none.
    EXPECT_EQ(plain.specifier(), QStringLiteral("print("));
    EXPECT_EQ(LXTrigger::triggerWithStringRanges(QStringLiteral("None"), {}).specifier(),
              QStringLiteral("None"));
    LXTrigger none = LXTrigger::triggerWithStringRanges(QStringLiteral("x"), {});
    // Asking when no range is left yields NotFound with length 0.
    EXPECT_EQ(none.nextRange(), (Range{std::uint64_t(platform::NotFound), 0}));

    const LXTrigger exact =
        LXTrigger::triggerWithTemplateSpecifier(QStringLiteral("dir()"), QStringLiteral("dir"));
    EXPECT_TRUE(exact.wantsExactMatch());
    // The specifier passed in wins over the one that would be read off the text, dir( with its
    // bracket.
    EXPECT_EQ(exact.specifier(), QStringLiteral("dir"));
    LXTrigger copy = exact.copy();
    EXPECT_TRUE(copy.wantsExactMatch());
    EXPECT_EQ(copy, exact);
    copy.setScore(3);
    copy.setOffset(7);
    EXPECT_EQ(copy, exact); // score and offset are not compared
    EXPECT_FALSE(copy == LXTrigger::triggerWithTemplate(QStringLiteral("dir()"))); // exact-match wish differs
    EXPECT_TRUE(exact.description().contains(QStringLiteral("dir()")));
}
