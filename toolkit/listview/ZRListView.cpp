// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "toolkit/listview/ZRListView.h"

#include "toolkit/listview/ZRListItem.h"
#include "toolkit/listview/ZRListViewDataSource.h"
#include "toolkit/listview/ZRListViewDragStarter.h"

#include "platform/Assert.h"
#include "platform/MainWindowState.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

// Point-in-rectangle with the minimum edges inside and the maximum edges outside.
bool pointInRect(QPointF point, const QRectF& rect) {
    // Half-open edges give a shared border to a single slot: with slots from 0 to 44 and 44 to 88,
    // a point at 44 belongs to the second.
    return point.x() >= rect.x() && point.x() < rect.x() + rect.width() && point.y() >= rect.y() &&
           point.y() < rect.y() + rect.height();
}

// A slot's rectangle on the pixel grid, edges rounded so that neighbouring slots meet.
QRect slotToPixels(const QRectF& slot) {
    const int left = static_cast<int>(std::lround(slot.x()));
    const int top = static_cast<int>(std::lround(slot.y()));
    // The far edges are rounded from their own position, not from a rounded size. Two slots of
    // extent 10.5 become 0 to 11 and 11 to 21, so they are 11 and 10 pixels tall with no gap or
    // overlap.
    const int right = static_cast<int>(std::lround(slot.x() + slot.width()));
    const int bottom = static_cast<int>(std::lround(slot.y() + slot.height()));
    return QRect(left, top, std::max(0, right - left), std::max(0, bottom - top));
}

} // namespace

// Identifies the source by its address in the message that layoutPass() builds for a null item.
QString ZRListViewDataSource::listViewDataSourceDescription() const {
    return QString::asprintf("<ZRListViewDataSource %p>", static_cast<const void*>(this));
}

ZRListView::ZRListView(QWidget* parent) : QWidget(parent) {
    setUp();
    setAcceptDrops(true);
    setFocusPolicy(Qt::ClickFocus);
    // A parent passed to the QWidget constructor is set before the override of event() can run, so
    // the first superview has to be watched by hand.
    watchSuperview(parentWidget());
}

ZRListView::ZRListView(const QRect& frame, QWidget* parent) : ZRListView(parent) {
    setGeometry(frame);
}

ZRListView::~ZRListView() {
    // The redisplay callbacks registered by observeWindow() capture this, so their tokens go
    // first.
    m_windowObservers.clear();
    watchSuperview(nullptr);
    m_scrollView = nullptr;
    m_dataSource = nullptr;
    m_delegate = nullptr;
    m_items.clear();
    m_unusedItems.clear();
    m_queue.clear();
    m_lastMouseDownEvent.reset();
    m_itemFrames.reset();
    m_selectionIndexes.reset();
    m_draggingIndexes.reset();
    m_draggingVisibleIndexes.reset();
}

// The data source, delegate, scroll view, orientation, margin and multiple-selection setting keep
// their values.
void ZRListView::setUp() {
    m_items.clear();
    m_unusedItems.clear();
    m_selectionIndexes.reset();
    m_anchorIndex = ZRNotFoundIndex;
    m_backgroundColor = Qt::white;
    m_nonMainBackgroundColor = Qt::white;
    m_backgroundGradient.reset();
    m_nonMainBackgroundGradient.reset();
    m_itemExtent = 44;
    m_queue = ZRListItemQueue();
    m_displaysClippedItems = true;
}

void ZRListView::reloadData() {
    layoutItems();
    update();
}

bool ZRListView::hasWindow() const {
    // A view placed inside another one belongs to that one's window; a lone view has a window
    // once it is shown as one.
    return !isWindow() || isVisible();
}

QRectF ZRListView::visibleRect() const {
    QRect visible = rect();
    const QWidget* widget = this;
    QPoint origin(0, 0);
    while (!widget->isWindow() && widget->parentWidget()) {
        // origin is the top left corner of the current ancestor in this view's coordinates. A view
        // at y = -100 in a 300 by 200 viewport gives an origin of (0, 100), so rows 100 to 299
        // stay visible.
        origin -= widget->pos();
        const QWidget* parent = widget->parentWidget();
        visible &= QRect(origin, parent->size());
        widget = parent;
    }
    return visible;
}

std::uint64_t ZRListView::itemCount() {
    return m_dataSource ? m_dataSource->numberOfItemsInListView(*this) : 0;
}

// With askDelegate set, m_delegate must be non-null and answer ExtentForItemAtIndex. Callers test
// that once before their loop instead of for each item.
double ZRListView::extentOfItem(std::uint64_t index, bool askDelegate) {
    return askDelegate ? m_delegate->listViewExtentForItemAtIndex(*this, index) : m_itemExtent;
}

void ZRListView::layoutItems() {
    // While dragged indexes are set, an ordinary layout would undo the positions the drag gave the
    // items, so it is refused until they are reset.
    if (!hasWindow() || m_suppressLayout || !m_dataSource ||
        (m_draggingIndexes && !m_draggingIndexes->isEmpty()))
        return;
    // Sizing the view to its content resizes it, which asks for a layout again; that request
    // becomes one more pass once this one is over.
    if (m_inLayout) {
        m_layoutRequestedDuringLayout = true;
        return;
    }
    m_inLayout = true;
    // Two passes are the limit. The first may resize the view and so change what is visible, and
    // the second lays out for the new size. A resize made by the second pass is not followed up,
    // which keeps a size that flips back and forth from looping.
    for (int pass = 0; pass < 2; ++pass) {
        m_layoutRequestedDuringLayout = false;
        if (!layoutPass() || !m_layoutRequestedDuringLayout)
            break;
    }
    m_inLayout = false;
}

bool ZRListView::layoutPass() {
    for (const QPointer<ZRListItem>& item : m_items) {
        if (!item)
            continue;
        // The shown items go into the pool before the data source is asked for new ones, so a
        // source that dequeues gets the same widgets back. An item without an identifier is not
        // pooled but still enters m_unusedItems, so it is hidden below if it is not returned.
        m_queue.enqueue(item);
        m_unusedItems.push_back(item);
    }
    m_items.clear();
    m_layoutFrames.clear();

    QRectF testArea = visibleRect();
    // When the ancestors clip the view away completely, its whole rectangle is tested instead, so
    // a layout still produces items.
    if (testArea.isEmpty())
        testArea = rect();

    double x = m_itemMargin;
    double y = 0;
    const std::uint64_t n = itemCount();
    const bool askExtent = m_delegate && m_delegate->answers(ZRListViewDelegate::ExtentForItemAtIndex);
    const bool askWillDisplay = m_delegate && m_delegate->answers(ZRListViewDelegate::WillDisplayItemAtIndex);
    const double boundsWidth = width();
    const double boundsHeight = height();

    // The loop walks the whole data set even past the visible area, because the final x or y is
    // the content extent used for sizing below.
    for (std::uint64_t i = 0; i < n; ++i) {
        const double e = extentOfItem(i, askExtent);
        const QRectF slot = isPortrait() ? QRectF(x, y, boundsWidth, e) : QRectF(x, y, e, boundsHeight);
        // With clipped items displayed, a partial overlap is enough; otherwise the slot must lie
        // entirely inside. For a test area from 0 to 100 and extent 44, the slot from 88 to 132 is
        // shown in the first case and left out in the second.
        const bool visible = m_displaysClippedItems ? slot.intersects(testArea) : testArea.contains(slot);
        if (visible) {
            ZRListItem* item = m_dataSource->listViewItemAtIndex(*this, i);
            KORVANE_ASSERT(item, "ZRListViewDataSourceException",
                           QStringLiteral("nil list item view returned for index: %1 by: %2")
                               .arg(i)
                               .arg(m_dataSource->listViewDataSourceDescription()),
                           return false);
            item->setIndex(i);
            // QWidget::setParent() hides the widget, and a pooled item may have been hidden by an
            // earlier pass, so show() has to come after this.
            if (item->parentWidget() != this)
                item->setParent(this);
            item->setGeometry(slotToPixels(slot));
            item->show();
            m_items.emplace_back(item);
            // The geometry is read back rather than taken from the slot, so it includes the pixel
            // rounding and the widget's own size limits. The entry has the same position as the
            // item in m_items.
            m_layoutFrames.push_back(QRectF(item->geometry()));
            // An item handed back by the source must leave m_unusedItems, or the loop after this
            // one would hide it again.
            const auto unused = std::find(m_unusedItems.begin(), m_unusedItems.end(), item);
            if (unused != m_unusedItems.end())
                m_unusedItems.erase(unused);
            if (askWillDisplay)
                m_delegate->listViewWillDisplayItemAtIndex(*this, item, i);
        }
        if (isPortrait())
            y += e + m_itemMargin;
        else
            x += e + m_itemMargin;
    }

    // Items that were not taken back leave the view; they stay in the pool.
    for (const QPointer<ZRListItem>& item : m_unusedItems) {
        if (item)
            item->hide();
    }
    m_unusedItems.clear();

    const double content = isPortrait() ? y : x;
    const double fudge = scrollFudgeExtent();
    // The viewport's size is preferred because the test area is already clipped to this view, so a
    // short view would measure itself and could not grow to fill the viewport.
    QRectF visible = testArea;
    if (m_scrollView && m_scrollView->viewport())
        visible = QRectF(QPointF(0, 0), QSizeF(m_scrollView->viewport()->size()));
    const auto sizedExtent = [&](double visibleExtent, bool sizable) {
        if (!sizable)
            return content + fudge;
        // With a viewport of 400, no fudge and three items of 44, a sizable view becomes 400 tall
        // and a fixed one 132. With a fudge of 20 and content of 390, 380 is not greater than 390,
        // so the result is 410.
        return visibleExtent - fudge > content ? visibleExtent : content + fudge;
    };
    if (isPortrait()) {
        // The extent is rounded up so that a fractional last row is not cut off. When the size
        // changes, resizeEvent() can call layoutItems() again, which then just records the
        // request.
        const double h = sizedExtent(visible.height(), m_autoresizingMask & HeightSizable);
        resize(width(), static_cast<int>(std::ceil(std::max(0.0, h))));
    } else {
        const double w = sizedExtent(visible.width(), m_autoresizingMask & WidthSizable);
        resize(static_cast<int>(std::ceil(std::max(0.0, w))), height());
    }
    return true;
}

ZRListItem* ZRListView::dequeueReusableItemWithIdentifier(const QString& identifier) {
    ZRListItem* item = m_queue.dequeueWithIdentifier(identifier);
    // The item is reset here, before the data source fills it, so that callers need not do it
    // themselves.
    if (item)
        item->prepareForReuse();
    return item;
}

std::uint64_t ZRListView::indexForItemAtPoint(QPointF point) {
    const std::uint64_t n = itemCount();
    const bool askExtent = m_delegate && m_delegate->answers(ZRListViewDelegate::ExtentForItemAtIndex);
    double p = 0;
    for (std::uint64_t i = 0; i < n; ++i) {
        // The running position adds whole extents from index 0, so items that are not shown can be
        // found too, at a cost that grows with the index. With extent 44 and no delegate, y = 90
        // passes the slots from 0 to 44 and 44 to 88 and returns 2.
        const double e = std::floor(extentOfItem(i, askExtent));
        const QRectF slot = isPortrait() ? QRectF(0, p, width(), e) : QRectF(p, 0, e, height());
        if (pointInRect(point, slot))
            return i;
        p += e;
    }
    return ZRNotFoundIndex;
}

std::uint64_t ZRListView::visibleIndexForItemAtPoint(QPointF point) const {
    for (std::size_t k = 0; k < m_items.size(); ++k) {
        // This tests the widgets where they sit now, so an item moved by a drag is found at its
        // new place. The result is a position among the shown items, not a data index.
        if (m_items[k] && pointInRect(point, QRectF(m_items[k]->geometry())))
            return k;
    }
    return ZRNotFoundIndex;
}

ZRListItem* ZRListView::itemAtIndex(std::uint64_t index) const {
    for (const QPointer<ZRListItem>& item : m_items) {
        // The index compared here is the one layoutPass() gave the item when it was placed.
        if (item && item->index() == index)
            return item;
    }
    return nullptr;
}

ZRListItem* ZRListView::itemAtVisibleIndex(std::uint64_t visibleIndex) const {
    // The result can also be null for a position in range, when the widget there has been
    // destroyed since the layout.
    if (visibleIndex == ZRNotFoundIndex || visibleIndex >= m_items.size())
        return nullptr;
    return m_items[visibleIndex];
}

// The index must be below the item count, since the delegate is asked about it without a check.
// With a uniform extent of 44, index 3 starts at 132.
QRectF ZRListView::frameForItemAtIndex(std::uint64_t index) {
    const bool askExtent = m_delegate && m_delegate->answers(ZRListViewDelegate::ExtentForItemAtIndex);
    double s = 0;
    for (std::uint64_t i = 0; i < index; ++i)
        s += extentOfItem(i, askExtent);
    const double e = extentOfItem(index, askExtent);
    return isPortrait() ? QRectF(0, s, width(), e) : QRectF(s, 0, e, height());
}

QList<ZRListItem*> ZRListView::items() const {
    QList<ZRListItem*> shown;
    shown.reserve(static_cast<qsizetype>(m_items.size()));
    for (const QPointer<ZRListItem>& item : m_items) {
        if (item)
            shown.append(item);
    }
    return shown;
}

void ZRListView::setSelectionIndexes(const std::optional<ZRIndexSet>& indexes) {
    // No set at all clears the selection without consulting the delegate, before or after. For a
    // set, an empty or missing answer leaves the selection and anchor untouched and skips the
    // reload.
    if (indexes && m_delegate && m_delegate->answers(ZRListViewDelegate::WillSelectItemsAtIndexes)) {
        const std::optional<ZRIndexSet> answer =
            m_delegate->listViewWillSelectItemsAtIndexes(*this, *indexes);
        if (!answer || answer->isEmpty())
            return;
    }
    m_selectionIndexes = indexes;
    // A selection of several indexes keeps the current anchor, so successive Shift-clicks extend
    // from the same item.
    if (!m_selectionIndexes || m_selectionIndexes->isEmpty())
        m_anchorIndex = ZRNotFoundIndex;
    else if (m_selectionIndexes->count() == 1)
        m_anchorIndex = m_selectionIndexes->firstIndex();
    // The reload comes before the delegate hears of the change, so it finds the new selection
    // stored and the items laid out.
    reloadData();
    if (indexes && m_delegate && m_delegate->answers(ZRListViewDelegate::DidSelectItemsAtIndexes))
        m_delegate->listViewDidSelectItemsAtIndexes(*this, *indexes);
}

void ZRListView::updateSelectionWithEventIndex(Qt::KeyboardModifiers modifiers, std::uint64_t a) {
    if (a == ZRNotFoundIndex) {
        if (m_delegate && m_delegate->answers(ZRListViewDelegate::EmptyAreaWasClicked))
            m_delegate->listViewEmptyAreaWasClicked(*this);
        setSelectionIndexes(std::nullopt);
        return;
    }
    if (!m_allowsMultipleSelection) {
        setSelectionIndexes(ZRIndexSet{a});
        return;
    }
    const ZRIndexSet old = m_selectionIndexes.value_or(ZRIndexSet());
    // On macOS Qt reports the Command key as ControlModifier.
    if (modifiers & Qt::ControlModifier) {
        ZRIndexSet r = old;
        std::optional<std::uint64_t> newAnchor;
        if (old.contains(a)) {
            // Removing the anchor moves it to the far end of the selection. With 2, 5 and 8
            // selected and the anchor at 5, it goes to 8; with the anchor at 8, it goes to 2.
            if (a == m_anchorIndex)
                newAnchor = a < old.lastIndex() ? old.lastIndex() : old.firstIndex();
            r.remove(a);
        } else {
            r.add(a);
            newAnchor = a;
        }
        setSelectionIndexes(r);
        // The anchor is set after the selection because setSelectionIndexes() changes it for an
        // empty or single-item set.
        if (newAnchor)
            m_anchorIndex = *newAnchor;
        return;
    }
    const std::uint64_t anchor = m_anchorIndex;
    if ((modifiers & Qt::ShiftModifier) && anchor != ZRNotFoundIndex && a != anchor) {
        ZRIndexSet r = old;
        if (a < anchor) {
            // A run that touches the click from below is cut off; one past a gap stays.
            if (a > 0 && r.contains(a - 1))
                r.removeBelow(a);
            r.addRange(a, anchor - 1);
            r.removeAbove(anchor);
        } else {
            // With 2 to 5 selected and the anchor at 2, Shift-click on 3 finds 4 selected and
            // trims to 2 and 3. With 2, 3 and 7 selected, Shift-click on 4 finds no 5, so 7 stays.
            r.removeBelow(anchor);
            r.addRange(anchor, a);
            if (r.contains(a + 1))
                r.removeAbove(a);
        }
        setSelectionIndexes(r);
        return;
    }
    setSelectionIndexes(ZRIndexSet{a});
}

void ZRListView::handleRightClickEvent(QPointF position, QPointF globalPosition) {
    const std::uint64_t i = indexForItemAtPoint(position);
    const bool refusesSelection = m_delegate &&
                                  m_delegate->answers(ZRListViewDelegate::WantsSelectionOnRightClick) &&
                                  !m_delegate->listViewWantsSelectionOnRightClick(*this);
    if (!refusesSelection) {
        // A right click inside the selection leaves it whole so that the menu can act on it: with
        // 2 to 4 selected, a click on 3 changes nothing, while a click on 7 selects just 7.
        if (i == ZRNotFoundIndex || i >= itemCount())
            setSelectionIndexes(std::nullopt);
        else if (!m_selectionIndexes || !m_selectionIndexes->contains(i))
            setSelectionIndexes(ZRIndexSet{i});
    }
    // Passing this as the timer's context cancels the call if the view is destroyed first. The
    // delegate may change in the meantime, so displayContextMenu() checks it again.
    if (m_delegate && m_delegate->answers(ZRListViewDelegate::ContextMenuForItemsAtIndexes))
        QTimer::singleShot(
            0, this, [this, position, globalPosition] { displayContextMenu(position, globalPosition); });
}

void ZRListView::displayContextMenu(QPointF position, QPointF globalPosition) {
    if (!m_delegate || !m_delegate->answers(ZRListViewDelegate::ContextMenuForItemsAtIndexes))
        return;
    ZRIndexSet indexes;
    if (m_delegate->answers(ZRListViewDelegate::WantsSelectionOnRightClick) &&
        !m_delegate->listViewWantsSelectionOnRightClick(*this)) {
        // When a right click does not select, the menu concerns the item under the pointer,
        // whatever is selected. Over an empty area the delegate receives an empty set.
        const std::uint64_t i = indexForItemAtPoint(position);
        if (i != ZRNotFoundIndex)
            indexes.add(i);
    } else {
        indexes = m_selectionIndexes.value_or(ZRIndexSet());
    }
    // popup() returns at once, so the menu must outlive this call; the view does not delete it.
    if (QMenu* menu = m_delegate->listViewContextMenuForItemsAtIndexes(*this, indexes))
        menu->popup(globalPosition.toPoint());
}

void ZRListView::handleDoubleClickAtIndex(std::uint64_t index) {
    if (!m_delegate)
        return;
    if (index == ZRNotFoundIndex) {
        if (m_delegate->answers(ZRListViewDelegate::EmptyAreaWasDoubleClicked))
            m_delegate->listViewEmptyAreaWasDoubleClicked(*this);
    } else if (m_delegate->answers(ZRListViewDelegate::ItemWasDoubleClickedAtIndex)) {
        m_delegate->listViewItemWasDoubleClickedAtIndex(*this, index);
    }
}

void ZRListView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // observeWindow() arranges the repaint when the window gains or loses main state.
    const bool main = platform::isMainWindow(this);
    const std::optional<ZRGradient>& gradient = main ? m_backgroundGradient : m_nonMainBackgroundGradient;
    if (gradient) {
        gradient->fillRect(painter, rect(), 90);
    } else {
        painter.fillRect(rect(), main ? m_backgroundColor : m_nonMainBackgroundColor);
    }
}

void ZRListView::mousePressEvent(QMouseEvent* event) {
    const QPointF point = event->position();
    switch (event->button()) {
    case Qt::LeftButton: {
        // Control-click stands for a right click and starts no tracking.
        if (event->modifiers() & Qt::MetaModifier) {
            m_tracking = false;
            handleRightClickEvent(point, event->globalPosition());
            event->accept();
            return;
        }
        const std::uint64_t a = indexForItemAtPoint(point);
        // Qt's event does not outlive the handler, so a clone is kept. mouseMoveEvent() measures
        // the drag distance from it.
        m_lastMouseDownEvent.reset(event->clone());
        m_trackedIndex = a;
        // A press on a selected item may begin a drag of the whole selection, so the click
        // only takes effect when the button goes up inside the drag threshold.
        m_selectionDeferred = a != ZRNotFoundIndex && m_selectionIndexes && m_selectionIndexes->contains(a);
        m_tracking = true;
        // A press on an unselected item selects it at once, so that a drag starting from this
        // press carries it.
        if (!m_selectionDeferred)
            updateSelectionWithEventIndex(event->modifiers(), a);
        event->accept();
        return;
    }
    case Qt::MiddleButton: {
        if (m_delegate && m_delegate->answers(ZRListViewDelegate::ItemWasMiddleClickedAtIndex)) {
            const std::uint64_t a = indexForItemAtPoint(point);
            if (a != ZRNotFoundIndex) {
                m_delegate->listViewItemWasMiddleClickedAtIndex(*this, a);
                event->accept();
                return;
            }
        }
        // An ignored event goes on to the parent widget.
        event->ignore();
        return;
    }
    case Qt::RightButton:
        // The right click acts when the button goes up.
        event->accept();
        return;
    default:
        QWidget::mousePressEvent(event);
    }
}

void ZRListView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // Qt still sends a release after the double click. With tracking off, that release does
        // not apply a selection.
        m_tracking = false;
        handleDoubleClickAtIndex(indexForItemAtPoint(event->position()));
        event->accept();
        return;
    }
    if (event->button() == Qt::MiddleButton) {
        // Qt delivers the second press of a quick pair as a double click, so it is passed on to
        // count as another middle click.
        mousePressEvent(event);
        return;
    }
    event->accept();
}

void ZRListView::mouseMoveEvent(QMouseEvent* event) {
    if (!m_tracking || !(event->buttons() & Qt::LeftButton) || !m_lastMouseDownEvent) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    // Window coordinates are used so that scrolling the view under a still pointer does not count
    // as movement.
    const QPointF origin = m_lastMouseDownEvent->scenePosition();
    // A square of 44 centred on the press: pressing at x = 100 covers 78 up to but not including
    // 122, so reaching 122 starts the drag.
    const QRectF threshold(origin.x() - 22, origin.y() - 22, 44, 44);
    if (pointInRect(event->scenePosition(), threshold))
        return;
    // From here on the release handler no longer treats the gesture as a click.
    m_tracking = false;
    m_draggingIndexes = m_selectionIndexes;
    if (m_selectionIndexes && !m_selectionIndexes->isEmpty())
        m_draggingVisibleIndexes =
            m_selectionIndexes->shiftedBy(-static_cast<std::int64_t>(firstShownIndex()));
    else
        m_draggingVisibleIndexes.reset();
    m_isDragSource = true;
    draggingSourceDragDidBegin();
    mouseDragged(*event);
}

void ZRListView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        if (m_tracking) {
            m_tracking = false;
            // The postponed click uses the index from the press and the modifiers held at release.
            // With 2 to 4 selected, a plain click on 3 leaves just 3 selected now.
            if (m_selectionDeferred)
                updateSelectionWithEventIndex(event->modifiers(), m_trackedIndex);
            m_selectionDeferred = false;
            // This also runs for a click without a drag, to drop the stored press and redisplay.
            draggingSourceDragDidEnd();
        }
        event->accept();
        return;
    }
    if (event->button() == Qt::RightButton) {
        handleRightClickEvent(event->position(), event->globalPosition());
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void ZRListView::draggingSourceDragDidEnd() {
    m_draggingVisibleIndexes.reset();
    // The dragged indexes must be gone before reloadData(), because layoutItems() returns early
    // while they are set.
    m_draggingIndexes.reset();
    m_isDragSource = false;
    m_lastMouseDownEvent.reset();
    reloadData();
}

void ZRListView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutItems();
}

void ZRListView::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    // Inside a scroll area scrolling moves the view in its viewport.
    if (parentWidget() && m_dataSource)
        layoutItems();
}

void ZRListView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    observeWindow();
}

void ZRListView::observeWindow() {
    QWidget* host = window();
    if (!host)
        return;
    // Being shown again in the same window must not register a second set of observers. Entries of
    // destroyed windows have turned null and match nothing.
    for (const QPointer<QWidget>& observed : std::as_const(m_observedWindows)) {
        if (observed == host)
            return;
    }
    m_observedWindows.append(host);
    const auto redisplay = [this](const platform::Notification&) { update(); };
    platform::observeMainState(m_windowObservers, host, this, redisplay);
}

bool ZRListView::event(QEvent* event) {
    // The filter comes off the old parent before the change and goes on the new one after it, when
    // parentWidget() already returns the new parent.
    if (event->type() == QEvent::ParentAboutToChange)
        watchSuperview(nullptr);
    else if (event->type() == QEvent::ParentChange)
        watchSuperview(parentWidget());
    return QWidget::event(event);
}

void ZRListView::watchSuperview(QWidget* superview) {
    // The QPointer turns null when the superview is destroyed, so a dead widget is not touched
    // here.
    if (m_watchedSuperview)
        m_watchedSuperview->removeEventFilter(this);
    m_watchedSuperview = superview;
    if (superview)
        superview->installEventFilter(this);
}

bool ZRListView::eventFilter(QObject* watched, QEvent* event) {
    // The superview's size bounds what is visible (the viewport of a scroll area).
    if (watched == m_watchedSuperview && event->type() == QEvent::Resize && m_dataSource)
        layoutItems();
    return QWidget::eventFilter(watched, event);
}

std::uint64_t ZRListView::firstShownIndex() const {
    for (const QPointer<ZRListItem>& item : m_items) {
        // Entries whose widget was destroyed are skipped. With nothing shown the result is 0, so a
        // shift by it leaves indexes unchanged.
        if (item)
            return item->index();
    }
    return 0;
}

std::int64_t ZRListView::visiblePositionOf(const ZRListItem* item) const {
    for (std::size_t k = 0; k < m_items.size(); ++k) {
        // The position counts entries of m_items, including those whose widget is gone, so it
        // matches the order in which layoutPass() fills m_layoutFrames.
        if (m_items[k] == item)
            return static_cast<std::int64_t>(k);
    }
    return -1;
}
