// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include <QSize>

class IDEUberViewSplitView;

// What a split view asks of its delegate: limits at the start of a divider drag, the position
// of a divider on every move, the layout of its subviews when it is resized, and a notice
// after every layout.
class IDEUberViewSplitViewDelegate {
public:
    virtual ~IDEUberViewSplitViewDelegate() = default;

    virtual double splitViewConstrainMinCoordinateOfSubviewAt(IDEUberViewSplitView&, double proposed, int) {
        return proposed;
    }
    virtual double splitViewConstrainMaxCoordinateOfSubviewAt(IDEUberViewSplitView&, double proposed, int) {
        return proposed;
    }
    virtual double splitViewConstrainSplitPositionOfSubviewAt(IDEUberViewSplitView&, double proposed, int) {
        return proposed;
    }
    // Whether the delegate lays the subviews out itself; otherwise the split view shares its
    // extent among them in proportion.
    virtual bool answersResizeSubviews() const { return false; }
    virtual void splitViewResizeSubviewsWithOldSize(IDEUberViewSplitView&, QSize) {}
    virtual void splitViewDidResizeSubviews(IDEUberViewSplitView&) {}
};
