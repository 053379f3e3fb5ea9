// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "toolkit/tabbar/ZRButtonCell.h"
#include "toolkit/utils/ZRGradient.h"

#include <QColor>
#include <QPointF>
#include <QRectF>

#include <optional>

// A drop shadow as the icon cells set it before filling.
struct KVIconShadow {
    double blurRadius = 0;
    QPointF offset;
    QColor color;
};

// The base cell of the navigator's icon buttons: it draws the selected button's bezel (a
// translucent grey gradient, a line at each side and a soft shade at each edge) and gives its
// subclasses the icon colours by the window's main state and the cell's highlighted state.
// Subclasses draw the icon in `drawInteriorWithFrameInView`.
class KVTabBarButtonCell : public ZRButtonCell {
public:
    static const ZRGradient& iconGradientForMainHighlighted(bool main, bool highlighted);
    static const QColor& iconStrokeColorForMainHighlighted(bool main, bool highlighted);
    // The shadow when highlighted, in either window state; none otherwise.
    static std::optional<KVIconShadow> iconShadowForMainHighlighted(bool main, bool highlighted);

    // Draws nothing unless the state is on.
    void drawBezelWithFrameInView(QPainter& painter, const QRectF& frame, QWidget* controlView) override;
    // The same with the main state given.
    void drawBezelWithFrame(QPainter& painter, const QRectF& frame, bool main) const;

    static QRectF leftOvalRectForBounds(const QRectF& rect);
    static QRectF rightOvalRectForBounds(const QRectF& rect);

protected:
    // Whether the control view's window is the main window.
    static bool isMainFor(const QWidget* controlView);
    // Fills `path` with the icon gradient from `from` to `to`, under `shadow` when given.
    static void fillIconPath(QPainter& painter, const QPainterPath& path, const ZRGradient& gradient,
                             const QPointF& from, const QPointF& to,
                             const std::optional<KVIconShadow>& shadow);
};
