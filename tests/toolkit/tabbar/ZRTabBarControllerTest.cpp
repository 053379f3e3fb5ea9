// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "toolkit/tabbar/ZRTabBarController.h"
#include "toolkit/tabbar/ZRTabBar.h"
#include "toolkit/tabbar/ZRTabBarControllerDelegate.h"
#include "toolkit/tabbar/ZRTabBarControllerView.h"
#include "toolkit/tabbar/ZRTabBarItem.h"

#include <QApplication>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// A child that records its appearance hooks and whether its view was in the container then.
class RecordingChild : public ZRViewController {
public:
    // The log belongs to the caller and must outlive the child, which keeps only the pointer.
    RecordingChild(const QString& title, QStringList* log) : m_log(log) { setTitle(title); }

    void viewWillAppear(bool) override { note("willAppear"); }
    void viewDidAppear(bool) override { note("didAppear"); }
    void viewWillDisappear(bool) override { note("willDisappear"); }
    void viewDidDisappear(bool) override { note("didDisappear"); }

    // While this is null, every hook is recorded as "out"; the fixture sets it before a test hands
    // the child to the controller.
    QWidget* container = nullptr;

private:
    void note(const char* hook) {
        // The order of the checks matters: view() is reached only when the view is already loaded,
        // so recording a hook never asks for a view that does not exist yet.
        const bool placed = isViewLoaded() && container && view()->parentWidget() == container;
        // Gives entries such as "Files willDisappear in", which the tests compare word for word.
        m_log->append(QStringLiteral("%1 %2 %3").arg(title(), QLatin1String(hook), placed ? "in" : "out"));
    }
    QStringList* m_log;
};

// Writes each callback to the same log as the children, so one list shows how delegate calls and
// appearance hooks interleave. Tests steer it through m_operations, which says what it answers,
// and allow, which is its reply to the should question.
class RecordingDelegate : public ZRTabBarControllerDelegate {
public:
    explicit RecordingDelegate(QStringList* log) : m_log(log) {}
    Operations answeredOperations() const override { return m_operations; }
    bool tabBarControllerShouldSelectViewController(ZRTabBarController&, ZRViewController* c) override {
        // Logged before the answer is given, so a refused selection leaves a trace too. A null
        // child is written as "none".
        m_log->append(QStringLiteral("should %1").arg(c ? c->title() : QStringLiteral("none")));
        return allow;
    }
    void tabBarControllerWillSelectViewController(ZRTabBarController&, ZRViewController* c) override {
        m_log->append(QStringLiteral("will %1").arg(c ? c->title() : QStringLiteral("none")));
    }
    void tabBarControllerDidSelectViewController(ZRTabBarController&, ZRViewController* c) override {
        m_log->append(QStringLiteral("did %1").arg(c ? c->title() : QStringLiteral("none")));
    }

    // By default all three callbacks are announced; a test clears bits here to see that the
    // controller leaves out the calls not announced.
    Operations m_operations = ShouldSelectViewController | WillSelectViewController | DidSelectViewController;
    bool allow = true;

private:
    QStringList* m_log;
};

// Gives each test its own controller, with its view filling a 300 by 200 window, and three
// children that are not yet handed over. A test calls setViewControllers(list()) itself, so it can
// first give children their own items.
class TabBarControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        controller = std::make_unique<ZRTabBarController>();
        window.resize(300, 200);
        controller->view()->setParent(&window);
        controller->view()->setGeometry(0, 0, 300, 200);
        for (const char* title : {"Files", "Stack", "Breakpoints"}) {
            auto child = std::make_unique<RecordingChild>(QString::fromLatin1(title), &log);
            // Lets the child tell whether its view sits in the container at the moment a hook
            // runs.
            child->container = controller->containerView();
            children.push_back(std::move(child));
        }
    }

    // The result only borrows the children, in creation order; the fixture goes on owning them.
    QList<ZRViewController*> list() const {
        QList<ZRViewController*> result;
        for (const auto& child : children)
            result.append(child.get());
        return result;
    }

    // Members are destroyed in reverse order: first the controller, then the children it points
    // to, then the log they write to, and last the window that holds the controller's view. Keep
    // this order when adding members.
    QWidget window;
    QStringList log;
    std::vector<std::unique_ptr<RecordingChild>> children;
    std::unique_ptr<ZRTabBarController> controller;
};

// There are two different values for "nothing selected": all bits set before any selection, and
// ZRNotFoundIndex after a deselection, as DisappearingDeselectsAndAClickSelectsAgain shows. Code
// that tests for only one of them misses the other.
TEST_F(TabBarControllerTest, SelectedIndexStartsWithEveryBitSet) {
    ZRTabBarController fresh;
    EXPECT_EQ(fresh.selectedIndex(), UINT64_MAX);
    EXPECT_NE(fresh.selectedIndex(), ZRNotFoundIndex);
    EXPECT_EQ(fresh.selectedViewController(), nullptr);
}

TEST_F(TabBarControllerTest, ChildrenWithoutItemsGetItemsTaggedInOrderAndTheFirstIsShown) {
    window.show();
    controller->setViewControllers(list());
    QCoreApplication::processEvents(); // the deferred layouts
    // An assertion that ends the test, because the loop below indexes three items.
    ASSERT_EQ(controller->tabBarItems().size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(controller->tabBarItems()[i]->tag(), i);
        EXPECT_EQ(controller->tabBarItems()[i]->title(), children[i]->title());
        EXPECT_EQ(controller->tabBarItems()[i]->button()->text(), children[i]->title());
        EXPECT_EQ(controller->tabBarItems()[i]->button()->parentWidget(), controller->tabBar());
    }
    EXPECT_EQ(controller->selectedIndex(), 0u);
    EXPECT_EQ(controller->selectedViewController(), children[0].get());
    QWidget* shown = children[0]->view();
    EXPECT_EQ(shown->parentWidget(), controller->containerView());
    EXPECT_EQ(shown->geometry(), controller->containerView()->rect());
    // The bar takes the top 22 of the view's 200, which leaves 200 - 22 = 178 for the container.
    EXPECT_EQ(controller->containerView()->geometry(), QRect(0, 22, 300, 178));
    EXPECT_EQ(controller->selectedTabBarItem(), controller->tabBarItems()[0].get());
    EXPECT_EQ(controller->tabBarItems()[0]->button()->state(), 1);
    EXPECT_TRUE(controller->tabBarItems()[0]->button()->isCellHighlighted());
    EXPECT_EQ(controller->tabBarItems()[1]->button()->state(), 0);

    // The very list handed back changes nothing: no hooks run again.
    const QStringList before = log;
    controller->setViewControllers(controller->viewControllers());
    EXPECT_EQ(log, before);
    EXPECT_EQ(controller->tabBarItems().size(), 3);
}

TEST_F(TabBarControllerTest, OnlyChildrenWithoutTheirOwnItemCountTowardsMadeTags) {
    // Tags 7 and 9 lie outside the range the controller would hand out for three children, so an
    // overwritten tag would show.
    auto own0 = std::make_shared<ZRTabBarItem>(QStringLiteral("A"), QPixmap(), 7);
    auto own2 = std::make_shared<ZRTabBarItem>(QStringLiteral("C"), QPixmap(), 9);
    children[0]->setTabBarItem(own0);
    children[2]->setTabBarItem(own2);
    controller->setViewControllers(list());
    ASSERT_EQ(controller->tabBarItems().size(), 3);
    EXPECT_EQ(controller->tabBarItems()[0], own0);
    // The middle child is at position 1 but gets tag 0, because the counter moves only for items
    // the controller makes. A tag therefore cannot be taken for a position in the list.
    EXPECT_EQ(controller->tabBarItems()[1]->tag(), 0);
    EXPECT_EQ(controller->tabBarItems()[2], own2);
    EXPECT_EQ(children[1]->tabBarItem(), nullptr); // the made item stays the controller's
}

TEST_F(TabBarControllerTest, AClickSwapsTheChildrenWithHooksAroundTheViewSwap) {
    RecordingDelegate delegate(&log);
    controller->setViewControllers(list());
    // Set after the children, so the delegate is not asked about the automatic selection of the
    // first child.
    controller->setDelegate(&delegate);
    window.show();
    // Drops the hooks logged while the first child was selected and the window shown; the checks
    // below want only what the clicks cause.
    log.clear();

    // A click on a checkable button toggles it by default, so the state must be found at 1
    // afterwards even though the selection does not change.
    QTest::mouseClick(controller->tabBarItems()[0]->button(), Qt::LeftButton);
    EXPECT_EQ(controller->tabBarItems()[0]->button()->state(), 1);
    EXPECT_TRUE(log.isEmpty()) << log.join(QLatin1Char('|')).toStdString(); // same index: nothing

    controller->tabBarItemClick(controller->tabBarItems()[2]->button());
    // The delegate is asked before anything changes. The old child then goes completely, with
    // willDisappear while its view is still in the container and didDisappear once it is out. Only
    // after that come the delegate's will, the new child's two hooks on either side of its view
    // being placed, and the delegate's did.
    const QStringList expected = {
        "should Breakpoints", "Files willDisappear in",     "Files didDisappear out",
        "will Breakpoints",   "Breakpoints willAppear out", "Breakpoints didAppear in",
        "did Breakpoints",
    };
    EXPECT_EQ(log, expected) << log.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(controller->selectedIndex(), 2u);
    EXPECT_EQ(controller->tabBarItems()[2]->button()->state(), 1);
    EXPECT_EQ(controller->tabBarItems()[0]->button()->state(), 0);
    EXPECT_FALSE(controller->tabBarItems()[0]->button()->isCellHighlighted());
    EXPECT_NE(children[0]->view()->parentWidget(), controller->containerView());
}

// Goes through a mouse event and the button's own signal, where the test before called
// tabBarItemClick directly. It thus covers the connection between button and controller as well.
TEST_F(TabBarControllerTest, ARealClickOnAButtonSelectsItsChild) {
    controller->setViewControllers(list());
    window.show();
    QTest::mouseClick(controller->tabBarItems()[1]->button(), Qt::LeftButton);
    EXPECT_EQ(controller->selectedIndex(), 1u);
    EXPECT_EQ(controller->selectedViewController(), children[1].get());
    EXPECT_TRUE(controller->tabBarItems()[1]->button()->isChecked());
    EXPECT_FALSE(controller->tabBarItems()[0]->button()->isChecked());
}

TEST_F(TabBarControllerTest, ARefusingDelegateKeepsTheShownChild) {
    RecordingDelegate delegate(&log);
    delegate.allow = false;
    controller->setViewControllers(list());
    controller->setDelegate(&delegate);
    log.clear();
    controller->setSelectedViewController(children[1].get());
    // The whole log is compared: after a refusal neither an appearance hook nor a will or did call
    // may follow.
    EXPECT_EQ(log, QStringList{"should Stack"});
    EXPECT_EQ(controller->selectedViewController(), children[0].get());
    EXPECT_EQ(children[0]->view()->parentWidget(), controller->containerView());
    EXPECT_EQ(controller->selectedIndex(), 0u);

    // A refused click leaves the index and the highlight with the shown child.
    window.show();
    // The mouse press acts on the button before the delegate can refuse, so the states below show
    // that the button's look is brought back in line with the selection.
    QTest::mouseClick(controller->tabBarItems()[2]->button(), Qt::LeftButton);
    EXPECT_EQ(log.last(), QStringLiteral("should Breakpoints"));
    EXPECT_EQ(controller->selectedViewController(), children[0].get());
    EXPECT_EQ(controller->selectedIndex(), 0u);
    EXPECT_EQ(controller->tabBarItems()[0]->button()->state(), 1);
    EXPECT_EQ(controller->tabBarItems()[2]->button()->state(), 0);
}

TEST_F(TabBarControllerTest, ADelegateIsAskedOnlyWhatItAnswers) {
    RecordingDelegate delegate(&log);
    delegate.m_operations = ZRTabBarControllerDelegate::DidSelectViewController;
    delegate.allow = false; // would refuse if it were asked
    controller->setViewControllers(list());
    controller->setDelegate(&delegate);
    log.clear();
    // Selecting by index passes through the same delegate steps as a click or
    // setSelectedViewController. The refusal set above has no effect, because the should question
    // is not among the announced operations.
    controller->setSelectedIndex(1);
    EXPECT_EQ(controller->selectedViewController(), children[1].get());
    EXPECT_TRUE(log.contains(QStringLiteral("did Stack")));
    EXPECT_FALSE(log.contains(QStringLiteral("should Stack")));
}

TEST_F(TabBarControllerTest, DisappearingDeselectsAndAClickSelectsAgain) {
    controller->setViewControllers(list());
    // The hook is called directly, without hiding a window. It takes the child's view out of the
    // container and leaves no selection.
    controller->viewDidDisappear(false);
    EXPECT_EQ(controller->selectedViewController(), nullptr);
    EXPECT_EQ(controller->selectedIndex(), ZRNotFoundIndex);
    EXPECT_EQ(children[0]->view()->parentWidget(), nullptr);
    // The button of the child shown before works again: with the index at ZRNotFoundIndex, this
    // does not count as a click on the selected tab, which would be ignored.
    controller->tabBarItemClick(controller->tabBarItems()[0]->button());
    EXPECT_EQ(controller->selectedViewController(), children[0].get());
}

TEST_F(TabBarControllerTest, IndexesOutsideTheListAndEmptyListsLeaveNothingBroken) {
    controller->setViewControllers(list());
    // With three children the valid indexes are 0 to 2; 7 is ignored, neither clamped to 2 nor
    // treated as a deselection.
    controller->setSelectedIndex(7);
    EXPECT_EQ(controller->selectedIndex(), 0u);
    EXPECT_EQ(controller->selectedViewController(), children[0].get());

    controller->setViewControllers({});
    EXPECT_EQ(controller->selectedViewController(), nullptr);
    EXPECT_TRUE(controller->tabBarItems().isEmpty());
    // The search covers all descendants, so no button may be left anywhere inside the bar.
    EXPECT_EQ(controller->tabBar()->findChildren<QAbstractButton*>().size(), 0);
}

TEST_F(TabBarControllerTest, ReplacingTheChildrenTakesTheOldButtonsOffTheBar) {
    controller->setViewControllers(list());
    // The remaining child was second and not shown; as the new list's first it becomes the
    // selected one.
    controller->setViewControllers(QList<ZRViewController*>{children[1].get()});
    EXPECT_EQ(controller->tabBar()->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly).size(), 1);
    EXPECT_EQ(controller->selectedViewController(), children[1].get());
}

// A bar whose titles measure what the table says.
class MeasuredBar : public ZRTabBar {
public:
    // Ten pixels per character, whatever the height, makes the expected frames independent of the
    // fonts installed on the machine.
    double titleWidth(const QString& title, double) const override { return title.size() * 10.0; }
};

struct LayoutCase {
    const char* name;
    int barWidth;
    QStringList titles;
    QList<QRect> frames;
};

// A button is as wide as its title plus 4: "abcde" gives 50 + 4 = 54 and an empty title gives 4.
// The text "Button" is the exception, expected at 28 and not 64. The single button is centred
// exactly, (100 - 4) / 2 = 48, while the groups start one pixel left of that: two buttons of 54 +
// 74 = 128 in 300 would start at 86, and 85 is expected.
TEST(TabBarLayout, ButtonsAreCentredAsATouchingGroup) {
    const LayoutCase cases[] = {
        {"three icon buttons",
         200,
         {"Button", "Button", "Button"},
         {QRect(57, 1, 28, 22), QRect(85, 1, 28, 22), QRect(113, 1, 28, 22)}},
        {"two titled buttons", 300, {"abcde", "abcdefg"}, {QRect(85, 1, 54, 22), QRect(139, 1, 74, 22)}},
        {"an untitled button", 100, {""}, {QRect(48, 1, 4, 22)}},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        MeasuredBar bar;
        bar.resize(c.barWidth, 22);
        for (const QString& title : c.titles) {
            // The bar is the parent, so it deletes the button; nothing else has to keep the
            // pointer.
            auto* button = new ZRTabBarButton(&bar);
            button->setText(title);
        }
        bar.layoutSubviews();
        const auto buttons = bar.findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly);
        // Guards the indexing of c.frames below. A mismatch ends the whole test, so the remaining
        // cases are not tried.
        ASSERT_EQ(buttons.size(), c.frames.size());
        for (qsizetype i = 0; i < buttons.size(); ++i)
            EXPECT_EQ(buttons[i]->geometry(), c.frames[i]) << i;
    }
}

TEST(TabBarLayout, TheRealFontMeasuresTitlesWithinTheBar) {
    ZRTabBar bar;
    // The second argument is the bar's height. The limits are wide because the real width depends
    // on the font the system supplies.
    const double w = bar.titleWidth(QStringLiteral("Breakpoints"), 22);
    EXPECT_GT(w, 20);
    EXPECT_LE(w, 200);
    EXPECT_EQ(ZRTabBar::defaultButtonTitleAttributes().pixelSize(), 13);
}

TEST(TabBarItems, TitleImageTagAndEnabledReachTheButton) {
    ZRTabBarItem item(QStringLiteral("Files"), QPixmap(), 3);
    EXPECT_TRUE(item.isEnabled());
    EXPECT_EQ(item.button()->text(), QStringLiteral("Files"));
    // The item gives its button no size; that is left to the bar's layout.
    EXPECT_EQ(item.button()->geometry().size(), QSize(0, 0));
    item.setEnabled(false);
    EXPECT_FALSE(item.button()->isEnabled());
    item.setTitle(QStringLiteral("Other"));
    EXPECT_EQ(item.button()->text(), QStringLiteral("Other"));
    EXPECT_TRUE(item.description().endsWith(QStringLiteral(" 'Other'>")));
    // The description holds an address that changes from run to run, so only its two ends are
    // compared.
    EXPECT_TRUE(item.description().startsWith(QStringLiteral("<ZRTabBarItem: 0x")));

    QWidget bar;
    // A QPointer turns null when its object is destroyed, which lets the check after the inner
    // scope see the deletion without touching freed memory.
    QPointer<ZRTabBarButton> button;
    {
        ZRTabBarItem transient(QStringLiteral("T"), QPixmap(), 0);
        button = transient.button();
        // The bar is now the button's Qt parent and outlives the item, so only the item's
        // destruction can explain the button going away.
        button->setParent(&bar);
    }
    EXPECT_TRUE(button.isNull()); // the button left the bar with its item
}

TEST(TabBarMasks, PredicatesHoldForTheirSetsOnly) {
    const std::vector<std::uint64_t> low{1, 3, 7, 9, 13, 15};
    const std::vector<std::uint64_t> high{5, 6, 11, 12, 17, 18};
    // Runs past 18, the largest listed number, so values beyond both sets are seen to be refused
    // as well. No number is in both lists.
    for (std::uint64_t n = 0; n < 25; ++n) {
        EXPECT_EQ(ZRTabBarMaskTestLow(n), std::find(low.begin(), low.end(), n) != low.end()) << n;
        EXPECT_EQ(ZRTabBarMaskTestHigh(n), std::find(high.begin(), high.end(), n) != high.end()) << n;
    }
}

} // namespace
