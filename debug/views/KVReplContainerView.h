// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "platform/NotificationCenter.h"
#include "toolkit/controllers/ZRViewControllerView.h"

#include <QPointer>
#include <QRect>

// The view of a REPL tab: the transcript above a status bar that is there only while the
// status bar setting is on; it lays out again when that setting changes.
class KVReplContainerView : public ZRViewControllerView {
    Q_OBJECT

public:
    // The height of the window's status bars.
    static constexpr int statusBarClassHeight = 18;

    explicit KVReplContainerView(QWidget* parent = nullptr);

    bool isFlipped() const override { return true; }
    void layoutSubviews() override;
    QRect scrollViewRectForBounds(const QRect& bounds) const;
    QRect statusBarRectForBounds(const QRect& bounds) const;
    int statusBarHeight() const;

    QWidget* scrollView() const { return m_scrollView; }
    void setScrollView(QWidget* view);
    QWidget* statusBar() const { return m_statusBar; }
    void setStatusBar(QWidget* view);

protected:
    // In a window: redrawn whenever the window becomes or stops being main.
    void viewDidMoveToWindow() override;

private:
    platform::ObserverTokens m_mainStateObservers;
    QPointer<QWidget> m_scrollView;
    QPointer<QWidget> m_statusBar;
    platform::ObserverToken m_statusBarObserver;
};
