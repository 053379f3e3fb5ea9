// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "tests/toolkit/listview/ListViewFixture.h"

#include "toolkit/listview/ZRListItemQueue.h"

#include <QApplication>
#include <QMenu>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace listviewtest;

namespace {

// Collects the warnings logged while it lives.
class LogCapture {
public:
    // The list is static and shared by all captures, so it is cleared here to drop what an earlier
    // capture left behind. The handler in force before is kept for the destructor.
    LogCapture() { s_messages.clear(), m_previous = qInstallMessageHandler(&LogCapture::handle); }
    // Puts the earlier handler back; without this, messages would go on being collected after the
    // capture is gone.
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    static QStringList messages() { return s_messages; }

private:
    // Must be static because Qt takes a plain function pointer, which carries no object. The
    // message type is ignored, so debug output is collected as well as warnings, and nothing is
    // passed on to the earlier handler.
    static void handle(QtMsgType, const QMessageLogContext&, const QString& message) {
        s_messages << message;
    }
    static inline QStringList s_messages;
    QtMessageHandler m_previous = nullptr;
};

// Keeps the order of items(), so comparing the result with range() checks the order of the shown
// items as well as which ones are there.
std::vector<std::uint64_t> shownIndexes(const ZRListView& listView) {
    std::vector<std::uint64_t> indexes;
    for (const ZRListItem* item : listView.items())
        indexes.push_back(item->index());
    return indexes;
}

// Both ends are included: range(0, 6) gives seven indexes. A first above last gives an empty
// vector.
std::vector<std::uint64_t> range(std::uint64_t first, std::uint64_t last) {
    std::vector<std::uint64_t> indexes;
    for (std::uint64_t i = first; i <= last; ++i)
        indexes.push_back(i);
    return indexes;
}

} // namespace

TEST(ZRListView, ThousandItemsInThreeHundredPixelsMakeOnlyTheVisibleItemsAndReuseThemWhileScrolling) {
    ListWindow w(QSize(200, 300));
    w.dataSource.count = 1000;
    w.listView->reloadData();

    // 1000 items of 44 pixels each: the list takes its full length even though few items exist.
    EXPECT_EQ(w.listView->height(), 44000);
    // 300 / 44 touches the slots 0 to 6.
    EXPECT_EQ(shownIndexes(*w.listView), range(0, 6));
    // Slot 6 covers 264 to 307 and is cut by the viewport edge at 300, yet it counts as visible,
    // which makes seven.
    EXPECT_EQ(w.dataSource.live, 7);

    QScrollBar* bar = w.scrollArea->verticalScrollBar();
    int mostShown = 0;
    // A step of 37 is shorter than a slot, so no step skips an item, and the viewport edges fall
    // at many different places within a slot.
    for (int offset = 0; offset <= bar->maximum(); offset += 37) {
        bar->setValue(offset);
        const std::vector<std::uint64_t> shown = shownIndexes(*w.listView);
        // Stops the test here, since front() and back() on an empty vector are undefined.
        ASSERT_FALSE(shown.empty());
        // The shown items are exactly the slots that touch the viewport.
        EXPECT_EQ(shown.front(), static_cast<std::uint64_t>(offset / 44)) << offset;
        // The last visible pixel is offset + 299. At offset 37 the slots run from 0 to 336 / 44 =
        // 7, which is eight items, one more than at offset 0.
        EXPECT_EQ(shown.back(), static_cast<std::uint64_t>((offset + 299) / 44)) << offset;
        for (const ZRListItem* item : w.listView->items())
            EXPECT_EQ(item->geometry(), QRect(0, static_cast<int>(item->index()) * 44, 200, 44));
        // Depending on the offset, seven or eight slots touch the viewport, so this ends at eight.
        mostShown = std::max(mostShown, static_cast<int>(shown.size()));
    }
    EXPECT_EQ(shownIndexes(*w.listView).back(), 999u);
    EXPECT_LE(w.dataSource.live, mostShown + 1);
    // The stricter of the two bounds: no more items may be alive than the fullest viewport shows,
    // so items leaving at one end have to serve again at the other.
    EXPECT_LE(w.dataSource.live, 8);
    // findChildren also counts hidden children, so an item waiting for reuse must still belong to
    // the list.
    EXPECT_EQ(w.listView->findChildren<ZRListItem*>().size(), w.dataSource.live);
    EXPECT_GT(w.dataSource.asked, 1000);
}

TEST(ZRListView, LaysItemsOutAlongItsAxisWithExtentsMarginsAndClipping) {
    struct Case {
        const char* name;
        int orientation;
        double margin;
        bool displaysClipped;
        std::map<std::uint64_t, double> extents;
        // Holds the shown items alone. In the first case item 3 would start at 10 + 100 + 250 =
        // 360, past the 300 pixel viewport, so three frames are expected for four items.
        std::vector<QRect> frames;
        // The size of the whole list, with the items that are not shown counted in: 10 + 100 + 250
        // + 5 = 365 in the first case.
        QSize size;
    };
    // With a margin of 3 each item is followed by a gap, the last one too: 100 + 4 * 3 = 112, and
    // item 1 starts at 10 + 3 = 13. In the hidden case item 2 would cover 200 to 350, crossing the
    // edge at 300, so it gets no frame but still adds its 150 to the length of 355. In landscape,
    // item 2 covers 110 to 180 and is shown cut at 120, while item 3 starts at 180 and is left
    // out.
    const std::vector<Case> cases = {
        {"portrait, delegate extents",
         0,
         0,
         true,
         {{0, 10}, {1, 100}, {2, 250}, {3, 5}},
         {{0, 0, 120, 10}, {0, 10, 120, 100}, {0, 110, 120, 250}},
         {120, 365}},
        {"portrait, margin after each item",
         0,
         3,
         true,
         {{0, 10}, {1, 20}, {2, 30}, {3, 40}},
         {{3, 0, 120, 10}, {3, 13, 120, 20}, {3, 36, 120, 30}, {3, 69, 120, 40}},
         {120, 112}},
        {"portrait, clipped item hidden",
         0,
         0,
         false,
         {{0, 100}, {1, 100}, {2, 150}, {3, 5}},
         {{0, 0, 120, 100}, {0, 100, 120, 100}},
         {120, 355}},
        {"landscape, delegate extents",
         1,
         0,
         true,
         {{0, 50}, {1, 60}, {2, 70}, {3, 80}},
         {{0, 0, 50, 40}, {50, 0, 60, 40}, {110, 0, 70, 40}},
         {260, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ListWindow w(c.orientation == 0 ? QSize(120, 300) : QSize(120, 40), c.orientation);
        RecordingDelegate delegate;
        delegate.answered = ZRListViewDelegate::ExtentForItemAtIndex;
        delegate.extents = c.extents;
        w.listView->setDelegate(&delegate);
        w.listView->setItemMargin(c.margin);
        w.listView->setDisplaysClippedItems(c.displaysClipped);
        w.dataSource.count = 4;
        // The reload comes after the delegate, margin, clipping and count are set, so that the
        // layout under test sees all of them.
        w.listView->reloadData();
        std::vector<QRect> frames;
        for (const ZRListItem* item : w.listView->items())
            frames.push_back(item->geometry());
        EXPECT_EQ(frames, c.frames);
        EXPECT_EQ(w.listView->size(), c.size);
    }
}

TEST(ZRListView, AnEmptyListTakesTheVisibleLengthOnlyAlongASizableAxis) {
    struct Case {
        int orientation;
        unsigned mask;
        QSize size;
    };
    // Across its axis the list takes the viewport's size in each case; the mask decides whether
    // the length along the axis is the visible one or zero.
    for (const Case& c : {Case{0, ZRListView::HeightSizable, {150, 300}}, Case{0, 0, {150, 0}},
                          Case{1, ZRListView::WidthSizable, {150, 300}}, Case{1, 0, {0, 300}}}) {
        ListWindow w(QSize(150, 300), c.orientation);
        w.listView->setAutoresizingMask(c.mask);
        w.listView->reloadData();
        EXPECT_TRUE(w.listView->items().isEmpty());
        EXPECT_EQ(w.listView->size(), c.size) << c.orientation << " " << c.mask;
    }
    // A short content in a sizable list fills the viewport; a long one keeps its length.
    ListWindow w(QSize(150, 300));
    w.listView->setAutoresizingMask(ZRListView::HeightSizable);
    w.dataSource.count = 2;
    w.listView->reloadData();
    // Two items need 2 * 44 = 88 pixels, less than the viewport, so the visible length wins.
    EXPECT_EQ(w.listView->height(), 300);
    w.dataSource.count = 20;
    w.listView->reloadData();
    // 20 * 44 = 880 exceeds the viewport, so the content decides.
    EXPECT_EQ(w.listView->height(), 880);
}

TEST(ZRListView, HitTestingAndSlotsFollowTheExtents) {
    ListWindow w(QSize(100, 400));
    RecordingDelegate delegate;
    delegate.answered = ZRListViewDelegate::ExtentForItemAtIndex;
    // The fraction in the first extent tells the two sums apart. Floored, the slots end at 10, 30
    // and 60; unfloored, they end at 10.7, 30.7 and 60.7.
    delegate.extents = {{0, 10.7}, {1, 20}, {2, 30}};
    w.listView->setDelegate(&delegate);
    w.dataSource.count = 3;
    w.listView->reloadData();

    // Hit testing floors every extent; the lower edge of a slot belongs to the next one.
    EXPECT_EQ(w.listView->indexForItemAtPoint({5, 0}), 0u);
    EXPECT_EQ(w.listView->indexForItemAtPoint({5, 9.9}), 0u);
    // The frame of item 0 reaches to 10.7, but for hit testing it ends at 10, so this point
    // already belongs to item 1.
    EXPECT_EQ(w.listView->indexForItemAtPoint({5, 10}), 1u);
    EXPECT_EQ(w.listView->indexForItemAtPoint({5, 59.9}), 2u);
    EXPECT_EQ(w.listView->indexForItemAtPoint({5, 60}), ZRNotFoundIndex);
    // The list is 100 wide and its right edge is exclusive, so x = 100 lies outside.
    EXPECT_EQ(w.listView->indexForItemAtPoint({100, 5}), ZRNotFoundIndex);
    // Slots sum the extents as they are.
    EXPECT_EQ(w.listView->frameForItemAtIndex(0), QRectF(0, 0, 100, 10.7));
    // Starts at 10.7 + 20 = 30.7, where hit testing starts the same item at 30.
    EXPECT_EQ(w.listView->frameForItemAtIndex(2), QRectF(0, 30.7, 100, 30));

    // All three items are shown from the top, so visible indexes and item indexes agree here.
    EXPECT_EQ(w.listView->visibleIndexForItemAtPoint({5, 15}), 1u);
    EXPECT_EQ(w.listView->itemAtVisibleIndex(ZRNotFoundIndex), nullptr);
    // The visible indexes run from 0 to 2, so 3 is the first one out of range and gives null
    // rather than failing.
    EXPECT_EQ(w.listView->itemAtVisibleIndex(3), nullptr);
    EXPECT_EQ(w.listView->itemAtVisibleIndex(2), w.listView->itemAtIndex(2));

    // Without a data source nothing is found.
    w.listView->setDataSource(nullptr);
    EXPECT_EQ(w.listView->indexForItemAtPoint({5, 5}), ZRNotFoundIndex);
}

TEST(ZRListView, ItemsScrolledOutOfSightAreNotFoundByIndex) {
    ListWindow w(QSize(100, 100));
    w.dataSource.count = 50;
    w.listView->reloadData();
    EXPECT_NE(w.listView->itemAtIndex(1), nullptr);
    EXPECT_EQ(w.listView->itemAtIndex(10), nullptr);
    // 440 is 10 * 44, which puts the top of slot 10 exactly at the top of the viewport; slots 10
    // to 12 are now in sight.
    w.scrollArea->verticalScrollBar()->setValue(440);
    EXPECT_EQ(w.listView->itemAtIndex(1), nullptr);
    // Has to be fatal: if both lookups below gave null, their comparison would pass and prove
    // nothing.
    ASSERT_NE(w.listView->itemAtIndex(10), nullptr);
    // Visible indexes count from the first shown item, so 0 now stands for item 10.
    EXPECT_EQ(w.listView->itemAtVisibleIndex(0), w.listView->itemAtIndex(10));
}

TEST(ZRListView, ADataSourceThatAnswersNoItemMakesTheLayoutReportAndStop) {
    ListWindow w(QSize(100, 300));
    w.dataSource.count = 10;
    // The viewport has room for items 0 to 6, so a list that ends after item 2 ended because of
    // the missing item and not for lack of space.
    w.dataSource.nullAt = 3;
    // Created after the window and before the reload, so that the messages come from the layout
    // under test.
    LogCapture log;
    w.listView->reloadData();
    EXPECT_EQ(shownIndexes(*w.listView), range(0, 2));
    ASSERT_FALSE(log.messages().isEmpty());
    const QString message = log.messages().join(QLatin1Char('\n'));
    EXPECT_TRUE(message.contains(QStringLiteral("ZRListViewDataSourceException"))) << message.toStdString();
    EXPECT_TRUE(message.contains(
        QStringLiteral("nil list item view returned for index: 3 by: <ZRListViewDataSource")))
        << message.toStdString();
}

TEST(ZRListItemQueue, PoolsItemsByIdentifierOnceEach) {
    // Declared before the items that are given its address, so it outlives them; the queue comes
    // last and is destroyed first.
    int live = 0;
    CountedItem a(&live), b(&live), other(&live, QStringLiteral("Other")), anonymous(&live, QString());
    ZRListItemQueue queue;
    EXPECT_TRUE(queue.enqueue(&a));
    // An item already in the pool is refused. Taking it twice would let two later requests receive
    // the same item.
    EXPECT_FALSE(queue.enqueue(&a));
    EXPECT_TRUE(queue.enqueue(&b));
    EXPECT_TRUE(queue.enqueue(&other));
    EXPECT_FALSE(queue.enqueue(&anonymous));
    // The repeated item and the one with a null identifier were refused, leaving a, b and other.
    EXPECT_EQ(queue.count(), 3u);
    EXPECT_TRUE(queue.description().startsWith(QStringLiteral("<ZRListItemQueue 0x")));

    ZRListItem* first = queue.dequeueWithIdentifier(kItemIdentifier);
    ZRListItem* second = queue.dequeueWithIdentifier(kItemIdentifier);
    EXPECT_NE(first, second);
    // Either order is accepted, so the queue is free to choose which pooled item it hands out
    // first.
    EXPECT_TRUE((first == &a && second == &b) || (first == &b && second == &a));
    EXPECT_EQ(queue.dequeueWithIdentifier(kItemIdentifier), nullptr);
    // The entry for an identifier goes away with its last item instead of staying behind empty.
    EXPECT_FALSE(queue.dict().contains(kItemIdentifier));
    EXPECT_EQ(queue.count(), 1u);
    {
        // An item destroyed while pooled is never handed out.
        CountedItem doomed(&live);
        // The item dies at the end of this block while still pooled, so the queue must notice that
        // by itself.
        queue.enqueue(&doomed);
    }
    EXPECT_EQ(queue.dequeueWithIdentifier(kItemIdentifier), nullptr);
}

TEST(ZRListView, ItemsComeBackFromThePoolPreparedForReuse) {
    ListWindow w(QSize(100, 100));
    w.dataSource.count = 3;
    w.listView->reloadData();
    // Keeps the pointers of the first layout to compare with those of the second.
    const QList<ZRListItem*> first = w.listView->items();
    w.listView->reloadData();
    // The count stays at 3 over both reloads, so the second one made no new items.
    EXPECT_EQ(w.dataSource.created, 3);
    for (ZRListItem* item : w.listView->items()) {
        // Checks membership and not position, because an item may come back at another index.
        EXPECT_TRUE(first.contains(item));
        EXPECT_EQ(static_cast<CountedItem*>(item)->reuses, 1);
    }
}

namespace {

ZRIndexSet set(std::initializer_list<std::uint64_t> indexes) {
    return ZRIndexSet(indexes);
}

} // namespace

TEST(ZRListView, ClicksWithModifiersShapeTheSelection) {
    constexpr auto none = ZRNotFoundIndex;
    const Qt::KeyboardModifiers plain = Qt::NoModifier;
    // On macOS Qt reports the Command key as ControlModifier by default, and the Control key as
    // MetaModifier.
    const Qt::KeyboardModifiers command = Qt::ControlModifier;
    const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
    struct Case {
        const char* name;
        bool multiple;
        // No selection and an empty set are different values: a click on the empty area gives
        // std::nullopt, while removing the last selected item with command leaves an empty set.
        std::optional<ZRIndexSet> before;
        std::uint64_t anchorBefore;
        Qt::KeyboardModifiers modifiers;
        std::uint64_t click;
        std::optional<ZRIndexSet> after;
        // When command removes the anchor, the last remaining index takes over: {1, 4} without 1
        // anchors at 4. If the anchor was itself the last, the first one takes over: {1, 4, 6}
        // without 6 anchors at 1.
        std::uint64_t anchorAfter;
    };
    // Shift selects from the anchor to the click and keeps what lies beyond the click only if a
    // gap separates it. With {2, 3, 7} and anchor 3, a click on 5 gives 3 to 5 and keeps 7, since
    // 6 is free; a click on 6 touches 7, which is dropped. In both, 2 goes because it lies on the
    // other side of the anchor. Clicks before the anchor mirror this, but an unselected anchor is
    // not added: anchor 3 and click 0 give 0 to 2.
    const std::vector<Case> cases = {
        {"plain click selects the item alone", true, set({1, 2}), 1, plain, 4, set({4}), 4},
        {"single selection ignores modifiers", false, set({1}), 1, command, 4, set({4}), 4},
        {"single selection ignores shift", false, set({1}), 1, shift, 4, set({4}), 4},
        {"empty area clears", true, set({1, 2}), 1, plain, none, std::nullopt, none},
        {"command adds and anchors", true, set({1}), 1, command, 4, set({1, 4}), 4},
        {"command on the anchor moves it to the last", true, set({1, 4}), 1, command, 1, set({4}), 4},
        {"command on the last anchor moves it to the first", true, set({1, 4, 6}), 6, command, 6, set({1, 4}),
         1},
        {"command on a non-anchor keeps the anchor", true, set({1, 4, 6}), 6, command, 4, set({1, 6}), 6},
        {"command on the only item empties, anchor stays", true, set({3}), 3, command, 3, ZRIndexSet(), 3},
        {"shift after the anchor keeps a selection past a gap", true, set({2, 3, 7}), 3, shift, 5,
         set({3, 4, 5, 7}), 3},
        {"shift after the anchor drops a touching run", true, set({2, 3, 7}), 3, shift, 6, set({3, 4, 5, 6}),
         3},
        {"shift before the anchor", true, set({2, 3, 7}), 3, shift, 1, set({1, 2, 3}), 3},
        {"shift before keeps a part past a gap", true, set({0, 3, 4}), 4, shift, 2, set({0, 2, 3, 4}), 4},
        {"shift before drops a touching run", true, set({0, 3, 4}), 4, shift, 1, set({1, 2, 3, 4}), 4},
        {"shift before an unselected anchor", true, set({7}), 3, shift, 0, set({0, 1, 2}), 3},
        {"shift without an anchor selects alone", true, set({1, 2}), none, shift, 5, set({5}), 5},
        {"shift on the anchor selects it alone", true, set({1, 2, 3}), 2, shift, 2, set({2}), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ListWindow w(QSize(100, 400));
        w.dataSource.count = 10;
        w.listView->setAllowsMultipleSelection(c.multiple);
        w.listView->reloadData();
        w.listView->setSelectionIndexes(c.before);
        // Set after the selection, so that the case starts from this anchor whatever the call
        // above did to it.
        w.listView->setAnchorIndex(c.anchorBefore);
        // Passes the index directly, without a mouse event, so none can stand for a click on the
        // empty area.
        w.listView->updateSelectionWithEventIndex(c.modifiers, c.click);
        EXPECT_EQ(w.listView->selectionIndexes(), c.after)
            << (w.listView->selectionIndexes() ? w.listView->selectionIndexes()->description().toStdString()
                                               : "none");
        EXPECT_EQ(w.listView->anchorIndex(), c.anchorAfter);
    }
}

TEST(ZRListView, CommandClickOnTheOnlyItemLeavesAnAnchorForTheNextShiftClick) {
    ListWindow w(QSize(100, 400));
    w.dataSource.count = 10;
    w.listView->setAllowsMultipleSelection(true);
    w.listView->reloadData();
    w.listView->updateSelectionWithEventIndex(Qt::NoModifier, 3);
    w.listView->updateSelectionWithEventIndex(Qt::ControlModifier, 3);
    // Compares with an empty set, which is not equal to std::nullopt.
    EXPECT_EQ(w.listView->selectionIndexes(), ZRIndexSet());
    w.listView->updateSelectionWithEventIndex(Qt::ShiftModifier, 6);
    // The anchor left at 3 starts the range. Here the click lies after the anchor, so the
    // unselected anchor is included.
    EXPECT_EQ(w.listView->selectionIndexes(), set({3, 4, 5, 6}));
}

TEST(ZRListView, TheDelegateMayRefuseASelectionAndHearsOfEveryStoredOne) {
    ListWindow w(QSize(100, 400));
    RecordingDelegate delegate;
    delegate.answered =
        ZRListViewDelegate::WillSelectItemsAtIndexes | ZRListViewDelegate::DidSelectItemsAtIndexes;
    w.listView->setDelegate(&delegate);
    w.dataSource.count = 5;
    w.listView->reloadData();

    w.listView->setSelectionIndexes(set({1}));
    // Stays on for the rest of the test, so clearing the selection below succeeds although the
    // delegate refuses.
    delegate.refuseSelection = true;
    w.listView->setSelectionIndexes(set({2}));
    EXPECT_EQ(w.listView->selectionIndexes(), set({1}));
    // None is never offered for refusal and is not reported.
    w.listView->setSelectionIndexes(std::nullopt);
    EXPECT_EQ(w.listView->selectionIndexes(), std::nullopt);
    EXPECT_EQ(w.listView->anchorIndex(), ZRNotFoundIndex);
    // One report in all: {1} was stored, while the refused {2} and the cleared selection were not
    // reported. Fatal, because the next line reads the first element.
    ASSERT_EQ(delegate.selections.size(), 1u);
    EXPECT_EQ(delegate.selections[0], set({1}));
}

TEST(ZRListView, MouseClicksSelectReportAndTrack) {
    ListWindow w(QSize(100, 300));
    RecordingDelegate delegate;
    delegate.answered =
        ZRListViewDelegate::EmptyAreaWasClicked | ZRListViewDelegate::EmptyAreaWasDoubleClicked |
        ZRListViewDelegate::ItemWasDoubleClickedAtIndex | ZRListViewDelegate::ItemWasMiddleClickedAtIndex;
    w.listView->setDelegate(&delegate);
    w.listView->setAllowsMultipleSelection(true);
    w.dataSource.count = 4;
    // Four items end at 176. Filling the 300 pixel viewport leaves room below them, so a click at
    // y = 250 still reaches the list.
    w.listView->setAutoresizingMask(ZRListView::HeightSizable);
    w.listView->reloadData();
    ZRListView* view = w.listView;
    const auto itemCentre = [](int index) { return QPoint(50, index * 44 + 22); };

    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, itemCentre(1));
    EXPECT_EQ(view->selectionIndexes(), set({1}));
    // The plain click before left the anchor at 1, so shift extends from 1 to 3.
    QTest::mouseClick(view, Qt::LeftButton, Qt::ShiftModifier, itemCentre(3));
    EXPECT_EQ(view->selectionIndexes(), set({1, 2, 3}));

    // A press on a selected item waits for the release before it selects that item alone.
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, itemCentre(2));
    EXPECT_EQ(view->selectionIndexes(), set({1, 2, 3}));
    // Moves from y = 110 to 120, still inside slot 2, which covers 88 to 131, so the release lands
    // on the pressed item.
    QTest::mouseMove(view, itemCentre(2) + QPoint(10, 10));
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, itemCentre(2) + QPoint(10, 10));
    EXPECT_EQ(view->selectionIndexes(), set({2}));
    // The remembered press must be gone after the release.
    EXPECT_EQ(view->lastMouseDownEvent(), nullptr);

    // Below the last item lies the empty area.
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(50, 250));
    EXPECT_EQ(delegate.emptyClicks, 1);
    EXPECT_EQ(view->selectionIndexes(), std::nullopt);

    view->setSelectionIndexes(set({0}));
    QTest::mouseDClick(view, Qt::LeftButton, Qt::NoModifier, itemCentre(3));
    EXPECT_EQ(delegate.doubleClicked, std::vector<std::uint64_t>{3});
    QTest::mouseDClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(50, 250));
    EXPECT_EQ(delegate.emptyDoubleClicks, 1);

    QTest::mouseClick(view, Qt::MiddleButton, Qt::NoModifier, itemCentre(2));
    QTest::mouseClick(view, Qt::MiddleButton, Qt::NoModifier, QPoint(50, 250));
    // A middle click on the empty area is not reported, so the list holds the one for item 2
    // alone.
    EXPECT_EQ(delegate.middleClicked, std::vector<std::uint64_t>{2});
}

TEST(ZRListView, RightClicksMoveTheSelectionAndOpenTheMenuOnALaterTurn) {
    struct Case {
        const char* name;
        bool control;
        bool wantsSelection;
        ZRIndexSet before;
        QPoint point;
        std::optional<ZRIndexSet> after;
        // The indexes the delegate is asked to make a menu for. They can differ from the
        // selection: if the delegate keeps {0, 1} and the click hits item 3, the menu is for {3}.
        // On the empty area the set is empty.
        ZRIndexSet menuFor;
    };
    const std::vector<Case> cases = {
        {"unselected item alone", false, true, set({0, 1}), {50, 3 * 44 + 5}, set({3}), set({3})},
        {"selected item keeps the selection",
         false,
         true,
         set({0, 1}),
         {50, 44 + 5},
         set({0, 1}),
         set({0, 1})},
        {"empty area clears", false, true, set({0, 1}), {50, 290}, std::nullopt, ZRIndexSet()},
        {"control-click is a right click", true, true, set({0, 1}), {50, 2 * 44 + 5}, set({2}), set({2})},
        {"delegate keeps the selection", false, false, set({0, 1}), {50, 3 * 44 + 5}, set({0, 1}), set({3})},
        {"delegate keeps it, empty area", false, false, set({0, 1}), {50, 290}, set({0, 1}), ZRIndexSet()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ListWindow w(QSize(100, 300));
        QMenu menu;
        menu.addAction(QStringLiteral("Close"));
        RecordingDelegate delegate;
        delegate.answered =
            ZRListViewDelegate::WantsSelectionOnRightClick | ZRListViewDelegate::ContextMenuForItemsAtIndexes;
        delegate.wantsSelectionOnRightClick = c.wantsSelection;
        delegate.menu = &menu;
        w.listView->setDelegate(&delegate);
        w.listView->setAllowsMultipleSelection(true);
        w.listView->setAutoresizingMask(ZRListView::HeightSizable);
        w.dataSource.count = 5;
        w.listView->reloadData();
        // Set after the reload, so each click starts from the selection its case names.
        w.listView->setSelectionIndexes(c.before);

        if (c.control) {
            QTest::mousePress(w.listView, Qt::LeftButton, Qt::MetaModifier, c.point);
            // A control-click must not be remembered as a left press, or its release could be
            // taken for the end of an ordinary click.
            EXPECT_EQ(w.listView->lastMouseDownEvent(), nullptr);
            QTest::mouseRelease(w.listView, Qt::LeftButton, Qt::MetaModifier, c.point);
        } else {
            QTest::mousePress(w.listView, Qt::RightButton, Qt::NoModifier, c.point);
            EXPECT_EQ(w.listView->selectionIndexes(), c.before) << "acts on release";
            QTest::mouseRelease(w.listView, Qt::RightButton, Qt::NoModifier, c.point);
        }
        EXPECT_EQ(w.listView->selectionIndexes(), c.after);
        // No events are processed between the release and this check, so an entry here would mean
        // the menu was requested within the mouse handler itself. The wait below runs the event
        // loop and lets the request arrive.
        EXPECT_TRUE(delegate.menuAskedFor.empty());
        QTRY_VERIFY_WITH_TIMEOUT(!delegate.menuAskedFor.empty(), 10000);
        EXPECT_EQ(delegate.menuAskedFor.front(), c.menuFor);
        QTRY_VERIFY_WITH_TIMEOUT(menu.isVisible(), 10000);
        // Closes the menu before it and the list are destroyed at the end of this pass.
        menu.hide();
    }
}

namespace {

// Activation is granted by the window system and arrives through the event loop, so this polls in
// steps of 10 ms, about 10 seconds at most. The final comparison makes a timeout return false.
bool activate(QWidget& window) {
    if (!QTest::qWaitForWindowExposed(&window, 10000))
        return false;
    window.activateWindow();
    for (int waited = 0; waited < 10000 && QApplication::activeWindow() != &window; waited += 10)
        QTest::qWait(10);
    return QApplication::activeWindow() == &window;
}

// grab() renders the widget itself and not the screen, so another window lying on top does not
// change the pixel.
QColor backgroundOf(ZRListView& view) {
    return view.grab().toImage().pixelColor(5, 5);
}

} // namespace

TEST(ZRListView, TheBackgroundFollowsTheWindowsMainState) {
    ListWindow first(QSize(100, 100));
    ListWindow second(QSize(100, 100));
    for (ListWindow* w : {&first, &second}) {
        // The lists are empty and would have no height without this, leaving no pixel to read.
        w->listView->setAutoresizingMask(ZRListView::HeightSizable);
        w->listView->setBackgroundColor(Qt::red);
        w->listView->setNonMainBackgroundColor(Qt::blue);
        w->listView->reloadData();
    }
    ASSERT_TRUE(activate(first.window));
    EXPECT_EQ(backgroundOf(*first.listView), QColor(Qt::red));
    EXPECT_EQ(backgroundOf(*second.listView), QColor(Qt::blue));
    ASSERT_TRUE(activate(second.window));
    // The first list is neither reloaded nor changed in between, so the new colour comes from the
    // other window's activation alone.
    EXPECT_EQ(backgroundOf(*first.listView), QColor(Qt::blue));
    // A gradient takes the colour's place.
    second.listView->setBackgroundGradient(ZRGradient(Qt::green, Qt::green));
    EXPECT_EQ(backgroundOf(*second.listView), QColor(Qt::green));
}
