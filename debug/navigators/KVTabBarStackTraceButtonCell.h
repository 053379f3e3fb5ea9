// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "toolkit/tabbar/KVTabBarButtonCell.h"

// The stack-trace page's button: five outlined boxes, a bar at the top, three small boxes
// across the middle and a bar at the bottom.
class KVTabBarStackTraceButtonCell : public KVTabBarButtonCell {
public:
    void drawInteriorWithFrameInView(QPainter& painter, const QRectF& frame, QWidget* controlView) override;
    void drawInteriorWithFrame(QPainter& painter, const QRectF& frame, bool main) const;

    static QRectF topRectForBounds(const QRectF& b);
    static QRectF bottomRectForBounds(const QRectF& b);
    static QRectF midLeftRectForBounds(const QRectF& b);
    static QRectF midMidRectForBounds(const QRectF& b);
    static QRectF midRightRectForBounds(const QRectF& b);
};
