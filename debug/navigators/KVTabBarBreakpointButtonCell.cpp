// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "debug/navigators/KVTabBarBreakpointButtonCell.h"

#include "toolkit/utils/KVUtilities.h"

// Paints the breakpoint arrow in colours that follow the window and highlight state. The view
// entry point turns the control view into a main flag, and the const overload uses it with the
// highlight state to choose gradient, stroke and shadow.
void KVTabBarBreakpointButtonCell::drawInteriorWithFrameInView(QPainter& painter, const QRectF& frame,
                                                               QWidget* controlView) {
    drawInteriorWithFrame(painter, frame, isMainFor(controlView));
}

void KVTabBarBreakpointButtonCell::drawInteriorWithFrame(QPainter& painter, const QRectF& frame,
                                                         bool main) const {
    const bool highlighted = isHighlighted();
    // Stays empty when the state has no icon shadow, and the arrow is then drawn without one.
    std::optional<KVShadow> shadow;
    if (const std::optional<KVIconShadow> icon = iconShadowForMainHighlighted(main, highlighted))
        shadow = KVShadow{icon->color, icon->offset, icon->blurRadius};
    KVDrawBreakpointArrow(painter, iconGradientForMainHighlighted(main, highlighted),
                          iconStrokeColorForMainHighlighted(main, highlighted), shadow, 0, 0, frame, 7, 7, 7,
                          7);
}
