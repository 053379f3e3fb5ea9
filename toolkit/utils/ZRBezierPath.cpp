// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "toolkit/utils/ZRBezierPath.h"

#include <QPainter>
#include <QPen>

// Outlines the path with no fill at its own line width, leaving the painter's state as it was.
void ZRBezierPath::stroke(QPainter& painter, const QColor& color) const {
    painter.save();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(color, lineWidth));
    painter.drawPath(path);
    painter.restore();
}
