// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "toolkit/tabbar/KVTabBarButtonCell.h"

#include "platform/MainWindowState.h"
#include "toolkit/utils/ZRUtilities.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

namespace {

// The class-wide colours, made once on first use.
struct BezelLook {
    // Top, middle and bottom colours of the bezel's vertical gradient, in that order.
    QColor stops[3];
    QColor ovalInner;
    QColor ovalOuter;
    QColor sideLine;
};

// Both looks are function-local statics, so the returned reference stays valid for the rest of the
// program and callers may hold it without copying.
const BezelLook& bezelLook(bool main) {
    static const BezelLook mainLook{{ZRColorFromRGBAValue(0xDDDDDD7F), ZRColorFromRGBAValue(0xBBBBBB7F),
                                     ZRColorFromRGBAValue(0xDDDDDD7F)},
                                    ZRColorFromRGBAValue(0x5555557F),
                                    ZRColorFromRGBAValue(0xDDDDDD7F),
                                    ZRColorFromRGBValue(0x666666)};
    static const BezelLook otherLook{{ZRColorFromRGBAValue(0xEEEEEE7F), ZRColorFromRGBAValue(0xCCCCCC7F),
                                      ZRColorFromRGBAValue(0xEEEEEE7F)},
                                     ZRColorFromRGBAValue(0x9999997F),
                                     ZRColorFromRGBAValue(0xDDDDDD7F),
                                     ZRColorFromRGBValue(0xAAAAAA)};
    return main ? mainLook : otherLook;
}

// Paints a shade 7 wide and `height` tall around `centre`. A circle of radius 3.5 is stretched
// vertically only: a height of 28 gives a scale of 4, so the half height is 3.5 * 4 = 14. The
// gradient is stretched along with the circle, so it still reaches its outer colour exactly at the
// rim.
void drawOval(QPainter& painter, const QPointF& centre, double height, const BezelLook& look) {
    painter.save();
    painter.translate(centre);
    painter.scale(1.0, height / 7.0);
    QRadialGradient gradient(QPointF(0, 0), 3.5);
    gradient.setColorAt(0, look.ovalInner);
    gradient.setColorAt(1, look.ovalOuter);
    QPainterPath circle;
    circle.addEllipse(QPointF(0, 0), 3.5, 3.5);
    painter.fillPath(circle, gradient);
    painter.restore();
}

} // namespace

// Outside the main window the highlight makes no difference; `highlighted` chooses between two
// gradients only when `main` is true.
const ZRGradient& KVTabBarButtonCell::iconGradientForMainHighlighted(bool main, bool highlighted) {
    static const ZRGradient mainHighlighted = ZRGradientFromRGBValues(0x666666, 0x888888);
    static const ZRGradient mainNormal = ZRGradientFromRGBValues(0x777777, 0x999999);
    static const ZRGradient other = ZRGradientFromRGBValues(0xAAAAAA, 0xCCCCCC);
    if (!main)
        return other;
    return highlighted ? mainHighlighted : mainNormal;
}

const QColor& KVTabBarButtonCell::iconStrokeColorForMainHighlighted(bool main, bool highlighted) {
    static const QColor mainHighlighted = ZRColorFromRGBValue(0x555555);
    static const QColor mainNormal = ZRColorFromRGBValue(0x666666);
    static const QColor other = ZRColorFromRGBValue(0x999999);
    if (!main)
        return other;
    return highlighted ? mainHighlighted : mainNormal;
}

// The offset is given with y growing upward, so (0, -1) means one unit below the icon;
// fillIconPath flips the sign for the painter.
std::optional<KVIconShadow> KVTabBarButtonCell::iconShadowForMainHighlighted(bool main, bool highlighted) {
    Q_UNUSED(main);
    if (!highlighted)
        return std::nullopt;
    return KVIconShadow{2.0, QPointF(0, -1), QColor::fromRgbF(0, 0, 0, 0.6)};
}

// Centred one unit left of the rect's left edge: with left at 10 it spans 5.5 to 12.5, centre 9.
QRectF KVTabBarButtonCell::leftOvalRectForBounds(const QRectF& rect) {
    return QRectF(rect.left() - 3.5 - 1, rect.top(), 7, rect.height());
}

// Centred on the right edge itself, without the extra unit used on the left: with right at 50 it
// spans 46.5 to 53.5.
QRectF KVTabBarButtonCell::rightOvalRectForBounds(const QRectF& rect) {
    return QRectF(rect.right() - 3.5, rect.top(), 7, rect.height());
}

// A null view counts as not main, so drawing without a control view gives the paler look.
bool KVTabBarButtonCell::isMainFor(const QWidget* controlView) {
    return controlView && platform::isMainWindow(controlView);
}

void KVTabBarButtonCell::drawBezelWithFrameInView(QPainter& painter, const QRectF& frame,
                                                  QWidget* controlView) {
    drawBezelWithFrame(painter, frame, isMainFor(controlView));
}

void KVTabBarButtonCell::drawBezelWithFrame(QPainter& painter, const QRectF& frame, bool main) const {
    if (state() != 1)
        return;
    // Only the origin moves to a pixel centre; the size is kept, so the side lines below can each
    // fill one pixel column.
    const QRectF f(ZRAlignPointToPixelCenter(painter, frame.topLeft()), frame.size());
    const BezelLook& look = bezelLook(main);

    QLinearGradient bezel(QPointF(f.left(), f.top()), QPointF(f.left(), f.bottom()));
    bezel.setColorAt(0, look.stops[0]);
    bezel.setColorAt(0.5, look.stops[1]);
    bezel.setColorAt(1, look.stops[2]);
    painter.fillRect(QRectF(frame.left(), f.top(), frame.width(), f.height()), bezel);

    QPainterPath lines;
    lines.moveTo(f.left(), f.top());
    lines.lineTo(f.left(), f.bottom());
    // One unit inside the right edge, which keeps the line within the frame after the origin's
    // shift.
    lines.moveTo(f.right() - 1, f.top());
    lines.lineTo(f.right() - 1, f.bottom());
    painter.save();
    // Smoothing is off for the side lines alone, and the flat caps keep them from running past the
    // top and bottom; the restore brings back the caller's hint for the ovals.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.strokePath(lines, QPen(look.sideLine, 1.0, Qt::SolidLine, Qt::FlatCap));
    painter.restore();

    // Only the centre and height are passed on, as drawOval has the width of 7 built in. The ovals
    // come last, so they tint the bezel and the lines.
    drawOval(painter, leftOvalRectForBounds(f).center(), f.height(), look);
    drawOval(painter, rightOvalRectForBounds(f).center(), f.height(), look);
}

void KVTabBarButtonCell::fillIconPath(QPainter& painter, const QPainterPath& path, const ZRGradient& gradient,
                                      const QPointF& from, const QPointF& to,
                                      const std::optional<KVIconShadow>& shadow) {
    painter.save();
    if (shadow) {
        // A soft copy of the shape under it; the offset is meant with y growing upward.
        QColor soft = shadow->color;
        // Half the shadow's opacity: 0.6 becomes 0.3.
        soft.setAlphaF(shadow->color.alphaF() / 2);
        painter.fillPath(path.translated(shadow->offset.x(), -shadow->offset.y()), soft);
    }
    // Set after the shadow is painted, since the clip would cut away the part that shows beyond
    // the shape. Intersecting keeps any clip the caller has set, and the restore drops this one
    // before the next icon piece is filled.
    painter.setClipPath(path, Qt::IntersectClip);
    QLinearGradient fill(from, to);
    fill.setColorAt(0, gradient.startingColor());
    fill.setColorAt(1, gradient.endingColor());
    painter.fillRect(path.boundingRect(), fill);
    painter.restore();
}
