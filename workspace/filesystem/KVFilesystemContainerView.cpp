// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "workspace/filesystem/KVFilesystemContainerView.h"

#include "model/notifications/KVNotifications.h"
#include "model/settings/KVUserDefaults.h"
#include "platform/MainWindowState.h"

namespace {
// Divides the pane between a scroll view and a strip of fixed height along its bottom edge. Both
// rectangles are worked out from one height, read afresh from the user defaults, so they meet
// without a gap and a changed setting needs only a new layout pass. Changes in the window's main
// state cause a repaint, not a layout.
constexpr int StatusBarClassHeight = 18;
}

KVFilesystemContainerView::KVFilesystemContainerView(QWidget* parent) : ZRViewControllerView(parent)
{
    m_statusBarObserver = platform::NotificationCenter::instance().addObserver(
        KVStatusBarVisibleDidChangeNotification, nullptr, this, [this](const platform::Notification&) { setNeedsLayout(); });
}

int KVFilesystemContainerView::statusBarHeight() const
{
    return KVUserDefaults::instance().statusBarVisible() ? StatusBarClassHeight : 0;
}

QRect KVFilesystemContainerView::scrollViewRectForBounds(const QRect& bounds) const
{
    return QRect(0, 0, bounds.width(), bounds.height() - statusBarHeight());
}

QRect KVFilesystemContainerView::statusBarRectForBounds(const QRect& bounds) const
{
    const int height = statusBarHeight();
    // In a pane 300 high the strip starts at 282 and is 18 high; with the setting off it starts at
    // 300 with no height.
    return QRect(0, bounds.height() - height, bounds.width(), height);
}

void KVFilesystemContainerView::layoutSubviews()
{
    const QRect bounds = rect();
    if (m_scrollView)
        m_scrollView->setGeometry(scrollViewRectForBounds(bounds));
    if (m_statusBar) {
        m_statusBar->setGeometry(statusBarRectForBounds(bounds));
        m_statusBar->setVisible(statusBarHeight() > 0);
    }
    update();
}

void KVFilesystemContainerView::viewDidMoveToWindow()
{
    ZRViewControllerView::viewDidMoveToWindow();
    if (QWidget* window = hostWindow())
        platform::observeMainState(m_mainStateObservers, window, this, [this](const platform::Notification&) {
            // The notification can come when the view is no longer in a window.
            if (hostWindow())
                update();
        });
}
