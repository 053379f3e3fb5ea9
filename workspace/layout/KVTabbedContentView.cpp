// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "workspace/layout/KVTabbedContentView.h"

#include "model/notifications/KVNotifications.h"
#include "model/settings/KVUserDefaults.h"
#include "platform/MainWindowState.h"
#include "toolkit/utils/ZRUtilities.h"
#include "workspace/layout/KVWindowLayoutHost.h"

#include <QPainter>

#include <cmath>

// Lays out a tab strip above one replaceable content widget and paints the separator between them.
// isTabsListViewVisible() decides for all of it: the two rectangle methods, the layout and the
// painting ask it afresh, so they agree on whether the strip takes up room. A change of the tab
// strip setting arrives as a notification and requests a new layout, while a change of the
// window's main state just repaints, since it affects no more than the separator's colour.
KVTabbedContentView::KVTabbedContentView(QWidget* parent) : ZRFlippedView(parent) {}

KVTabbedContentView::~KVTabbedContentView() = default;

const QColor& KVTabbedContentView::mainSeparatorColor() {
    static const QColor color = ZRColorFromRGBValue(0x7A7A7A);
    return color;
}

const QColor& KVTabbedContentView::nonMainSeparatorColor() {
    static const QColor color = ZRColorFromRGBValue(0xAAAAAA);
    return color;
}

void KVTabbedContentView::awakeFromNib() {
    m_tabsVisibleObserver = platform::NotificationCenter::instance().addObserver(
        KVTabsListViewVisibleDidChangeNotification, nullptr, this,
        [this](const platform::Notification&) { setNeedsLayout(); });
}

void KVTabbedContentView::setTabsListView(QWidget* view) {
    m_tabsListView = view;
    if (view && view->parentWidget() != this)
        view->setParent(this);
}

void KVTabbedContentView::setContentView(QWidget* view) {
    if (view == m_contentView)
        return;
    if (m_contentView) {
        // Without a parent a widget counts as a window of its own, so it is hidden before it is
        // detached.
        m_contentView->hide();
        m_contentView->setParent(nullptr);
    }
    m_contentView = view;
    if (!view)
        return;
    view->setParent(this);
    // Placed at once, so the new content first appears at its proper size instead of waiting for a
    // layout.
    view->setGeometry(contentViewRectForBounds(QRectF(rect())).toRect());
    view->show();
    // A newly added child lies on top of its siblings, so the strip is brought back to the front.
    if (m_tabsListView)
        m_tabsListView->raise();
}

bool KVTabbedContentView::isTabsListViewVisible() const {
    // False as well while the view has no layout host to count the tabs.
    const KVWindowLayoutHost* host = KVWindowLayoutHostForView(this);
    return m_tabsListView && host && host->tabCount() >= 2 &&
           KVUserDefaults::instance().tabsListViewVisible();
}

QRectF KVTabbedContentView::tabsListViewRectForBounds(const QRectF& bounds) const {
    return QRectF(0, 0, bounds.width(), isTabsListViewVisible() ? m_tabsListViewHeight : 0);
}

QRectF KVTabbedContentView::contentViewRectForBounds(const QRectF& bounds) const {
    // The extra point is the separator's row: a strip 24 high in bounds of 300 puts the content at
    // 25 with height 275. A view shorter than the strip gives height 0, not a negative one.
    const double top = isTabsListViewVisible() ? m_tabsListViewHeight + 1 : 0;
    return QRectF(0, top, bounds.width(), std::max(0.0, bounds.height() - top));
}

void KVTabbedContentView::layoutSubviews() {
    const QRectF bounds(0, 0, width(), height());
    if (m_tabsListView) {
        // Hidden, not squeezed to a row: a strip of no height still drew its items' edges, and
        // its list, laid out at no height, had no cells to show when the strip came back.
        const bool visible = isTabsListViewVisible();
        m_tabsListView->setGeometry(QRectF(0, 0, bounds.width(), m_tabsListViewHeight).toRect());
        m_tabsListView->setVisible(visible);
    }
    if (m_contentView)
        m_contentView->setGeometry(contentViewRectForBounds(bounds).toRect());
    if (KVWindowLayoutHost* host = KVWindowLayoutHostForView(this))
        host->reloadTabsListItems();
    update();
}

void KVTabbedContentView::viewDidMoveToWindow() {
    ZRFlippedView::viewDidMoveToWindow();
    QWidget* window = hostWindow();
    m_windowObservers.clear();
    if (!window)
        return;
    platform::observeMainState(m_windowObservers, window, this, [this](const platform::Notification&) {
        if (hostWindow())
            update();
    });
}

void KVTabbedContentView::paintEvent(QPaintEvent* event) {
    ZRFlippedView::paintEvent(event);
    if (!isTabsListViewVisible())
        return;
    const QRectF strip = tabsListViewRectForBounds(QRectF(0, 0, width(), height()));
    // The half point centres the one-point pen on a pixel row: for a strip 24 high, y is 24.5 and
    // the line fills the row from 24 to 25, which the content leaves free.
    const double y = std::floor(strip.y() + strip.height()) + 0.5;
    QPainter painter(this);
    painter.setPen(QPen(platform::isMainWindow(this) ? mainSeparatorColor() : nonMainSeparatorColor(), 1));
    painter.drawLine(QPointF(strip.x(), y), QPointF(strip.x() + strip.width(), y));
}
