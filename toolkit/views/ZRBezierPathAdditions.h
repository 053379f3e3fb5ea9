// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include <QPainterPath>
#include <QRectF>

// Corners of `bezierPathWithRoundRectXRadiusYRadiusCorners`, named by their coordinates.
// In widget coordinates (y downward) MinXMinY is the top-left corner: 5 rounds the top pair,
// 10 the bottom pair, 15 all four.
enum ZRRectCorner : unsigned {
    ZRRectCornerMinXMinY = 1,
    ZRRectCornerMinXMaxY = 2,
    ZRRectCornerMaxXMinY = 4,
    ZRRectCornerMaxXMaxY = 8,
    ZRRectAllCorners = 15,
};

// A closed rectangle whose chosen corners are rounded with the radii (each clamped to half
// the side). Each corner curve has its control points at its own start and at the corner.
QPainterPath bezierPathWithRoundRectXRadiusYRadiusCorners(const QRectF& rect, double xRadius, double yRadius,
                                                          unsigned corners);
