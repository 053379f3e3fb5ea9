// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include <QColor>
#include <QLinearGradient>
#include <QPainterPath>
#include <QRectF>

class QPainter;

// A two-colour linear gradient that fills a rectangle or a path at an angle. Angles are
// counted as on an upward-growing y axis: 0 runs left to right, 90 bottom to top and 270 top
// to bottom, whatever the widget's own (downward) coordinates.
class ZRGradient {
public:
    ZRGradient(QColor startingColor, QColor endingColor)
        : m_startingColor(startingColor), m_endingColor(endingColor) {}

    const QColor& startingColor() const { return m_startingColor; }
    const QColor& endingColor() const { return m_endingColor; }

    // The gradient laid over `bounds` (in widget coordinates) so that the starting colour
    // sits at the edge the angle starts from and the ending colour at the opposite one.
    QLinearGradient linearGradient(const QRectF& bounds, double angle) const;

    void fillRect(QPainter& painter, const QRectF& rect, double angle) const;
    // Fills the path; the gradient spans the path's bounding rectangle.
    void fillPath(QPainter& painter, const QPainterPath& path, double angle) const;

    friend bool operator==(const ZRGradient&, const ZRGradient&) = default;

private:
    QColor m_startingColor;
    QColor m_endingColor;
};
