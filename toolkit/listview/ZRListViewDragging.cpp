// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// The dragging side of ZRListView: drags out of the list, the gap at the drop position, drops.
#include "toolkit/listview/ZRListView.h"

#include "toolkit/listview/ZRListItem.h"
#include "toolkit/listview/ZRListViewDataSource.h"
#include "toolkit/listview/ZRListViewDragStarter.h"

#include "platform/Assert.h"
#include "platform/PropertyList.h"

#include <QCursor>
#include <QDrag>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPropertyAnimation>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

// Runs drags out of a list view and the drops onto it. mouseDragged packs the dragged items into
// mime data and an image and waits in the drag starter, after which
// draggingSessionEndedAtPointOperation lays the list out again. On the receiving side, Qt's events
// become a ZRDraggingInfo and pass through draggingEntered, draggingUpdated, and then either
// draggingExited or performDragOperation with draggingEnded. These steps share m_itemFrames, the
// frames used for hit testing, and m_dropIndex, m_dropVisibleIndex and m_dropOp, which a move sets
// and the drop reads. A drop on the same list is handled while mouseDragged is still waiting.
bool pointInRect(QPointF point, const QRectF& rect) {
    // The right and bottom edges are left out, so a point on the border of two stacked items
    // belongs to one of them only: with frames 0 to 20 and 20 to 40, y = 20 hits the second.
    // QRectF::contains would count both.
    return point.x() >= rect.x() && point.x() < rect.x() + rect.width() && point.y() >= rect.y() &&
           point.y() < rect.y() + rect.height();
}

// The last index of an optional set as the drop rules read it: 0 for none, not found for empty.
std::uint64_t lastIndexOrZero(const std::optional<ZRIndexSet>& set) {
    return set ? set->lastIndex() : 0;
}

std::uint64_t firstIndexOrZero(const std::optional<ZRIndexSet>& set) {
    return set ? set->firstIndex() : 0;
}

// Enter, move and drop events all derive from QDropEvent, so one conversion serves the three. The
// mime data still belongs to the event, so the result must not be kept beyond the event handler.
ZRDraggingInfo draggingInfoOf(const QDropEvent& event) {
    ZRDraggingInfo info;
    info.mimeData = event.mimeData();
    info.position = event.position();
    info.sourceOperationMask = event.possibleActions();
    info.modifiers = event.modifiers();
    info.source = event.source();
    return info;
}

constexpr int suppressLayoutAfterDropMs = 150;
constexpr int reloadAfterExitMs = 300;
constexpr int gapAnimationMs = 50;

} // namespace

ZRDragOutcome ZRListViewQDragStarter::runDrag(ZRListView& source, std::unique_ptr<QMimeData> mimeData,
                                              const QImage& image, QPoint hotSpot, Qt::DropActions allowed) {
    // The QDrag lives on the heap because Qt deletes it itself once the drag is over. It also
    // takes ownership of the mime data, hence the release() below.
    auto* drag = new QDrag(&source);
    drag->setMimeData(mimeData.release());
    if (!image.isNull())
        drag->setPixmap(QPixmap::fromImage(image));
    drag->setHotSpot(hotSpot);
    // exec() blocks in an event loop of its own, so other events, drops on this very list among
    // them, are handled before it returns. An empty mask is turned into a move so that the drag
    // has an action to offer.
    const Qt::DropAction operation = drag->exec(allowed == Qt::IgnoreAction ? Qt::MoveAction : allowed);
    return ZRDragOutcome{operation, QPointF(QCursor::pos())};
}

// Passing null is allowed: mouseDragged then creates the QDrag starter when the next drag begins.
void ZRListView::setDragStarter(std::unique_ptr<ZRListViewDragStarter> starter) {
    m_dragStarter = std::move(starter);
}

// An invalid variant means there is nothing to write for the type, and mouseDragged skips it.
QVariant ZRListView::pasteboardPropertyListForType(const QString&) const {
    return {};
}

// mouseDragged passes 1 as the context, so drags started here offer a move and nothing else.
Qt::DropActions ZRListView::draggingSessionSourceOperationMaskForDraggingContext(int context) const {
    return context == 1 ? Qt::MoveAction : Qt::IgnoreAction;
}

void ZRListView::mouseDragged(const QMouseEvent& event) {
    if (!m_draggingIndexes || m_draggingIndexes->isEmpty())
        return;
    m_dragOffset = QPointF(0, 0);
    QImage image;
    if (m_delegate && m_delegate->answers(ZRListViewDelegate::DraggingImageForItemsAtIndexes))
        image = m_delegate->listViewDraggingImageForItemsAtIndexesWithEventOffset(
            *this, *m_draggingIndexes, m_lastMouseDownEvent.get(), m_dragOffset);
    else
        image = draggingImageForItemsAtIndexesWithEventOffset(m_draggingIndexes, &event, &m_dragOffset);

    bool slideBack = true;
    if (m_delegate && m_delegate->answers(ZRListViewDelegate::CanDragItemsAtIndexes) &&
        !m_delegate->listViewCanDragItemsAtIndexesWithEventSlideBack(*this, *m_draggingIndexes, &event,
                                                                     slideBack)) {
        // Dropping the set makes the further mouse moves of a refused drag return at the check on
        // top, so the delegate is not asked again until a new set is in place.
        m_draggingIndexes.reset();
        return;
    }
    // The image is centred on the pointer.
    m_dragOffset = QPointF(image.width() * 0.5, image.height() * 0.5);

    auto mimeData = std::make_unique<QMimeData>();
    for (const QString& type : writableTypesForPasteboard()) {
        // Raw bytes go as they are; any other property list as its XML form.
        const QVariant value = pasteboardPropertyListForType(type);
        if (!value.isValid())
            continue;
        if (value.typeId() == QMetaType::QByteArray) {
            mimeData->setData(type, value.toByteArray());
            continue;
        }
        const platform::Result<QByteArray> xml = platform::propertyListToXml(value);
        if (!xml) {
            platform::logAssertion("ZRListViewPasteboardException",
                                   QStringLiteral("cannot write the pasteboard type %1: %2")
                                       .arg(type, xml.error().description()),
                                   __FILE__, __LINE__);
            // A type that cannot be converted is logged and left out; the drag still starts with
            // the other types.
            continue;
        }
        mimeData->setData(type, xml.value());
    }
    if (!m_dragStarter)
        m_dragStarter = std::make_unique<ZRListViewQDragStarter>();
    // The list view may be destroyed while the drag's event loop runs. The guarded pointer turns
    // null in that case, and no member may be touched after runDrag without checking it.
    QPointer<ZRListView> self(this);
    const ZRDragOutcome outcome =
        m_dragStarter->runDrag(*this, std::move(mimeData), image, m_dragOffset.toPoint(),
                               draggingSessionSourceOperationMaskForDraggingContext(1));
    if (self)
        draggingSessionEndedAtPointOperation(outcome.screenPoint, outcome.operation);
}

QImage ZRListView::draggingImageForItemsAtIndexesWithEventOffset(const std::optional<ZRIndexSet>& indexes,
                                                                 const QMouseEvent* event, QPointF* offset) {
    // A null image is a valid answer here and further down: the QDrag starter then sets no pixmap.
    if (!indexes || indexes->isEmpty())
        return {};
    double width = 0;
    double totalHeight = 0;
    ZRListItem* lastItem = nullptr;
    std::vector<QImage> images;
    for (std::uint64_t index : *indexes) {
        ZRListItem* item = itemAtIndex(index);
        width = item ? item->width() : 0;
        totalHeight += item ? item->height() : 0;
        lastItem = item;
        if (item) {
            QImage image = item->draggingImage();
            if (!image.isNull())
                images.push_back(std::move(image));
        }
    }
    // The offset is measured from the bottom left corner of the last dragged item. A press 5 below
    // the top of an item 20 high gives y = 5 - 20 = -15.
    if (lastItem && offset && event) {
        const QPointF inItem = event->position() - QPointF(lastItem->pos());
        *offset = QPointF(inItem.x(), inItem.y() - lastItem->height());
    }
    const QSize size(static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(totalHeight)));
    if (size.isEmpty())
        return {};
    QImage result(size, QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setOpacity(0.5);
    // Stacked from the bottom edge up, the first dragged item on top.
    double drawnHeight = 0;
    for (const QImage& image : images)
        drawnHeight += image.height();
    // Items without an image count in totalHeight but not in drawnHeight, and the space they leave
    // is at the top. Three items of 20 with one image missing give 60 - 40 = 20 as the first y.
    double y = totalHeight - drawnHeight;
    for (const QImage& image : images) {
        painter.drawImage(QRectF(0, y, image.width(), image.height()), image);
        y += image.height();
    }
    return result;
}

void ZRListView::draggingSessionEndedAtPointOperation(QPointF screenPoint, Qt::DropAction operation) {
    // The pointer, which the drag image is centred on.
    const QPointF end = screenPoint;
    const QPointF inView = mapFromGlobal(end);
    // The delegate hears of a removal only when the pointer was let go outside the visible part of
    // the list. A drop on this list has already cleared m_draggingIndexes through draggingEnded,
    // so the set may be absent and an empty one stands in.
    if (!pointInRect(inView, visibleRect()) && m_delegate &&
        m_delegate->answers(ZRListViewDelegate::ShouldRunPoof)) {
        // There is no vanishing animation here; the delegate removes the items itself.
        m_delegate->listViewShouldRunPoofAtForRemovedItemsAtIndexes(*this, end,
                                                                    m_draggingIndexes.value_or(ZRIndexSet()));
    }
    // The captured frames go before the layout, which puts the items back after the gap that
    // layoutItemsWhileDragging opened.
    m_itemFrames.reset();
    layoutItems();
    draggingSourceDragDidEnd();
    if (m_delegate && m_delegate->answers(ZRListViewDelegate::DraggingSessionEnded))
        m_delegate->listViewDraggingSessionEndedAtPointOperation(*this, nullptr, end, operation);
}

// A drag counts as internal when this list has dragged positions of its own, or when the mime data
// carries the list item type, which another list can also supply.
bool ZRListView::isInternalDrag(const ZRDraggingInfo& info) const {
    return m_draggingVisibleIndexes.has_value() ||
           (info.mimeData && info.mimeData->hasFormat(QString::fromLatin1(ZRListItemPboardType)));
}

Qt::DropAction ZRListView::draggingEntered(const ZRDraggingInfo& info) {
    // The delegate's answer is asked once per entry and reused for the moves that follow.
    // draggingUpdated still tests m_delegate itself, since that may be unset in between.
    m_delegateRespondsToValidateDrop = m_delegate && m_delegate->answers(ZRListViewDelegate::ValidateDrop);
    // Frames are captured only if none are held, so a later entry without a reset in between keeps
    // the earlier ones. indexForItemWhileDraggingAtPoint finds nothing without them.
    if (!m_itemFrames)
        m_itemFrames = m_layoutFrames;
    if (!info.mimeData || !info.mimeData->hasFormat(QString::fromLatin1(ZRListItemPboardType)))
        return Qt::IgnoreAction;
    // Copy needs both the Alt key and a source that allows it. With Alt held over a source that
    // only moves, the result is a move.
    if ((info.modifiers & Qt::AltModifier) && (info.sourceOperationMask & Qt::CopyAction))
        return Qt::CopyAction;
    if (info.sourceOperationMask & Qt::MoveAction)
        return Qt::MoveAction;
    return Qt::IgnoreAction;
}

Qt::DropAction ZRListView::draggingUpdated(const ZRDraggingInfo& info) {
    if (!m_delegateRespondsToValidateDrop || !m_delegate)
        return Qt::IgnoreAction;
    const bool internal = isInternalDrag(info);
    const QPointF point = info.position;
    const std::uint64_t shown = m_items.size();
    m_dropIndex = internal ? indexForItemWhileDraggingAtPoint(point) : indexForItemAtPoint(point);
    // A pointer that hits no item means a drop after the last one. With 5 items shown the index
    // becomes 5, and adding a first shown index of 10 below turns it into 15.
    if (m_dropIndex == ZRNotFoundIndex || m_dropIndex > shown)
        m_dropIndex = shown;

    const ZRListItem* first = itemAtIndex(m_dropIndex);
    const std::uint64_t f = firstShownIndex();
    m_dropVisibleIndex = first ? static_cast<std::uint64_t>(visiblePositionOf(first)) + f : m_dropIndex;
    m_dropIndex += f;

    const ZRListItem* target = itemWhileDraggingAtIndex(static_cast<std::int64_t>(m_dropIndex));
    const QPointF inTarget = target ? point - QPointF(target->pos()) : point;
    // Without a target the rectangle is empty, so neither third can contain the pointer and the
    // operation stays On.
    const QRectF b = target ? QRectF(target->rect()) : QRectF();
    const QRectF leading = isPortrait() ? QRectF(b.x(), b.y(), b.width(), b.height() / 3)
                                        : QRectF(b.x(), b.y(), b.width() / 3, b.height());
    // The outer thirds of an item mean a drop between items, the middle means a drop onto it. For
    // a height of 30 the leading part is 0 to 10 and the trailing part starts at ceil(19.8) = 20,
    // leaving 10 to 20 for On.
    const QRectF trailing = isPortrait()
                                ? QRectF(b.x(), std::ceil(0.66 * b.height()), b.width(), b.height() / 3)
                                : QRectF(std::ceil(0.66 * b.width()), b.y(), b.width() / 3, b.height());
    m_dropOp = ZRListViewDropOperation::On;
    // Only internal drags are judged by thirds. Any other drag is proposed as On, and it is up to
    // the delegate to change that.
    if (internal) {
        if (pointInRect(inTarget, leading)) {
            m_dropOp = ZRListViewDropOperation::Above;
        } else if (pointInRect(inTarget, trailing)) {
            // The trailing third means before the next item, so both indexes move on together: the
            // one the delegate sees and the one the gap is drawn at.
            ++m_dropIndex;
            ++m_dropVisibleIndex;
            m_dropOp = ZRListViewDropOperation::Above;
        }
    }
    // With no dragged set the comparison is against 0, so index 3 is proposed as 4 while 0 stays
    // 0. performDragOperation makes the same comparison and takes one off again, so 4 ends as 3.
    if (!m_draggingVisibleIndexes && m_dropIndex > lastIndexOrZero(m_draggingIndexes))
        ++m_dropIndex;

    // The index and the operation go by reference, so what the delegate writes stays in the
    // members until the next move or the drop. m_dropVisibleIndex is not passed, so the gap stays
    // where the pointer put it.
    const Qt::DropAction result =
        m_delegate->listViewValidateDropProposedIndexDropOperation(*this, info, m_dropIndex, m_dropOp);
    layoutItemsWhileDragging();
    return result;
}

void ZRListView::draggingExited(const ZRDraggingInfo&) {
    // Frames captured on entry describe this drag only.
    m_itemFrames.reset();
    if (!m_isDragSource) {
        // The reload waits and then tests m_isDragSource again, because the list may have become a
        // drag source in the meantime. With `this` as context the timer does nothing once the view
        // is gone.
        QTimer::singleShot(reloadAfterExitMs, this, [this] {
            if (!m_isDragSource)
                reloadData();
        });
    }
}

void ZRListView::draggingEnded(const ZRDraggingInfo&) {
    m_draggingIndexes.reset();
    m_itemFrames.reset();
}

bool ZRListView::performDragOperation(const ZRDraggingInfo& info) {
    // Must run while m_draggingIndexes still holds the dragged items: both this comparison and the
    // count below read it. dropEvent therefore calls draggingEnded last.
    if (m_dropIndex != ZRNotFoundIndex && m_dropIndex > lastIndexOrZero(m_draggingIndexes)) {
        --m_dropIndex;
        if (m_dropVisibleIndex != ZRNotFoundIndex && m_dropVisibleIndex > 0)
            --m_dropVisibleIndex;
    }
    const std::uint64_t k = m_draggingIndexes ? m_draggingIndexes->count() : 0;
    bool indexIsValid = true;
    if (m_dataSource) {
        // The index may come from a drag this view did not start, or from the delegate's
        // validation: it is brought into the range of the items that stay.
        const std::uint64_t n = itemCount();
        // Dragged items are counted as gone. With 10 items and 3 dragged, 7 stay, so an index of 9
        // becomes 7, which is the end of the list. The comparison keeps the unsigned subtraction
        // from wrapping round.
        const std::uint64_t remaining = n >= k ? n - k : 0;
        if (m_dropIndex == ZRNotFoundIndex || m_dropIndex > remaining)
            m_dropIndex = remaining;
    } else {
        indexIsValid = false;
    }
    m_itemFrames.reset();
    // Layout is held back for a short time, whether or not the drop is accepted, and
    // unsuppressLayout then lays out once.
    m_suppressLayout = true;
    QTimer::singleShot(suppressLayoutAfterDropMs, this, [this] { unsuppressLayout(); });
    if (!indexIsValid || !m_delegate || !m_delegate->answers(ZRListViewDelegate::AcceptDrop))
        return false;
    return m_delegate->listViewAcceptDropIndexDropOperation(*this, info, m_dropIndex, m_dropOp);
}

void ZRListView::unsuppressLayout() {
    m_suppressLayout = false;
    layoutItems();
}

std::uint64_t ZRListView::indexForItemWhileDraggingAtPoint(QPointF point) const {
    if (!m_itemFrames || m_itemFrames->empty() || m_items.empty())
        return ZRNotFoundIndex;
    const std::uint64_t f = firstShownIndex();
    const std::uint64_t c = m_draggingIndexes ? m_draggingIndexes->count() : 0;
    // Hit testing uses the frames captured on entry, not the items' present geometry.
    // layoutItemsWhileDragging moves the items to open the gap, and testing against those moving
    // frames could change the index under a pointer that stands still.
    for (std::size_t k = 0; k < m_itemFrames->size(); ++k) {
        if (k >= m_items.size() || !m_items[k])
            return ZRNotFoundIndex;
        if (pointInRect(point, (*m_itemFrames)[k])) {
            const std::uint64_t index = m_items[k]->index();
            if (c > 0 && k >= firstIndexOrZero(m_draggingVisibleIndexes))
                return c + index - f;
            // The result is relative to the first shown item; draggingUpdated adds that offset
            // back.
            return index - f;
        }
    }
    return ZRNotFoundIndex;
}

// Falls back to the first shown item for a negative index and to the last for one that has no
// item, so the result is null only when nothing is shown. If the index names the first dragged
// item, which is hidden during the drag, the item after it stands in where there is one.
ZRListItem* ZRListView::itemWhileDraggingAtIndex(std::int64_t index) const {
    ZRListItem* target = index >= 0 ? itemAtIndex(static_cast<std::uint64_t>(index)) : nullptr;
    if (target && target == itemAtVisibleIndex(firstIndexOrZero(m_draggingVisibleIndexes))) {
        if (ZRListItem* next = itemAtVisibleIndex(static_cast<std::uint64_t>(index) + 1))
            target = next;
    }
    if (!target) {
        const QList<ZRListItem*> shown = items();
        if (shown.isEmpty())
            return nullptr;
        target = index < 0 ? shown.first() : shown.last();
    }
    return target;
}

void ZRListView::layoutItemsWhileDragging() {
    const auto extentOf = [this](const ZRListItem* item) {
        return isPortrait() ? item->height() : item->width();
    };
    double gap = 0;
    // The gap is as large as the dragged items together. When the list has no dragged positions,
    // it takes the common item extent, or a fixed size if that is not set.
    if (m_draggingVisibleIndexes && !m_draggingVisibleIndexes->isEmpty()) {
        for (std::uint64_t k : *m_draggingVisibleIndexes) {
            if (const ZRListItem* item = itemAtVisibleIndex(k))
                gap += extentOf(item);
        }
    } else {
        gap = m_itemExtent > 0 ? m_itemExtent : 44;
    }

    const QList<ZRListItem*> shown = items();
    double position = 0;
    if (!shown.isEmpty())
        position = isPortrait() ? shown.first()->y() : shown.first()->x();
    const QRectF visible = visibleRect();
    // Layout starts from where the first item is now, which may already include the gap from the
    // previous move. Without this limit, a gap of 30 before the first item would grow to 60 on the
    // next move when the list is at its start.
    if ((isPortrait() ? visible.y() : visible.x()) <= 0)
        position = std::min(position, 0.0);

    for (qsizetype k = 0; k < shown.size(); ++k) {
        ZRListItem* item = shown[k];
        const auto position_k = static_cast<std::uint64_t>(k);
        const bool dragged = m_draggingVisibleIndexes && m_draggingVisibleIndexes->contains(position_k);
        double origin = position;
        item->setVisible(!dragged);
        // Say four items of 30, item 1 dragged and the drop before item 3. Item 0 stays at 0, item
        // 2 closes up to 30, and item 3 goes to 60 + 30 = 90.
        if (m_dropVisibleIndex != ZRNotFoundIndex && position_k >= m_dropVisibleIndex)
            origin += gap;
        QRect frame = item->geometry();
        if (isPortrait())
            frame.moveTop(static_cast<int>(std::lround(origin)));
        else
            frame.moveLeft(static_cast<int>(std::lround(origin)));
        // Only items that have to move get an animation. It has no start value, so it begins at
        // the item's present geometry, even if an earlier animation was still under way.
        if (frame != item->geometry()) {
            auto* animation = new QPropertyAnimation(item, "geometry", item);
            animation->setDuration(gapAnimationMs);
            animation->setEndValue(frame);
            animation->start(QAbstractAnimation::DeleteWhenStopped);
        }
        if (!dragged)
            position += extentOf(item);
    }
}

void ZRListView::dragEnterEvent(QDragEnterEvent* event) {
    const Qt::DropAction operation = draggingEntered(draggingInfoOf(*event));
    if (operation != Qt::IgnoreAction)
        event->setDropAction(operation);
    // Accepted whatever the operation, so the moves that follow reach draggingUpdated.
    event->accept();
}

void ZRListView::dragMoveEvent(QDragMoveEvent* event) {
    const Qt::DropAction operation = draggingUpdated(draggingInfoOf(*event));
    if (operation == Qt::IgnoreAction) {
        event->ignore();
        return;
    }
    event->setDropAction(operation);
    event->accept();
}

void ZRListView::dragLeaveEvent(QDragLeaveEvent*) {
    // A leave event carries no position or mime data, and draggingExited reads nothing from the
    // info it is given.
    draggingExited(ZRDraggingInfo());
}

void ZRListView::dropEvent(QDropEvent* event) {
    const ZRDraggingInfo info = draggingInfoOf(*event);
    if (performDragOperation(info))
        event->acceptProposedAction();
    else
        event->ignore();
    draggingEnded(info);
}
