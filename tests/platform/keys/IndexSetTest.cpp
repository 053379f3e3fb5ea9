// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "platform/IndexSet.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {
// Checks a set of integer indexes that is stored as runs, from building it up to shifting its
// tail. This helper builds a set one index at a time, so the sets it makes also depend on add()
// joining neighbours, and toVector() is used to compare contents in ascending order. The tests
// cover joining and splitting runs, looking up neighbours, and moving indexes up or down.
IndexSet of(std::initializer_list<IndexSet::Index> indexes) {
    IndexSet set;
    for (auto i : indexes)
        set.add(i);
    return set;
}
using V = std::vector<IndexSet::Index>;
} // namespace

TEST(IndexSet, AddingAndRemovingKeepsDisjointSortedRuns) {
    IndexSet set;
    EXPECT_TRUE(set.isEmpty());
    EXPECT_EQ(set.firstIndex(), IndexSet::None);
    EXPECT_EQ(set.lastIndex(), IndexSet::None);
    set.add(5);
    set.add(3);
    // A range is a start and a length, so this adds 7, 8 and 9.
    set.addRange({7, 3});
    set.add(6); // joins 5 and 7-9
    set.add(4); // joins 3 and 5-9
    EXPECT_EQ(set.ranges().size(), 1u);
    EXPECT_EQ(set.toVector(), (V{3, 4, 5, 6, 7, 8, 9}));
    // A range of length zero adds nothing, whatever its start: the count stays at 7.
    set.addRange({20, 0});
    EXPECT_EQ(set.count(), 7u);
    set.remove(6);
    // Covers 8 to 17, past the end of the set; just 8 and 9 are there to remove.
    set.removeRange({8, 10});
    EXPECT_EQ(set.toVector(), (V{3, 4, 5, 7}));
    EXPECT_EQ(set.description(), QStringLiteral("(3-5, 7)"));
    EXPECT_TRUE(set.contains(7));
    EXPECT_FALSE(set.contains(6));
    EXPECT_TRUE(set.containsAll(of({3, 5})));
    EXPECT_FALSE(set.containsAll(of({3, 6})));
    // The range holds 6 and 7, and 7 is in the set; with length 1 it holds just the missing 6.
    EXPECT_TRUE(set.intersectsRange({6, 2}));
    EXPECT_FALSE(set.intersectsRange({6, 1}));
    set.remove(of({3, 7}));
    EXPECT_EQ(set, of({4, 5}));
}

TEST(IndexSet, NeighboursOfAnIndex) {
    const IndexSet set = of({2, 3, 8});
    struct Case {
        IndexSet::Index at;
        IndexSet::Index greater, greaterOrEqual, less, lessOrEqual;
    };
    const IndexSet::Index none = IndexSet::None;
    // For 5, in the gap between 3 and 8, the strict and the inclusive lookups agree. For 3, which
    // is a member, the inclusive ones give 3 itself and the strict ones give 8 and 2. Beyond
    // either end the answer is None.
    const Case cases[] = {
        {0, 2, 2, none, none}, {2, 3, 2, none, 2}, {3, 8, 3, 2, 3},
        {5, 8, 8, 3, 3},       {8, none, 8, 3, 8}, {100, none, none, 8, 8},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(set.indexGreaterThan(c.at), c.greater) << c.at;
        EXPECT_EQ(set.indexGreaterThanOrEqual(c.at), c.greaterOrEqual) << c.at;
        EXPECT_EQ(set.indexLessThan(c.at), c.less) << c.at;
        EXPECT_EQ(set.indexLessThanOrEqual(c.at), c.lessOrEqual) << c.at;
    }
    EXPECT_EQ(set.firstIndex(), 2u);
    EXPECT_EQ(set.lastIndex(), 8u);
}

TEST(IndexSet, ShiftingMovesTheTailAndDropsWhatItPassesOver) {
    struct Case {
        IndexSet::Index start;
        // A negative delta drops the indexes from start + delta up to start - 1, which the moved
        // tail passes over. A positive one opens a gap.
        std::int64_t delta;
        V expected;
    };
    const Case cases[] = {
        {4, 2, {1, 2, 7, 8, 10}},                           // an insertion of two before index 4
        {0, 1, {2, 3, 6, 7, 9}},  {5, -1, {1, 2, 4, 5, 7}}, // index 4 is passed over (none there)
        {6, -2, {1, 2, 4, 6}},                              // 5 is dropped, 6 → 4, 8 → 6
        {2, -5, {0, 1, 3}},      // below zero is dropped: 2 → -3 gone, 5 → 0, 6 → 1, 8 → 3
        {9, 3, {1, 2, 5, 6, 8}}, // nothing at or above 9
    };
    for (const Case& c : cases) {
        IndexSet set = of({1, 2, 5, 6, 8});
        set.shiftIndexesStartingAtIndex(c.start, c.delta);
        EXPECT_EQ(set.toVector(), c.expected)
            << c.start << " by " << c.delta << " gives " << qPrintable(set.description());
    }
}
