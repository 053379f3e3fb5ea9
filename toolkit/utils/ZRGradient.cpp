// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "toolkit/utils/ZRGradient.h"

#include <QPainter>

#include <cmath>
#include <numbers>

// Lays two colours along a line through the centre of a rectangle and paints with it. Both fill
// methods get that line from here using their shape's own bounds, so the colours span each shape
// in full.
QLinearGradient ZRGradient::linearGradient(const QRectF& bounds, double angle) const {
    const double radians = angle * std::numbers::pi / 180.0;
    // Widget coordinates grow downward, so the angle's y component turns round.
    const double dx = std::cos(radians);
    const double dy = -std::sin(radians);
    // Half the rectangle's extent along the direction: 100 by 20 gives 50 at angle 0 and 10 at 90.
    const double half = (std::abs(bounds.width() * dx) + std::abs(bounds.height() * dy)) / 2.0;
    const QPointF centre = bounds.center();
    QLinearGradient gradient(centre - QPointF(dx, dy) * half, centre + QPointF(dx, dy) * half);
    gradient.setColorAt(0, m_startingColor);
    gradient.setColorAt(1, m_endingColor);
    return gradient;
}

void ZRGradient::fillRect(QPainter& painter, const QRectF& rect, double angle) const {
    painter.fillRect(rect, QBrush(linearGradient(rect, angle)));
}

void ZRGradient::fillPath(QPainter& painter, const QPainterPath& path, double angle) const {
    painter.fillPath(path, QBrush(linearGradient(path.boundingRect(), angle)));
}
