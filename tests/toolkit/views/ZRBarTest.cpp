// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "toolkit/views/ZRBar.h"
#include "toolkit/utils/ZRUtilities.h"
#include "toolkit/views/ZRDraggableBar.h"

#include <QApplication>
#include <QImage>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Checks how ZRBar draws its top border, bevels and gradient depending on whether its window is
// the main one, and how a draggable bar moves its window. HighlightedBar turns two virtual queries
// into plain fields and counts paints, and renderBar draws a bar into an image whose pixels are
// then compared. TwoWindows shows two windows with a bar each, so that activating one takes the
// main state from the other. The standard colours come from awakeFromNib, which has to run before
// a render that expects them.
class HighlightedBar : public ZRBar {
public:
    using ZRBar::ZRBar;
    bool highlighted = false;
    bool topBorder = true;
    int paints = 0;
    bool isHighlighted() const override { return highlighted; }
    bool shouldDrawTopBorder() const override { return topBorder; }

protected:
    void paintEvent(QPaintEvent* e) override {
        ++paints;
        ZRBar::paintEvent(e);
    }
};

QImage renderBar(ZRBar& bar) {
    QImage image(bar.size(), QImage::Format_ARGB32);
    // Magenta is none of the colours given to the bars, so a pixel that keeps it was not painted.
    image.fill(Qt::magenta);
    // DrawChildren alone leaves out the window background, which would otherwise cover the
    // magenta.
    bar.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

QRgb rgb(std::uint32_t packed) {
    return ZRColorFromRGBValue(packed).rgb();
}

// Two windows, each holding one bar, shown and activated in turn.
struct TwoWindows {
    QWidget first;
    QWidget second;
    // The windows own the bars as their parents. They must be declared before the bars, whose
    // initialisers take their addresses.
    HighlightedBar* firstBar = new HighlightedBar(&first);
    HighlightedBar* secondBar = new HighlightedBar(&second);

    TwoWindows() {
        for (QWidget* w : {&first, &second}) {
            w->resize(200, 40);
            new QVBoxLayout(w);
        }
        for (ZRBar* bar : {static_cast<ZRBar*>(firstBar), static_cast<ZRBar*>(secondBar)}) {
            bar->awakeFromNib();
            // Relies on the loop above having given each window a layout; layout() would be null
            // otherwise.
            bar->parentWidget()->layout()->addWidget(bar);
            bar->setFixedHeight(22);
        }
        first.show();
        second.show();
    }

    // Activation is asynchronous, so this polls in steps of 10 ms for up to 10 seconds. It returns
    // false if the window is not exposed or does not become active in time, and callers assert on
    // the result.
    static bool activate(QWidget& w) {
        if (!QTest::qWaitForWindowExposed(&w, 10000))
            return false;
        w.activateWindow();
        for (int waited = 0; waited < 10000 && QApplication::activeWindow() != &w; waited += 10)
            QTest::qWait(10);
        return QApplication::activeWindow() == &w;
    }
};

} // namespace

TEST(ZRBarTest, StandardLookHasGradientAndBorderButNoBevels) {
    ZRBar bar;
    bar.awakeFromNib();
    ASSERT_TRUE(bar.mainBgGradient().has_value());
    EXPECT_EQ(*bar.mainBgGradient(), ZRGradientFromRGBValues(0xE1DFDF, 0xC2C1C2));
    // Both ends are the same colour, so the non-main gradient is a flat fill and its rows can be
    // compared exactly.
    EXPECT_EQ(*bar.nonMainBgGradient(), ZRGradientFromRGBValues(0xF4F4F4, 0xF4F4F4));
    EXPECT_EQ(bar.mainTopBorderColor(), ZRColorFromRGBValue(0x9E9E9E));
    EXPECT_EQ(bar.nonMainTopBorderColor(), ZRColorFromRGBValue(0xBBBBBB));
    EXPECT_FALSE(bar.mainTopBevelColor().isValid());
    EXPECT_FALSE(bar.mainBottomBevelColor().isValid());
    EXPECT_FALSE(bar.nonMainTopBevelColor().isValid());
    EXPECT_FALSE(ZRBar().mainBgGradient().has_value()) << "a bar made in code starts bare";
}

TEST(ZRBarTest, DrawsTheNonMainLookOutsideTheMainWindow) {
    ZRBar bar;
    bar.awakeFromNib();
    bar.resize(100, 22);
    const QImage image = renderBar(bar); // no window: not main
    EXPECT_EQ(image.pixel(50, 0), rgb(0xBBBBBB)) << "top border, non-main";
    EXPECT_EQ(image.pixel(50, 10), rgb(0xF4F4F4));
    EXPECT_EQ(image.pixel(50, 21), rgb(0xF4F4F4)) << "no bottom bevel";
}

TEST(ZRBarTest, RowsOfBorderAndBevels) {
    // awakeFromNib is not called, so only the three colours set below are drawn. In a bar 22 high
    // they take row 0, row 1 and row 21.
    ZRBar bar;
    bar.resize(100, 22);
    bar.setNonMainTopBorderColor(Qt::red);
    bar.setNonMainTopBevelColor(Qt::green);
    bar.setNonMainBottomBevelColor(Qt::blue);
    QImage image = renderBar(bar);
    EXPECT_EQ(image.pixel(50, 0), QColor(Qt::red).rgb());
    EXPECT_EQ(image.pixel(50, 1), QColor(Qt::green).rgb());
    EXPECT_EQ(image.pixel(50, 21), QColor(Qt::blue).rgb());
    EXPECT_EQ(image.pixel(50, 10), QColor(Qt::magenta).rgb()) << "no gradient set, nothing drawn";

    HighlightedBar noBorder;
    noBorder.topBorder = false;
    noBorder.resize(100, 22);
    noBorder.setNonMainTopBorderColor(Qt::red);
    noBorder.setNonMainTopBevelColor(Qt::green);
    image = renderBar(noBorder);
    EXPECT_EQ(image.pixel(50, 0), QColor(Qt::magenta).rgb()) << "the top row is left to the gradient";
    // The bevel stays in row 1 when the border is off; it does not move up into the free row.
    EXPECT_EQ(image.pixel(50, 1), QColor(Qt::green).rgb());
}

TEST(ZRBarTest, SwitchesLooksWithTheWindowsMainState) {
    TwoWindows windows;
    ASSERT_TRUE(TwoWindows::activate(windows.first));
    EXPECT_TRUE(windows.firstBar->isInMainWindow());
    EXPECT_FALSE(windows.secondBar->isInMainWindow());
    EXPECT_EQ(renderBar(*windows.firstBar).pixel(50, 0), rgb(0x9E9E9E));
    EXPECT_EQ(renderBar(*windows.secondBar).pixel(50, 0), rgb(0xBBBBBB));

    windows.firstBar->highlighted = true;
    // Row 3 lies below the border and bevel rows, so it shows only the gradient.
    const QRgb highlightedTop = renderBar(*windows.firstBar).pixel(50, 3);
    windows.firstBar->highlighted = false;
    EXPECT_NE(highlightedTop, renderBar(*windows.firstBar).pixel(50, 3))
        << "the highlighted gradient while main";

    // Paints still pending are handled first, so they are not counted as caused by the switch.
    // Rendering a bar also raises its count, which is why the count is read after the renders
    // above.
    QCoreApplication::processEvents();
    const int paintsBefore = windows.firstBar->paints;
    ASSERT_TRUE(TwoWindows::activate(windows.second));
    // Nothing here asks for an update, so the repaint has to follow from the window losing its
    // main state.
    ASSERT_TRUE(QTest::qWaitFor([&] { return windows.firstBar->paints > paintsBefore; }, 10000));
    EXPECT_FALSE(windows.firstBar->isInMainWindow());
    EXPECT_EQ(renderBar(*windows.firstBar).pixel(50, 0), rgb(0xBBBBBB));
    EXPECT_EQ(renderBar(*windows.secondBar).pixel(50, 0), rgb(0x9E9E9E));

    // Non-main ignores the highlighted state.
    windows.firstBar->highlighted = true;
    EXPECT_EQ(renderBar(*windows.firstBar).pixel(50, 10), rgb(0xF4F4F4));
}

TEST(ZRBarTest, DraggingTheBarMovesItsWindow) {
    QWidget window;
    window.resize(200, 60);
    window.move(100, 100);
    auto* bar = new ZRDraggableBar(&window);
    bar->setGeometry(0, 38, 200, 22);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 10000));
    // Read back once the window is exposed, since the window system may not have put it at the
    // requested (100, 100).
    const QPoint origin = window.pos();

    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(20, 10));
    QTest::mouseMove(bar, QPoint(20, 10)); // the same place: nothing moves
    EXPECT_EQ(window.pos(), origin);
    // 10 right and 5 down from the pressed point (20, 10), so the window has to move by just that
    // much.
    QTest::mouseMove(bar, QPoint(30, 15));
    EXPECT_EQ(window.pos(), origin + QPoint(10, 5));
    // The bar has moved with its window, so the pointer is over (20, 10) again.
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(20, 10));
    EXPECT_EQ(window.pos(), origin + QPoint(10, 5));
}
