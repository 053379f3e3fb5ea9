// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "toolkit/tabbar/ZRTabBarControllerView.h"

#include "platform/MainWindowState.h"
#include "toolkit/tabbar/ZRTabBar.h"

// Splits the view between a bar of fixed height and a container, and repaints when the window's
// main state changes. layoutSubviews does the placing from the two rect methods, and
// viewDidMoveToWindow subscribes to the window the view lands in. Bar and container are watched
// through QPointers, so a deleted one is skipped.
ZRTabBarControllerView::ZRTabBarControllerView(QWidget* parent) : ZRViewControllerView(parent) {}

ZRTabBarControllerView::~ZRTabBarControllerView() {
    m_observers.clear();
}

double ZRTabBarControllerView::tabBarHeight() const {
    return ZRTabBar::defaultHeight();
}

QRectF ZRTabBarControllerView::tabBarRectForBounds(const QRectF& bounds) const {
    return QRectF(bounds.left(), bounds.top(), bounds.width(), tabBarHeight());
}

// With bounds 300 by 200 and a bar height of 22 the container starts at 22 and is 178 high.
QRectF ZRTabBarControllerView::containerViewRectForBounds(const QRectF& bounds) const {
    return QRectF(0, tabBarHeight(), bounds.width(), bounds.height() - tabBarHeight());
}

void ZRTabBarControllerView::layoutSubviews() {
    const QRectF bounds(rect());
    if (m_tabBar)
        m_tabBar->setGeometry(tabBarRectForBounds(bounds).toRect());
    if (m_containerView) {
        m_containerView->setGeometry(containerViewRectForBounds(bounds).toRect());
        const QList<QWidget*> subviews = m_containerView->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        if (!subviews.isEmpty())
            subviews.first()->setGeometry(m_containerView->rect());
    }
    update();
}

void ZRTabBarControllerView::windowDidBecomeMain() {
    if (hostWindow())
        update();
}

void ZRTabBarControllerView::viewDidMoveToWindow() {
    ZRViewControllerView::viewDidMoveToWindow();
    QWidget* window = hostWindow();
    // The same window again, or none, keeps the existing observers, so coming back to it registers
    // nothing twice.
    if (!window || window == m_observedWindow.data())
        return;
    m_observedWindow = window;
    m_observers.clear();
    const auto redisplay = [this](const platform::Notification&) { windowDidBecomeMain(); };
    platform::observeMainState(m_observers, window, this, redisplay);
}
