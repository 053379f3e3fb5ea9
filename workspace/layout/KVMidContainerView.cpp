// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "workspace/layout/KVMidContainerView.h"

#include "model/notifications/KVNotifications.h"
#include "model/settings/KVUserDefaults.h"
#include "platform/MainWindowState.h"
#include "workspace/layout/KVMidControlBar.h"
#include "workspace/layout/KVStatusBar.h"

// Stacks three child widgets in a column, working out a rectangle for each from the container's
// bounds. The setters record a view and take it in as a child; its geometry comes with the next
// layoutSubviews(). The status bar's height is read from the user defaults at every call, so a
// change of that setting needs no more than the new layout that awakeFromNib() arranges for.
KVMidContainerView::KVMidContainerView(QWidget* parent) : ZRViewControllerView(parent) {}

KVMidContainerView::~KVMidContainerView() = default;

void KVMidContainerView::awakeFromNib() {
    m_statusBarObserver = platform::NotificationCenter::instance().addObserver(
        KVStatusBarVisibleDidChangeNotification, nullptr, this,
        [this](const platform::Notification&) { setNeedsLayout(); });
}

// Qt hides a widget when its parent changes, and nothing here shows it again. A null view is let
// through, so a setter can clear its field.
void KVMidContainerView::adopt(QWidget* view) {
    if (view && view->parentWidget() != this)
        view->setParent(this);
}

void KVMidContainerView::setControlBar(QWidget* view) {
    m_controlBar = view;
    adopt(view);
}

void KVMidContainerView::setUberView(QWidget* view) {
    m_uberView = view;
    adopt(view);
}

void KVMidContainerView::setStatusBar(QWidget* view) {
    m_statusBar = view;
    adopt(view);
}

double KVMidContainerView::statusBarHeight() const {
    return KVUserDefaults::instance().statusBarVisible() ? KVStatusBar::defaultHeight() : 0;
}

QRectF KVMidContainerView::controlBarRectForBounds(const QRectF& bounds) const {
    return QRectF(0, 0, bounds.width(), KVMidControlBar::defaultHeight());
}

QRectF KVMidContainerView::uberViewRectForBounds(const QRectF& bounds) const {
    const double top = KVMidControlBar::defaultHeight();
    // With the status bar on, bounds 400 high give 400 - 22 - 18 = 360, and 378 with it off.
    return QRectF(0, top, bounds.width(), bounds.height() - top - statusBarHeight());
}

QRectF KVMidContainerView::statusBarRectForBounds(const QRectF& bounds) const {
    const double height = statusBarHeight();
    // QRectF::bottom() is y plus height, without QRect's offset of one, so 400 high puts the bar
    // at 382.
    return QRectF(0, bounds.bottom() - height, bounds.width(), height);
}

void KVMidContainerView::layoutSubviews() {
    const QRectF bounds(0, 0, width(), height());
    if (m_controlBar)
        m_controlBar->setGeometry(controlBarRectForBounds(bounds).toRect());
    if (m_uberView)
        m_uberView->setGeometry(uberViewRectForBounds(bounds).toRect());
    if (m_statusBar)
        m_statusBar->setGeometry(statusBarRectForBounds(bounds).toRect());
    update();
}

void KVMidContainerView::viewDidMoveToWindow() {
    ZRViewControllerView::viewDidMoveToWindow();
    QWidget* window = hostWindow();
    // Dropped before the null check, so a view taken out of its window keeps no observers of the
    // old one.
    m_windowObservers.clear();
    if (!window)
        return;
    const auto redisplay = [this](const platform::Notification&) { windowDidBecomeMain(); };
    platform::observeMainState(m_windowObservers, window, this, redisplay);
}

void KVMidContainerView::windowDidBecomeMain() {
    if (hostWindow())
        update();
}
