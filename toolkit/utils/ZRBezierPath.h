// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include <QColor>
#include <QPainterPath>

class QPainter;

// A path with the line width it is stroked at.
struct ZRBezierPath {
    QPainterPath path;
    double lineWidth = 1.0;

    // Strokes the path in `color` at its line width.
    void stroke(QPainter& painter, const QColor& color) const;
};
