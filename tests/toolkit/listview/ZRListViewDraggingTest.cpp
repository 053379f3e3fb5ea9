// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "tests/toolkit/listview/ListViewFixture.h"

#include "toolkit/listview/ZRListViewDragStarter.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace listviewtest;

namespace {

// Stands in for the windowing system's drag session: runs a test's script instead.
class ScriptedDragStarter : public ZRListViewDragStarter {
public:
    using Script = std::function<ZRDragOutcome(ZRListView&, const QMimeData&)>;
    // The list view takes ownership of the starter, so the number of runs goes to a counter that
    // the test holds itself.
    explicit ScriptedDragStarter(Script script, int* runs) : m_script(std::move(script)), m_runs(runs) {}
    // The MIME data is destroyed when this call returns, so a script has to copy whatever the test
    // wants to check later.
    ZRDragOutcome runDrag(ZRListView& source, std::unique_ptr<QMimeData> mimeData, const QImage& image,
                          QPoint hotSpot, Qt::DropActions allowed) override {
        ++*m_runs;
        lastImageSize = image.size();
        lastHotSpot = hotSpot;
        lastAllowed = allowed;
        return m_script(source, *mimeData);
    }
    // Static because the test gives its starter away and cannot ask it afterwards. The values stay
    // from the latest run, even across tests, so check runs before reading them.
    inline static QSize lastImageSize;
    inline static QPoint lastHotSpot;
    inline static Qt::DropActions lastAllowed;

private:
    Script m_script;
    int* m_runs;
};

class DropDelegate : public RecordingDelegate {
public:
    DropDelegate() {
        answered = ValidateDrop | AcceptDrop | CanDragItemsAtIndexes | DraggingSessionEnded | ShouldRunPoof;
    }
    // Records the proposal before changing it: validated holds what the view proposed, while
    // accepted holds what it made of the delegate's answer.
    Qt::DropAction
    listViewValidateDropProposedIndexDropOperation(ZRListView&, const ZRDraggingInfo&, std::uint64_t& index,
                                                   ZRListViewDropOperation& operation) override {
        validated.emplace_back(index, operation);
        if (moveIndexTo)
            index = *moveIndexTo;
        return Qt::MoveAction;
    }
    bool listViewAcceptDropIndexDropOperation(ZRListView&, const ZRDraggingInfo&, std::uint64_t index,
                                              ZRListViewDropOperation operation) override {
        accepted.emplace_back(index, operation);
        return true;
    }
    // Leaves the slide-back flag as the view passed it in.
    bool listViewCanDragItemsAtIndexesWithEventSlideBack(ZRListView&, const ZRIndexSet&, const QMouseEvent*,
                                                         bool&) override {
        return canDrag;
    }
    bool listViewShouldRunPoofAtForRemovedItemsAtIndexes(ZRListView&, QPointF,
                                                         const ZRIndexSet& indexes) override {
        poofAskedFor.push_back(indexes);
        return true;
    }
    void listViewDraggingSessionEndedAtPointOperation(ZRListView&, ZRDraggingSession*, QPointF,
                                                      Qt::DropAction operation) override {
        endedWith.push_back(operation);
    }

    std::vector<std::pair<std::uint64_t, ZRListViewDropOperation>> validated;
    std::vector<std::pair<std::uint64_t, ZRListViewDropOperation>> accepted;
    // When set, replaces the index of every proposal, which lets a test return one that the list
    // has no place for.
    std::optional<std::uint64_t> moveIndexTo;
    bool canDrag = true;
    std::vector<ZRIndexSet> poofAskedFor;
    std::vector<Qt::DropAction> endedWith;
};

// The type is what marks a drag as one of list items. The object has no owner yet, so callers put
// it into a unique_ptr.
QMimeData* listItemPayload() {
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(ZRListItemPboardType), QByteArray("1"));
    return data;
}

// sendEvent delivers at once, without a drag session of the window system, so the view's state can
// be checked on the next line. The data must stay alive until the last event that uses it.
void sendEnter(ZRListView* view, QPoint at, const QMimeData* data) {
    QDragEnterEvent enter(at, Qt::MoveAction | Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &enter);
}

// Returns whether the view accepted the event, which is how a drag source learns that a drop is
// possible here.
bool sendMove(ZRListView* view, QPoint at, const QMimeData* data) {
    QDragMoveEvent move(at, Qt::MoveAction | Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &move);
    return move.isAccepted();
}

bool sendDrop(ZRListView* view, QPoint at, const QMimeData* data) {
    QDropEvent drop(at, Qt::MoveAction | Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &drop);
    return drop.isAccepted();
}

void sendLeave(ZRListView* view) {
    QDragLeaveEvent leave;
    QApplication::sendEvent(view, &leave);
}

// A list of `count` items of 44 points in a viewport of `height`, with multiple selection.
struct DragWindow : ListWindow {
    // The base has already built and shown a list of no items, so the count and the delegate are
    // set first and reloadData then lays out the real content.
    explicit DragWindow(std::uint64_t count, int height = 300) : ListWindow(QSize(100, height)) {
        dataSource.count = count;
        listView->setDelegate(&delegate);
        listView->setAllowsMultipleSelection(true);
        listView->reloadData();
    }
    DropDelegate delegate;
};

// A point in list coordinates, halfway across the width of 100. For example, inItem(1, 22) is (50,
// 66), the middle of the second item, wherever the list is scrolled to.
QPoint inItem(int index, int offset) {
    return QPoint(50, index * 44 + offset);
}

} // namespace

TEST(ZRListViewDragging, ADragBeginsOnlyOutsideTheThresholdAndCarriesTheSelection) {
    DragWindow w(10);
    int runs = 0;
    std::optional<ZRIndexSet> duringDrag;
    std::optional<ZRIndexSet> visibleDuringDrag;
    bool sourceDuringDrag = false;
    // The drag state is gone once the drag ends, so the script copies it while the session is
    // running.
    w.listView->setDragStarter(std::make_unique<ScriptedDragStarter>(
        [&](ZRListView& view, const QMimeData&) {
            duringDrag = view.draggingIndexes();
            visibleDuringDrag = view.draggingVisibleIndexes();
            sourceDuringDrag = view.isDragSource();
            // Nothing took the drop and the pointer ended far outside the list, which leads to the
            // poof question checked below.
            return ZRDragOutcome{Qt::IgnoreAction, QPointF(-500, -500)};
        },
        &runs));
    // The press lands on item 1, which is part of this selection, so the drag takes both items and
    // not just the one under the pointer.
    w.listView->setSelectionIndexes(ZRIndexSet{1, 2});

    QTest::mousePress(w.listView, Qt::LeftButton, Qt::NoModifier, inItem(1, 22));
    // From (50, 66) to (71, 45), about 29.7 points away in a straight line. No drag starts, yet 23
    // points straight down are enough, so straight distance is not the measure.
    QTest::mouseMove(w.listView, inItem(1, 22) + QPoint(21, -21));
    EXPECT_EQ(runs, 0);
    QTest::mouseMove(w.listView, inItem(1, 22) + QPoint(0, 23));
    ASSERT_EQ(runs, 1);
    EXPECT_EQ(duringDrag, (ZRIndexSet{1, 2}));
    EXPECT_EQ(visibleDuringDrag, (ZRIndexSet{1, 2}));
    EXPECT_TRUE(sourceDuringDrag);
    // One image of both items, centred on the pointer; only moves within the application.
    EXPECT_EQ(ScriptedDragStarter::lastImageSize, QSize(100, 88));
    // Half of the image on each axis; its height of 88 is two items of 44.
    EXPECT_EQ(ScriptedDragStarter::lastHotSpot, QPoint(50, 44));
    EXPECT_EQ(ScriptedDragStarter::lastAllowed, Qt::DropActions(Qt::MoveAction));
    QTest::mouseRelease(w.listView, Qt::LeftButton, Qt::NoModifier, inItem(2, 22));

    // The drag ended outside the list: the delegate is asked about the vanishing items and the
    // drag state is gone; the selection stays.
    EXPECT_EQ(w.delegate.poofAskedFor, std::vector<ZRIndexSet>{(ZRIndexSet{1, 2})});
    EXPECT_EQ(w.delegate.endedWith, std::vector<Qt::DropAction>{Qt::IgnoreAction});
    EXPECT_FALSE(w.listView->draggingIndexes().has_value());
    EXPECT_FALSE(w.listView->isDragSource());
    EXPECT_EQ(w.listView->lastMouseDownEvent(), nullptr);
    EXPECT_EQ(w.listView->selectionIndexes(), (ZRIndexSet{1, 2}));
    // A viewport of 300 points needs seven items of 44 to fill it, as six reach only 264. The drag
    // must leave that number as it was.
    EXPECT_EQ(w.listView->items().size(), 7);

    // A delegate that refuses starts no session.
    w.delegate.canDrag = false;
    // The move of 40 points is well past the threshold, so only the delegate's refusal can hold
    // the drag back, and runs stays at 1.
    QTest::mousePress(w.listView, Qt::LeftButton, Qt::NoModifier, inItem(1, 22));
    QTest::mouseMove(w.listView, inItem(1, 22) + QPoint(0, 40));
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(w.listView->draggingIndexes().has_value());
    QTest::mouseRelease(w.listView, Qt::LeftButton, Qt::NoModifier, inItem(1, 22) + QPoint(0, 40));
}

TEST(ZRListViewDragging, ThePointerProposesADropBetweenOrOntoItems) {
    struct Case {
        const char* name;
        bool internalPayload;
        int offset; // pointer y in the view
        std::uint64_t index;
        ZRListViewDropOperation operation;
    };
    using Op = ZRListViewDropOperation;
    // The band starts at 30, since 0.66 times 44 is 29.04, rounded up; offset 29 is therefore
    // still on the item. With item 4 taken out, the other six end at 264, so 290 counts as below
    // them.
    const std::vector<Case> cases = {
        {"top third of the first item: before it", true, 5, 0, Op::Above},
        {"middle of an item: onto it", true, 44 + 22, 1, Op::On},
        {"band from ceil(0.66 h): after it", true, 44 + 30, 2, Op::Above},
        {"just above that band: onto it", true, 44 + 29, 1, Op::On},
        {"below the items: at the end", true, 290, 7, Op::On},
        // Without the list-item type a drag is hit-tested by extents and never lands between
        // items; a drag the view did not start proposes one past the slot.
        {"foreign drag, top of an item", false, 2 * 44 + 2, 3, Op::On},
        {"foreign drag, bottom of an item", false, 2 * 44 + 40, 3, Op::On},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new window for each case, so validated starts empty and no gap is left from the case
        // before.
        DragWindow w(7);
        std::unique_ptr<QMimeData> data(c.internalPayload ? listItemPayload() : new QMimeData);
        if (!c.internalPayload)
            data->setText(QStringLiteral("file.py"));
        // A drag of item 4 out of this very list.
        w.listView->setDraggingIndexes(ZRIndexSet{4});
        // Nothing is scrolled away, so the visible indexes equal the list's own. A foreign drag
        // has neither set.
        w.listView->setDraggingVisibleIndexes(c.internalPayload ? std::optional<ZRIndexSet>(ZRIndexSet{4})
                                                                : std::nullopt);
        if (!c.internalPayload)
            w.listView->setDraggingIndexes(std::nullopt);
        // The move follows an enter as it would in a real session, because the enter captures the
        // frames that are hit-tested. The two events together ask the delegate once.
        sendEnter(w.listView, QPoint(50, c.offset), data.get());
        EXPECT_TRUE(sendMove(w.listView, QPoint(50, c.offset), data.get()));
        ASSERT_EQ(w.delegate.validated.size(), 1u);
        EXPECT_EQ(w.delegate.validated[0].first, c.index);
        EXPECT_EQ(w.delegate.validated[0].second, c.operation);
    }
}

TEST(ZRListViewDragging, WhileDraggingTheOthersMakeRoomAtTheDropPosition) {
    DragWindow w(6);
    std::unique_ptr<QMimeData> data(listItemPayload());
    // Sets the state of a running drag by hand, so that no press, threshold or starter is
    // involved.
    w.listView->setDraggingIndexes(ZRIndexSet{1});
    w.listView->setDraggingVisibleIndexes(ZRIndexSet{1});
    sendEnter(w.listView, inItem(3, 5), data.get());
    sendMove(w.listView, inItem(3, 5), data.get());
    ZRListView& view = *w.listView;
    EXPECT_FALSE(view.itemAtVisibleIndex(1)->isVisible());
    // The gap is read from the view instead of being fixed here, so the loop checks the layout
    // against the view's own drop position.
    const std::uint64_t gapFrom = view.dropVisibleIndex();
    ASSERT_NE(gapFrom, ZRNotFoundIndex);
    // The dragged item is taken out; items from the drop position on move by its extent.
    int expectedY = 0;
    // If the gap began at 3, items 0 and 2 would sit at 0 and 44, and items 3, 4 and 5 at 132, 176
    // and 220. Item 1 is skipped without advancing expectedY, which closes its old place.
    for (std::uint64_t k = 0; k < 6; ++k) {
        if (k == 1)
            continue;
        const int y = k >= gapFrom ? expectedY + 44 : expectedY;
        // Polls because an item may still be on its way to its new position.
        QTRY_COMPARE_WITH_TIMEOUT(view.itemAtVisibleIndex(k)->y(), y, 10000);
        expectedY += 44;
    }
}

TEST(ZRListViewDragging, ADropIsClampedToTheRemainingItemsAndLayoutWaitsAfterIt) {
    // Ten items of 44 end at 440, so a height of 500 shows them all and leaves room below for the
    // pointer at 470.
    DragWindow w(10, 500);
    std::unique_ptr<QMimeData> data(listItemPayload());
    w.listView->setDraggingIndexes(ZRIndexSet{0, 1});
    w.listView->setDraggingVisibleIndexes(ZRIndexSet{0, 1});
    sendEnter(w.listView, QPoint(50, 470), data.get());
    sendMove(w.listView, QPoint(50, 470), data.get());
    EXPECT_TRUE(sendDrop(w.listView, QPoint(50, 470), data.get()));
    ASSERT_EQ(w.delegate.accepted.size(), 1u);
    // The end of the list would be 10, but the two dragged items do not count, which leaves 8 as
    // the last possible place.
    EXPECT_EQ(w.delegate.accepted[0].first, 8u);
    EXPECT_FALSE(w.listView->itemFrames().has_value());
    EXPECT_FALSE(w.listView->draggingIndexes().has_value());

    // The delegate's reload right after the drop does nothing until the suppression ends.
    EXPECT_TRUE(w.listView->suppressesLayout());
    // The old ten items must stay although the data source now has three.
    w.dataSource.count = 3;
    w.listView->reloadData();
    EXPECT_EQ(w.listView->items().size(), 10);
    // Waiting runs the event loop, which lets the suppression end. The list then goes down to
    // three items without a second reloadData, so the earlier request was kept and not lost.
    QTRY_VERIFY_WITH_TIMEOUT(!w.listView->suppressesLayout(), 10000);
    EXPECT_EQ(w.listView->items().size(), 3);
}

TEST(ZRListViewDragging, ADropIndexTheViewDoesNotOwnIsBroughtIntoRange) {
    struct Case {
        const char* name;
        std::optional<std::uint64_t> delegateIndex;
        std::uint64_t accepted;
    };
    // With five items, 5 is the highest index a drop can have, and means after the last one. In
    // the third case the proposal of 3 goes back by one to the slot it stands for, 2.
    const std::vector<Case> cases = {
        {"the delegate's own proposal past the end", 1000, 5},
        {"the delegate's not-found", ZRNotFoundIndex, 5},
        {"an index inside the list, one past its slot as any foreign drop", 3, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DragWindow w(5);
        // A drag from elsewhere, with the list-item type: nothing of it belongs to this view.
        std::unique_ptr<QMimeData> data(listItemPayload());
        // Takes effect at the move, when the delegate is asked to validate.
        w.delegate.moveIndexTo = c.delegateIndex;
        sendEnter(w.listView, inItem(1, 22), data.get());
        sendMove(w.listView, inItem(1, 22), data.get());
        EXPECT_TRUE(sendDrop(w.listView, inItem(1, 22), data.get()));
        ASSERT_EQ(w.delegate.accepted.size(), 1u);
        EXPECT_EQ(w.delegate.accepted[0].first, c.accepted);
    }
    // Without a data source there is nothing to validate against: the drop is refused.
    DragWindow w(5);
    std::unique_ptr<QMimeData> data(listItemPayload());
    sendEnter(w.listView, inItem(1, 22), data.get());
    sendMove(w.listView, inItem(1, 22), data.get());
    // Removed after the move was validated, so the drop has to look for the data source again and
    // cannot rely on the earlier answer.
    w.listView->setDataSource(nullptr);
    EXPECT_FALSE(sendDrop(w.listView, inItem(1, 22), data.get()));
    EXPECT_TRUE(w.delegate.accepted.empty());
}

TEST(ZRListViewDragging, FramesCapturedForADragAreDroppedWhenItLeavesSoTheNextDragSeesTheNewLayout) {
    // Thirty items take 1320 points in a viewport of 300, which leaves enough to scroll by 220.
    DragWindow w(30);
    std::unique_ptr<QMimeData> data(listItemPayload());
    // The enter alone captures the frames, before any move.
    sendEnter(w.listView, inItem(1, 22), data.get());
    ASSERT_TRUE(w.listView->itemFrames().has_value());
    EXPECT_EQ(w.listView->itemFrames()->front(), QRectF(0, 0, 100, 44));
    sendLeave(w.listView);
    EXPECT_FALSE(w.listView->itemFrames().has_value());

    // The list scrolls by five items; a new drag hit-tests against the items shown now.
    w.scrollArea->verticalScrollBar()->setValue(5 * 44);
    // The visible index counts from the first item shown, so after the scroll position 0 holds
    // item 5. The list may update late, hence the wait.
    QTRY_COMPARE_WITH_TIMEOUT(w.listView->itemAtVisibleIndex(0)->index(), 5u, 10000);
    // In list coordinates this is y 330, which is inside the viewport now that 220 points are
    // scrolled away.
    const QPoint middleOfItem7 = inItem(7, 22);
    sendEnter(w.listView, middleOfItem7, data.get());
    EXPECT_EQ(w.listView->itemFrames()->front(), QRectF(0, 5 * 44, 100, 44));
    sendMove(w.listView, middleOfItem7, data.get());
    ASSERT_FALSE(w.delegate.validated.empty());
    // Relative index 2 among the shown items, plus the first shown index 5, one past the slot
    // for a drag from elsewhere.
    EXPECT_EQ(w.delegate.validated.back().first, 8u);
    EXPECT_EQ(w.delegate.validated.back().second, ZRListViewDropOperation::On);

    // A drag from elsewhere that leaves gets the items back in place after a while.
    sendLeave(w.listView);
    // Item 8 belongs at y 352. The gap closes only after a delay, so the position is polled.
    QTRY_COMPARE_WITH_TIMEOUT(w.listView->itemAtIndex(8)->y(), 8 * 44, 10000);
}

namespace {

// A list whose drags carry a property list of their own, as the tab strip's do.
class WritingListView : public ZRListView {
public:
    QStringList writableTypesForPasteboard() const override {
        return {QStringLiteral("com.example.rows"), QStringLiteral("com.example.raw")};
    }
    // Returns bytes for one type and a map for the other, since the two are written differently:
    // the bytes go out unchanged and the map becomes an XML property list.
    QVariant pasteboardPropertyListForType(const QString& type) const override {
        if (type == QStringLiteral("com.example.raw"))
            return QByteArray("raw bytes");
        return QVariantMap{{QStringLiteral("rows"), QVariantList{1, 2}}};
    }
};

} // namespace

TEST(ZRListViewDragging, ADragCarriesWhatTheListWritesForEachType) {
    ListWindow w(QSize(100, 300));
    auto* view = new WritingListView;
    view->resize(100, 300);
    // QScrollArea deletes the widget it held before, so w.listView is no longer valid after this
    // line and the test uses view instead.
    w.scrollArea->setWidget(view);
    view->setScrollView(w.scrollArea);
    // The new list starts with none of the wiring that ListWindow gave the old one, so it is
    // repeated here. No delegate is set, and the drag must start without one.
    view->setDataSource(&w.dataSource);
    view->setAllowsMultipleSelection(true);
    w.dataSource.count = 5;
    view->reloadData();
    view->setSelectionIndexes(ZRIndexSet{1, 2});

    int runs = 0;
    QByteArray rows;
    QByteArray raw;
    view->setDragStarter(std::make_unique<ScriptedDragStarter>(
        [&](ZRListView&, const QMimeData& data) {
            // Copied inside the script because the MIME data does not outlive the drag.
            rows = data.data(QStringLiteral("com.example.rows"));
            raw = data.data(QStringLiteral("com.example.raw"));
            // Ends the drag inside the list with a move, unlike the first test, where it ends
            // outside and is ignored.
            return ZRDragOutcome{Qt::MoveAction, QPointF(view->mapToGlobal(QPoint(50, 50)))};
        },
        &runs));
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, inItem(1, 22));
    // Thirty points on both axes is past the threshold, so this one move starts the drag.
    QTest::mouseMove(view, inItem(1, 22) + QPoint(30, 30));
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, inItem(1, 22) + QPoint(30, 30));
    ASSERT_EQ(runs, 1);
    EXPECT_EQ(raw, QByteArray("raw bytes"));
    // Looks for single elements and not the whole text, so the header and layout of the property
    // list do not matter.
    EXPECT_TRUE(rows.contains("<key>rows</key>")) << rows.toStdString();
    EXPECT_TRUE(rows.contains("<integer>2</integer>")) << rows.toStdString();
}
