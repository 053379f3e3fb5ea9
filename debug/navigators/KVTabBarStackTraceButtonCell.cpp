// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "debug/navigators/KVTabBarStackTraceButtonCell.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

// Lays out and paints an icon of five boxes. The static methods compute the boxes from the bounds,
// and the drawing method fills and outlines each in turn. Edges sit on half pixels so that the
// outline, 1 wide, covers whole pixels.
QRectF KVTabBarStackTraceButtonCell::topRectForBounds(const QRectF& b) {
    return QRectF(7.5, 6.5, std::round(b.width() - 15), 2);
}

// For bounds 30 high from 0, floor(22) + 0.5 puts the top at 22.5 and the lower edge at 24.5.
QRectF KVTabBarStackTraceButtonCell::bottomRectForBounds(const QRectF& b) {
    return QRectF(7.5, std::floor(b.bottom() - 2 - 6) + 0.5, std::round(b.width() - 15), 2);
}

QRectF KVTabBarStackTraceButtonCell::midLeftRectForBounds(const QRectF& b) {
    return QRectF(7.5, std::floor(b.center().y() - 1) + 0.5, 3, 2);
}

QRectF KVTabBarStackTraceButtonCell::midMidRectForBounds(const QRectF& b) {
    return QRectF(std::floor(b.center().x() - 1.5) + 0.5, std::floor(b.center().y() - 1) + 0.5, 3, 2);
}

// Ends level with the bars: at width 40 the box runs from 29.5 to 32.5, and a bar from 7.5 with
// width 25 also ends at 32.5.
QRectF KVTabBarStackTraceButtonCell::midRightRectForBounds(const QRectF& b) {
    return QRectF(std::floor(b.right() - 3 - 7.5) + 0.5, std::floor(b.center().y() - 1) + 0.5, 3, 2);
}

void KVTabBarStackTraceButtonCell::drawInteriorWithFrameInView(QPainter& painter, const QRectF& frame,
                                                               QWidget* controlView) {
    drawInteriorWithFrame(painter, frame, isMainFor(controlView));
}

void KVTabBarStackTraceButtonCell::drawInteriorWithFrame(QPainter& painter, const QRectF& frame,
                                                         bool main) const {
    const bool highlighted = isHighlighted();
    const ZRGradient& gradient = iconGradientForMainHighlighted(main, highlighted);
    const QColor& stroke = iconStrokeColorForMainHighlighted(main, highlighted);
    const std::optional<KVIconShadow> shadow = iconShadowForMainHighlighted(main, highlighted);
    const QRectF boxes[] = {topRectForBounds(frame), bottomRectForBounds(frame), midLeftRectForBounds(frame),
                            midMidRectForBounds(frame), midRightRectForBounds(frame)};
    for (const QRectF& box : boxes) {
        QPainterPath path;
        path.addRect(box);
        // The gradient points are the box's own top and bottom, not the icon's. Filling comes
        // before stroking, since half of the outline lies inside the box and would be painted
        // over.
        fillIconPath(painter, path, gradient, QPointF(box.left(), box.top()),
                     QPointF(box.left(), box.bottom()), shadow);
        painter.strokePath(path, QPen(stroke, 1.0));
    }
}
