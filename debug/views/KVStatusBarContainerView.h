// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "platform/NotificationCenter.h"
#include "toolkit/controllers/ZRViewControllerView.h"

#include <QPointer>

// A pane whose scrolling content fills the view above a status bar that takes room only while
// the status bar setting is on. It lays out again when that setting changes and redraws when
// its window becomes or stops being main. `scrollViewTopOffset` lets the content's top border
// sit above the pane's own top edge. The navigator pages, the file navigator and the REPL tab
// are built on it.
class KVStatusBarContainerView : public ZRViewControllerView {
    Q_OBJECT

public:
    // The status bar's height while it shows.
    static constexpr int kStatusBarHeight = 18;

    explicit KVStatusBarContainerView(int scrollViewTopOffset = 0, QWidget* parent = nullptr);

    QWidget* scrollView() const { return m_scrollView; }
    void setScrollView(QWidget* view);
    QWidget* statusBar() const { return m_statusBar; }
    void setStatusBar(QWidget* view);

    bool isFlipped() const override { return true; }
    void layoutSubviews() override;
    QRect scrollViewRectForBounds(const QRect& bounds) const;
    QRect statusBarRectForBounds(const QRect& bounds) const;
    // kStatusBarHeight while the status bar setting is on, else 0.
    int statusBarHeight() const;

protected:
    void viewDidMoveToWindow() override;

private:
    int m_topOffset = 0;
    platform::ObserverTokens m_mainStateObservers;
    QPointer<QWidget> m_scrollView;
    QPointer<QWidget> m_statusBar;
    platform::ObserverToken m_statusBarObserver;
};
