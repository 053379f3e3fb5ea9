// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "toolkit/views/ZRBezierPathAdditions.h"
#include "toolkit/views/ZREventAdditions.h"
#include "toolkit/views/ZRImageAdditions.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// A 30 × 6 image: columns 0-9 red, 10-19 green, 20-29 blue; rows 0-3 full, 4-5 half alpha.
QImage bandedImage() {
    QImage image(30, 6, QImage::Format_ARGB32);
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 30; ++x) {
            // Colour marks the source column and alpha the source row, so one target pixel tells
            // which slice it was drawn from.
            QColor c = x < 10 ? QColor(Qt::red) : x < 20 ? QColor(Qt::green) : QColor(Qt::blue);
            c.setAlpha(y < 4 ? 255 : 128);
            image.setPixelColor(x, y, c);
        }
    }
    return image;
}

// A new QImage has undefined pixels, so it is filled first. White is none of the band colours,
// which keeps an unpainted pixel from passing as a painted one.
QImage canvas(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(Qt::white);
    return image;
}

} // namespace

TEST(ZRImageAdditionsTest, NinePartStretchKeepsTheSideSlices) {
    QImage target = canvas(200, 6);
    QPainter painter(&target);
    // The insets are in the order top, left, bottom, right. Ten columns are kept on each side, so
    // red fills 0-9 and blue 190-199, and the 10 green columns are stretched over the 180 between
    // them. The pixels checked below lie on both sides of each boundary.
    drawStretchableInRectEdgeInsetsOperationFraction(painter, bandedImage(), QRectF(0, 0, 200, 6),
                                                     {0, 10, 0, 10}, QPainter::CompositionMode_Source, 1.0);
    painter.end();
    EXPECT_EQ(QColor(target.pixel(0, 0)), QColor(Qt::red));
    EXPECT_EQ(QColor(target.pixel(9, 0)), QColor(Qt::red));
    EXPECT_EQ(QColor(target.pixel(10, 0)), QColor(Qt::green));
    EXPECT_EQ(QColor(target.pixel(189, 0)), QColor(Qt::green));
    EXPECT_EQ(QColor(target.pixel(190, 0)), QColor(Qt::blue));
    EXPECT_EQ(QColor(target.pixel(199, 0)), QColor(Qt::blue));
}

TEST(ZRImageAdditionsTest, NinePartRowsArePairedUpsideDown) {
    // Top inset 4, bottom 2: the image's top 4 rows (opaque) go to the 2-row band at the top
    // on screen, its bottom 2 rows (half alpha) are stretched over the 4 rows at the bottom.
    QImage target(30, 12, QImage::Format_ARGB32);
    // Starts at alpha 0, so both 255 and 128 can only come from the drawn image.
    target.fill(Qt::transparent);
    QPainter painter(&target);
    drawStretchableInRectEdgeInsetsOperationFraction(painter, bandedImage(), QRectF(0, 0, 30, 12),
                                                     {4, 0, 2, 0}, QPainter::CompositionMode_Source, 1.0);
    painter.end();
    // The target has 12 rows, so the top band is rows 0-1 and the bottom band rows 8-11; the
    // checks read the first and last row of each. The insets 4 + 2 use up all 6 source rows, so
    // rows 2-7 have no source rows of their own and are not checked.
    EXPECT_EQ(qAlpha(target.pixel(5, 0)), 255);
    EXPECT_EQ(qAlpha(target.pixel(5, 1)), 255);
    EXPECT_EQ(qAlpha(target.pixel(5, 8)), 128);
    EXPECT_EQ(qAlpha(target.pixel(5, 11)), 128);
}

TEST(ZRImageAdditionsTest, TwentyFivePartStretchIgnoresTheCentreOrigin) {
    // Everything but the centre rectangle is fixed, so two results can differ only through that
    // argument.
    const auto draw = [](QRectF centre) {
        QImage target = canvas(90, 30);
        QPainter painter(&target);
        drawStretchableInRectEdgeInsetsCenterRectOperationFraction(painter, bandedImage(),
                                                                   QRectF(0, 0, 90, 30), {1, 5, 1, 5}, centre,
                                                                   QPainter::CompositionMode_SourceOver, 1.0);
        return target;
    };
    const QImage atOrigin = draw(QRectF(0, 0, 10, 2));
    // The same 10 × 2 size at another origin has to give an identical image: only the size of the
    // rectangle counts.
    EXPECT_EQ(draw(QRectF(50, 50, 10, 2)), atOrigin);
    // A centre piece 10 wide in the middle of the 30 source columns covers columns 10-19, the
    // green band, and (45, 15) is the middle of the 90 × 30 target.
    EXPECT_EQ(QColor(atOrigin.pixel(45, 15)), QColor(Qt::green)) << "the centre piece stays centred";
}

TEST(ZRImageAdditionsTest, ScaledCopies) {
    const QImage scaled = scaledImageOfSize(bandedImage(), QSize(60, 60));
    EXPECT_EQ(scaled.size(), QSize(60, 60));
    // The copy is 2 times as wide and 10 times as high, so (5, 5) comes from source column 2, row
    // 0, well inside the red band.
    EXPECT_EQ(QColor(scaled.pixel(5, 5)).red(), 255);

    const QImage faint = scaledImageOfSizeAlpha(bandedImage(), QSize(30, 6), 0.5);
    // Row 0 is opaque in the source, so half of 255 is expected; the tolerance of 2 leaves room
    // for rounding while drawing.
    EXPECT_NEAR(qAlpha(faint.pixel(5, 0)), 128, 2);

    const QImage rounded =
        scaledImageOfSizeAlphaHiRezCornerRadius(bandedImage(), QSize(40, 40), 1.0, true, 10);
    EXPECT_EQ(qAlpha(rounded.pixel(0, 0)), 0) << "the corner is clipped away";
    EXPECT_GT(qAlpha(rounded.pixel(20, 10)), 0);

    // A name that can't be found gives a null image, which callers can test for.
    EXPECT_TRUE(imageNamedInBundleForClass(QStringLiteral("no_such_image_anywhere"), "Test").isNull());
}

TEST(ZRBezierPathAdditionsTest, RadiiAreClampedAndCornersChosenByMask) {
    const QRectF rect(0, 0, 20, 8);
    // With an empty mask the radii have no visible effect: the path keeps its square corners, but
    // still starts at the middle of the edge.
    const QPainterPath plain = bezierPathWithRoundRectXRadiusYRadiusCorners(rect, 6, 6, 0);
    EXPECT_EQ(plain.elementAt(0).x, 0.0);
    EXPECT_EQ(plain.elementAt(0).y, 4.0) << "starts at the middle of the min-x edge";
    EXPECT_TRUE(plain.contains(QPointF(0.2, 0.2)));
    EXPECT_EQ(plain.boundingRect(), rect);

    // Each radius is limited to half its side: 20 / 2 = 10 leaves the x radius at 6, while 8 / 2 =
    // 4 cuts the y radius from 6 to 4. Uncut, two arcs 6 high would not fit on a side of 8.
    const QPainterPath all = bezierPathWithRoundRectXRadiusYRadiusCorners(rect, 6, 6, ZRRectAllCorners);
    EXPECT_EQ(all.elementAt(0).y, 4.0) << "the y radius became 4";
    EXPECT_FALSE(all.contains(QPointF(0.5, 0.5)));
    EXPECT_FALSE(all.contains(QPointF(19.5, 7.5)));

    // Mask 5 sets two corner bits, 1 and 4, which select the two corners at the smaller y. The
    // corners at the larger y stay square.
    const QPainterPath top = bezierPathWithRoundRectXRadiusYRadiusCorners(rect, 6, 6, 5);
    EXPECT_FALSE(top.contains(QPointF(0.5, 0.5)));
    EXPECT_FALSE(top.contains(QPointF(19.5, 0.5)));
    EXPECT_TRUE(top.contains(QPointF(0.5, 7.5)));
    EXPECT_TRUE(top.contains(QPointF(19.5, 7.5)));
}

TEST(ZREventAdditionsTest, MouseEventKinds) {
    const QPointF p(1, 1);
    const QMouseEvent press(QEvent::MouseButtonPress, p, p, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    const QMouseEvent doubleClick(QEvent::MouseButtonDblClick, p, p, Qt::LeftButton, Qt::LeftButton,
                                  Qt::NoModifier);
    // The button list is empty because the left button is already up when its release is reported.
    const QMouseEvent release(QEvent::MouseButtonRelease, p, p, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    const QMouseEvent moved(QEvent::MouseMove, p, p, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    // Differs from the plain move only in the held buttons. The button argument is NoButton for
    // both, since a move is not caused by a button, so the held buttons are what separates a drag
    // from a move.
    const QMouseEvent dragged(QEvent::MouseMove, p, p, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    const QMouseEvent middle(QEvent::MouseButtonPress, p, p, Qt::MiddleButton, Qt::MiddleButton,
                             Qt::ControlModifier | Qt::ShiftModifier);
    const QWheelEvent wheel(p, p, QPoint(), QPoint(0, 120), Qt::NoButton, Qt::AltModifier, Qt::NoScrollPhase,
                            false);

    EXPECT_TRUE(isMouseDown(&press));
    EXPECT_TRUE(isMouseDown(&doubleClick));
    EXPECT_FALSE(isDoubleClick(&press));
    EXPECT_TRUE(isDoubleClick(&doubleClick));
    EXPECT_TRUE(isMouseUp(&release));
    EXPECT_FALSE(isMouseUp(&press));
    EXPECT_TRUE(isMouseMoved(&moved));
    EXPECT_FALSE(isMouseDragged(&moved));
    EXPECT_TRUE(isMouseDragged(&dragged));
    // A middle press does not count as mouse down; is3rdButtonClick reports it instead.
    EXPECT_FALSE(isMouseDown(&middle));
    EXPECT_TRUE(is3rdButtonClick(&middle));
    EXPECT_TRUE(isCommandKeyPressed(&middle)) << "Command is Ctrl";
    EXPECT_TRUE(isShiftKeyPressed(&middle));
    EXPECT_FALSE(isOptionKeyPressed(&middle));
    EXPECT_TRUE(isScrollWheel(&wheel));
    EXPECT_TRUE(isOptionKeyPressed(&wheel)) << "Option is Alt";
    EXPECT_FALSE(isKeyDown(&press));
    EXPECT_FALSE(isZKeyDown(&press)) << "no key code is read from a mouse event";
}

TEST(ZREventAdditionsTest, KeyTestsByPlatformKeyCode) {
    // Each row pairs a key with a predicate and the answers expected for its press and its
    // release. The three predicates ending in Pressed accept both events, the ones ending in Down
    // only the press. Delete and Backspace both count as delete, Return and keypad Enter have
    // separate predicates, and the period rows expect the same answer with and without Ctrl.
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        bool (*test)(const QEvent*);
        const char* name;
        bool onDown, onUp;
    } cases[] = {
        {Qt::Key_Escape, Qt::NoModifier, isEscKeyPressed, "esc", true, true},
        {Qt::Key_Return, Qt::NoModifier, isReturnKeyPressed, "return", true, true},
        {Qt::Key_Enter, Qt::KeypadModifier, isEnterKeyPressed, "enter", true, true},
        {Qt::Key_Tab, Qt::NoModifier, isTabKeyDown, "tab", true, false},
        {Qt::Key_Delete, Qt::NoModifier, isDeleteKeyDown, "forward delete", true, false},
        {Qt::Key_Backspace, Qt::NoModifier, isDeleteKeyDown, "delete", true, false},
        {Qt::Key_Left, Qt::NoModifier, isLeftArrowKeyDown, "left", true, false},
        {Qt::Key_Right, Qt::NoModifier, isRightArrowKeyDown, "right", true, false},
        {Qt::Key_Up, Qt::NoModifier, isUpArrowKeyDown, "up", true, false},
        {Qt::Key_Down, Qt::NoModifier, isDownArrowKeyDown, "down", true, false},
        {Qt::Key_Down, Qt::NoModifier, isArrowKeyDown, "arrow", true, false},
        {Qt::Key_Space, Qt::NoModifier, isSpaceKeyDown, "space", true, false},
        {Qt::Key_Z, Qt::NoModifier, isZKeyDown, "z", true, false},
        {Qt::Key_Period, Qt::NoModifier, isCommandPeriodKeyDown, "period", true, false},
        {Qt::Key_Period, Qt::ControlModifier, isCommandPeriodKeyDown, "command-period", true, false},
        {Qt::Key_X, Qt::NoModifier, isZKeyDown, "x is not z", false, false},
        {Qt::Key_A, Qt::NoModifier, isArrowKeyDown, "a is no arrow", false, false},
    };
    for (const auto& c : cases) {
        // Both events are built from the same key and modifiers, so only the event type can make
        // the two answers differ.
        const QKeyEvent down(QEvent::KeyPress, c.key, c.modifiers);
        const QKeyEvent up(QEvent::KeyRelease, c.key, c.modifiers);
        EXPECT_EQ(c.test(&down), c.onDown) << c.name;
        EXPECT_EQ(c.test(&up), c.onUp) << c.name;
    }
    const QKeyEvent down(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    EXPECT_TRUE(isKeyDown(&down));
    EXPECT_TRUE(isKeyUpOrDown(&down));
    EXPECT_FALSE(isKeyUp(&down));
}
