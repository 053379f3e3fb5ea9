// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "tests/toolkit/windows/WindowsFixture.h"

#include "platform/PropertyList.h"
#include "toolkit/listview/ZRListViewDragStarter.h"
#include "toolkit/tabs/WTTabsListView.h"
#include "toolkit/windows/WTTabDragging.h"

#include <QMimeData>
#include <QMouseEvent>

using namespace windowstest;

namespace {

// Plays both ends of a tab drag on a window's strip by direct calls, with no real pointer drag.
// The list view turns its dragging indexes into a property list that names one tab position and
// the window's identifier. The strip controller checks such a payload together with the drag's
// source, and accepting it swaps two tabs. Tests build their windows on top of the base fixture,
// then look at the returned actions, the titles and the selection. The last one joins the two ends
// by dropping what a captured drag carried.
class WTTabDraggingTest : public WindowsTest {
protected:
    // A window with tabs a.py … e.py and a loaded strip.
    std::unique_ptr<LabelWindowController> makeWindow() {
        auto controller = std::make_unique<LabelWindowController>();
        controller->addTabs({"a.py", "b.py", "c.py", "d.py", "e.py"});
        // The returned window is not used; the call is made for its effect, ahead of the styling
        // and sizing of the strip.
        controller->window();
        controller->tabsListViewController()->useStyleNamed(QStringLiteral("Flat"));
        // No test here shows the window, so the strip gets its size by hand.
        controller->tabsListViewController()->view()->resize(800, 24);
        return controller;
    }
    static WTDraggableTabsListViewController& strip(LabelWindowController& controller) {
        // The cast is unchecked and relies on the window's strip controller being the draggable
        // kind.
        return *static_cast<WTDraggableTabsListViewController*>(controller.tabsListViewController());
    }
    static std::unique_ptr<QMimeData> tabData(const QVariant& dictionary) {
        auto data = std::make_unique<QMimeData>();
        // value() needs the conversion to have succeeded, so a test may pass only what a property
        // list can express. Payloads that are not property lists are put into a QMimeData by hand
        // instead.
        data->setData(WTTabPboardType, platform::propertyListToXml(dictionary).value());
        return data;
    }
};

TEST_F(WTTabDraggingTest, TheStripViewWritesTheDragDictionary) {
    auto controller = makeWindow();
    WTTabsListView* list = controller->tabsListViewController()->listView();
    // Fatal on purpose, since the lines below dereference the list.
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->writableTypesForPasteboard(), QStringList{QStringLiteral("com.vantermoor.korvane.tab")});
    EXPECT_FALSE(list->pasteboardPropertyListForType(WTTabPboardType).isValid()) << "nothing is dragged";
    // The dictionary has room for one tab only: with these dragging indexes tabModelIndex comes
    // out as 2, the lowest of them.
    list->setDraggingIndexes(ZRIndexSet{2, 3});
    // The type asked for is not the strip's own and the dictionary still comes back, so the answer
    // hangs on the dragging indexes and not on the type.
    const QVariantMap dictionary = list->pasteboardPropertyListForType(QStringLiteral("any")).toMap();
    EXPECT_EQ(dictionary.size(), 2);
    EXPECT_EQ(dictionary.value(QStringLiteral("tabModelIndex")).toULongLong(), 2u);
    EXPECT_EQ(dictionary.value(QStringLiteral("tabbedDocumentIdentifier")).toString(),
              controller->identifier());
    EXPECT_EQ(list->draggingSessionSourceOperationMaskForDraggingContext(1), Qt::MoveAction);
    EXPECT_EQ(list->draggingSessionSourceOperationMaskForDraggingContext(0), Qt::IgnoreAction);
}

TEST_F(WTTabDraggingTest, ADropSwapsTheDraggedTabWithTheTabAtTheDropPosition) {
    auto controller = makeWindow();
    WTTabsListView* list = controller->tabsListViewController()->listView();
    // A payload the strip made itself, for b.py at position 1, with the strip's own list as the
    // source below: the pairing that a drop needs to be taken.
    auto data = tabData(strip(*controller).dragDictionaryForTabAtIndex(1));
    ZRDraggingInfo info;
    // The info only borrows the data, so the unique_ptr has to outlive the calls that use it.
    info.mimeData = data.get();
    info.source = list;
    // Position and operation go in as variables because validation can retarget a drop; both are
    // compared afterwards to show that 4 and Above were left as proposed.
    std::uint64_t index = 4;
    ZRListViewDropOperation operation = ZRListViewDropOperation::Above;
    EXPECT_EQ(
        strip(*controller).listViewValidateDropProposedIndexDropOperation(*list, info, index, operation),
        Qt::MoveAction);
    EXPECT_EQ(index, 4u);
    EXPECT_EQ(operation, ZRListViewDropOperation::Above);

    // Positions 1 and 4 trade places: b.py and e.py change, c.py and d.py stay. Inserting b.py
    // above position 4 would have given a, c, d, b, e instead.
    EXPECT_TRUE(strip(*controller).listViewAcceptDropIndexDropOperation(*list, info, 4, operation));
    EXPECT_EQ(controller->titles(), (QStringList{"a.py", "e.py", "c.py", "d.py", "b.py"}));
    // The selection goes with the dragged tab to its new position.
    EXPECT_EQ(controller->selectedTabIndex(), 4u);

    // Building the window and the first drop have already filled the log. Emptied here, it shows
    // that dropping tab 2 on itself is accepted yet runs no swap or selection hook.
    controller->hooks.clear();
    auto same = tabData(strip(*controller).dragDictionaryForTabAtIndex(2));
    info.mimeData = same.get();
    EXPECT_TRUE(strip(*controller).listViewAcceptDropIndexDropOperation(*list, info, 2, operation));
    EXPECT_EQ(controller->titles(), (QStringList{"a.py", "e.py", "c.py", "d.py", "b.py"}));
    EXPECT_TRUE(controller->hooks.isEmpty());
}

// Whatever the payload claims, only this strip's own drag of one of its tabs is taken.
TEST_F(WTTabDraggingTest, UntrustedDropsAreRefused) {
    auto controller = makeWindow();
    // A second live window supplies a real identifier and a real list, so the rows using them are
    // refused for belonging to another strip and not for naming nothing.
    auto other = makeWindow();
    WTTabsListView* list = controller->tabsListViewController()->listView();
    WTTabsListView* otherList = other->tabsListViewController()->listView();
    const QString id = controller->identifier();
    // An invalid QVariant leaves its key out of the map, which is how the "no index" and "no
    // identifier" rows are made.
    auto dictionary = [&](const QVariant& index, const QVariant& identifier) {
        QVariantMap map;
        if (index.isValid())
            map.insert(QStringLiteral("tabModelIndex"), index);
        if (identifier.isValid())
            map.insert(QStringLiteral("tabbedDocumentIdentifier"), identifier);
        return map;
    };
    struct Case {
        const char* name;
        // Builds the payload when the loop reaches the row. The lambdas capture locals by
        // reference, so they must not outlive this test.
        std::function<std::unique_ptr<QMimeData>()> data;
        QObject* source;
    };
    // The drag to compare with is dictionary(1, id) from list, which would be taken. The first row
    // is consistent in itself but belongs to the other strip; the others depart from the good drag
    // in source, identifier, index or form. With five tabs the last valid index is 4, so 5 is the
    // first one past the end.
    const std::vector<Case> cases = {
        {"from another window's strip", [&] { return tabData(dictionary(1, other->identifier())); },
         otherList},
        {"naming another window", [&] { return tabData(dictionary(1, other->identifier())); }, list},
        {"from outside the process", [&] { return tabData(dictionary(1, id)); }, nullptr},
        {"index past the tabs", [&] { return tabData(dictionary(5, id)); }, list},
        {"negative index", [&] { return tabData(dictionary(-1, id)); }, list},
        {"index as text", [&] { return tabData(dictionary(QStringLiteral("1"), id)); }, list},
        {"no index", [&] { return tabData(dictionary(QVariant(), id)); }, list},
        {"identifier as number", [&] { return tabData(dictionary(1, id.toInt())); }, list},
        {"no identifier", [&] { return tabData(dictionary(1, QVariant())); }, list},
        {"closed window", [&] { return tabData(dictionary(1, QStringLiteral("999999"))); }, list},
        {"not a dictionary",
         [&] {
             // The right values without their keys: valid as a property list, but not a
             // dictionary.
             return tabData(QVariantList{1, id});
         },
         list},
        {"garbage",
         [&] {
             auto data = std::make_unique<QMimeData>();
             // The length is given because the bytes begin with a NUL, at which a plain C string
             // would end and leave the payload empty.
             data->setData(WTTabPboardType, QByteArray("\x00\x01<plist", 8));
             return data;
         },
         list},
        {"not a tab",
         [&] {
             auto data = std::make_unique<QMimeData>();
             // Carries a tab's title as plain text and has no entry of the tab type.
             data->setText(QStringLiteral("a.py"));
             return data;
         },
         list},
    };
    for (const Case& c : cases) {
        const std::unique_ptr<QMimeData> data = c.data();
        ZRDraggingInfo info;
        info.mimeData = data.get();
        info.source = c.source;
        std::uint64_t index = 0;
        ZRListViewDropOperation operation = ZRListViewDropOperation::On;
        EXPECT_EQ(
            strip(*controller).listViewValidateDropProposedIndexDropOperation(*list, info, index, operation),
            Qt::IgnoreAction)
            << c.name;
        // Called although validation has just refused, so accepting has to make the same checks
        // itself and cannot count on validation having run.
        EXPECT_FALSE(strip(*controller).listViewAcceptDropIndexDropOperation(*list, info, 0, operation))
            << c.name;
        EXPECT_EQ(controller->titles(), (QStringList{"a.py", "b.py", "c.py", "d.py", "e.py"})) << c.name;
        // The other window is checked too, since a refused drop must not take or move a tab there
        // either.
        EXPECT_EQ(other->titles(), (QStringList{"a.py", "b.py", "c.py", "d.py", "e.py"})) << c.name;
    }
}

TEST_F(WTTabDraggingTest, ATabReleasedOutsideStaysAndAnEmptyWindowCloses) {
    auto controller = makeWindow();
    WTTabsListView* list = controller->tabsListViewController()->listView();
    // False tells the list view not to treat the tab as removed, even for a point far outside the
    // strip.
    EXPECT_FALSE(
        strip(*controller)
            .listViewShouldRunPoofAtForRemovedItemsAtIndexes(*list, QPointF(-500, -500), ZRIndexSet{1}));
    EXPECT_EQ(controller->numberOfTabs(), 5u);
    strip(*controller)
        .listViewDraggingSessionEndedAtPointOperation(*list, nullptr, QPointF(), Qt::IgnoreAction);
    // Copied, so that the lookup after the window has closed does not need to ask the controller.
    const QString id = controller->identifier();
    EXPECT_EQ(WTMainWindowController::windowControllerForIdentifier(id), controller.get());

    // One tab is left, at position 0, and removing it empties the window. The same end of session
    // that left five tabs alone is then repeated, so the tab count makes the difference.
    controller->closeOtherTabs();
    controller->removeTabModelAtIndex(0);
    strip(*controller)
        .listViewDraggingSessionEndedAtPointOperation(*list, nullptr, QPointF(), Qt::IgnoreAction);
    EXPECT_EQ(WTMainWindowController::windowControllerForIdentifier(id), nullptr)
        << "the empty window closed";
}

// Keeps what a drag out of the strip would carry, and ends the drag at once.
class CapturingStarter : public ZRListViewDragStarter {
public:
    // Points at a variable of the test: the list view owns the starter, so results have to be
    // written somewhere the test can still read.
    std::unique_ptr<QMimeData>* carried;
    Qt::DropActions* allowedOut;
    CapturingStarter(std::unique_ptr<QMimeData>* out, Qt::DropActions* allowed)
        : carried(out), allowedOut(allowed) {}
    ZRDragOutcome runDrag(ZRListView& source, std::unique_ptr<QMimeData> mimeData, const QImage&, QPoint,
                          Qt::DropActions allowed) override {
        *carried = std::move(mimeData);
        *allowedOut = allowed;
        // Reports a drag that nobody accepted, ending 1000 pixels left of and above the source's
        // corner, which is outside the strip.
        return {Qt::IgnoreAction, source.mapToGlobal(QPointF(-1000, -1000))};
    }
};

TEST_F(WTTabDraggingTest, WhatTheStripCarriesIsWhatItsDropTakes) {
    auto controller = makeWindow();
    WTTabsListView* list = controller->tabsListViewController()->listView();
    std::unique_ptr<QMimeData> carried;
    Qt::DropActions allowed;
    list->setDragStarter(std::make_unique<CapturingStarter>(&carried, &allowed));
    // Set by hand because no mouse press comes first; the move event below then drags tab 3.
    list->setDraggingIndexes(ZRIndexSet{3});
    // Qt reports a move with NoButton as its button and the held ones in the button mask, so the
    // left button appears only there.
    QMouseEvent drag(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    list->mouseDragged(drag);
    ASSERT_NE(carried, nullptr);
    EXPECT_EQ(allowed, Qt::DropActions(Qt::MoveAction));
    EXPECT_TRUE(carried->hasFormat(WTTabPboardType));
    EXPECT_EQ(controller->numberOfTabs(), 5u) << "released outside the strip, nothing is removed";

    ZRDraggingInfo info;
    info.mimeData = carried.get();
    info.source = list;
    // Tabs 3 and 0 trade places, so d.py comes first and a.py fourth. The operation is On here and
    // Above in the swap test; both lead to a swap.
    EXPECT_TRUE(
        strip(*controller).listViewAcceptDropIndexDropOperation(*list, info, 0, ZRListViewDropOperation::On));
    EXPECT_EQ(controller->titles(), (QStringList{"d.py", "b.py", "c.py", "a.py", "e.py"}));
    EXPECT_EQ(controller->selectedTabIndex(), 0u);
}

} // namespace
