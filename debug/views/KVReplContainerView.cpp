// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "debug/views/KVReplContainerView.h"

#include "model/notifications/KVNotifications.h"
#include "model/settings/KVUserDefaults.h"
#include "platform/MainWindowState.h"

// Splits the view between a scroll view and a status bar strip along the bottom edge. The strip's
// height is read from the user defaults at each layout, so no copy of the setting can go stale:
// the notification observed here only asks for a new layout, and layoutSubviews() then places both
// children from the same height.
KVReplContainerView::KVReplContainerView(QWidget* parent) : ZRViewControllerView(parent)
{
    m_statusBarObserver = platform::NotificationCenter::instance().addObserver(
        KVStatusBarVisibleDidChangeNotification, nullptr, this,
        [this](const platform::Notification&) { setNeedsLayout(); });
}

int KVReplContainerView::statusBarHeight() const
{
    return KVUserDefaults::instance().statusBarVisible() ? statusBarClassHeight : 0;
}

QRect KVReplContainerView::scrollViewRectForBounds(const QRect& bounds) const
{
    // The clamp matters while the view is shorter than the bar, as at height 0; otherwise, with a
    // 20 pixel bar, a 600 high view gives 580 to the transcript.
    return {0, 0, bounds.width(), qMax(0, bounds.height() - statusBarHeight())};
}

QRect KVReplContainerView::statusBarRectForBounds(const QRect& bounds) const
{
    return {0, bounds.height() - statusBarHeight(), bounds.width(), statusBarHeight()};
}

void KVReplContainerView::layoutSubviews()
{
    const QRect bounds = rect();
    if (m_scrollView)
        m_scrollView->setGeometry(scrollViewRectForBounds(bounds));
    if (m_statusBar) {
        m_statusBar->setGeometry(statusBarRectForBounds(bounds));
        // A height of 0 means the setting is off, so the bar is hidden as well as flattened.
        m_statusBar->setVisible(statusBarHeight() > 0);
    }
    update();
}

void KVReplContainerView::setScrollView(QWidget* view)
{
    m_scrollView = view;
    if (view)
        view->setParent(this);
    layoutSubviews();
}

void KVReplContainerView::setStatusBar(QWidget* view)
{
    m_statusBar = view;
    if (view)
        view->setParent(this);
    layoutSubviews();
}

void KVReplContainerView::viewDidMoveToWindow()
{
    ZRViewControllerView::viewDidMoveToWindow();
    if (QWidget* window = hostWindow())
        platform::observeMainState(m_mainStateObservers, window, this, [this](const platform::Notification&) {
            // The window can be gone by the time the state change is delivered, so it is looked up
            // again.
            if (hostWindow())
                update();
        });
}
