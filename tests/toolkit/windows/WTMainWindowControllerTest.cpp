// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "tests/toolkit/windows/WindowsFixture.h"

#include "tests/harness/MainQueueTurns.h"
#include "toolkit/tabs/WTTabsListViewController.h"
#include "toolkit/windows/WTMainWindow.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

using namespace windowstest;

namespace {

class WTMainWindowControllerTest : public WindowsTest {};

// A line edit that counts the arrow-key events that reach it (modifier keys aside).
class CountingEdit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    int presses = 0;
    int releases = 0;

protected:
    // Modifiers are not looked at, so an arrow pressed with Control or Alt alone counts too. The
    // shortcut test relies on that.
    static bool isArrow(const QKeyEvent* event) {
        return event->key() == Qt::Key_Left || event->key() == Qt::Key_Right;
    }
    void keyPressEvent(QKeyEvent* event) override {
        // Counting comes before the base call, and the event is passed on in either case, so the
        // edit behaves like any other line edit.
        presses += isArrow(event) ? 1 : 0;
        QLineEdit::keyPressEvent(event);
    }
    void keyReleaseEvent(QKeyEvent* event) override {
        releases += isArrow(event) ? 1 : 0;
        QLineEdit::keyReleaseEvent(event);
    }
};

TEST_F(WTMainWindowControllerTest, IdentifiersCountUpAndTheRegistryForgetsClosedWindows) {
    auto first = std::make_unique<LabelWindowController>();
    auto second = std::make_unique<LabelWindowController>();
    // Controllers made by other tests in the same process use up numbers too, so the test reads
    // its starting number and checks the others relative to it.
    const qint64 n = first->identifier().toLongLong();
    ASSERT_GE(n, 1);
    EXPECT_EQ(second->identifier(), QString::number(n + 1));
    EXPECT_EQ(WTMainWindowController::windowControllerForIdentifier(first->identifier()), first.get());
    EXPECT_EQ(WTMainWindowController::windowControllerForIdentifier(second->identifier()), second.get());
    EXPECT_TRUE(first->description().endsWith(QStringLiteral(" %1>").arg(n)));

    // The window is loaded first so that there is one to close. Closing it ends the registration
    // even though the controller object still exists.
    first->window();
    first->close();
    EXPECT_EQ(WTMainWindowController::windowControllerForIdentifier(QString::number(n)), nullptr);
    LabelWindowController third;
    EXPECT_EQ(third.identifier(), QString::number(n + 2)) << "a closed window's identifier is not reused";
    // This controller never loaded a window; destroying it must end its registration as well, or
    // the lookup would return a dangling pointer.
    second.reset();
    EXPECT_EQ(WTMainWindowController::windowControllerForIdentifier(QString::number(n + 1)), nullptr);
}

TEST_F(WTMainWindowControllerTest, RemovingATabSelectsByTheRemovedPosition) {
    // One removal: how many tabs there are, which one is selected, which one goes, and the
    // position and title expected to be selected afterwards.
    struct Case {
        int count;
        std::uint64_t selected;
        std::uint64_t removed;
        std::uint64_t expectedIndex;
        const char* expectedTitle;
    };
    // In the third row d.py is selected at 3 and b.py is removed at 1. The list becomes a, c, d, e
    // and position 1 is selected, which is c.py: the selection leaves a tab that still exists.
    const Case cases[] = {
        {5, 2, 2, 2, "d.py"}, // the tab that moved into the position
        {5, 4, 4, 3, "d.py"}, // the last position selects the one before
        {5, 3, 1, 1, "c.py"}, // only the removed position counts
        {2, 0, 0, 0, "b.py"},
    };
    for (const Case& c : cases) {
        LabelWindowController controller;
        const char* names[] = {"a.py", "b.py", "c.py", "d.py", "e.py"};
        for (int i = 0; i < c.count; ++i)
            controller.addTabs({names[i]});
        // Adding a tab also selects it, so the selection wanted for the case can be set only after
        // all of them are in.
        controller.setSelectedTabIndex(c.selected);
        controller.removeTabModelAtIndex(c.removed);
        EXPECT_EQ(controller.numberOfTabs(), std::uint64_t(c.count - 1));
        EXPECT_EQ(controller.selectedTabIndex(), c.expectedIndex) << c.count << " " << c.removed;
        ASSERT_NE(controller.selectedTabModel(), nullptr);
        EXPECT_EQ(controller.selectedTabModel()->title(), QString::fromLatin1(c.expectedTitle));
        EXPECT_TRUE(controller.selectedTabModel()->isSelected());
        // The flags live in the models, so an old one could linger after the selection moves.
        // Counting them shows that exactly one model is marked.
        int selectedCount = 0;
        for (WTTabModel* model : controller.tabModels())
            selectedCount += model->isSelected() ? 1 : 0;
        EXPECT_EQ(selectedCount, 1);
    }
}

// The title in "willSelect" belongs to the tab that is losing the selection, while the number in
// "didSelect" is the new position. The selection hooks run between the "will" and "did" hooks of
// the change that causes them.
TEST_F(WTMainWindowControllerTest, HooksRunInTheirOrder) {
    LabelWindowController controller;
    controller.addTabs({"a.py"});
    EXPECT_EQ(controller.hooks, (QStringList{"willAdd 0", "didSelect 0", "didAdd 0"}))
        << "the first tab runs no will-change hook";
    controller.hooks.clear();
    controller.addTabs({"b.py"});
    EXPECT_EQ(controller.hooks, (QStringList{"willAdd 1", "willSelect a.py", "didSelect 1", "didAdd 1"}));
    controller.hooks.clear();
    // Tab b.py is selected at 1. After the swap position 1 stays selected but holds a.py, so the
    // selection hooks run although the index is the same.
    controller.swapTabModelsAtIndexAndIndex(0, 1);
    EXPECT_EQ(controller.hooks,
              (QStringList{"willSwap 0 1", "willSelect b.py", "didSelect 1", "didSwap 0 1"}));
    controller.hooks.clear();
    controller.removeTabModelAtIndex(1);
    EXPECT_EQ(controller.hooks, (QStringList{"willRemove 1", "willSelect a.py", "didSelect 0", "didRemove"}));

    // The only tab: no selection hooks, and the removed model stays the selected one.
    controller.hooks.clear();
    // The pointer is kept because the model can no longer be found by index once it is removed.
    WTTabModel* last = controller.tabModelAtIndex(0);
    controller.removeTabModelAtIndex(0);
    EXPECT_EQ(controller.hooks, (QStringList{"willRemove 0", "didRemove"}));
    // An index of 0 does not prove that a tab exists. After the last removal both the index and
    // the model still refer to the tab that is gone, so code must check the number of tabs first.
    EXPECT_EQ(controller.selectedTabIndex(), 0u);
    EXPECT_EQ(controller.selectedTabModel(), last);
    EXPECT_EQ(controller.numberOfTabs(), 0u);

    controller.hooks.clear();
    controller.addTabs({"c.py"});
    // The removed b.py is announced as the outgoing selection, which reads its title. The model
    // must therefore stay alive after it has left the list.
    EXPECT_EQ(controller.hooks, (QStringList{"willAdd 0", "willSelect b.py", "didSelect 0", "didAdd 0"}));
}

TEST_F(WTMainWindowControllerTest, SelectionOutOfRangeSelectsTheFirstAndIsIgnoredWithoutTabs) {
    LabelWindowController controller;
    int notices = 0;
    QObject::connect(&controller, &WTMainWindowController::selectedTabIndexChanged,
                     [&](quint64) { ++notices; });
    // With no tabs at all the request is dropped: no signal is sent and the index keeps its
    // initial "no tab" value.
    controller.setSelectedTabIndex(2);
    EXPECT_EQ(notices, 0);
    EXPECT_EQ(controller.selectedTabIndex(), WTNoTabIndex);

    controller.addTabs({"a.py", "b.py", "c.py"});
    // The two values are one just past what three tabs allow and the "no tab" marker. Both fall
    // back to the first tab.
    for (std::uint64_t index : {std::uint64_t(7), WTNoTabIndex}) {
        // Selecting 2 again in each round makes sure that the 0 found below comes from the bad
        // index and not from the round before.
        controller.setSelectedTabIndex(2);
        controller.setSelectedTabIndex(index);
        EXPECT_EQ(controller.selectedTabIndex(), 0u);
        EXPECT_EQ(controller.selectedTabModel(), controller.tabModelAtIndex(0));
    }
}

TEST_F(WTMainWindowControllerTest, PreviousAndNextWrapAround) {
    LabelWindowController empty;
    // Wrapping needs a tab count above zero; an empty controller must leave its index untouched.
    empty.selectNextTab();
    empty.selectPreviousTab();
    EXPECT_EQ(empty.selectedTabIndex(), WTNoTabIndex);

    LabelWindowController controller;
    controller.addTabs({"a.py", "b.py", "c.py", "d.py"});
    controller.setSelectedTabIndex(0);
    // With four tabs, going back from 0 gives 3 and going on from 3 gives 0.
    controller.selectPreviousTab();
    EXPECT_EQ(controller.selectedTabIndex(), 3u);
    controller.selectNextTab();
    EXPECT_EQ(controller.selectedTabIndex(), 0u);
    controller.selectNextTab();
    EXPECT_EQ(controller.selectedTabIndex(), 1u);
}

TEST_F(WTMainWindowControllerTest, SwapKeepsTheSelectedPosition) {
    LabelWindowController controller;
    controller.addTabs({"a.py", "b.py", "c.py"});
    controller.setSelectedTabIndex(0);
    // The list a, b, c becomes c, b, a. Position 0 stays selected, so the selected tab is now c.py
    // and a.py has to lose its mark.
    controller.swapTabModelsAtIndexAndIndex(0, 2);
    EXPECT_EQ(controller.titles(), (QStringList{"c.py", "b.py", "a.py"}));
    EXPECT_EQ(controller.selectedTabIndex(), 0u);
    EXPECT_EQ(controller.selectedTabModel()->title(), QStringLiteral("c.py"));
    EXPECT_FALSE(controller.tabModelAtIndex(2)->isSelected());
    // Each model carries its own index, which must be updated along with the list when two models
    // trade places.
    EXPECT_EQ(controller.tabModelAtIndex(0)->index(), 0u);
    EXPECT_EQ(controller.tabModelAtIndex(2)->index(), 2u);
}

TEST_F(WTMainWindowControllerTest, DuplicateInsertsACopyAfterTheTab) {
    LabelWindowController controller;
    controller.addTabs({"main.py", "util.py"});
    controller.setSelectedTabIndex(0);
    // The selected tab at 0 is copied to position 1 and the copy becomes the selection, pushing
    // util.py to 2.
    controller.duplicateTab();
    EXPECT_EQ(controller.titles(), (QStringList{"main.py", "main.py (copy)", "util.py"}));
    EXPECT_EQ(controller.selectedTabIndex(), 1u);
    // The copy keeps the original's URL but is a model of its own, so changing one does not change
    // the other.
    EXPECT_EQ(controller.tabModelAtIndex(1)->URLString(), QStringLiteral("/project/main.py"));
    EXPECT_NE(controller.tabModelAtIndex(1), controller.tabModelAtIndex(0));

    // The last tab's copy is titled by the subclass, asked with the number of tabs.
    controller.lastTitle = QStringLiteral("util.py 2");
    // The index given here, 2, is used rather than the selected 1. It is the last of three tabs,
    // so the subclass is asked for a title with 3, which is also where the copy lands.
    controller.takeTabIndexToDuplicateFrom(2);
    EXPECT_EQ(controller.lastTitleIndex, 3u);
    EXPECT_EQ(controller.titles().last(), QStringLiteral("util.py 2"));
    EXPECT_EQ(controller.selectedTabIndex(), 3u);
}

TEST_F(WTMainWindowControllerTest, CloseOtherTabsKeepsTheSelectedOne) {
    LabelWindowController controller;
    controller.addTabs({"a.py", "b.py", "c.py", "d.py"});
    controller.setSelectedTabIndex(1);
    // The selected b.py moves from 1 to 0 as the tab before it goes. The selection has to follow
    // the tab here, while a single removal goes by position.
    controller.closeOtherTabs();
    EXPECT_EQ(controller.titles(), (QStringList{"b.py"}));
    EXPECT_EQ(controller.selectedTabIndex(), 0u);
    EXPECT_TRUE(controller.tabModelAtIndex(0)->isSelected());
}

TEST_F(WTMainWindowControllerTest, TabsMadeFromURLsAndObjects) {
    LabelWindowController controller;
    controller.failContent = true;
    platform::Error error;
    // A false result reports that the content failed, not that there is no tab. A caller that
    // tries again after false would end up with a second tab.
    EXPECT_FALSE(
        controller.addTabWithContentsOfURLString(QStringLiteral("/project/bad.py"), QString(), &error));
    EXPECT_EQ(error.domain, QStringLiteral("LabelDomain"));
    ASSERT_EQ(controller.numberOfTabs(), 1u) << "the tab is shown all the same";
    EXPECT_EQ(controller.selectedTabIndex(), 0u);
    WTTabModel* model = controller.tabModelAtIndex(0);
    EXPECT_EQ(model->type(), QStringLiteral("LabelTab"));
    EXPECT_EQ(qobject_cast<QLabel*>(model->representedObject())->text(), QStringLiteral("/project/bad.py"));

    auto label = std::make_unique<QLabel>(QStringLiteral("object"));
    // The address is taken before the move, since the unique pointer is empty afterwards and the
    // search below needs it.
    QLabel* object = label.get();
    EXPECT_TRUE(controller.addTabWithRepresentedObject(std::move(label), QStringLiteral("Other"), nullptr));
    EXPECT_EQ(controller.indexOfTabModelWithRepresentedObject(object), 1u);
    EXPECT_EQ(controller.tabModelAtIndex(1)->type(), QStringLiteral("Other"));
    // For an object that no tab represents, the result is 2, the number of tabs, and not
    // WTNoTabIndex. Callers have to compare it with the count.
    EXPECT_EQ(controller.indexOfTabModelWithRepresentedObject(&controller), 2u);

    // The base class makes no tabs: New Tab beeps.
    WTMainWindowController plain;
    plain.newTab();
    EXPECT_EQ(plain.numberOfTabs(), 0u);
    EXPECT_EQ(m_presenter->beeps, 1);
    // Here false does come without a tab, since the base class has no content to put into one. The
    // null error pointer is accepted on this path.
    EXPECT_FALSE(plain.addTabWithContentsOfURLString(QStringLiteral("/x"), QString(), nullptr));
    EXPECT_EQ(plain.numberOfTabs(), 0u);
}

TEST_F(WTMainWindowControllerTest, TabsAddedBeforeTheWindowLoadsAreAddedAgain) {
    LabelWindowController controller;
    controller.addTabs({"a.py", "b.py", "c.py"});
    controller.setSelectedTabIndex(1);
    // The hooks logged so far belong to the first round of adding. Clearing them leaves only what
    // loading the window causes.
    controller.hooks.clear();
    EXPECT_FALSE(controller.hasSetUpTabsList());
    // Loading adds the existing tabs again, so the "willAdd" hook runs three more times for tabs
    // it has already seen. Order, titles and selection must come out as they were.
    controller.window();
    EXPECT_TRUE(controller.hasSetUpTabsList());
    ASSERT_NE(controller.tabsListViewController(), nullptr);
    EXPECT_EQ(controller.tabsListViewController()->delegate(), &controller);
    EXPECT_EQ(controller.titles(), (QStringList{"a.py", "b.py", "c.py"}));
    EXPECT_EQ(controller.selectedTabIndex(), 1u);
    EXPECT_EQ(controller.hooks.filter(QStringLiteral("willAdd")).size(), 3);
    EXPECT_EQ(qobject_cast<WTMainWindow*>(controller.window())->mainWindowController(), &controller);
}

// Close Tab, Duplicate Tab and the take-tab actions on a window with no tab, or with an index
// that is not a tab, beep and change nothing.
TEST_F(WTMainWindowControllerTest, IndexActionsWithoutATabBeep) {
    // Each case names an action and the number of real tabs it starts with; the name is printed on
    // failure, as all cases share the same checks.
    struct Case {
        const char* name;
        int tabs;
        std::function<void(LabelWindowController&)> act;
    };
    // The stale indexes include 2 with two tabs, the lowest one out of range, where an off-by-one
    // check would let the action through.
    const std::vector<Case> cases = {
        {"close, no tab", 0, [](LabelWindowController& c) { c.closeTabAtIndex(c.selectedTabIndex()); }},
        {"duplicate, no tab", 0, [](LabelWindowController& c) { c.duplicateTab(); }},
        {"take close, no tab", 0, [](LabelWindowController& c) { c.takeTabIndexToCloseFrom(std::nullopt); }},
        {"take duplicate, no tab", 0,
         [](LabelWindowController& c) { c.takeTabIndexToDuplicateFrom(std::nullopt); }},
        {"take move, no tab", 0, [](LabelWindowController& c) { c.takeTabIndexToMoveToNewWindowFrom(0); }},
        {"close, stale", 2, [](LabelWindowController& c) { c.takeTabIndexToCloseFrom(5); }},
        {"duplicate, stale", 2, [](LabelWindowController& c) { c.takeTabIndexToDuplicateFrom(2); }},
        {"move, stale", 2, [](LabelWindowController& c) { c.takeTabIndexToMoveToNewWindowFrom(9); }},
        {"remove, absent", 2, [](LabelWindowController& c) { c.removeTabModelAtIndex(WTNoTabIndex); }},
        {"swap, stale", 2, [](LabelWindowController& c) { c.swapTabModelsAtIndexAndIndex(0, 2); }},
    };
    for (const Case& c : cases) {
        // The presenter is shared by all rounds, so its count has to restart for each case.
        m_presenter->beeps = 0;
        LabelWindowController controller;
        for (int i = 0; i < c.tabs; ++i)
            controller.addTabs({"a.py"});
        // A stale selection: the only tab was removed, the index stays.
        if (c.tabs == 0) {
            // After this the selected index is 0 while there are no tabs. An action that trusted
            // the selected index would reach for a tab that does not exist.
            controller.addTabs({"gone.py"});
            controller.removeTabModelAtIndex(0);
        }
        controller.window();
        const QStringList before = controller.titles();
        // Loading the window and adding tabs have logged hooks already; only those of the action
        // under test may remain.
        controller.hooks.clear();
        c.act(controller);
        EXPECT_EQ(m_presenter->beeps, 1) << c.name;
        EXPECT_EQ(controller.titles(), before) << c.name;
        // An empty log shows that the index is checked before any "will" hook runs, so a subclass
        // never hears of a change that does not follow.
        EXPECT_TRUE(controller.hooks.isEmpty())
            << c.name << ": " << controller.hooks.join(", ").toStdString();
        // Moving a tab opens a window for it. The index has to be checked before that, or an empty
        // window would be left over.
        EXPECT_TRUE(m_documents->documents().isEmpty()) << c.name << ": no new window was opened";
    }
}

TEST_F(WTMainWindowControllerTest, ClosingTheOnlyTabClosesTheWindow) {
    auto controller = std::make_unique<LabelWindowController>();
    controller->addTabs({"a.py", "b.py"});
    QWidget* window = controller->window();
    activate(window);
    // The identifier is kept for the lookup after closing, which must then find nothing.
    const QString id = controller->identifier();
    // This is the call the tab list makes when a tab is closed there. With two tabs it only
    // removes one, and the window stays open.
    controller->tabsViewControllerDidCloseTabModelAtIndex(*controller->tabsListViewController(), 0);
    EXPECT_EQ(controller->titles(), (QStringList{"b.py"}));
    controller->closeTab();
    // The controller still exists here, and the window is hidden rather than destroyed at once, so
    // its pointer can still be used.
    EXPECT_TRUE(window->isHidden());
    EXPECT_EQ(WTMainWindowController::windowControllerForIdentifier(id), nullptr);
}

TEST_F(WTMainWindowControllerTest, ConfirmedCloseAsksFirst) {
    LabelWindowController controller;
    controller.addTabs({"a.py", "b.py", "c.py"});
    activate(controller.window());
    controller.setUserMustConfirmTabClose(true);

    // The tab in question is selected before the sheet appears, so the user sees what the question
    // is about: the selection goes from 2, the last tab added, to 1.
    controller.closeTabAtIndex(1);
    EXPECT_EQ(controller.selectedTabIndex(), 1u);
    EXPECT_EQ(m_presenter->sheetsBegun, 1);
    EXPECT_EQ(controller.numberOfTabs(), 3u) << "nothing closes before the answer";
    // An answer of 0 keeps the tab and 1 closes it.
    controller.orderOutConfirmTabCloseSheet(0);
    // The answer is acted on in a later turn of the main queue. Checking straight away would pass
    // even if the tab were about to close.
    waitPastMainQueueJobsDueWithin(0); // the sheet's continuation
    EXPECT_EQ(controller.numberOfTabs(), 3u);

    controller.closeTabAtIndex(1);
    // The tab is still there when this returns, hence the wait for the count to drop to 2 instead
    // of a direct check.
    controller.orderOutConfirmTabCloseSheet(1);
    QTRY_COMPARE_WITH_TIMEOUT(controller.numberOfTabs(), 2u, 10000);
    EXPECT_EQ(controller.titles(), (QStringList{"a.py", "c.py"}));
}

TEST_F(WTMainWindowControllerTest, ContextMenuClosesItsTab) {
    LabelWindowController controller;
    controller.addTabs({"a.py", "b.py", "c.py"});
    controller.window();
    QMenu* menu =
        controller.tabsViewControllerContextMenuForTabModelAtIndex(*controller.tabsListViewController(), 2);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 1);
    QAction* close = menu->actions().first();
    EXPECT_EQ(close->text(), QStringLiteral("Close"));
    // The index travels in the action's data, which is how the handler knows which tab the menu
    // was opened for.
    EXPECT_EQ(close->data().toULongLong(), 2u);
    close->trigger();
    EXPECT_EQ(controller.titles(), (QStringList{"a.py", "b.py"}));
}

TEST_F(WTMainWindowControllerTest, CommandOptionArrowsSwitchTabsAndConsumePressAndRelease) {
    LabelWindowController controller;
    controller.addTabs({"a.py", "b.py", "c.py", "d.py"});
    auto* window = qobject_cast<WTMainWindow*>(controller.window());
    ASSERT_NE(window, nullptr);
    auto* edit = new CountingEdit(window);
    window->setCentralWidget(edit);
    activate(window);
    // With the focus on the edit, a key that the window does not consume ends up there and is
    // counted.
    edit->setFocus();
    controller.setSelectedTabIndex(0);

    // keyClick sends a press and a release. From 0 one step back wraps to 3; acting on both events
    // would give 2.
    QTest::keyClick(edit, Qt::Key_Left, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(controller.selectedTabIndex(), 3u) << "one keystroke moves one tab";
    QTest::keyClick(edit, Qt::Key_Right, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(controller.selectedTabIndex(), 0u);
    // The release has to be swallowed along with the press, or the edit would see the end of a
    // keystroke whose start it never got.
    EXPECT_EQ(edit->presses, 0);
    EXPECT_EQ(edit->releases, 0);

    // Other keys pass.
    QTest::keyClick(edit, Qt::Key_Left, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Right, Qt::AltModifier);
    EXPECT_EQ(edit->presses, 2);
    EXPECT_EQ(edit->releases, 2);
    EXPECT_EQ(controller.selectedTabIndex(), 0u);

    // The handlers themselves.
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Right, Qt::ControlModifier | Qt::AltModifier);
    // The release is reported as handled but does not switch tabs, which is why the index is still
    // 0.
    EXPECT_TRUE(window->handleEvent(&release));
    EXPECT_EQ(controller.selectedTabIndex(), 0u);
    QKeyEvent plain(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    EXPECT_FALSE(window->handleEvent(&plain));
    // The mouse event carries both modifiers, so only its type tells it apart from the shortcut.
    // The handler must check the type before it reads a key.
    QMouseEvent click(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::LeftButton,
                      Qt::ControlModifier | Qt::AltModifier);
    EXPECT_FALSE(window->handleEvent(&click));
}

TEST_F(WTMainWindowControllerTest, MovingATabToANewWindowRelinksIt) {
    auto source = std::make_unique<LabelWindowController>();
    source->addTabs({"a.py", "b.py", "c.py"});
    activate(source->window());
    // Model and content are remembered by address, because the test is about the same objects
    // arriving in the new window and not copies of them.
    WTTabModel* moved = source->tabModelAtIndex(1);
    QObject* content = moved->representedObject();

    source->takeTabIndexToMoveToNewWindowFrom(1);

    EXPECT_EQ(source->titles(), (QStringList{"a.py", "c.py"}));
    ASSERT_EQ(m_documents->documents().size(), 1);
    // The move creates a document with a window of its own, and the tab has to be linked to that
    // document instead of the source's.
    auto* document = qobject_cast<WTDocument*>(m_documents->documents().first());
    auto* destination = dynamic_cast<LabelWindowController*>(m_documents->frontWindowController());
    ASSERT_NE(destination, nullptr);
    // A new window starts with a tab of its own. It is removed once the moved tab has arrived,
    // leaving b.py alone and selected.
    EXPECT_EQ(destination->titles(), (QStringList{"b.py"})) << "the tab the new window started with goes";
    EXPECT_EQ(destination->tabModelAtIndex(0), moved);
    EXPECT_EQ(destination->selectedTabModel(), moved);
    EXPECT_EQ(moved->representedObject(), content);
    EXPECT_EQ(moved->document(), document) << "the moved tab belongs to the new window's document";
    // The new controller is told which one the tab came from, so that a subclass can carry over
    // whatever it keeps for the tab.
    EXPECT_EQ(destination->rehomedFrom, source.get());
    EXPECT_TRUE(destination->hooks.contains(QStringLiteral("rehome b.py")));

    // The old window goes; the moved tab keeps nothing of it.
    source.reset();
    EXPECT_EQ(destination->tabModelAtIndex(0)->document(), document);
    EXPECT_EQ(destination->tabModelAtIndex(0)->representedObject(), content);
}

TEST_F(WTMainWindowControllerTest, MovingATabWithoutANewTabbedWindowLeavesIt) {
    class WindowlessController : public WTDocumentController {
    public:
        // This document is returned without a tabbed window controller, so the move finds nowhere
        // to put the tab.
        platform::Document* makeDocument(const QString&) override { return new WTDocument; }
    };
    // The fixture's document controller is released first, so that the local one is the only one
    // alive during the move.
    m_documents.reset();
    WindowlessController documents;
    LabelWindowController source;
    source.addTabs({"a.py", "b.py"});
    source.takeTabIndexToMoveToNewWindowFrom(0);
    // The tab must not be taken out of the source before a destination is known. It keeps its
    // place at 0 and its document link, which is null because this source was never added to a
    // document.
    EXPECT_EQ(source.titles(), (QStringList{"a.py", "b.py"}));
    EXPECT_EQ(source.tabModelAtIndex(0)->document(), nullptr);
}

} // namespace
