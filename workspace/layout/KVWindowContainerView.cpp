// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "workspace/layout/KVWindowContainerView.h"

#include "model/notifications/KVNotifications.h"
#include "model/settings/KVUserDefaults.h"
#include "platform/MainWindowState.h"
#include "toolkit/utils/ZRUtilities.h"
#include "workspace/layout/KVWindowLayoutHost.h"

#include <QPainter>

#include <cmath>

KVWindowContainerView::KVWindowContainerView(QWidget* parent)
    : ZRFlippedView(parent)
{
}

KVWindowContainerView::~KVWindowContainerView() = default;

const QColor& KVWindowContainerView::mainSeparatorColor()
{
    static const QColor color = ZRColorFromRGBValue(0x7A7A7A);
    return color;
}

const QColor& KVWindowContainerView::nonMainSeparatorColor()
{
    static const QColor color = ZRColorFromRGBValue(0xAAAAAA);
    return color;
}

void KVWindowContainerView::awakeFromNib()
{
    m_tabsVisibleObserver = platform::NotificationCenter::instance().addObserver(
        KVTabsListViewVisibleDidChangeNotification, nullptr, this,
        [this](const platform::Notification&) { setNeedsLayout(); });
}

void KVWindowContainerView::setTabsListView(QWidget* view)
{
    m_tabsListView = view;
    if (view && view->parentWidget() != this)
        view->setParent(this);
}

void KVWindowContainerView::setUberView(QWidget* view)
{
    m_uberView = view;
    if (view && view->parentWidget() != this)
        view->setParent(this);
}

bool KVWindowContainerView::isTabsListViewVisible() const
{
    const KVWindowLayoutHost* host = KVWindowLayoutHostForView(this);
    return host && host->tabCount() >= 2 && KVUserDefaults::instance().tabsListViewVisible();
}

double KVWindowContainerView::currentTabsListViewHeight() const
{
    return isTabsListViewVisible() ? m_tabsListViewHeight : 1;
}

double KVWindowContainerView::totalCurrentTabsListViewHeight() const
{
    return isTabsListViewVisible() ? m_tabsListViewHeight + 1 : 1;
}

QRectF KVWindowContainerView::tabsListViewRectForBounds(const QRectF& bounds) const
{
    return QRectF(0, 0, bounds.width(), currentTabsListViewHeight());
}

QRectF KVWindowContainerView::uberViewRectForBounds(const QRectF& bounds) const
{
    const double top = totalCurrentTabsListViewHeight();
    return QRectF(0, top, bounds.width(), bounds.height() - top);
}

void KVWindowContainerView::layoutSubviews()
{
    const QRectF bounds(0, 0, width(), height());
    if (m_tabsListView)
        m_tabsListView->setGeometry(tabsListViewRectForBounds(bounds).toRect());
    if (m_uberView)
        m_uberView->setGeometry(uberViewRectForBounds(bounds).toRect());
    if (KVWindowLayoutHost* host = KVWindowLayoutHostForView(this))
        host->reloadTabsListItems();
    update();
}

void KVWindowContainerView::viewDidMoveToWindow()
{
    ZRFlippedView::viewDidMoveToWindow();
    QWidget* window = hostWindow();
    m_windowObservers.clear();
    if (!window)
        return;
    const auto redisplay = [this](const platform::Notification&) { windowDidBecomeMain(); };
    platform::observeMainState(m_windowObservers, window, this, redisplay);
}

void KVWindowContainerView::windowDidBecomeMain()
{
    if (hostWindow())
        update();
}

void KVWindowContainerView::paintEvent(QPaintEvent* event)
{
    ZRFlippedView::paintEvent(event);
    if (!isTabsListViewVisible())
        return;
    const QRectF strip = tabsListViewRectForBounds(QRectF(0, 0, width(), height()));
    const double y = std::floor(strip.y() + strip.height()) + 0.5;
    QPainter painter(this);
    painter.setPen(QPen(platform::isMainWindow(this) ? mainSeparatorColor() : nonMainSeparatorColor(), 1));
    painter.drawLine(QPointF(strip.x(), y), QPointF(strip.x() + strip.width(), y));
}
