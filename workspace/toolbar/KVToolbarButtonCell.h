// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "toolkit/utils/ZRGradient.h"

#include <QColor>
#include <QRectF>

class QIcon;
class QPainter;
class KVToolbarButton;

// The drawing of a toolbar button's icon, chosen by the button's tag: the breakpoints toggle
// (2040), the three chevrons (2045) and the open book (2050) are drawn here; other buttons
// show their image, moved down a point (and right a point for 2020).
class KVToolbarButtonCell {
public:
    static constexpr int BreakpointsTag = 2040;
    static constexpr int ChevronsTag = 2045;
    static constexpr int BookTag = 2050;
    static constexpr int ShiftedImageTag = 2020;

    struct Resources {
        ZRGradient mainIconGradient;
        ZRGradient onIconGradient;
        ZRGradient otherIconGradient;
        ZRGradient mainBookGradient;
        ZRGradient otherBookGradient;
        QColor mainStrokeColor;
        QColor onStrokeColor;
        QColor otherStrokeColor;
    };
    static const Resources& resources();

    // Draws the icon of `view` in `frame`; `on` is pressed or switched on, `main` whether the
    // button's window is the main window.
    static void drawImageWithFrameInView(QPainter& painter, const QRectF& frame, const KVToolbarButton& view);
    static void drawIcon(QPainter& painter, const QRectF& frame, int tag, const QIcon& image, bool on,
                         bool main);
};

// The open-book outline with its spine, filled with `gradient` and stroked in `stroke`.
void KVDrawOpenBook(QPainter& painter, const QRectF& frame, const ZRGradient& gradient, const QColor& stroke);
// Three 5-point arrowheads side by side, filled with `gradient` and stroked in `stroke`.
void KVDrawThreeChevrons(QPainter& painter, const QRectF& frame, const ZRGradient& gradient,
                         const QColor& stroke);
