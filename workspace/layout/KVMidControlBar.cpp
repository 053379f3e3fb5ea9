// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "workspace/layout/KVMidControlBar.h"

#include "toolkit/utils/ZRUtilities.h"

void KVMidControlBar::awakeFromNib() {
    // Only the gradient and the bottom bevel: the bar's other lines stay unset, so none is drawn.
    setMainBgGradient(ZRGradientFromRGBValues(0xEFEFEF, 0xCCCCCC));
    setNonMainBgGradient(ZRGradientFromRGBValues(0xEFEFEF, 0xDFDFDF));
    setMainTopBorderColor(QColor());
    setNonMainTopBorderColor(QColor());
    setMainTopBevelColor(QColor());
    setNonMainTopBevelColor(QColor());
    setMainBottomBevelColor(QColor::fromRgbF(0.48f, 0.48f, 0.48f));
    setNonMainBottomBevelColor(QColor::fromRgbF(0.7f, 0.7f, 0.7f));
}
