// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "toolkit/tabbar/KVTabBarButtonCell.h"

// The breakpoint page's button: the breakpoint arrow, inset by 7 on every side.
class KVTabBarBreakpointButtonCell : public KVTabBarButtonCell {
public:
    void drawInteriorWithFrameInView(QPainter& painter, const QRectF& frame, QWidget* controlView) override;
    void drawInteriorWithFrame(QPainter& painter, const QRectF& frame, bool main) const;
};
