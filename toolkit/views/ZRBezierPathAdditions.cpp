// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "toolkit/views/ZRBezierPathAdditions.h"

#include <algorithm>

// Builds one closed outline that starts on the left edge and passes the MinXMinY, MaxXMinY,
// MaxXMaxY and MinXMaxY corners in that order, each curved or square by its bit in `corners`.
QPainterPath bezierPathWithRoundRectXRadiusYRadiusCorners(const QRectF& rect, double xRadius, double yRadius,
                                                          unsigned corners) {
    const double minX = rect.left(), minY = rect.top(), maxX = rect.right(), maxY = rect.bottom();
    const double w = rect.width(), h = rect.height();
    // Half the side is the limit so that two curves on one side can meet but not cross: a width of
    // 10 turns an `xRadius` of 8 into 5.
    const double rx = std::min(xRadius, w / 2);
    const double ry = std::min(yRadius, h / 2);
    QPainterPath path;
    // The curve starts at the current position, so the path must already have been brought to the
    // corner's start.
    const auto curveTo = [&](QPointF corner, QPointF end) {
        path.cubicTo(path.currentPosition(), corner, end);
    };

    if (corners & ZRRectCornerMinXMinY) {
        path.moveTo(minX, minY + ry);
        curveTo(QPointF(minX, minY), QPointF(minX + rx, minY));
    } else {
        // Starting halfway down the left edge lets the closing line end on a straight stretch.
        path.moveTo(minX, minY + h / 2);
        path.lineTo(minX, minY);
    }
    if (corners & ZRRectCornerMaxXMinY) {
        path.lineTo(maxX - rx, minY);
        curveTo(QPointF(maxX, minY), QPointF(maxX, minY + ry));
    } else {
        path.lineTo(maxX, minY);
    }
    if (corners & ZRRectCornerMaxXMaxY) {
        path.lineTo(maxX, maxY - ry);
        curveTo(QPointF(maxX, maxY), QPointF(maxX - rx, maxY));
    } else {
        path.lineTo(maxX, maxY);
    }
    if (corners & ZRRectCornerMinXMaxY) {
        path.lineTo(minX + rx, maxY);
        curveTo(QPointF(minX, maxY), QPointF(minX, maxY - ry));
    } else {
        path.lineTo(minX, maxY);
    }
    path.closeSubpath();
    return path;
}
