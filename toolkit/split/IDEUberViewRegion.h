// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "toolkit/split/IDEUberViewPane.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class IDEUberViewSplitView;

// A pane of the split container, the client view it shows and whether it is open: a column's
// sub-pane, the middle row (always open), and the part of every side region that it shares
// with them.
struct IDEUberViewClientPane {
    bool open = false;
    QPointer<IDEUberViewPane> pane;
    QPointer<QWidget> view;
};

// One side of the split container: the left or the right column, the top or the bottom row.
// The container keeps one of these per side, and every operation it offers for a side works on
// that side's value: its open flag, the identifier its size is kept under, its pane, its sizes
// and its settings keys. A column also holds its two sub-panes and the split view stacking
// them; a row's client view lives in its own pane.
struct IDEUberViewRegion : IDEUberViewClientPane {
    enum class Side { Left, Right, Top, Bottom };

    IDEUberViewRegion(Side side, double preferredExtent) : side(side), preferredExtent(preferredExtent) {}

    Side side;
    // The represented object of the sender that last opened it; empty for none.
    QString identifier;
    // A column's width or a row's height: the preferred one, which is also a snap target, and
    // the largest a divider drag gives it (0: none is set).
    double preferredExtent = 0;
    double maximumExtent = 0;
    // The largest share of the container's extent (0 to 1) the region keeps when the container
    // is resized; 0: no limit.
    double maximumShareOfExtent = 0;
    // A second snap target of the divider; a region whose divider has none has no value.
    std::optional<double> alternateExtent;

    // A column's split view and its two sub-panes, with the sizes of the bottom one.
    QPointer<IDEUberViewSplitView> split;
    IDEUberViewClientPane top;
    IDEUberViewClientPane bottom;
    double preferredBottomExtent = 200;
    double maximumBottomExtent = 0;

    bool isColumn() const { return side == Side::Left || side == Side::Right; }
    // The left column and the top row come before the middle in their split.
    bool isLeading() const { return side == Side::Left || side == Side::Top; }
    // The word the region's settings keys are made of: "Left", "Right", "Top", "Bottom".
    QString name() const;
    // That of a sub-pane: "LeftTop", "LeftBottom", ...
    QString nameOf(const IDEUberViewClientPane& subpane) const;
    IDEUberViewClientPane& otherSubpane(const IDEUberViewClientPane& subpane) {
        return &subpane == &top ? bottom : top;
    }
    // What fills the region's pane: a column's split view, a row's client view.
    QWidget* content() const;
};
