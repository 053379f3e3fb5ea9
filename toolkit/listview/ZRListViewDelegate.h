// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "toolkit/listview/ZRIndexSet.h"

#include <QFlags>
#include <QImage>
#include <QPointF>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <Qt>

#include <cstdint>
#include <optional>

class QMenu;
class QMimeData;
class QMouseEvent;
class QObject;
class ZRListItem;
class ZRListView;

// Where a drop lands: onto the item at the drop index, or before it (between items).
enum class ZRListViewDropOperation { On = 0, Above = 1 };

// What a list view knows of a drag over it, for the delegate's drop decisions.
struct ZRDraggingInfo {
    const QMimeData* mimeData = nullptr;
    // The pointer in the list view's coordinates.
    QPointF position;
    // What the drag's source allows.
    Qt::DropActions sourceOperationMask = Qt::IgnoreAction;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    // The object that started the drag, when it lives in this process.
    QObject* source = nullptr;
};

// A dragging session as the list view hands it to its delegate; the list view passes none.
class ZRDraggingSession;

// Optional callbacks of a ZRListView. A delegate names the operations it answers in
// answeredOperations(); the list view sends nothing else.
class ZRListViewDelegate {
public:
    enum Operation : unsigned {
        ExtentForItemAtIndex = 1u << 0,
        WillDisplayItemAtIndex = 1u << 1,
        WillSelectItemsAtIndexes = 1u << 2,
        DidSelectItemsAtIndexes = 1u << 3,
        ItemWasDoubleClickedAtIndex = 1u << 4,
        ItemWasMiddleClickedAtIndex = 1u << 5,
        EmptyAreaWasDoubleClicked = 1u << 6,
        EmptyAreaWasClicked = 1u << 7,
        WantsSelectionOnRightClick = 1u << 8,
        ContextMenuForItemsAtIndexes = 1u << 9,
        CanDragItemsAtIndexes = 1u << 10,
        PasteboardPropertyListForItemsAtIndexes = 1u << 11,
        NamesOfPromisedFilesDropped = 1u << 12,
        DraggingImageForItemsAtIndexes = 1u << 13,
        ValidateDrop = 1u << 14,
        AcceptDrop = 1u << 15,
        ShouldRunPoof = 1u << 16,
        DraggingSessionEnded = 1u << 17,
    };
    Q_DECLARE_FLAGS(Operations, Operation)

    virtual ~ZRListViewDelegate() = default;

    virtual Operations answeredOperations() const { return {}; }
    bool answers(Operation operation) const { return answeredOperations().testFlag(operation); }

    // The item's extent along the stacking axis.
    virtual double listViewExtentForItemAtIndex(ZRListView&, std::uint64_t) { return 0; }
    virtual void listViewWillDisplayItemAtIndex(ZRListView&, ZRListItem*, std::uint64_t) {}
    // The set to select instead of `proposed`; none or an empty set refuses the selection.
    virtual std::optional<ZRIndexSet> listViewWillSelectItemsAtIndexes(ZRListView&,
                                                                       const ZRIndexSet& proposed) {
        return proposed;
    }
    virtual void listViewDidSelectItemsAtIndexes(ZRListView&, const ZRIndexSet&) {}
    virtual void listViewItemWasDoubleClickedAtIndex(ZRListView&, std::uint64_t) {}
    virtual void listViewItemWasMiddleClickedAtIndex(ZRListView&, std::uint64_t) {}
    virtual void listViewEmptyAreaWasDoubleClicked(ZRListView&) {}
    virtual void listViewEmptyAreaWasClicked(ZRListView&) {}
    // Whether a right click moves the selection.
    virtual bool listViewWantsSelectionOnRightClick(ZRListView&) { return true; }
    // The menu to pop up for a right click; the delegate keeps it.
    virtual QMenu* listViewContextMenuForItemsAtIndexes(ZRListView&, const ZRIndexSet&) { return nullptr; }

    virtual bool listViewCanDragItemsAtIndexesWithEventSlideBack(ZRListView&, const ZRIndexSet&,
                                                                 const QMouseEvent*, bool& /*slideBack*/) {
        return true;
    }
    virtual QVariant listViewPasteboardPropertyListForItemsAtIndexes(ZRListView&, const ZRIndexSet&) {
        return {};
    }
    // Declared for delegates that promise files; the list view never sends it.
    virtual QStringList
    listViewNamesOfPromisedFilesDroppedAtDestinationForDraggedItemAtIndexes(ZRListView&, const QUrl&,
                                                                            const ZRIndexSet&) {
        return {};
    }
    // The drag image; may write the pointer's offset into it.
    virtual QImage listViewDraggingImageForItemsAtIndexesWithEventOffset(ZRListView&, const ZRIndexSet&,
                                                                         const QMouseEvent*,
                                                                         QPointF& /*offset*/) {
        return {};
    }
    // The operation a drop at `index` would perform; may move the index and change the operation.
    virtual Qt::DropAction
    listViewValidateDropProposedIndexDropOperation(ZRListView&, const ZRDraggingInfo&,
                                                   std::uint64_t& /*index*/,
                                                   ZRListViewDropOperation& /*operation*/) {
        return Qt::IgnoreAction;
    }
    virtual bool listViewAcceptDropIndexDropOperation(ZRListView&, const ZRDraggingInfo&, std::uint64_t,
                                                      ZRListViewDropOperation) {
        return false;
    }
    // Whether the items dragged out to `screenPoint` should vanish with an animation. There is
    // no such animation here: the items simply vanish when the delegate removes them.
    virtual bool listViewShouldRunPoofAtForRemovedItemsAtIndexes(ZRListView&, QPointF /*screenPoint*/,
                                                                 const ZRIndexSet&) {
        return false;
    }
    virtual void listViewDraggingSessionEndedAtPointOperation(ZRListView&, ZRDraggingSession*,
                                                              QPointF /*screenPoint*/, Qt::DropAction) {}
};

Q_DECLARE_OPERATORS_FOR_FLAGS(ZRListViewDelegate::Operations)
