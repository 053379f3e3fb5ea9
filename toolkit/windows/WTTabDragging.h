// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "toolkit/tabs/WTTabsListViewController.h"

class WTMainWindowController;

// The drag dictionary's keys.
inline const QString WTTabDragModelIndexKey = QStringLiteral("tabModelIndex");
inline const QString WTTabDragDocumentIdentifierKey = QStringLiteral("tabbedDocumentIdentifier");

// A tab strip whose tabs can be dragged along it to exchange places. A tab never leaves its
// window by dragging: only a drag that this very strip started is taken, and a tab released
// outside the strip stays where it was. The strip's delegate is its window controller.
class WTDraggableTabsListViewController : public WTTabsListViewController {
    Q_OBJECT
public:
    WTDraggableTabsListViewController();
    ~WTDraggableTabsListViewController() override;

    // The window controller the strip belongs to (its delegate), or none.
    WTMainWindowController* mainWindowController() const;

    // The drag dictionary for a tab of this window.
    QVariantMap dragDictionaryForTabAtIndex(std::uint64_t index) const;

    Operations answeredOperations() const override;
    bool listViewCanDragItemsAtIndexesWithEventSlideBack(ZRListView& listView, const ZRIndexSet& indexes,
                                                         const QMouseEvent* event, bool& slideBack) override;
    QVariant listViewPasteboardPropertyListForItemsAtIndexes(ZRListView& listView,
                                                             const ZRIndexSet& indexes) override;
    Qt::DropAction
    listViewValidateDropProposedIndexDropOperation(ZRListView& listView, const ZRDraggingInfo& info,
                                                   std::uint64_t& index,
                                                   ZRListViewDropOperation& operation) override;
    // Swaps the dragged tab with the tab at `index` and selects `index`.
    bool listViewAcceptDropIndexDropOperation(ZRListView& listView, const ZRDraggingInfo& info,
                                              std::uint64_t index,
                                              ZRListViewDropOperation operation) override;
    bool listViewShouldRunPoofAtForRemovedItemsAtIndexes(ZRListView& listView, QPointF screenPoint,
                                                         const ZRIndexSet& indexes) override;
    void listViewDraggingSessionEndedAtPointOperation(ZRListView& listView, ZRDraggingSession* session,
                                                      QPointF screenPoint, Qt::DropAction operation) override;

private:
    // The dragged tab's index when `info` is a tab drag that this strip started in this
    // window and names one of its tabs; none otherwise.
    std::optional<std::uint64_t> draggedTabIndex(ZRListView& listView, const ZRDraggingInfo& info) const;
    bool isOwnTabDrag(ZRListView& listView, const ZRDraggingInfo& info) const;
};
