// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "editor/textview/LXPlaceholderFlags.h"

#include <gtest/gtest.h>

namespace {

// Checks the flagged stretches as a list in text order that edits shift, resize, cut or split,
// then the placeholders of a snippet still to be visited, which are computed from its trigger
// without any stored flags.
TEST(LXPlaceholderFlags, FlaggedStretchesFollowEditsAsStylesDo) {
    struct Case {
        const char* name;
        std::uint64_t position, removed, added;
        QList<platform::Range> expected; // from a stretch at {10, 4}
    };
    // The stretch covers 10 to 13. Replacing 2 inside it by 5 gives 4 - 2 + 5 = 7, and deleting 12
    // to 16 leaves 10 and 11.
    const Case cases[] = {
        {"typed before it moves it", 3, 0, 2, {{12, 4}}},
        {"typed where it begins stays outside", 10, 0, 1, {{11, 4}}},
        {"typed where it ends joins it", 14, 0, 3, {{10, 7}}},
        {"typed after it leaves it", 15, 0, 3, {{10, 4}}},
        {"replaced inside it resizes it", 11, 2, 5, {{10, 7}}},
        {"a deletion over its end cuts it", 12, 5, 0, {{10, 2}}},
        {"deleted whole it is gone", 8, 10, 0, {}},
    };
    for (const Case& c : cases) {
        LXPlaceholderFlags flags;
        flags.add({10, 4});
        flags.followEdit(c.position, c.removed, c.added);
        EXPECT_EQ(flags.ranges(), c.expected) << c.name;
    }
}

TEST(LXPlaceholderFlags, SubtractingAndRunsKeepWhatLiesOutside) {
    LXPlaceholderFlags flags;
    flags.add({20, 5});
    flags.add({2, 6});
    EXPECT_EQ(flags.ranges(), (QList<platform::Range>{{2, 6}, {20, 5}})) << "kept in text order";
    // Taking 4 and 5 out of 2 to 7 splits one stretch in two.
    flags.subtract({4, 2});
    EXPECT_EQ(flags.ranges(), (QList<platform::Range>{{2, 2}, {6, 2}, {20, 5}}));
    // The range covers 3 to 21, so the first and last runs are clipped to it.
    const QList<LXBackgroundRun> runs = flags.runsInRange({3, 19}, QColor(Qt::transparent));
    ASSERT_EQ(runs.size(), 3);
    EXPECT_EQ(runs[0].range, (platform::Range{3, 1}));
    EXPECT_EQ(runs[2].range, (platform::Range{20, 2}));
    // A touched stretch goes whole: {6, 2} is dropped although 6 lies before the given place.
    flags.removeTouching(7, 8);
    EXPECT_EQ(flags.ranges(), (QList<platform::Range>{{2, 2}, {20, 5}}));
}

TEST(LXPlaceholderFlags, PendingPlaceholdersCountFromTheInsertionOrFromTheSelection) {
    // "f(a, bb)" at 4: placeholders "a" at 6 and "bb" at 9, the caret last after ")".
    LXTrigger trigger =
        LXTrigger::triggerWithStringRanges(QStringLiteral("f(a, bb)"), {{2, 1}, {2, 2}, {1, 0}});
    // Each location counts from the end of the range before: 4 + 2 = 6, then 7 + 2 = 9.
    trigger.setOffset(4);
    EXPECT_EQ(LXPlaceholderFlags::pendingPlaceholders(trigger, {0, 0}, 40), (QList<platform::Range>{{9, 2}}))
        << "before the first is visited, it is the selection and not pending";
    trigger.nextRange();
    EXPECT_EQ(LXPlaceholderFlags::pendingPlaceholders(trigger, {7, 0}, 40), (QList<platform::Range>{{9, 2}}));
    // The stretch would end at 11, beyond a text of 10.
    EXPECT_FALSE(LXPlaceholderFlags::pendingPlaceholders(trigger, {7, 0}, 10).has_value()) << "past the text";
}

} // namespace
