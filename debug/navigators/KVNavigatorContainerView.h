// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "platform/NotificationCenter.h"
#include "toolkit/controllers/ZRViewControllerView.h"

#include <QPointer>

// The root view of a navigator page: its list fills the view above a status bar that is
// there while the status bar setting is on. `scrollViewTopOffset` lets a page hide the list's
// top border above its own top edge.
class KVNavigatorContainerView : public ZRViewControllerView {
    Q_OBJECT

public:
    // The status bar's height while it shows.
    static constexpr int kStatusBarHeight = 18;

    explicit KVNavigatorContainerView(int scrollViewTopOffset, QWidget* parent = nullptr);

    QWidget* scrollView() const { return m_scrollView; }
    void setScrollView(QWidget* view);
    QWidget* statusBar() const { return m_statusBar; }
    void setStatusBar(QWidget* view);

    bool isFlipped() const override { return true; }
    void layoutSubviews() override;
    QRect scrollViewRectForBounds(const QRect& bounds) const;
    QRect statusBarRectForBounds(const QRect& bounds) const;
    int statusBarHeight() const;

protected:
    // In a window: redrawn whenever the window becomes or stops being main.
    void viewDidMoveToWindow() override;

private:
    int m_topOffset = 0;
    platform::ObserverTokens m_mainStateObservers;
    QPointer<QWidget> m_scrollView;
    QPointer<QWidget> m_statusBar;
    platform::ObserverToken m_statusBarObserver;
};
