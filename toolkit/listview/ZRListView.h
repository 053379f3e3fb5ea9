// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "toolkit/listview/ZRIndexSet.h"
#include "toolkit/listview/ZRListItemQueue.h"
#include "toolkit/listview/ZRListViewDelegate.h"
#include "toolkit/utils/ZRGradient.h"

#include "platform/NotificationCenter.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QRectF>
#include <QScrollArea>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class QMouseEvent;

class ZRListItem;
class ZRListViewDataSource;
class ZRListViewDragStarter;

// The pasteboard type that marks a drag as a reordering of list items.
inline constexpr char ZRListItemPboardType[] = "ZRListItemPboardType";

// A list of item views stacked top to bottom (portrait) or left to right (landscape), each with
// its own extent along the stacking axis. Only the items whose slots touch the visible area
// exist as subviews; the rest wait in a reuse pool keyed by reuse identifier. The view keeps a
// selection with an anchor for range selection, reports clicks to its delegate, and lets items
// be dragged to reorder them. Put it in a QScrollArea (not widget-resizable) and give it the
// scroll area with setScrollView(); it then sizes itself to its content.
class ZRListView : public QWidget {
    Q_OBJECT
public:
    // Which axes follow the visible area when the content is shorter than it.
    enum SizingFlag : unsigned { WidthSizable = 2, HeightSizable = 16 };

    explicit ZRListView(QWidget* parent = nullptr);
    ZRListView(const QRect& frame, QWidget* parent = nullptr);
    ~ZRListView() override;

    // Restores the defaults: no items, no selection, white colours, extent 44, a new pool.
    void setUp();

    // Lays the items out again and redisplays the view.
    void reloadData();
    // Recycles the shown items and lays out the visible ones again.
    void layoutItems();

    // An item from the pool, prepared for reuse; none when the pool holds none.
    ZRListItem* dequeueReusableItemWithIdentifier(const QString& identifier);

    // The data index of the slot under the point, from the extents; ZRNotFoundIndex when none.
    std::uint64_t indexForItemAtPoint(QPointF point);
    // The position in items() of the first shown item whose frame holds the point.
    std::uint64_t visibleIndexForItemAtPoint(QPointF point) const;
    // The shown item with that data index; none when it is not shown.
    ZRListItem* itemAtIndex(std::uint64_t index) const;
    // items() at that position; none when out of range.
    ZRListItem* itemAtVisibleIndex(std::uint64_t visibleIndex) const;
    // The slot of an item, whether or not it is shown.
    QRectF frameForItemAtIndex(std::uint64_t index);

    // Stores the selection; none and an empty set both mean that nothing is selected.
    void setSelectionIndexes(const std::optional<ZRIndexSet>& indexes);
    const std::optional<ZRIndexSet>& selectionIndexes() const { return m_selectionIndexes; }
    // Applies a click on data index `index` (or ZRNotFoundIndex) with these modifiers.
    void updateSelectionWithEventIndex(Qt::KeyboardModifiers modifiers, std::uint64_t index);
    // Right-click selection; the context menu follows on a later turn of the event loop.
    void handleRightClickEvent(QPointF position, QPointF globalPosition);
    void handleDoubleClickAtIndex(std::uint64_t index);

    bool isPortrait() const { return m_orientation == 0; }
    bool isLandscape() const { return m_orientation == 1; }
    // Extra extent kept after the content (that the last items can be scrolled out from
    // under something drawn over the view's end).
    virtual double scrollFudgeExtent() const { return 0; }

    // The part of the view not clipped by its ancestors, in its own coordinates.
    QRectF visibleRect() const;

    QScrollArea* scrollView() const { return m_scrollView; }
    void setScrollView(QScrollArea* scrollView) { m_scrollView = scrollView; }
    ZRListViewDataSource* dataSource() const { return m_dataSource; }
    void setDataSource(ZRListViewDataSource* dataSource) { m_dataSource = dataSource; }
    ZRListViewDelegate* delegate() const { return m_delegate; }
    void setDelegate(ZRListViewDelegate* delegate) { m_delegate = delegate; }
    QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor& color) { m_backgroundColor = color; }
    QColor nonMainBackgroundColor() const { return m_nonMainBackgroundColor; }
    void setNonMainBackgroundColor(const QColor& color) { m_nonMainBackgroundColor = color; }
    // Drawn instead of the colours, at an angle of 90 degrees.
    const std::optional<ZRGradient>& backgroundGradient() const { return m_backgroundGradient; }
    void setBackgroundGradient(const std::optional<ZRGradient>& gradient) { m_backgroundGradient = gradient; }
    const std::optional<ZRGradient>& nonMainBackgroundGradient() const { return m_nonMainBackgroundGradient; }
    void setNonMainBackgroundGradient(const std::optional<ZRGradient>& gradient) {
        m_nonMainBackgroundGradient = gradient;
    }
    double itemExtent() const { return m_itemExtent; }
    void setItemExtent(double extent) { m_itemExtent = extent; }
    double itemMargin() const { return m_itemMargin; }
    void setItemMargin(double margin) { m_itemMargin = margin; }
    std::uint64_t anchorIndex() const { return m_anchorIndex; }
    void setAnchorIndex(std::uint64_t index) { m_anchorIndex = index; }
    int orientation() const { return m_orientation; }
    void setOrientation(int orientation) { m_orientation = orientation; }
    bool displaysClippedItems() const { return m_displaysClippedItems; }
    void setDisplaysClippedItems(bool displays) { m_displaysClippedItems = displays; }
    bool allowsMultipleSelection() const { return m_allowsMultipleSelection; }
    void setAllowsMultipleSelection(bool allows) { m_allowsMultipleSelection = allows; }
    unsigned autoresizingMask() const { return m_autoresizingMask; }
    void setAutoresizingMask(unsigned mask) { m_autoresizingMask = mask; }
    // The shown items, in ascending index order.
    QList<ZRListItem*> items() const;
    ZRListItemQueue& queue() { return m_queue; }
    const QMouseEvent* lastMouseDownEvent() const { return m_lastMouseDownEvent.get(); }

    // Dragging.
    void mouseDragged(const QMouseEvent& event);
    // The list's own drag image: the items' images stacked, half transparent.
    QImage draggingImageForItemsAtIndexesWithEventOffset(const std::optional<ZRIndexSet>& indexes,
                                                         const QMouseEvent* event, QPointF* offset);
    // What the list writes to the drag's pasteboard; nothing here.
    virtual QStringList writableTypesForPasteboard() const { return {}; }
    virtual QVariant pasteboardPropertyListForType(const QString& type) const;
    // Move within the application (context 1), nothing outside it.
    Qt::DropActions draggingSessionSourceOperationMaskForDraggingContext(int context) const;
    bool ignoreModifierKeysForDraggingSession() const { return true; }
    void draggingSessionEndedAtPointOperation(QPointF screenPoint, Qt::DropAction operation);
    Qt::DropAction draggingEntered(const ZRDraggingInfo& info);
    Qt::DropAction draggingUpdated(const ZRDraggingInfo& info);
    void draggingExited(const ZRDraggingInfo& info);
    void draggingEnded(const ZRDraggingInfo& info);
    bool performDragOperation(const ZRDraggingInfo& info);
    void unsuppressLayout();
    void layoutItemsWhileDragging();
    std::uint64_t indexForItemWhileDraggingAtPoint(QPointF point) const;
    ZRListItem* itemWhileDraggingAtIndex(std::int64_t index) const;
    virtual void draggingSourceDragDidBegin() {}
    virtual void draggingSourceDragDidEnd();

    const std::optional<ZRIndexSet>& draggingIndexes() const { return m_draggingIndexes; }
    void setDraggingIndexes(const std::optional<ZRIndexSet>& indexes) { m_draggingIndexes = indexes; }
    const std::optional<ZRIndexSet>& draggingVisibleIndexes() const { return m_draggingVisibleIndexes; }
    void setDraggingVisibleIndexes(const std::optional<ZRIndexSet>& indexes) {
        m_draggingVisibleIndexes = indexes;
    }
    QPointF dragOffset() const { return m_dragOffset; }
    void setDragOffset(QPointF offset) { m_dragOffset = offset; }
    const std::optional<std::vector<QRectF>>& itemFrames() const { return m_itemFrames; }
    void setItemFrames(const std::optional<std::vector<QRectF>>& frames) { m_itemFrames = frames; }
    std::uint64_t dropIndex() const { return m_dropIndex; }
    std::uint64_t dropVisibleIndex() const { return m_dropVisibleIndex; }
    ZRListViewDropOperation dropOperation() const { return m_dropOp; }
    bool suppressesLayout() const { return m_suppressLayout; }
    bool isDragSource() const { return m_isDragSource; }
    // Replaces the runner of drag sessions; the default one runs a QDrag.
    void setDragStarter(std::unique_ptr<ZRListViewDragStarter> starter);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    double extentOfItem(std::uint64_t index, bool askDelegate);
    std::uint64_t itemCount();
    bool layoutPass();
    bool hasWindow() const;
    void displayContextMenu(QPointF position, QPointF globalPosition);
    void watchSuperview(QWidget* superview);
    void observeWindow();
    bool isInternalDrag(const ZRDraggingInfo& info) const;
    std::uint64_t firstShownIndex() const;
    std::int64_t visiblePositionOf(const ZRListItem* item) const;

    QPointer<QScrollArea> m_scrollView;
    ZRListViewDataSource* m_dataSource = nullptr;
    ZRListViewDelegate* m_delegate = nullptr;
    QColor m_backgroundColor = Qt::white;
    QColor m_nonMainBackgroundColor = Qt::white;
    std::optional<ZRGradient> m_backgroundGradient;
    std::optional<ZRGradient> m_nonMainBackgroundGradient;
    double m_itemExtent = 44;
    double m_itemMargin = 0;
    std::optional<ZRIndexSet> m_selectionIndexes;
    std::uint64_t m_anchorIndex = ZRNotFoundIndex;
    int m_orientation = 0;
    bool m_displaysClippedItems = true;
    bool m_allowsMultipleSelection = false;
    unsigned m_autoresizingMask = 0;
    std::vector<QPointer<ZRListItem>> m_items;
    std::vector<QPointer<ZRListItem>> m_unusedItems;
    // The frames of the shown items as layout placed them, whatever a drag moved since.
    std::vector<QRectF> m_layoutFrames;
    ZRListItemQueue m_queue;
    std::unique_ptr<QMouseEvent> m_lastMouseDownEvent;
    QPointer<QWidget> m_watchedSuperview;
    // The windows whose main state the background follows; earlier ones stay observed.
    QList<QPointer<QWidget>> m_observedWindows;
    platform::ObserverTokens m_windowObservers;
    bool m_inLayout = false;
    bool m_layoutRequestedDuringLayout = false;

    // Mouse-down tracking: between a press and its release or the start of a drag.
    bool m_tracking = false;
    bool m_selectionDeferred = false;
    std::uint64_t m_trackedIndex = ZRNotFoundIndex;

    std::optional<ZRIndexSet> m_draggingIndexes;
    std::optional<ZRIndexSet> m_draggingVisibleIndexes;
    QPointF m_dragOffset;
    std::uint64_t m_dropIndex = ZRNotFoundIndex;
    std::uint64_t m_dropVisibleIndex = ZRNotFoundIndex;
    ZRListViewDropOperation m_dropOp = ZRListViewDropOperation::On;
    std::optional<std::vector<QRectF>> m_itemFrames;
    bool m_suppressLayout = false;
    bool m_delegateRespondsToValidateDrop = false;
    bool m_isDragSource = false;
    std::unique_ptr<ZRListViewDragStarter> m_dragStarter;
};
