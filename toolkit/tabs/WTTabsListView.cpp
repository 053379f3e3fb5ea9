// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "toolkit/tabs/WTTabsListView.h"

#include "platform/MainWindowState.h"
#include "toolkit/listview/ZRListViewDelegate.h"
#include "toolkit/utils/ZRUtilities.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

// Draws the tab strip's optional top line and records where double clicks land. A main-state
// notification for the view's own window triggers a repaint, and painting then picks the line's
// colour from that state. Drag data comes from the delegate, so the view itself knows nothing
// about tabs.
WTTabsListView::WTTabsListView(QWidget* parent) : ZRListView(parent) {
    setFocusPolicy(Qt::StrongFocus);
    const auto mainStateChanged = [this](const platform::Notification& n) {
        if (parentWidget() && n.object == window())
            update();
    };
    platform::observeMainState(m_observers, nullptr, this, mainStateChanged);
}

WTTabsListView::~WTTabsListView() {
    m_observers.clear();
}

// Empty without a delegate, without a drag under way, or when the delegate does not answer the
// drag operation. The cast is needed because the delegate takes a non-const view.
QVariant WTTabsListView::pasteboardPropertyListForType(const QString&) const {
    ZRListViewDelegate* listDelegate = delegate();
    const std::optional<ZRIndexSet>& dragged = draggingIndexes();
    if (!listDelegate || !dragged ||
        !listDelegate->answers(ZRListViewDelegate::PasteboardPropertyListForItemsAtIndexes))
        return {};
    return listDelegate->listViewPasteboardPropertyListForItemsAtIndexes(const_cast<WTTabsListView&>(*this),
                                                                         *dragged);
}

QColor WTTabsListView::mainBorderColor() {
    static const QColor color = ZRColorFromRGBValue(0x7A7A7A);
    return color;
}

QColor WTTabsListView::nonMainBorderColor() {
    static const QColor color = ZRColorFromRGBValue(0xAAAAAA);
    return color;
}

void WTTabsListView::paintEvent(QPaintEvent* event) {
    ZRListView::paintEvent(event);
    if (!m_wantsTopBorder)
        return;
    QPainter painter(this);
    painter.setPen(QPen(platform::isMainWindow(this) ? mainBorderColor() : nonMainBorderColor(), 1.0));
    // Gives 0.5, the centre of the first pixel row, so the one-pixel pen covers just that row.
    const double y = std::floor(0.0) + 0.5;
    painter.drawLine(QPointF(0, y), QPointF(width(), y));
}

void WTTabsListView::mouseDoubleClickEvent(QMouseEvent* event) {
    // Stored before the base class handles the event, so that a double-click callback run from
    // there reads this click's position.
    m_lastDoubleClickPosition = event->position();
    ZRListView::mouseDoubleClickEvent(event);
}
