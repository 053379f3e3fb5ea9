// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "platform/NotificationCenter.h"
#include "toolkit/controllers/ZRViewControllerView.h"

#include <QPointer>

// The navigator's pane: the outline's scroll view above a status bar strip, which takes no room
// while the status bar setting is off. Lays out again when that setting changes.
class KVFilesystemContainerView : public ZRViewControllerView {
    Q_OBJECT

public:
    explicit KVFilesystemContainerView(QWidget* parent = nullptr);

    bool isFlipped() const override { return true; }
    void layoutSubviews() override;
    QRect scrollViewRectForBounds(const QRect& bounds) const;
    QRect statusBarRectForBounds(const QRect& bounds) const;
    // The status bar's class height (18) while it is visible, else 0.
    int statusBarHeight() const;

    QWidget* scrollView() const { return m_scrollView; }
    void setScrollView(QWidget* view) { m_scrollView = view; setNeedsLayout(); }
    QWidget* statusBar() const { return m_statusBar; }
    void setStatusBar(QWidget* bar) { m_statusBar = bar; setNeedsLayout(); }

protected:
    // In a window: redrawn whenever the window becomes or stops being main.
    void viewDidMoveToWindow() override;

private:
    platform::ObserverTokens m_mainStateObservers;
    QPointer<QWidget> m_scrollView;
    QPointer<QWidget> m_statusBar;
    platform::ObserverToken m_statusBarObserver;
};
