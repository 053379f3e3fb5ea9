// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "debug/views/KVConsoleControlButton.h"

#include "model/settings/KVUserDefaults.h"
#include "toolkit/utils/ZRUtilities.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

// Paints the small fixed-size buttons of a control bar, choosing the drawing by tag. Tags 1 to 4
// show a glyph built by imageForTag() and kept in one static array that these buttons share, faded
// by imageAlpha(). The variables toggle is drawn directly from the two rectangle helpers and the
// current user setting, and other tags fall back to QToolButton's own painting. Pressed state,
// window activity and the setting are read during painting, so a change in the setting shows only
// after the button is repainted.
KVConsoleControlButton::KVConsoleControlButton(int tag, QWidget* parent) : QToolButton(parent), m_tag(tag) {
    setAutoRaise(true);
    setFixedSize(28, 21);
}

double KVConsoleControlButton::imageAlpha() const {
    if (isDown())
        return 1.0;
    // Tested before the window's activity, so a disabled button has the same alpha in active and
    // inactive windows.
    if (!isEnabled())
        return 0.5;
    return window() && window()->isActiveWindow() ? 0.85 : 0.6;
}

// Rounds to whole pixels and adds a half, so a one-pixel pen fills one pixel row instead of
// blurring over two. In a 28 by 21 button the caller passes (6, 3, 16, 15); the inset makes it (6,
// 4, 16, 13) and the result is (7.5, 4.5, 16, 13).
QRectF KVConsoleControlButton::borderRectForBounds(const QRectF& r) {
    const QRectF inset = r.adjusted(0, 1, 0, -1);
    return {std::floor(inset.x()) + 1.5, std::floor(inset.y()) + 0.5, std::round(inset.width()),
            std::round(inset.height())};
}

// The triangle's space inside the box: (7.5, 4.5, 16, 13) becomes (11.5, 6.5, 8, 9), again on half
// pixels.
QRectF KVConsoleControlButton::arrowRectForBorderRect(const QRectF& box) {
    const QRectF inset = box.adjusted(4, 2, -4, -2);
    return {std::floor(inset.x()) + 0.5, std::floor(inset.y()) + 0.5, std::round(inset.width()),
            std::round(inset.height())};
}

QImage KVConsoleControlButton::imageForTag(int tag) {
    // The debugger buttons' glyphs, drawn once in dark grey on a transparent 16-point square:
    // continue (play and bar), next (an arrow over the line), step (an arrow into the line), up.
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    // Set before the painter opens on the image, so the coordinates below run from 0 to 16 while
    // 32 pixels are filled.
    image.setDevicePixelRatio(2.0);
    // A new QImage holds uninitialised pixels, so it must be cleared before anything is drawn.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink = ZRColorFromRGBValue(0x333333);
    p.setPen(QPen(ink, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath path;
    switch (tag) {
    case 1: // continue
        path.moveTo(3, 3);
        path.lineTo(11, 8);
        path.lineTo(3, 13);
        path.closeSubpath();
        p.fillPath(path, ink);
        p.drawLine(QPointF(13, 3), QPointF(13, 13));
        break;
    case 2: // next: over the line
        path.moveTo(3, 10);
        path.cubicTo(3, 2, 13, 2, 13, 8);
        p.drawPath(path);
        p.drawLine(QPointF(13, 8), QPointF(10.5, 6));
        p.drawLine(QPointF(13, 8), QPointF(14.8, 5.5));
        p.drawLine(QPointF(2, 13.5), QPointF(14, 13.5));
        break;
    case 3: // step: down into the line
        p.drawLine(QPointF(8, 2), QPointF(8, 10));
        p.drawLine(QPointF(8, 10), QPointF(5, 7));
        p.drawLine(QPointF(8, 10), QPointF(11, 7));
        p.drawLine(QPointF(2, 13.5), QPointF(14, 13.5));
        break;
    case 4: // up: out to the caller
        p.drawLine(QPointF(8, 14), QPointF(8, 3));
        p.drawLine(QPointF(8, 3), QPointF(4.5, 6.5));
        p.drawLine(QPointF(8, 3), QPointF(11.5, 6.5));
        break;
    default:
        return {};
    }
    return image;
}

void KVConsoleControlButton::paintEvent(QPaintEvent* event) {
    if (m_tag != variablesToggleTag) {
        // The button's image in its square, with the alpha of its state; no image, no drawing.
        static const QImage images[4] = {imageForTag(1), imageForTag(2), imageForTag(3), imageForTag(4)};
        // The array is indexed by tag minus one, so tags outside 1 to 4 must leave before that.
        if (m_tag < 1 || m_tag > 4) {
            QToolButton::paintEvent(event);
            return;
        }
        QPainter painter(this);
        if (isDown()) {
            QLinearGradient background(0, 0, 0, height());
            background.setColorAt(0, ZRColorFromRGBValue(0xDDDDDD));
            background.setColorAt(1, ZRColorFromRGBValue(0xBBBBBB));
            painter.fillRect(rect(), background);
        }
        const QImage& image = images[m_tag - 1];
        const QSizeF size = image.deviceIndependentSize();
        // Centres the glyph: (28 - 16) / 2 is 6 and (21 - 16) / 2 is 2.5, which rounds to 3, so it
        // lands on whole points.
        const QPointF origin((width() - size.width()) / 2.0, (height() - size.height()) / 2.0);
        // Set after the pressed background is filled, so only the glyph fades.
        painter.setOpacity(imageAlpha());
        painter.drawImage(QPointF(std::round(origin.x()), std::round(origin.y())), image);
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool main = window() && window()->isActiveWindow();
    const bool pressed = isDown();
    if (pressed) {
        QLinearGradient background(0, 0, 0, height());
        background.setColorAt(0, ZRColorFromRGBValue(0xDDDDDD));
        background.setColorAt(1, ZRColorFromRGBValue(0xBBBBBB));
        painter.fillRect(rect(), background);
    }
    // The same inset as in arrowRect(); the two must change together or the triangle leaves its
    // box.
    const QRectF box = borderRectForBounds(QRectF(rect()).adjusted(6, 3, -6, -3));
    const QRectF t = arrowRect();
    const QColor stroke =
        !main ? ZRColorFromRGBValue(0x999999) : ZRColorFromRGBValue(pressed ? 0x222222 : 0x444444);
    // An inactive window takes precedence over the pressed state in both gradient colours.
    const std::uint32_t from = !main ? 0x666666 : pressed ? 0x000000 : 0x333333;
    const std::uint32_t to = !main ? 0x999999 : pressed ? 0x333333 : 0x666666;
    painter.setPen(QPen(stroke, 1));
    painter.drawRect(box);

    const bool pointsLeft = KVUserDefaults::instance().debugLocalVariablesVisible();
    const double top = std::floor(t.top()) + 0.5;
    const double bottom = std::floor(t.bottom()) + 0.5;
    const double mid = std::floor(t.center().y()) + 0.5;
    // Base and apex swap sides with the direction: between 11.5 and 19.5, a shown pane puts the
    // base at 19.5 and the apex at 11.5.
    const double baseX = pointsLeft ? std::floor(t.right()) + 0.5 : std::floor(t.left()) + 0.5;
    const double apexX = pointsLeft ? std::floor(t.left()) + 0.5 : std::floor(t.right()) + 0.5;
    QPainterPath triangle;
    triangle.moveTo(baseX, top);
    triangle.lineTo(baseX, bottom);
    triangle.lineTo(apexX, mid);
    triangle.closeSubpath();
    QLinearGradient fill(baseX, top, baseX, bottom);
    fill.setColorAt(0, ZRColorFromRGBValue(from));
    fill.setColorAt(1, ZRColorFromRGBValue(to));
    painter.setPen(Qt::NoPen);
    painter.fillPath(triangle, fill);
}
