// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "TabStripFixture.h"

#include "toolkit/tabs/WTTabListItem.h"
#include "toolkit/tabs/WTTabListItemStyle.h"
#include "toolkit/tabs/WTTabListItemStyleFlat.h"
#include "toolkit/tabs/WTTabsListView.h"

#include <QAction>
#include <QLineEdit>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

using namespace tabstriptest;

namespace {

// A style with fixed metrics, for the extent arithmetic.
class MetricsStyle : public WTTabListItemStyle {
public:
    // Extent and minimum are separate values, although the styles registered below use 120 for
    // both.
    MetricsStyle(double extent, double minimum, bool squish)
        : m_extent(extent), m_minimum(minimum), m_squish(squish) {}
    // Ignores the size and orientation it is given, so the expected extents depend only on the
    // strip's width and the number of tabs.
    double tabItemExtentForScrollSizeIsPortrait(QSizeF, bool) const override { return m_extent; }
    double tabItemMinimumExtent() const override { return m_minimum; }
    bool wantsSquishedItems() const override { return m_squish; }
    bool wantsOverflowButton() const override { return true; }
    // Borrows the flat style's button, so the overflow area has a real width to take off the
    // strip, 30 in the tests below.
    std::unique_ptr<QAbstractButton> newOverflowButtonWithFrame(const QRect& frame) const override {
        return WTTabListItemStyleFlat().newOverflowButtonWithFrame(frame);
    }

private:
    double m_extent, m_minimum;
    bool m_squish;
};

// A landscape strip of `tabs` tabs, `width` wide, in the named style.
struct Strip {
    // Declared before the controller and so destroyed after it, because the controller is given a
    // pointer to it.
    FakeTabsDelegate delegate;
    WTTabsListViewController controller;

    // Delegate, style and orientation are set before the first sizing, and the models are read
    // last, when the strip has its final width. Updating earlier would work out the visible tabs
    // from another width.
    Strip(const QString& style, int tabs, int width) {
        delegate.addTabs(tabs);
        controller.setDelegate(&delegate);
        controller.useStyleNamed(style);
        controller.listView()->setOrientation(1);
        sizeStrip(controller, width);
        // Shown, so that the scroll view's visible area follows its size.
        controller.view()->show();
        sizeStrip(controller, width);
        controller.updateAllTabModels();
    }

    // Asks the controller for each extent directly, in tab order, hidden tabs included.
    std::vector<double> extents() {
        std::vector<double> result;
        for (std::uint64_t i = 0; i < delegate.models.size(); ++i)
            result.push_back(controller.listViewExtentForItemAtIndex(*controller.listView(), i));
        return result;
    }
};

// Each test that uses these names calls this itself, so it can run alone. Registering a name
// repeatedly therefore has to be harmless.
void registerMetricsStyles() {
    WTTabsListViewController::registerStyleClassForName(
        [] { return std::make_unique<MetricsStyle>(120, 120, true); }, QStringLiteral("Test120"));
    WTTabsListViewController::registerStyleClassForName(
        [] { return std::make_unique<MetricsStyle>(120, 120, false); }, QStringLiteral("Test120NoSquish"));
    WTTabsListViewController::registerStyleClassForName([] { return std::make_unique<WTTabListItemStyle>(); },
                                                        QStringLiteral("Abstract"));
}

} // namespace

TEST(WTTabsListViewControllerTest, SqueezedTabsFillTheStripExactly) {
    registerMetricsStyles();
    {
        // The strip has room for four whole tabs of 120, so the last visible index is 3. The
        // button takes 30 of the 530, and the remaining 500 shared by four tabs gives 125 each.
        // Hidden tabs get the same extent.
        Strip strip(QStringLiteral("Test120"), 8, 530);
        EXPECT_EQ(strip.controller.scrollView()->width(), 530);
        EXPECT_EQ(strip.controller.overflowButtonContainerView()->width(), 30);
        EXPECT_EQ(strip.controller.lastVisibleTabIndex(), 3u);
        EXPECT_TRUE(strip.controller.needsOverflowButton());
        EXPECT_EQ(strip.extents(), (std::vector<double>{125, 125, 125, 125, 125, 125, 125, 125}));
    }
    {
        // Here 533 − 30 = 503, and 503 / 4 = 125.75 rounds up to 126. Three tabs take 378, and the
        // last visible one, index 3, gets the remaining 125, so the four add up to exactly 503.
        Strip strip(QStringLiteral("Test120"), 8, 533);
        EXPECT_EQ(strip.extents(), (std::vector<double>{126, 126, 126, 125, 126, 126, 126, 126}));
    }
}

TEST(WTTabsListViewControllerTest, ExtentsWithoutSqueezing) {
    registerMetricsStyles();
    {
        // Without squeezing, the eight tabs keep their 120 each, 960 in all, and run past the
        // strip's end.
        Strip strip(QStringLiteral("Test120NoSquish"), 8, 530);
        EXPECT_EQ(strip.extents(), std::vector<double>(8, 120.0))
            << "the style's extent even when tabs overflow";
        EXPECT_TRUE(strip.controller.needsOverflowButton());
    }
    {
        // The whole 100 goes to the tab. Nothing is hidden, so no room is set aside for a button.
        Strip strip(QStringLiteral("Test120"), 1, 100);
        EXPECT_EQ(strip.extents(), std::vector<double>{100.0})
            << "one tab wider than the strip gets the strip";
    }
    {
        // Exactly four tabs of 120 fit in 480. Taking the button's width off here would wrongly
        // push one of them out.
        Strip strip(QStringLiteral("Test120"), 4, 480);
        EXPECT_EQ(strip.extents(), std::vector<double>(4, 120.0)) << "n × e = A is not squeezed";
    }
    {
        // Not even one tab of 120 fits in 100, so there is no last whole tab to name. The answer
        // falls back to the last tab, 5 − 1 = 4, and with nothing hidden no button is needed.
        Strip strip(QStringLiteral("Test120"), 5, 100);
        EXPECT_EQ(strip.controller.lastVisibleTabIndex(), 4u) << "narrower than one tab: every tab visible";
        EXPECT_FALSE(strip.controller.needsOverflowButton());
    }
}

TEST(WTTabsListViewControllerTest, WithoutAUsableStyleEveryTabIsVisibleAndNoneSqueezed) {
    registerMetricsStyles();
    // Two ways to lack usable metrics: a registered style that is only the base class, and a name
    // nobody registered.
    for (const QString& style : {QStringLiteral("Abstract"), QStringLiteral("NoSuchStyle")}) {
        Strip strip(style, 6, 200);
        EXPECT_EQ(strip.controller.lastVisibleTabIndex(), 5u) << qPrintable(style);
        EXPECT_FALSE(strip.controller.needsOverflowButton()) << qPrintable(style);
        for (double e : strip.extents())
            EXPECT_EQ(e, 0.0) << qPrintable(style);
        for (ZRListItem* item : strip.controller.listView()->items())
            EXPECT_FALSE(static_cast<WTTabListItem*>(item)->isSquished());
    }
    Strip unnamed(QStringLiteral("NoSuchStyle"), 1, 200);
    // An unknown name leaves the controller with no style object at all, and without a style there
    // is nothing to make a button from.
    EXPECT_EQ(unnamed.controller.listItemStyle(), nullptr);
    EXPECT_EQ(unnamed.controller.overflowButton(), nullptr);
    EXPECT_TRUE(unnamed.controller.overflowButtonContainerView()->isHidden())
        << "no empty area over the last tab";
}

TEST(WTTabsListViewControllerTest, TheFlatStyleIsRegisteredAtStartUp) {
    // Nothing in this test registers the style, so the name has to be there before the test runs.
    EXPECT_TRUE(WTTabsListViewController::isStyleRegistered(QStringLiteral("Flat")));
}

TEST(WTTabsListViewControllerTest, OverflowMenuListsTheHiddenTabsAndSelectsOne) {
    Strip strip(QStringLiteral("Flat"), 10, 250); // room for 4 tabs of 60
    ASSERT_NE(strip.controller.overflowButton(), nullptr);
    EXPECT_EQ(strip.controller.lastVisibleTabIndex(), 3u);
    EXPECT_TRUE(strip.controller.needsOverflowButton());
    EXPECT_FALSE(strip.controller.overflowButtonContainerView()->isHidden());

    // The menu is built afresh on each call and belongs to the caller. The actions listed next are
    // valid only while it lives.
    std::unique_ptr<QMenu> menu = strip.controller.newOverflowMenu();
    const QList<QAction*> actions = menu->actions();
    ASSERT_EQ(actions.size(), 6);
    for (int k = 0; k < actions.size(); ++k) {
        // Tabs 0 to 3 are visible, so menu row k stands for tab 4 + k. The action carries the
        // tab's index as its data, not the row.
        const std::uint64_t index = 4 + static_cast<std::uint64_t>(k);
        EXPECT_EQ(actions[k]->text(), strip.delegate.models[index]->title());
        EXPECT_EQ(actions[k]->data().toULongLong(), index);
    }
    // Row 2 is tab 4 + 2 = 6. trigger() acts as a user's choice would, without the menu being
    // shown.
    actions[2]->trigger();
    EXPECT_EQ(strip.delegate.selected, std::vector<std::uint64_t>{6});

    // Widen the strip: everything fits and the button goes.
    sizeStrip(strip.controller, 1000);
    strip.controller.updateAllTabModels();
    EXPECT_TRUE(strip.controller.overflowButtonContainerView()->isHidden());
    EXPECT_TRUE(strip.controller.newOverflowMenu()->actions().isEmpty());
}

TEST(WTTabsListViewControllerTest, CellsAreFilledFromTheTabModels) {
    Strip strip(QStringLiteral("Flat"), 3, 700);
    // Set on the model only. The cell learns of it when the strip is updated.
    strip.delegate.models[1]->setSelected(true);
    auto content = std::make_unique<QObject>();
    // An index that does not match the tab's position, which the update has to replace with 2.
    strip.delegate.models[2]->setIndex(99);
    strip.controller.updateAllTabModels();
    // Fetched after the update, because updating makes cells anew and older pointers may no longer
    // be valid.
    const QList<ZRListItem*> items = strip.controller.listView()->items();
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(strip.delegate.models[2]->index(), 2u) << "indexes are renumbered as cells are made";
    auto* second = qobject_cast<WTTabListItem*>(items[1]);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->title(), strip.delegate.models[1]->title());
    EXPECT_TRUE(second->isSelected());
    EXPECT_FALSE(second->isFirst());
    EXPECT_TRUE(qobject_cast<WTTabListItem*>(items[0])->isFirst());
    EXPECT_TRUE(qobject_cast<WTTabListItem*>(items[2])->isLast());
    EXPECT_EQ(second->tabsListViewController(), &strip.controller);
    // Three tabs of 221 take 663 of the 700, so they keep their full width and are not stretched
    // over the rest.
    EXPECT_EQ(second->geometry().width(), 221);

    // Clicks on the close button report the tab's index.
    ASSERT_NE(second->closeButton(), nullptr);
    second->closeButton()->click();
    EXPECT_EQ(strip.delegate.closed, std::vector<std::uint64_t>{1});

    // These handlers are called directly, as the list view would call them, so no mouse events or
    // exposed window are needed.
    strip.controller.listViewItemWasMiddleClickedAtIndex(*strip.controller.listView(), 2);
    strip.controller.listViewEmptyAreaWasDoubleClicked(*strip.controller.listView());
    // The list keeps the 1 from the close button and gains the 2 from the middle click.
    EXPECT_EQ(strip.delegate.closed, (std::vector<std::uint64_t>{1, 2}));
    EXPECT_EQ(strip.delegate.newTabRequests, 1);
    // The address is compared: the menu has to be the delegate's own, passed through by the
    // controller.
    EXPECT_EQ(
        strip.controller.listViewContextMenuForItemsAtIndexes(*strip.controller.listView(), ZRIndexSet{0}),
        &strip.delegate.contextMenu);
}

TEST(WTTabsListViewControllerTest, RenamingShowsLineFeedsAsSpacesAndStoresTheEdit) {
    Strip strip(QStringLiteral("Flat"), 2, 600);
    // The field editor holds a single line, so a title with a line feed needs converting before it
    // is shown.
    strip.delegate.models[1]->setTitle(QStringLiteral("two\nlines"));
    strip.controller.updateAllTabModels();
    auto* item = qobject_cast<WTTabListItem*>(strip.controller.listView()->items().at(1));
    ASSERT_NE(item, nullptr);

    strip.controller.beginEditingTabTitleAtIndexInRect(*item, 1, QRectF(240, 4, 190, 13));
    QLineEdit* field = strip.controller.fieldEditor();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(), QStringLiteral("two lines"));
    EXPECT_EQ(field->geometry(), QRect(238, 2, 194, 17)) << "the title's rectangle grown by 2 on every side";
    EXPECT_EQ(strip.controller.editingIndex(), 1u);

    field->setText(QStringLiteral("renamed.py"));
    // Ending the edit writes the text to the model and removes the field, so `field` must not be
    // used from here on.
    strip.controller.stopEditing();
    EXPECT_EQ(strip.controller.fieldEditor(), nullptr);
    EXPECT_EQ(strip.delegate.models[1]->title(), QStringLiteral("renamed.py"));
}

TEST(WTTabsListViewControllerTest, DoubleClickOnATitleStartsRenamingOnlyWhenAllowed) {
    // Declared before the strip, so it is destroyed after it. A QWidget deletes its children, and
    // the strip's view becomes one below.
    QWidget window;
    Strip strip(QStringLiteral("Flat"), 2, 600);
    // Qt hides a widget when its parent changes, so this comes before window.show(), which shows
    // the children too.
    strip.controller.view()->setParent(&window);
    window.resize(600, 21);
    window.show();
    // The simulated clicks need a window that is really on screen, so the test stops if it does
    // not appear within 10 seconds.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 10000));
    sizeStrip(strip.controller, 600);
    strip.controller.updateAllTabModels();
    WTTabsListView* list = strip.controller.listView();

    // With two tabs of 221 in 600 nothing is squeezed, so the second tab starts at x = 221 and
    // this point is 60 into it.
    const QPoint onTitle(221 + 60, 10); // inside the second tab's title rectangle
    QTest::mouseDClick(list, Qt::LeftButton, {}, onTitle);
    EXPECT_EQ(strip.controller.fieldEditor(), nullptr) << "title editing is off by default";

    strip.controller.setAllowsTabTitleEditing(true);
    // The two cases that must not open an editor come before the one that does, as an open editor
    // would spoil their checks.
    QTest::mouseDClick(list, Qt::LeftButton, {}, QPoint(221 + 10, 10)); // on the close button area
    EXPECT_EQ(strip.controller.fieldEditor(), nullptr);
    QTest::mouseDClick(list, Qt::LeftButton, {}, onTitle);
    ASSERT_NE(strip.controller.fieldEditor(), nullptr);
    EXPECT_EQ(strip.controller.fieldEditor()->text(), strip.delegate.models[1]->title());
    EXPECT_EQ(strip.controller.editingIndex(), 1u);
}

TEST(WTTabsListViewControllerTest, ClickingATabSelectsItThroughTheDelegate) {
    // A delegate that reloads the strip on selection, as the tabbed window does.
    struct ReloadingDelegate : FakeTabsDelegate {
        // Not owned. It has to be set before the first click, since the handler below uses it
        // without a check.
        WTTabsListViewController* strip = nullptr;
        void tabsViewControllerDidSelectTabModelAtIndex(WTTabsListViewController& c,
                                                        std::uint64_t index) override {
            FakeTabsDelegate::tabsViewControllerDidSelectTabModelAtIndex(c, index);
            for (std::uint64_t i = 0; i < models.size(); ++i)
                models[i]->setSelected(i == index);
            // Runs while the click is still being handled and renews the cells, so the strip must
            // not rely on the clicked cell once the delegate returns.
            strip->updateAllTabModels();
        }
    };
    QWidget window;
    // The order of these locals matters: the controller goes first, while its delegate and the
    // window that is its view's parent still exist.
    ReloadingDelegate delegate;
    delegate.addTabs(3);
    WTTabsListViewController controller;
    delegate.strip = &controller;
    controller.setDelegate(&delegate);
    controller.useStyleNamed(QStringLiteral("Flat"));
    controller.listView()->setOrientation(1);
    controller.view()->setParent(&window);
    window.resize(700, 21);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 10000));
    sizeStrip(controller, 700);
    controller.updateAllTabModels();

    // The second tab covers x from 221 to 442, so 321 is well inside it.
    QTest::mouseClick(controller.listView(), Qt::LeftButton, {}, QPoint(221 + 100, 10));
    EXPECT_EQ(delegate.selected, std::vector<std::uint64_t>{1});
    ASSERT_EQ(controller.listView()->items().size(), 3);
    // The cells are read again after the click, because the delegate's update has renewed them.
    EXPECT_TRUE(qobject_cast<WTTabListItem*>(controller.listView()->items().at(1))->isSelected());
    EXPECT_FALSE(qobject_cast<WTTabListItem*>(controller.listView()->items().at(0))->isSelected());
}
