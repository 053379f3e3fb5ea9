// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "toolkit/split/IDEUberViewLayoutRules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <vector>

// Checks the split view's layout arithmetic on plain numbers, with no widgets. Tests fill a facts
// struct, call one rule function and compare the answer exactly, mostly from tables whose case
// name is printed on failure. The resize tests also pass an IDEUberViewDragStart that the call can
// write to, so repeated calls on one record show what is captured and what is kept. This printer
// gives GoogleTest a readable layout when such a comparison fails.
void PrintTo(const IDEUberViewResizeLayout& l, std::ostream* os) {
    *os << "{leading " << l.leadingExtent << ", middle " << l.middleStart << "+" << l.middleExtent
        << ", trailing " << l.trailingStart << "+" << l.trailingExtent << "}";
}

namespace {

// Baseline for both column dividers; tests override single fields. The maximum stays at its
// default, which does not limit the leading divider: a proposal of 990 may still reach 1000.
IDEUberViewDividerFacts columns(double width) {
    IDEUberViewDividerFacts f;
    f.extent = width;
    f.thickness = 1;
    f.preferred = 200;
    // 0 is a real snap target here, not a mark for "no alternate"; a test that wants none has to
    // reset the field.
    f.alternate = 0;
    return f;
}

} // namespace

TEST(IDEUberViewLayoutRules, TheLeadingDividerSnapsToLimitsNeighboursAndPreferredSizes) {
    struct Case {
        const char* name;
        IDEUberViewDividerFacts facts;
        double proposed;
        double answer;
    };
    IDEUberViewDividerFacts withMax = columns(1000);
    withMax.maximum = 600;
    IDEUberViewDividerFacts rightOpen = columns(1000);
    rightOpen.trailingOpen = true;
    rightOpen.trailingStart = 700;
    IDEUberViewDividerFacts alternate = columns(1000);
    alternate.alternate = 400;
    IDEUberViewDividerFacts top = columns(1000);
    top.preferred = 175;
    // With no alternate, nothing pulls a negative proposal back to 0: -5 comes out as -5, whereas
    // the column facts turn it into 0.
    top.alternate.reset();
    // The two cases beside the right column bracket the snap distance: 680 is 20 away from 700 and
    // snaps, 676 is 24 away and stays. The far edge is the full extent, 1000, with no room taken
    // off for the divider.
    const std::vector<Case> cases = {
        {"near the preferred width", columns(1000), 190, 200},
        {"near the left edge", columns(1000), 15, 0},
        {"free position", columns(1000), 230, 230},
        {"beyond the maximum", withMax, 700, 600},
        {"near the maximum", withMax, 590, 600},
        {"below the maximum", withMax, 500, 500},
        {"near the right column", rightOpen, 680, 700},
        {"just clear of the right column", rightOpen, 676, 676},
        {"near the far edge", columns(1000), 990, 1000},
        {"near the alternate width", alternate, 390, 400},
        {"a negative proposal snaps to an alternate of 0", columns(1000), -5, 0},
        {"the top divider has no alternate", top, -5, -5},
        {"the top divider snaps to its preferred height", top, 160, 175},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IDEUberViewConstrainLeadingDivider(c.facts, c.proposed), c.answer) << c.name;
}

// Positions are measured from the leading edge, so a trailing width has to be turned into a
// divider position before it is compared.
TEST(IDEUberViewLayoutRules, TheTrailingDividerHoldsToItsMaximumAndSnapsToThePreferredWidth) {
    struct Case {
        const char* name;
        double maximum;
        double proposed;
        double answer;
    };
    // The thickness counts for the preferred width and the edge, but not for the maximum: 1000 -
    // 200 - 1 = 799 and 1000 - 1 = 999, yet a maximum of 300 gives 1000 - 300 = 700. A maximum of
    // 0 wins over snapping, so 310 goes to 1000 and not to the middle's start at 300.
    const std::vector<Case> cases = {
        {"a maximum of 0 holds it at the edge", 0, 500, 1000},
        {"a maximum of 0 holds it at the edge, near the middle", 0, 310, 1000},
        {"a maximum limits the width", 300, 650, 700},
        {"near the middle", 2000, 310, 300},
        {"near the preferred width", 2000, 790, 799},
        {"near the edge", 2000, 990, 999},
        {"free position", 2000, 600, 600},
    };
    for (const Case& c : cases) {
        IDEUberViewDividerFacts f = columns(1000);
        f.maximum = c.maximum;
        // Snapping to this position leaves the middle no width, which is how a drag can collapse
        // it.
        f.middleStart = 300;
        EXPECT_EQ(IDEUberViewConstrainTrailingDivider(f, c.proposed), c.answer) << c.name;
    }
}

TEST(IDEUberViewLayoutRules, TheSubpaneDividerKeepsBothSubpanesAtLeastAHundredHigh) {
    struct Case {
        const char* name;
        bool bottomOpen;
        double maximumBottom;
        double proposed;
        double answer;
    };
    // The preferred bottom of 200 puts the divider at 600 - 200 = 400. It snaps when less than 22
    // away: 421 moves to 400, while 378 and 422 stay. The hard limits are 100 and 600 - 100 = 500,
    // and the thickness is left out of all these sums. A closed bottom answers 10000, a position
    // far beyond the height.
    const std::vector<Case> cases = {
        {"snaps to the preferred bottom height", true, 0, 380, 400},
        {"snaps from below", true, 0, 421, 400},
        {"the snap band is open at its lower end", true, 0, 378, 378},
        {"the snap band is open at its upper end", true, 0, 422, 422},
        {"near the top", true, 0, 10, 100},
        {"under a hundred", true, 0, 60, 100},
        {"at the top", true, 0, 0, 100},
        {"too low", true, 0, 510, 500},
        {"just high enough", true, 0, 499, 499},
        {"the bottom sub-pane is closed", false, 0, 300, 10000},
        {"a maximum bottom height", true, 300, 200, 300},
        {"within the maximum", true, 300, 290, 290},
    };
    for (const Case& c : cases) {
        IDEUberViewSubpaneDividerFacts f;
        f.height = 600;
        f.thickness = 1;
        f.preferredBottom = 200;
        // Here 0 means no limit, unlike the trailing column's maximum, where 0 pins the divider to
        // the edge. A limit of 300 moves a proposal of 200, which would leave 400 below, down to
        // 300.
        f.maximumBottom = c.maximumBottom;
        f.bottomOpen = c.bottomOpen;
        EXPECT_EQ(IDEUberViewConstrainSubpaneDivider(f, c.proposed), c.answer) << c.name;
    }
}

TEST(IDEUberViewLayoutRules, AResizeKeepsTheSidesAndSqueezesThemOnlyBelowTheMinimumMiddle) {
    struct Case {
        const char* name;
        double width;
        bool left;
        bool right;
        double leftStored;
        double rightStored;
        IDEUberViewResizeLayout expected;
    };
    // Expected values are leading extent, middle start and extent, trailing start and extent. With
    // both sides open they fill the width, dividers included: 200 + 1 + 648 + 1 + 150 = 1000. Once
    // the middle would fall below 24, the sides give way: at 200 with only the left open, it gets
    // 200 - 24 - 1 = 175. A split narrower than 24 gives the middle all it has.
    const std::vector<Case> cases = {
        {"both columns", 1000, true, true, 200, 150, {200, 201, 648, 850, 150}},
        {"a wider window widens only the middle", 1200, true, true, 200, 150, {200, 201, 848, 1050, 150}},
        {"stored sizes are truncated", 1000, true, true, 200.9, 150.2, {200, 201, 648, 850, 150}},
        {"left only", 800, true, false, 200, 0, {200, 201, 599, 777, 0}},
        {"right only", 800, false, true, 0, 150, {0, 0, 649, 650, 150}},
        {"no side", 500, false, false, 0, 0, {0, 0, 500, 300, 0}},
        {"both squeezed around the minimum middle", 300, true, true, 200, 150, {146, 147, 24, 172, 128}},
        {"left squeezed", 200, true, false, 190, 0, {175, 176, 24, 200, 0}},
        {"right squeezed", 200, false, true, 0, 190, {0, 0, 24, 25, 175}},
        // A stored side of 0 gives no ratio: what the middle leaves is shared evenly.
        {"a zero side shares evenly", 220, true, true, 200, 0, {97, 98, 24, 123, 97}},
        {"both sides 0 in a tiny split stay in bounds", 20, true, true, 0, 0, {0, 0, 20, 20, 0}},
        {"the middle never exceeds the split", 20, false, false, 0, 0, {0, 0, 20, 20, 0}},
    };
    for (const Case& c : cases) {
        IDEUberViewResizeFacts f;
        f.extent = c.width;
        f.thickness = 1;
        f.leadingOpen = c.left;
        f.trailingOpen = c.right;
        // The current sizes are nonzero, so the middle does not look collapsed, and differ from
        // the stored ones, so the expected widths can only come from the stored values.
        f.leadingCurrent = 1;
        f.middleCurrent = 1;
        f.trailingCurrent = 1;
        // A closed trailing side keeps the start it already had, which is why 777 comes back
        // unchanged. For an open one, 0 is passed so that a start merely copied through would not
        // match the computed one.
        f.trailingStartCurrent = c.right ? 0 : c.expected.trailingStart;
        f.leadingStored = c.leftStored;
        f.trailingStored = c.rightStored;
        IDEUberViewDragStart start;
        // A record that already holds a middle is not captured again, so the placeholder current
        // sizes above stay out of it.
        start.middle = 500;
        EXPECT_EQ(IDEUberViewResizeSplit(f, start), c.expected) << c.name;
    }
}

TEST(IDEUberViewLayoutRules, ACollapsedMiddleStaysAtZeroAndTheSidesShareByTheCapturedRatios) {
    struct Case {
        const char* name;
        double width;
        double left;
        double right;
        IDEUberViewResizeLayout expected;
    };
    // Both dividers still take their room: 441 + 1 + 0 + 1 + 59 = 502. The shares are not in plain
    // proportion to the old widths, since 400 and 100 would then come back as they were. A side
    // captured at 0 leads to an even split, (302 - 2) / 2 = 150.
    const std::vector<Case> cases = {
        {"wider left", 502, 400, 100, {441, 442, 0, 443, 59}},
        {"wider right", 502, 100, 400, {61, 62, 0, 63, 439}},
        // The ratios of a side captured at 0 cannot be formed.
        {"left captured at 0", 302, 0, 300, {150, 151, 0, 152, 150}},
        {"right captured at 0", 302, 300, 0, {150, 151, 0, 152, 150}},
        {"both captured at 0", 2, 0, 0, {0, 1, 0, 2, 0}},
    };
    for (const Case& c : cases) {
        IDEUberViewResizeFacts f;
        f.extent = c.width;
        f.thickness = 1;
        f.leadingOpen = true;
        f.trailingOpen = true;
        f.leadingCurrent = c.left;
        f.middleCurrent = 0;
        f.trailingCurrent = c.right;
        IDEUberViewDragStart start;
        // Without this flag, a middle of 0 would be taken for one that has not been laid out yet,
        // and nothing would be captured.
        start.afterDrag = true; // the middle was dragged to 0
        const IDEUberViewResizeLayout layout = IDEUberViewResizeSplit(f, start);
        EXPECT_EQ(layout, c.expected) << c.name;
        EXPECT_EQ(start.middle, 0) << c.name;
        // Later resizes keep the collapsed mode and the captured ratios.
        f.leadingCurrent = layout.leadingExtent;
        f.trailingCurrent = layout.trailingExtent;
        // Feeding the result back in imitates the next resize, with the record from the first call
        // still in force.
        const IDEUberViewResizeLayout again = IDEUberViewResizeSplit(f, start);
        EXPECT_EQ(again.middleExtent, 0) << c.name;
        // A ratio formed with a zero side could give an infinite or undefined size, which the
        // check on the middle alone would not reveal.
        for (double v : {again.leadingExtent, again.middleStart, again.trailingStart, again.trailingExtent}) {
            EXPECT_TRUE(std::isfinite(v) && v >= 0 && v <= c.width) << c.name;
        }
    }
}

// Each ratio is named after its divisor: trailingRatio is 200 / 100 = 2 and leadingRatio is 100 /
// 200 = 0.5. A nonzero middle is captured even though afterDrag is not set.
TEST(IDEUberViewLayoutRules, TheFirstResizeAfterADragCapturesTheMiddleAndTheRatios) {
    IDEUberViewResizeFacts f;
    f.extent = 802;
    f.thickness = 1;
    f.leadingOpen = f.trailingOpen = true;
    f.leadingCurrent = 200;
    f.middleCurrent = 500;
    f.trailingCurrent = 100;
    f.leadingStored = 200;
    f.trailingStored = 100;
    IDEUberViewDragStart start;
    IDEUberViewResizeSplit(f, start);
    EXPECT_EQ(start.middle, 500);
    EXPECT_EQ(start.trailingRatio, 2);
    EXPECT_EQ(start.leadingRatio, 0.5);
    // Captured once: the next resize keeps the record.
    f.middleCurrent = 10;
    IDEUberViewResizeSplit(f, start);
    EXPECT_EQ(start.middle, 500);
}

// A leading pane of 1099 plus the divider fills the 1100, so the middle is 0 although no one
// dragged it there. The stored 300 must win, leaving 1100 - 300 - 1 = 799 for the middle.
TEST(IDEUberViewLayoutRules, BeforeAnyDragAMiddleNotLaidOutYetIsNotTakenForACollapsedOne) {
    IDEUberViewResizeFacts f;
    f.extent = 1100;
    f.thickness = 1;
    f.leadingOpen = true;
    f.leadingCurrent = 1099;
    f.middleCurrent = 0;
    f.leadingStored = 300;
    IDEUberViewDragStart start;
    const IDEUberViewResizeLayout layout = IDEUberViewResizeSplit(f, start);
    EXPECT_EQ(layout.leadingExtent, 300);
    EXPECT_EQ(layout.middleExtent, 799);
    // -1 marks an empty record; 0 would mean a captured, collapsed middle and would keep it closed
    // on later resizes.
    EXPECT_EQ(start.middle, -1);
    // The first resize with a laid-out middle captures it.
    f.leadingCurrent = 300;
    f.middleCurrent = 799;
    IDEUberViewResizeSplit(f, start);
    EXPECT_EQ(start.middle, 799);
}
