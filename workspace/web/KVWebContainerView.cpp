// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "workspace/web/KVWebContainerView.h"

#include "model/notifications/KVNotifications.h"
#include "model/settings/KVUserDefaults.h"
#include "workspace/web/KVFindPanel.h"

#include <cmath>

// Stacks the parts of a web tab by computing a rectangle for each from the current bounds. The two
// bar heights drop to 0 when a bar is off, and the page takes up the space. A change of the status
// bar setting arrives as a notification and asks for a new layout.
KVWebContainerView::KVWebContainerView(QWidget* parent) : ZRViewControllerView(parent) {}

KVWebContainerView::~KVWebContainerView() = default;

void KVWebContainerView::awakeFromNib() {
    m_statusBarObserver = platform::NotificationCenter::instance().addObserver(
        KVStatusBarVisibleDidChangeNotification, nullptr, this,
        [this](const platform::Notification&) { statusBarVisibleDidChange(); });
}

void KVWebContainerView::setFindPanelVisible(bool visible) {
    // The flag feeds findPanelHeight, but no layout happens here; the caller has to run one.
    m_findPanelVisible = visible;
    if (m_findPanel)
        m_findPanel->setVisible(visible);
}

void KVWebContainerView::layoutSubviews() {
    const QRectF bounds(0, 0, width(), height());
    // The location row is placed before the page because browserViewRectForBounds reads the row's
    // actual geometry.
    if (m_comboField)
        m_comboField->setGeometry(comboFieldRectForBounds(bounds).toRect());
    if (m_browserView)
        m_browserView->setGeometry(browserViewRectForBounds(bounds).toRect());
    if (m_findPanel)
        m_findPanel->setGeometry(findPanelRectForBounds(bounds).toRect());
    if (m_statusBar) {
        m_statusBar->setGeometry(statusBarRectForBounds(bounds).toRect());
        m_statusBar->setVisible(statusBarHeight() > 0);
    }
    update();
}

QRectF KVWebContainerView::comboFieldRectForBounds(const QRectF& bounds) const {
    if (!m_comboField)
        return QRectF();
    // With a row at x 8 and bounds 800 wide, the width is 780 and the row ends at 788.
    const QRect frame = m_comboField->geometry();
    return QRectF(frame.x(), frame.y(), std::abs(bounds.right() - (frame.x() + 12)), frame.height());
}

QRectF KVWebContainerView::browserViewRectForBounds(const QRectF& bounds) const {
    // The location row sits inside this view, so the page starts under it.
    const double top = m_comboField ? m_comboField->geometry().bottom() + 1 + 4 : 0;
    // For a row at y 4 and 24 high, top is 32. In bounds 600 high with both bars shown (18 and 26)
    // the page gets 524 and ends at 556, where the find bar begins. The lower limit of 0 keeps a
    // very small view from giving a negative height.
    return QRectF(0, top, std::abs(bounds.width()),
                  qMax(0.0, bounds.height() - top - (statusBarHeight() + findPanelHeight())));
}

QRectF KVWebContainerView::findPanelRectForBounds(const QRectF& bounds) const {
    return QRectF(0, bounds.bottom() - (statusBarRectForBounds(bounds).height() + findPanelHeight()),
                  bounds.width(), findPanelHeight());
}

QRectF KVWebContainerView::statusBarRectForBounds(const QRectF& bounds) const {
    return QRectF(0, bounds.bottom() - statusBarHeight(), bounds.width(), statusBarHeight());
}

double KVWebContainerView::statusBarHeight() const {
    return KVUserDefaults::instance().statusBarVisible() ? statusBarClassHeight() : 0;
}

double KVWebContainerView::findPanelHeight() const {
    return m_findPanelVisible ? KVFindPanel::defaultHeight() : 0;
}
