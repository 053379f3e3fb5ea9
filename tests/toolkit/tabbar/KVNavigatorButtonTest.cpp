// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "toolkit/tabbar/KVNavTabBarItem.h"
#include "toolkit/tabbar/KVTabBarFilesystemButtonCell.h"
#include "toolkit/tabbar/ZRTabBar.h"
#include "toolkit/tabbar/ZRTabBarController.h"
#include "toolkit/utils/ZRUtilities.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Tests navigator tab buttons from three sides. Items made by makeNavigatorItem are checked for
// what they hand to their button, colours and geometry are read from static functions of the cell
// classes, and drawing is checked by painting a cell into a transparent 28 by 22 image, or
// grabbing a whole button, and reading pixels back. A tab bar and a tab bar controller come in
// where width, state and highlight depend on them. The painted images are premultiplied, which
// matters wherever a translucent pixel is read.
QImage blank() {
    QImage image(28, 22, QImage::Format_ARGB32_Premultiplied);
    // A new QImage of a given size has uninitialised pixels, so the fill is needed before two
    // blank images can compare equal.
    image.fill(Qt::transparent);
    return image;
}

// Drops the alpha byte so that a pixel compares with a 0xRRGGBB literal. The stored value is
// premultiplied, so it is the plain colour only where alpha is 255.
QRgb opaque(const QImage& image, int x, int y) {
    return image.pixel(x, y) & 0xFFFFFF;
}

// Whether a pixel is the colour within a rounding step or two per channel.
bool near(QRgb pixel, std::uint32_t rgb) {
    const QColor a = QColor::fromRgb(pixel);
    const QColor b = QColor::fromRgb(QRgb(rgb));
    // With a limit of 3, a wanted 0xAA accepts 0xA7 to 0xAD in each channel. Alpha takes no part,
    // because fromRgb ignores it.
    return std::abs(a.red() - b.red()) <= 3 && std::abs(a.green() - b.green()) <= 3 &&
           std::abs(a.blue() - b.blue()) <= 3;
}

TEST(NavigatorItems, ButtonsCarryNoTextButTheTitleAsToolTipAndAre28Wide) {
    auto item = KVNavTabBarItem::makeNavigatorItem(QStringLiteral("Files"),
                                                   std::make_unique<KVTabBarFilesystemButtonCell>());
    EXPECT_EQ(item->title(), QStringLiteral("Files"));
    EXPECT_EQ(item->button()->toolTip(), QStringLiteral("Files"));
    EXPECT_EQ(item->button()->text(), QStringLiteral("Button"));
    // A later title does not reach the button as text: the placeholder seen above gives way to an
    // empty string.
    item->setTitle(QStringLiteral("Renamed"));
    EXPECT_EQ(item->button()->text(), QString());

    // As the panes make them: the icon cell's title decides the width.
    ZRTabBar bar;
    bar.resize(200, 22);
    std::vector<std::shared_ptr<KVNavTabBarItem>> items;
    for (const char* title : {"Files", "Stack", "Breakpoints"}) {
        items.push_back(KVNavTabBarItem::makeNavigatorItem(QString::fromLatin1(title),
                                                           std::make_unique<KVTabBarFilesystemButtonCell>()));
        // The bar lays out the buttons that are its children, so each one must be parented to it
        // before layoutSubviews runs.
        items.back()->button()->setParent(&bar);
    }
    bar.layoutSubviews();
    for (const auto& navItem : items)
        EXPECT_EQ(navItem->button()->width(), 28);
    // Three buttons take 3 * 28 = 84 of the 200, which would leave 58 on each side; the expected
    // group starts one pixel further left, at 57.
    EXPECT_EQ(items[0]->button()->x(), 57);
}

TEST(NavigatorItems, TheButtonDrawsNoTitleText) {
    // The same cell with and without a title on the button paints the same pixels.
    auto item = KVNavTabBarItem::makeNavigatorItem(QStringLiteral("Files"),
                                                   std::make_unique<KVTabBarFilesystemButtonCell>());
    item->button()->resize(28, 22);
    const QImage withButtonTitle = item->button()->grab().toImage();
    // The text is set on the button itself, past the item, so a cell that drew its button's text
    // would now give different pixels.
    item->button()->setText(QStringLiteral("Something long"));
    EXPECT_EQ(item->button()->grab().toImage(), withButtonTitle);
}

// In the main window the highlight darkens each colour by 0x11 per channel. In another window the
// colours ignore it, and only the shadow still tells the two states apart. In each row the stroke
// is 0x11 darker than the gradient's start.
TEST(NavigatorCells, IconColoursFollowTheWindowAndHighlight) {
    struct Case {
        bool main, highlighted;
        std::uint32_t start, end, stroke;
        bool shadow;
    } cases[] = {
        {true, true, 0x666666, 0x888888, 0x555555, true},
        {true, false, 0x777777, 0x999999, 0x666666, false},
        {false, true, 0xAAAAAA, 0xCCCCCC, 0x999999, true},
        {false, false, 0xAAAAAA, 0xCCCCCC, 0x999999, false},
    };
    for (const Case& c : cases) {
        // Bools are streamed as words, so a failure in the second row is reported under
        // "truefalse".
        SCOPED_TRACE(testing::Message() << c.main << c.highlighted);
        const ZRGradient& g = KVTabBarButtonCell::iconGradientForMainHighlighted(c.main, c.highlighted);
        EXPECT_EQ(g.startingColor(), ZRColorFromRGBValue(c.start));
        EXPECT_EQ(g.endingColor(), ZRColorFromRGBValue(c.end));
        EXPECT_EQ(KVTabBarButtonCell::iconStrokeColorForMainHighlighted(c.main, c.highlighted),
                  ZRColorFromRGBValue(c.stroke));
        const auto shadow = KVTabBarButtonCell::iconShadowForMainHighlighted(c.main, c.highlighted);
        ASSERT_EQ(shadow.has_value(), c.shadow);
        // Two rows expect no shadow at all, and an empty optional must not be dereferenced.
        if (shadow) {
            EXPECT_EQ(shadow->blurRadius, 2.0);
            EXPECT_EQ(shadow->offset, QPointF(0, -1));
            EXPECT_NEAR(shadow->color.alphaF(), 0.6, 1e-6);
        }
    }
}

TEST(NavigatorCells, FolderAndShadeGeometryForAStandardButton) {
    QImage image = blank();
    QPainter painter(&image);
    const auto shape = KVTabBarFilesystemButtonCell::folderShapeForFrame(painter, QRectF(0, 0, 28, 22));
    // The body's centre is (14.5, 11.5), half a pixel past the frame's centre (14, 11). Half-pixel
    // edges put a one-pixel line in the middle of a pixel column instead of across two. The tab is
    // half the body's width, and the step lies 2 below the top edge.
    EXPECT_EQ(shape.body, QRectF(8.5, 6.5, 12, 10));
    EXPECT_EQ(shape.tab, QRectF(8.5, 6.5, 6, 1));
    EXPECT_DOUBLE_EQ(shape.stepY, 8.5);
    const QRectF f(ZRAlignPointToPixelCenter(painter, QPointF(0, 0)), QSizeF(28, 22));
    // The two ovals are centred 29 apart, evenly about x 14, the middle of the button: (-0.5 +
    // 28.5) / 2 = 14.
    EXPECT_DOUBLE_EQ(KVTabBarButtonCell::leftOvalRectForBounds(f).center().x(), -0.5);
    EXPECT_DOUBLE_EQ(KVTabBarButtonCell::rightOvalRectForBounds(f).center().x(), 28.5);
}

TEST(NavigatorCells, TheBezelIsDrawnOnlyWhenOnInTheWindowsColours) {
    KVTabBarFilesystemButtonCell cell;
    {
        QImage off = blank();
        QPainter painter(&off);
        cell.drawBezelWithFrame(painter, QRectF(0, 0, 28, 22), true);
        painter.end();
        EXPECT_EQ(off, blank());
    }
    // Nothing was drawn while the state was off; the same cell is now switched on and keeps that
    // state for both draws below.
    cell.setState(1);
    const auto draw = [&](bool main) {
        QImage on = blank();
        QPainter painter(&on);
        cell.drawBezelWithFrame(painter, QRectF(0, 0, 28, 22), main);
        return on;
    };
    const QImage mainImage = draw(true);
    const QImage otherImage = draw(false);
    for (const QImage& on : {mainImage, otherImage}) {
        // The opaque side lines at x 0.5 and 27.5 fill columns 0 and 27; between them the
        // bezel is translucent.
        EXPECT_EQ(qAlpha(on.pixel(0, 11)), 255);
        EXPECT_EQ(qAlpha(on.pixel(27, 11)), 255);
        for (int x = 1; x < 27; ++x)
            EXPECT_LT(qAlpha(on.pixel(x, 11)), 255) << x;
        // The middle is the bezel gradient at alpha 0x7F.
        EXPECT_NEAR(qAlpha(on.pixel(14, 11)), 0x7F, 2);
        // The edge shade darkens the pixels just inside the side line.
        EXPECT_LT(qRed(on.pixel(1, 11)) * 255 / qAlpha(on.pixel(1, 11)),
                  qRed(on.pixel(14, 11)) * 255 / qAlpha(on.pixel(14, 11)));
    }
    // The main window's lines and bezel are the darker ones.
    EXPECT_LT(qRed(mainImage.pixel(0, 11)), qRed(otherImage.pixel(0, 11)));
    // Both pixels have an alpha near 0x7F, so their stored, premultiplied values can be compared
    // without dividing the alpha out.
    EXPECT_LT(qRed(mainImage.pixel(14, 11)), qRed(otherImage.pixel(14, 11)));
    // Half way down the bezel is at its middle stop: 0xBB for the main window, 0xCC else.
    EXPECT_NEAR(qRed(mainImage.pixel(14, 11)) * 255 / qAlpha(mainImage.pixel(14, 11)), 0xBB, 4);
    // Multiplying by 255 and dividing by alpha undoes the premultiplication. Grey 0xCC (204) at
    // alpha 127 is stored as about 102, and 102 * 255 / 127 gives 204 again; the tolerance of 4
    // covers the rounding.
    EXPECT_NEAR(qRed(otherImage.pixel(14, 11)) * 255 / qAlpha(otherImage.pixel(14, 11)), 0xCC, 4);
}

TEST(NavigatorCells, TheFolderIsStrokedInTheInactiveColourWhateverTheHighlight) {
    KVTabBarFilesystemButtonCell cell;
    for (bool highlighted : {false, true}) {
        // Both rounds must give the same stroke, since the two rows for a window that is not main
        // share 0x999999 in the colour table above.
        cell.setHighlighted(highlighted);
        QImage image = blank();
        QPainter painter(&image);
        cell.drawInteriorWithFrame(painter, QRectF(0, 0, 28, 22), false);
        painter.end();
        // The body's left edge at x 8.5, half way down, carries the stroke colour.
        EXPECT_EQ(opaque(image, 8, 14), 0x999999u) << highlighted;
        // Column 3 is well left of the folder's edge in column 8. It stays transparent, so the
        // interior pass paints no background of its own.
        EXPECT_EQ(qAlpha(image.pixel(3, 14)), 0) << highlighted;
    }
}

TEST(NavigatorCells, TheSelectedNavigatorButtonShowsTheBezelAndTheHighlight) {
    ZRTabBarController controller;
    std::vector<std::unique_ptr<ZRViewController>> panes;
    QList<ZRViewController*> list;
    for (const char* title : {"Files", "Stack"}) {
        auto pane = std::make_unique<ZRViewController>();
        pane->setTitle(QString::fromLatin1(title));
        pane->setTabBarItem(KVNavTabBarItem::makeNavigatorItem(
            pane->title(), std::make_unique<KVTabBarFilesystemButtonCell>()));
        // The pointer has to be taken before the move below, which leaves pane empty.
        list.append(pane.get());
        panes.push_back(std::move(pane));
    }
    // Handing over the list also selects the first pane, so no click is needed before the states
    // are read.
    controller.setViewControllers(list);
    ZRTabBarButton* first = controller.tabBarItems()[0]->button();
    ZRTabBarButton* second = controller.tabBarItems()[1]->button();
    EXPECT_EQ(first->cell()->state(), 1);
    EXPECT_TRUE(first->cell()->isHighlighted());
    EXPECT_EQ(second->cell()->state(), 0);
    // Equal sizes keep the comparison below about the drawing: images of different sizes would be
    // unequal anyway. The differing titles do not matter either, as these buttons draw no title.
    first->resize(28, 22);
    second->resize(28, 22);
    const QImage selected = first->grab().toImage();
    const QImage plain = second->grab().toImage();
    EXPECT_NE(selected, plain);
    // Offscreen the window is not main: the side line is drawn in the lighter colour.
    EXPECT_TRUE(near(selected.pixel(0, 11), 0xAAAAAA) || qRed(selected.pixel(0, 11)) > 0x99)
        << std::hex << selected.pixel(0, 11);
}

} // namespace

namespace {

TEST(NavigatorItems, APressedButtonDrawsHighlightedUntilReleased) {
    auto item = KVNavTabBarItem::makeNavigatorItem(QStringLiteral("Files"),
                                                   std::make_unique<KVTabBarFilesystemButtonCell>());
    ZRTabBarButton* button = item->button();
    button->resize(28, 22);
    EXPECT_FALSE(button->isCellHighlighted());
    // The signals are emitted by hand, so only the slots connected to them run; no mouse event is
    // involved.
    Q_EMIT button->pressed();
    EXPECT_TRUE(button->cell()->isHighlighted());
    Q_EMIT button->released();
    EXPECT_FALSE(button->cell()->isHighlighted());
    // This highlight outlasts a press. Release returns the cell to it instead of clearing the
    // flag: off in the first round, where it was never set, and on here.
    button->setCellHighlighted(true);
    Q_EMIT button->pressed();
    Q_EMIT button->released();
    EXPECT_TRUE(button->cell()->isHighlighted()); // the selected button stays highlighted
}

} // namespace
