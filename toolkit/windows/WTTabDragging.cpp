// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "toolkit/windows/WTTabDragging.h"

#include "platform/PropertyList.h"
#include "toolkit/tabs/WTTabsListView.h"
#include "toolkit/windows/WTMainWindowController.h"

#include <QMimeData>

// Lets a tab be dragged along its own strip and, on release, swaps it with the tab at the drop
// position. A drag is described by a small dictionary holding the tab's index and the window's
// identifier. Validation and acceptance both decode that dictionary through draggedTabIndex, so
// this class keeps no drag state between callbacks. The tab models are reached through the window
// controller, which is the strip's delegate; without one, drops are refused.
WTDraggableTabsListViewController::WTDraggableTabsListViewController() = default;

WTDraggableTabsListViewController::~WTDraggableTabsListViewController() = default;

WTMainWindowController* WTDraggableTabsListViewController::mainWindowController() const {
    // Null when the delegate is unset or is of another class, so callers test the result before
    // using it.
    return dynamic_cast<WTMainWindowController*>(delegate());
}

QVariantMap WTDraggableTabsListViewController::dragDictionaryForTabAtIndex(std::uint64_t index) const {
    WTMainWindowController* controller = mainWindowController();
    return {
        {WTTabDragModelIndexKey, QVariant::fromValue<quint64>(index)},
        {WTTabDragDocumentIdentifierKey, controller ? controller->identifier() : QString()},
    };
}

ZRListViewDelegate::Operations WTDraggableTabsListViewController::answeredOperations() const {
    // The six flags match the six drag callbacks overridden below and are added to whatever the
    // base class answers. An override added here needs its flag as well.
    return WTTabsListViewController::answeredOperations() | CanDragItemsAtIndexes |
           PasteboardPropertyListForItemsAtIndexes | ValidateDrop | AcceptDrop | ShouldRunPoof |
           DraggingSessionEnded;
}

bool WTDraggableTabsListViewController::listViewCanDragItemsAtIndexesWithEventSlideBack(ZRListView&,
                                                                                        const ZRIndexSet&,
                                                                                        const QMouseEvent*,
                                                                                        bool& slideBack) {
    slideBack = true;
    return true;
}

QVariant WTDraggableTabsListViewController::listViewPasteboardPropertyListForItemsAtIndexes(
    ZRListView&, const ZRIndexSet& indexes) {
    // An empty set has no first index to describe, so the answer is an invalid QVariant. From a
    // larger set only the first index is used, since a drop exchanges one pair of tabs.
    if (indexes.isEmpty())
        return {};
    return dragDictionaryForTabAtIndex(indexes.firstIndex());
}

bool WTDraggableTabsListViewController::isOwnTabDrag(ZRListView& listView, const ZRDraggingInfo& info) const {
    // Only a drag this strip started: another window's strip, another process or another
    // program never reaches the dictionary.
    return info.mimeData && info.mimeData->hasFormat(WTTabPboardType) && info.source == &listView &&
           &listView == this->listView();
}

std::optional<std::uint64_t>
WTDraggableTabsListViewController::draggedTabIndex(ZRListView& listView, const ZRDraggingInfo& info) const {
    WTMainWindowController* destination = mainWindowController();
    // The ownership check also establishes that mimeData is not null, which the read below relies
    // on.
    if (!destination || !isOwnTabDrag(listView, info))
        return std::nullopt;
    const platform::Result<QVariant> plist =
        platform::propertyListFromData(info.mimeData->data(WTTabPboardType));
    if (!plist || plist.value().typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap dictionary = plist.value().toMap();
    const QVariant identifier = dictionary.value(WTTabDragDocumentIdentifierKey);
    // The type is tested first because toString() would also turn a number into text.
    if (identifier.typeId() != QMetaType::QString || identifier.toString() != destination->identifier())
        return std::nullopt;
    // The identifier must also look up to this very controller, not merely equal its text.
    if (WTMainWindowController::windowControllerForIdentifier(identifier.toString()) != destination)
        return std::nullopt;
    const QVariant number = dictionary.value(WTTabDragModelIndexKey);
    bool ok = false;
    qint64 index = -1;
    // Only integer types are taken. toLongLong() would also convert a string such as "3", but here
    // that leaves ok false and the drop is refused.
    switch (number.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        index = number.toLongLong(&ok);
        break;
    default:
        break;
    }
    // The bound is the tab count at this moment, so an index that went stale during the drag is
    // refused. With 4 tabs, 0 to 3 pass, while -1 and 4 give none.
    if (!ok || index < 0 || static_cast<std::uint64_t>(index) >= destination->numberOfTabs())
        return std::nullopt;
    return static_cast<std::uint64_t>(index);
}

Qt::DropAction WTDraggableTabsListViewController::listViewValidateDropProposedIndexDropOperation(
    ZRListView& listView, const ZRDraggingInfo& info, std::uint64_t&, ZRListViewDropOperation&) {
    return draggedTabIndex(listView, info) ? Qt::MoveAction : Qt::IgnoreAction;
}

bool WTDraggableTabsListViewController::listViewAcceptDropIndexDropOperation(ZRListView& listView,
                                                                             const ZRDraggingInfo& info,
                                                                             std::uint64_t index,
                                                                             ZRListViewDropOperation) {
    WTMainWindowController* destination = mainWindowController();
    const std::optional<std::uint64_t> dragged = draggedTabIndex(listView, info);
    // A position after the last tab is refused, because there is no tab there to swap with.
    if (!destination || !dragged || index >= destination->numberOfTabs())
        return false;
    // This is an exchange, not an insertion: in A B C D, dragging 0 to 2 gives C B A D. A tab
    // dropped on itself is accepted with nothing changed.
    if (*dragged != index) {
        destination->swapTabModelsAtIndexAndIndex(*dragged, index);
        // Runs after the swap so that the strip rereads the new order; starting at 0 covers both
        // positions, whichever is lower.
        updateAllTabModelsFromIndex(0);
        destination->setSelectedTabIndex(index);
    }
    return true;
}

bool WTDraggableTabsListViewController::listViewShouldRunPoofAtForRemovedItemsAtIndexes(ZRListView&, QPointF,
                                                                                        const ZRIndexSet&) {
    // The strip is refreshed from the models and the removal effect declined.
    updateAllTabModelsFromIndex(0);
    return false;
}

void WTDraggableTabsListViewController::listViewDraggingSessionEndedAtPointOperation(ZRListView&,
                                                                                     ZRDraggingSession*,
                                                                                     QPointF,
                                                                                     Qt::DropAction) {
    WTMainWindowController* controller = mainWindowController();
    // A swap keeps the tab count, so this closes the window only if its tabs went some other way
    // by the time the drag ended.
    if (controller && controller->numberOfTabs() == 0)
        controller->performClose();
}
