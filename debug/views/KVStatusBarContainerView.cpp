// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "debug/views/KVStatusBarContainerView.h"

#include "model/notifications/KVNotifications.h"
#include "model/settings/KVUserDefaults.h"
#include "platform/MainWindowState.h"

// Stacks a scrolling view above a status bar, deriving both rectangles from the bounds and the
// status bar setting. The setters lay out at once, while a change of the setting asks for a new
// layout. The setting is read afresh each time, so no height is stored that could go stale.
KVStatusBarContainerView::KVStatusBarContainerView(int scrollViewTopOffset, QWidget* parent)
    : ZRViewControllerView(parent), m_topOffset(scrollViewTopOffset) {
    m_statusBarObserver = platform::NotificationCenter::instance().addObserver(
        KVStatusBarVisibleDidChangeNotification, nullptr, this,
        [this](const platform::Notification&) { setNeedsLayout(); });
}

void KVStatusBarContainerView::setScrollView(QWidget* view) {
    m_scrollView = view;
    if (view)
        view->setParent(this);
    layoutSubviews();
}

void KVStatusBarContainerView::setStatusBar(QWidget* view) {
    m_statusBar = view;
    if (view)
        view->setParent(this);
    layoutSubviews();
}

int KVStatusBarContainerView::statusBarHeight() const {
    return KVUserDefaults::instance().statusBarVisible() ? kStatusBarHeight : 0;
}

QRect KVStatusBarContainerView::scrollViewRectForBounds(const QRect& bounds) const {
    // The offset raises the top and is added back to the height, so the bottom still meets the
    // bar: with bounds 200 high, offset 1 and the bar shown, y is -1 and the height 183, ending at
    // 182.
    return QRect(0, -m_topOffset, bounds.width(), qMax(0, bounds.height() - statusBarHeight() + m_topOffset));
}

QRect KVStatusBarContainerView::statusBarRectForBounds(const QRect& bounds) const {
    const int height = statusBarHeight();
    return QRect(0, bounds.height() - height, bounds.width(), height);
}

void KVStatusBarContainerView::layoutSubviews() {
    const QRect bounds = rect();
    // The pointer turns null if the view is deleted elsewhere.
    if (m_scrollView)
        m_scrollView->setGeometry(scrollViewRectForBounds(bounds));
    if (m_statusBar) {
        m_statusBar->setGeometry(statusBarRectForBounds(bounds));
        m_statusBar->setVisible(statusBarHeight() > 0);
    }
    update();
}

void KVStatusBarContainerView::viewDidMoveToWindow() {
    ZRViewControllerView::viewDidMoveToWindow();
    if (QWidget* window = hostWindow())
        platform::observeMainState(m_mainStateObservers, window, this, [this](const platform::Notification&) {
            // The view may have left its window since the observers were set.
            if (hostWindow())
                update();
        });
}
