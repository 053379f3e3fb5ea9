// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "TabStripFixture.h"

#include "platform/MainWindowState.h"
#include "platform/NotificationCenter.h"
#include "toolkit/tabs/WTTabListItem.h"
#include "toolkit/tabs/WTTabListItemFlatStyleButtons.h"
#include "toolkit/tabs/WTTabListItemStyleFlat.h"
#include "toolkit/tabs/WTTabsListView.h"
#include "toolkit/utils/ZRUtilities.h"

#include <QApplication>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

using namespace tabstriptest;

namespace {

// Tests the tab strip's cells, its list view and the Flat style, mostly by painting a widget into
// an image and comparing pixels with known greys. Many colours depend on whether the window is the
// main one, so tests that need a certain state bring a window to the front with activate and stop
// if that fails. FlatStripWindow builds the usual set-up of a window, a delegate with fake tabs
// and a controller. After a model changes, updateAllTabModels has to run before the cells are
// examined.
QImage render(QWidget& widget) {
    QImage image(widget.size(), QImage::Format_ARGB32);
    // A colour the strip does not use, so that spots left unpainted stand out from its greys.
    image.fill(Qt::magenta);
    // With DrawChildren as the only flag, the window background is not filled in first; what shows
    // is what the widgets paint.
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// Makes the window main and returns whether that worked. It waits up to 10 seconds for the window
// to be exposed, then polls up to 1000 times, 10 ms apart, because activation is up to the window
// system and arrives later. Callers assert on the result, as the colours checked next would
// otherwise be those of the other state.
bool activate(QWidget& w) {
    if (!QTest::qWaitForWindowExposed(&w, 10000))
        return false;
    w.activateWindow();
    for (int waited = 0; waited < 10000 && !platform::isMainWindow(&w); waited += 10)
        QTest::qWait(10);
    return platform::isMainWindow(&w);
}

// A Flat strip in a window of its own.
struct FlatStripWindow {
    // Destroyed in reverse order: the controller goes before the delegate it points to, and the
    // window that holds its view goes last.
    QWidget window;
    FakeTabsDelegate delegate;
    WTTabsListViewController controller;

    explicit FlatStripWindow(int tabs) {
        // The tabs, the delegate and the style must be in place before updateAllTabModels at the
        // end, which builds the cells from them. The view gets its size before that too.
        delegate.addTabs(tabs);
        controller.setDelegate(&delegate);
        controller.useStyleNamed(QStringLiteral("Flat"));
        controller.listView()->setOrientation(1);
        controller.view()->setParent(&window);
        window.resize(700, 21);
        window.show();
        sizeStrip(controller, 700);
        controller.updateAllTabModels();
    }
    // The index must be valid, as at() does not accept one out of range. The result is null if the
    // cell is of another class.
    WTTabListItem* item(int i) { return qobject_cast<WTTabListItem*>(controller.listView()->items().at(i)); }
};

} // namespace

TEST(WTTabListItemTest, FlatGeometry) {
    FlatStripWindow strip(1);
    WTTabListItem* item = strip.item(0);
    ASSERT_NE(item, nullptr);
    // The title runs from x 21 to 95, leaving 5 free at the right: 100 - 5 - 21 = 74. Without the
    // close button it starts at 5 and gains those 16, giving 90.
    EXPECT_EQ(item->titleRectForBounds(QRectF(0, 0, 100, 21)), QRectF(21, 4.5, 74, 13));
    item->setShowsCloseButton(false);
    EXPECT_EQ(item->titleRectForBounds(QRectF(0, 0, 100, 21)), QRectF(5, 4.5, 90, 13));
    // The close button's place is fixed: bounds of 300 by 40 give the same rectangle as a normal
    // cell.
    EXPECT_EQ(item->closeButtonRectForBounds(QRectF(0, 0, 300, 40)), QRectF(5, 5, 12, 13));
    EXPECT_EQ(item->progressIndicatorRectForBounds(QRectF(0, 0, 100, 21)), QRectF());
    // The origin moves to the middle of the pixel it falls in, 1.7 to 1.5 and 2.2 to 2.5, and the
    // size is rounded to whole pixels, 10.4 to 10 and 20.6 to 21.
    EXPECT_EQ(item->borderRectForBounds(QRectF(1.7, 2.2, 10.4, 20.6)), QRectF(1.5, 2.5, 10, 21));

    WTTabsListViewController* controller = item->tabsListViewController();
    ASSERT_NE(controller->listItemStyle(), nullptr);
    EXPECT_EQ(controller->listItemStyle()->preferredTabItemFixedExtent(), 21.0);
    EXPECT_EQ(controller->listItemStyle()->titleFont().pixelSize(), 10);

    WTTabListItem loose;
    EXPECT_EQ(loose.titleRectForBounds(QRectF(0, 0, 100, 21)), QRectF()) << "no controller, no geometry";
    EXPECT_EQ(loose.reuseIdentifier(), QStringLiteral("WTTabListItem"));
}

TEST(WTTabListItemTest, CloseButtonIsMadeOnceAndLaidOut) {
    FlatStripWindow strip(1);
    WTTabListItem* item = strip.item(0);
    QAbstractButton* button = item->closeButton();
    ASSERT_NE(button, nullptr);
    // A second call returns the same button, so asking for it repeatedly does not pile up children
    // in the cell.
    EXPECT_EQ(item->closeButton(), button);
    EXPECT_NE(qobject_cast<WTTabListItemFlatStyleCloseButton*>(button), nullptr);
    item->layoutSubviews();
    EXPECT_EQ(button->geometry(), QRect(5, 5, 12, 13));
}

TEST(WTTabListItemTest, FlatLooksFollowTheWindowAndTheSelection) {
    FlatStripWindow strip(3);
    strip.delegate.models[0]->setSelected(true);
    // Selecting the model is not enough; the cells take the new state over in this update.
    strip.controller.updateAllTabModels();
    ASSERT_TRUE(activate(strip.window));

    const QImage selected = render(*strip.item(0));
    EXPECT_EQ(QColor(selected.pixel(100, 0)), ZRColorFromRGBValue(0x777777)) << "top line";
    EXPECT_EQ(QColor(selected.pixel(220, 10)), ZRColorFromRGBValue(0x777777)) << "trailing separator";
    EXPECT_GT(qGray(selected.pixel(150, 2)), qGray(selected.pixel(150, 19))) << "light at the top";
    const QImage other = render(*strip.item(1));
    EXPECT_EQ(QColor(other.pixel(100, 0)), ZRColorFromRGBValue(0x7A7A7A));

    auto* close = qobject_cast<WTTabListItemFlatStyleCloseButton*>(strip.item(0)->closeButton());
    ASSERT_NE(close, nullptr);
    // Asking for a redraw also brings the close button's selected flag and image up to date.
    strip.item(0)->setNeedsDisplay(true);
    EXPECT_TRUE(close->isSelected());
    // Equal cache keys mean that both images share the same data, a stricter test than equal
    // pixels.
    EXPECT_EQ(close->image().cacheKey(), close->selectedImage().cacheKey());

    // Another window becomes main.
    QWidget other_window;
    other_window.resize(100, 100);
    other_window.show();
    ASSERT_TRUE(activate(other_window));
    EXPECT_EQ(QColor(render(*strip.item(0)).pixel(100, 0)), ZRColorFromRGBValue(0xAAAAAA));
    // The tab is still selected, yet the button shows its plain image for a window that is not
    // main: the window's state goes before the selection.
    EXPECT_EQ(close->image().cacheKey(), close->nonMainNormalImage().cacheKey());
    auto* overflow = qobject_cast<WTTabListItemFlatStyleOverflowButton*>(strip.controller.overflowButton());
    ASSERT_NE(overflow, nullptr);
    EXPECT_EQ(overflow->image().cacheKey(), overflow->nonMainNormalImage().cacheKey());
}

TEST(WTTabListItemTest, TheLastCellOfASquishedStripHasNoSeparator) {
    FlatStripWindow strip(1);
    WTTabListItem* item = strip.item(0);
    // Sets the width so that the trailing separator, if drawn, falls in column 99.
    item->resize(100, 21);
    item->setLast(true);
    item->setSquished(true);
    EXPECT_NE(QColor(render(*item).pixel(99, 10)), ZRColorFromRGBValue(0xAAAAAA));
    item->setSquished(false);
    const QImage withSeparator = render(*item);
    const QColor line = QColor(withSeparator.pixel(99, 10));
    // The window is not forced to be main here, so the separator may have the grey of either state
    // for an unselected tab.
    EXPECT_TRUE(line == ZRColorFromRGBValue(0xAAAAAA) || line == ZRColorFromRGBValue(0x7A7A7A));
}

TEST(WTTabListItemTest, ACloseButtonOutsideAWindowKeepsItsImage) {
    WTTabListItemFlatStyleCloseButton button;
    const qint64 before = button.image().cacheKey();
    // Outside a window there is no main state to choose an image by, so selecting the button
    // leaves the normal one in place.
    button.setSelected(true);
    EXPECT_EQ(button.image().cacheKey(), before);
    EXPECT_EQ(before, button.normalImage().cacheKey());
}

TEST(WTTabListItemTest, ChangeNotificationsRedrawOnlyTheCellOfThatContent) {
    class CountingItem : public WTTabListItem {
    public:
        int paints = 0;

    protected:
        void paintEvent(QPaintEvent* e) override {
            // Counts first and then paints as usual, so the cell behaves like a normal one.
            ++paints;
            WTTabListItem::paintEvent(e);
        }
    };
    QWidget window;
    auto* item = new CountingItem;
    item->setParent(&window);
    item->resize(100, 21);
    window.resize(100, 21);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 10000));
    QObject content;
    item->setRepresentedObject(&content);
    // Lets paints still pending from showing the window happen now; otherwise they would be
    // counted as a response to the notification.
    QCoreApplication::processEvents();
    const int before = item->paints;

    WTTabModel stranger;
    stranger.setRepresentedObject(new QObject);
    // The sender is a model with other content, so the cell has to compare the content and not
    // redraw for every notification of this name.
    platform::NotificationCenter::instance().post(WTTabModelDidChangeNotification, &stranger);
    QCoreApplication::processEvents();
    EXPECT_EQ(item->paints, before);

    WTTabModel owner;
    owner.setRepresentedObject(&content);
    platform::NotificationCenter::instance().post(WTTabModelDidChangeNotification, &owner);
    // A repaint is scheduled and not done at once, so the test waits until the count rises.
    EXPECT_TRUE(QTest::qWaitFor([&] { return item->paints > before; }, 10000));
    // The content is a local object, so the model must give it up before it is destroyed.
    owner.takeRepresentedObject();
}

TEST(WTTabsListViewTest, TopBorderFollowsTheMainState) {
    QWidget window;
    window.resize(200, 21);
    auto* list = new WTTabsListView(&window);
    list->setGeometry(0, 0, 200, 21);
    // Both backgrounds are white, so a change of the top row between the two states can come only
    // from the border.
    list->setBackgroundColor(Qt::white);
    list->setNonMainBackgroundColor(Qt::white);
    window.show();
    EXPECT_EQ(QColor(render(*list).pixel(50, 0)), QColor(Qt::white)) << "no border unless wanted";
    list->setWantsTopBorder(true);
    ASSERT_TRUE(activate(window));
    EXPECT_EQ(QColor(render(*list).pixel(50, 0)), ZRColorFromRGBValue(0x7A7A7A));
    QWidget other;
    other.resize(50, 50);
    other.show();
    ASSERT_TRUE(activate(other));
    EXPECT_EQ(QColor(render(*list).pixel(50, 0)), ZRColorFromRGBValue(0xAAAAAA));
}

// The bold title follows the selection alone and the title's grey the window alone, while the
// gradient depends on both. The two line greys of the main window differ by just 3 per channel, so
// they are compared exactly.
TEST(WTTabListItemTest, FlatLookTable) {
    const struct {
        bool main, selected;
        std::uint32_t start, end, line;
        bool bold;
        double grey;
    } rows[] = {
        {true, true, 0xEEEEEE, 0xBBBBBB, 0x777777, true, 0.3},
        {true, false, 0xAAAAAA, 0xBBBBBB, 0x7A7A7A, false, 0.3},
        {false, true, 0xEFEFEF, 0xDDDDDD, 0xAAAAAA, true, 0.6},
        {false, false, 0xCCCCCC, 0xCFCFCF, 0xAAAAAA, false, 0.6},
    };
    for (const auto& row : rows) {
        const auto& look = WTTabListItemStyleFlat::lookFor(row.main, row.selected);
        EXPECT_EQ(look.gradientStart, ZRColorFromRGBValue(row.start));
        EXPECT_EQ(look.gradientEnd, ZRColorFromRGBValue(row.end));
        EXPECT_EQ(look.lineColor, ZRColorFromRGBValue(row.line));
        EXPECT_EQ(look.titleFont.bold(), row.bold);
        EXPECT_EQ(look.titleFont.pixelSize(), 10);
        // QColor keeps channels as 16-bit integers, so 0.3 (19660.5 of 65535) cannot be stored
        // exactly and needs a tolerance.
        EXPECT_NEAR(look.titleColor.redF(), row.grey, 0.001);
    }
}

TEST(WTTabListItemTest, AStyleWithoutCloseButtonsGivesNone) {
    class NoCloseStyle : public WTTabListItemStyle {
    public:
        bool wantsCloseButton() const override { return false; }
        double tabItemExtentForScrollSizeIsPortrait(QSizeF, bool) const override { return 100; }
        double tabItemMinimumExtent() const override { return 50; }
    };
    // The name has to be registered before useStyleNamed can find it. The function given here
    // makes a new style object on each call.
    WTTabsListViewController::registerStyleClassForName([] { return std::make_unique<NoCloseStyle>(); },
                                                        QStringLiteral("NoClose"));
    FakeTabsDelegate delegate;
    delegate.addTabs(1);
    WTTabsListViewController controller;
    controller.setDelegate(&delegate);
    controller.useStyleNamed(QStringLiteral("NoClose"));
    controller.listView()->setOrientation(1);
    controller.view()->show();
    sizeStrip(controller, 300);
    controller.updateAllTabModels();
    ASSERT_EQ(controller.listView()->items().size(), 1);
    auto* item = qobject_cast<WTTabListItem*>(controller.listView()->items().first());
    EXPECT_EQ(item->closeButton(), nullptr);
    // Looks for any kind of button, so a plain one put in as a substitute would be found too.
    EXPECT_TRUE(item->findChildren<QAbstractButton*>().isEmpty()) << "nothing is added";

    // A style that wants a close button but makes none gets the plain one.
    WTTabListItem loose;
    QAbstractButton* plain = loose.closeButton();
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(qobject_cast<WTTabListItemFlatStyleCloseButton*>(plain), nullptr);
    // The cell is the parent, so the button is deleted together with it.
    EXPECT_EQ(plain->parentWidget(), &loose);
}

TEST(WTTabListItemTest, ALongTitleIsCutAtTheEnd) {
    FlatStripWindow strip(1);
    // 200 wide letters are far more than the title rectangle can hold at a font size of 10 pixels.
    strip.delegate.models[0]->setTitle(QString(200, QLatin1Char('W')));
    strip.controller.updateAllTabModels();
    WTTabListItem* item = strip.item(0);
    const QImage longTitle = render(*item);
    // Set on the cell and not on the model, so nothing but the text differs between the two
    // images.
    item->setTitle(QString());
    const QImage noTitle = render(*item);
    // Beyond the title rectangle the two look the same: the text stops inside it.
    const QRectF title = item->titleRectForBounds(QRectF(item->rect()));
    // The copied area reaches past the cell's right edge. QImage::copy fills the part outside with
    // transparent pixels, the same in both images, so it does not affect the comparison.
    EXPECT_EQ(longTitle.copy(QRect(static_cast<int>(title.right()) + 1, 0, item->width(), item->height())),
              noTitle.copy(QRect(static_cast<int>(title.right()) + 1, 0, item->width(), item->height())));
    EXPECT_NE(longTitle.copy(title.toRect()), noTitle.copy(title.toRect())) << "the title is drawn";
}
