// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "toolkit/tabbar/KVTabBarFilesystemButtonCell.h"

#include "toolkit/utils/ZRUtilities.h"

#include <QPainter>

#include <cmath>

// Draws a folder icon from two separate pieces, a stepped body outline and a thin tab above its
// left part. The view entry point only resolves the window's main state; the drawing method then
// takes colours and shadow from the base class, gets the geometry from here, fills both pieces and
// strokes them last. All measures derive from the frame, which must exceed 16 by 12 to leave the
// icon any extent.
KVTabBarFilesystemButtonCell::FolderShape
KVTabBarFilesystemButtonCell::folderShapeForFrame(const QPainter& painter, const QRectF& frame) {
    FolderShape shape;
    const QPointF origin = ZRAlignPointToPixelCenter(painter, QPointF(frame.x() + 8, frame.y() + 6));
    // The margins are 8 at each side and 6 above and below: a 40 by 30 frame leaves a body of 24
    // by 18.
    const QRectF b(origin, QSizeF(std::round(frame.width() - 16), std::round(frame.height() - 12)));
    const QRectF t(b.left(), b.top(), std::round(b.width() * 0.5), std::round(b.height() * 0.1));
    // Two units more than the tab each way, which leaves a gap between tab and outline. For the 24
    // by 18 body the tab is 12 by 2 and this is 14 by 4.
    const QRectF grown(t.left(), t.top(), t.width() + 2, t.height() + 2);
    const QRectF t2(ZRAlignPointToPixelCenter(painter, grown.topLeft()), grown.size());
    const QPointF step = ZRAlignPointToPixelCenter(painter, QPointF(t2.right(), b.top() + 0.5 * t2.height()));

    QPainterPath p;
    p.moveTo(b.left(), b.bottom());
    p.lineTo(b.left(), t2.bottom());
    p.lineTo(t2.right(), t2.bottom());
    p.lineTo(step.x(), step.y());
    p.lineTo(b.right(), step.y());
    p.lineTo(b.right(), b.bottom());
    p.closeSubpath();

    shape.body = b;
    shape.tab = t;
    shape.stepY = step.y();
    shape.outline = p;
    return shape;
}

void KVTabBarFilesystemButtonCell::drawInteriorWithFrameInView(QPainter& painter, const QRectF& frame,
                                                               QWidget* controlView) {
    drawInteriorWithFrame(painter, frame, isMainFor(controlView));
}

void KVTabBarFilesystemButtonCell::drawInteriorWithFrame(QPainter& painter, const QRectF& frame,
                                                         bool main) const {
    const bool highlighted = isHighlighted();
    const ZRGradient& gradient = iconGradientForMainHighlighted(main, highlighted);
    const QColor& stroke = iconStrokeColorForMainHighlighted(main, highlighted);
    const std::optional<KVIconShadow> shadow = iconShadowForMainHighlighted(main, highlighted);
    const FolderShape shape = folderShapeForFrame(painter, frame);

    // Both pieces share these points, so the gradient runs from the body's bottom to its top as
    // one, and the tab takes the colours near its end.
    const QPointF from(shape.body.left(), shape.body.bottom());
    const QPointF to = shape.body.topLeft();
    fillIconPath(painter, shape.outline, gradient, from, to, shadow);
    QPainterPath tab;
    tab.addRect(shape.tab);
    fillIconPath(painter, tab, gradient, from, to, shadow);

    const QPen pen(stroke, 1.0);
    painter.strokePath(shape.outline, pen);
    painter.strokePath(tab, pen);
}
