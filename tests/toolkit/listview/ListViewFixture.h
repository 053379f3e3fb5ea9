// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "toolkit/listview/ZRListItem.h"
#include "toolkit/listview/ZRListView.h"
#include "toolkit/listview/ZRListViewDataSource.h"
#include "toolkit/listview/ZRListViewDelegate.h"

#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>

#include <map>
#include <memory>
#include <vector>

namespace listviewtest {

// Items are made and dequeued under this one identifier. If the two differed, the data source
// would never get an item back for reuse.
inline const QString kItemIdentifier = QStringLiteral("TestItem");

// An item that counts how many of its kind exist.
class CountedItem : public ZRListItem {
public:
    // The counter is written again when the item is destroyed, so it must outlive every item that
    // points to it.
    explicit CountedItem(int* live, const QString& identifier = kItemIdentifier)
        : ZRListItem(identifier), m_live(live) {
        ++*m_live;
    }
    ~CountedItem() override { --*m_live; }
    void prepareForReuse() override { ++reuses; }
    int reuses = 0;

private:
    int* m_live;
};

// A data source of `count` items that always dequeues first, as list users should.
class CountingDataSource : public ZRListViewDataSource {
public:
    std::uint64_t numberOfItemsInListView(ZRListView&) override { return count; }
    // A refused index returns before asked is raised. Otherwise asked counts each request and
    // created only the new items, so asked minus created is the number of reused ones.
    ZRListItem* listViewItemAtIndex(ZRListView& listView, std::uint64_t index) override {
        if (index == nullAt)
            return nullptr;
        ++asked;
        if (ZRListItem* item = listView.dequeueReusableItemWithIdentifier(kItemIdentifier))
            return item;
        ++created;
        return new CountedItem(&live);
    }

    std::uint64_t count = 0;
    // With this default no real index is refused; a test sets an index to see how the list copes
    // with a null item.
    std::uint64_t nullAt = ZRNotFoundIndex;
    int created = 0;
    int asked = 0;
    int live = 0;
};

// A delegate that answers what a test switches on and records what it is told.
class RecordingDelegate : public ZRListViewDelegate {
public:
    // Tells the list which optional calls this delegate answers. The set starts out empty, so a
    // test has to switch on what it needs.
    Operations answeredOperations() const override { return answered; }
    // An entry in extents wins for its index, and the other items get defaultExtent.
    double listViewExtentForItemAtIndex(ZRListView&, std::uint64_t index) override {
        const auto found = extents.find(index);
        return found == extents.end() ? defaultExtent : found->second;
    }
    // An empty set refuses the selection; returning the proposal unchanged allows it.
    std::optional<ZRIndexSet> listViewWillSelectItemsAtIndexes(ZRListView&,
                                                               const ZRIndexSet& proposed) override {
        if (refuseSelection)
            return ZRIndexSet();
        return proposed;
    }
    void listViewDidSelectItemsAtIndexes(ZRListView&, const ZRIndexSet& indexes) override {
        selections.push_back(indexes);
    }
    void listViewItemWasDoubleClickedAtIndex(ZRListView&, std::uint64_t index) override {
        doubleClicked.push_back(index);
    }
    void listViewItemWasMiddleClickedAtIndex(ZRListView&, std::uint64_t index) override {
        middleClicked.push_back(index);
    }
    void listViewEmptyAreaWasDoubleClicked(ZRListView&) override { ++emptyDoubleClicks; }
    void listViewEmptyAreaWasClicked(ZRListView&) override { ++emptyClicks; }
    bool listViewWantsSelectionOnRightClick(ZRListView&) override { return wantsSelectionOnRightClick; }
    // Records the indexes even when there is no menu to return.
    QMenu* listViewContextMenuForItemsAtIndexes(ZRListView&, const ZRIndexSet& indexes) override {
        menuAskedFor.push_back(indexes);
        return menu;
    }

    Operations answered;
    std::map<std::uint64_t, double> extents;
    double defaultExtent = 44;
    bool refuseSelection = false;
    bool wantsSelectionOnRightClick = true;
    QMenu* menu = nullptr;
    std::vector<ZRIndexSet> selections;
    std::vector<std::uint64_t> doubleClicked;
    std::vector<std::uint64_t> middleClicked;
    std::vector<ZRIndexSet> menuAskedFor;
    int emptyClicks = 0;
    int emptyDoubleClicks = 0;
};

// A shown window with a scroll area whose viewport is `viewportSize`, holding a list view.
struct ListWindow {
    // Zero margins, no frame and no scroll bars make the viewport exactly as large as the window.
    // A size of 100 by 300 therefore shows 300 points of list, and tests can work out positions
    // from it.
    explicit ListWindow(QSize viewportSize, int orientation = 0) {
        window.setLayout(new QVBoxLayout);
        window.layout()->setContentsMargins(0, 0, 0, 0);
        scrollArea = new QScrollArea;
        scrollArea->setFrameShape(QFrame::NoFrame);
        scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Keeps the list at the size it sets for itself. Otherwise the scroll area would stretch
        // it to the viewport and there would be nothing to scroll.
        scrollArea->setWidgetResizable(false);
        window.layout()->addWidget(scrollArea);
        listView = new ZRListView;
        listView->setOrientation(orientation);
        listView->resize(viewportSize);
        scrollArea->setWidget(listView);
        listView->setScrollView(scrollArea);
        listView->setDataSource(&dataSource);
        window.resize(viewportSize);
        window.show();
    }

    // Declared first so that it outlives the items the window destroys.
    CountingDataSource dataSource;
    QWidget window;
    // Both pointers are owned by the window through Qt's parent chain and must not be deleted by a
    // test.
    QScrollArea* scrollArea = nullptr;
    ZRListView* listView = nullptr;
};

} // namespace listviewtest
