// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

// The split container's divider and resize rules, as pure functions over the facts they read.
// Positions are divider positions along the split's axis (the leading edge of the divider);
// extents are widths in a side-by-side split and heights in a stacked one. The same rules
// serve the columns (leading = left, trailing = right) and the rows (leading = top, trailing =
// bottom).

#include <optional>

// The smallest extent the middle keeps when the sides are squeezed.
inline constexpr double IDEUberViewMinimumMiddleExtent = 24;
// The smallest extent of each sub-pane of a column.
inline constexpr double IDEUberViewMinimumSubpaneExtent = 100;
// The position answered for a column divider whose bottom sub-pane is closed.
inline constexpr double IDEUberViewClosedSubpanePosition = 10000;

// What a divider rule of the outer splits reads.
struct IDEUberViewDividerFacts {
    double extent = 0;     // W or H of the split view
    double thickness = 0;  // T, the split view's divider thickness
    double tolerance = 22; // the snap tolerance
    double maximum = 0;    // the region's maximum extent; 0 means none is set
    double preferred = 0;  // the region's preferred extent
    // Leading divider only: a second snap target (the left column's alternate width).
    std::optional<double> alternate;
    // Leading divider: whether the trailing region is open, and where it starts.
    bool trailingOpen = false;
    double trailingStart = 0;
    // Trailing divider: where the middle starts.
    double middleStart = 0;
};

// The left (or top) divider.
double IDEUberViewConstrainLeadingDivider(const IDEUberViewDividerFacts& facts, double proposed);
// The right (or bottom) divider.
double IDEUberViewConstrainTrailingDivider(const IDEUberViewDividerFacts& facts, double proposed);

// What the divider between a column's two sub-panes reads.
struct IDEUberViewSubpaneDividerFacts {
    double height = 0;    // the column split view's height
    double thickness = 0; // its divider thickness
    double tolerance = 22;
    double preferredBottom = 0; // the column's preferred bottom sub-pane height
    double maximumBottom = 0;   // the column's maximum bottom sub-pane height; 0 means none
    bool bottomOpen = false;
};

double IDEUberViewConstrainSubpaneDivider(const IDEUberViewSubpaneDividerFacts& facts, double proposed);

// The drag-start record of one split: the middle's extent and the side ratios captured at the
// first resize after a divider drag began. A middle of -1 means: capture at the next resize.
struct IDEUberViewDragStart {
    double middle = -1;
    // trailing ÷ leading (the record's "left ratio" for columns, "top ratio" for rows).
    double leadingRatio = -1;
    // leading ÷ trailing (the "right ratio" for columns, "bottom ratio" for rows).
    double trailingRatio = -1;
    // Whether a divider drag asked for the capture. Before the first drag a middle of 0 is one
    // not laid out yet, not one the user collapsed, so it is not captured.
    bool afterDrag = false;

    void reset() { *this = IDEUberViewDragStart(); }
};

// What a resize of an outer split reads.
struct IDEUberViewResizeFacts {
    double extent = 0;    // W or H
    double thickness = 0; // T
    bool leadingOpen = false;
    bool trailingOpen = false;
    // The current frames along the axis.
    double leadingCurrent = 0;
    double middleCurrent = 0;
    double trailingCurrent = 0;
    double trailingStartCurrent = 0;
    // The stored extents (0 for a closed region).
    double leadingStored = 0;
    double trailingStored = 0;
};

// Where the three regions go. Every extent and start lies in [0, extent] and is never NaN.
struct IDEUberViewResizeLayout {
    double leadingExtent = 0;
    double middleStart = 0;
    double middleExtent = 0;
    double trailingStart = 0;
    double trailingExtent = 0;

    friend bool operator==(const IDEUberViewResizeLayout&, const IDEUberViewResizeLayout&) = default;
};

// Keeps the open sides at their stored extents and gives the rest to the middle, down to the
// minimum middle extent, below which the sides shrink. After a drag that left the middle at 0
// or less (collapsed mode) the middle stays at 0 and the sides share the extent by the ratios
// captured after the drag; a ratio that could not be formed (a side of 0) shares it evenly.
// Captures into `start` when its middle is -1.
IDEUberViewResizeLayout IDEUberViewResizeSplit(const IDEUberViewResizeFacts& facts,
                                               IDEUberViewDragStart& start);
