// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "toolkit/split/IDEUberViewSplitViewDelegate.h"

#include <QPointer>
#include <QTimer>

class IDEUberView;

// The delegate of the split container's two column split views: it constrains the divider
// between a column's sub-panes and stores the layout 0.1 s after the last resize, with a
// timer of its own.
class IDEUberViewSplitViewDelegateInternal : public IDEUberViewSplitViewDelegate {
public:
    explicit IDEUberViewSplitViewDelegateInternal(IDEUberView* uberView);
    ~IDEUberViewSplitViewDelegateInternal() override;

    IDEUberView* uberView() const { return m_uberView; }
    void setUberView(IDEUberView* uberView) { m_uberView = uberView; }
    QTimer& timer() { return m_timer; }

    double splitViewConstrainSplitPositionOfSubviewAt(IDEUberViewSplitView& splitView, double proposed,
                                                      int index) override;
    void splitViewDidResizeSubviews(IDEUberViewSplitView& splitView) override;

private:
    QPointer<IDEUberView> m_uberView;
    QTimer m_timer;
};
