// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "workspace/layout/KVStatusBar.h"

#include "toolkit/utils/ZRUtilities.h"

namespace {

// Holds the status bar's colours and gradients in one table that all the bars share.
// awakeFromNib() passes them to the bar's inherited setters, one set for each window state, and
// the static getters give other code the same top border colours.
struct StatusBarColors {
    // The platform's dark grey: white at a third.
    QColor mainTopBorder = QColor::fromRgbF(1 / 3.0f, 1 / 3.0f, 1 / 3.0f);
    QColor nonMainTopBorder = ZRColorFromRGBValue(0xAAAAAA);
    QColor mainTopBevel = ZRColorFromRGBValue(0xEEEEEE);
    QColor nonMainTopBevel = QColor::fromRgbF(0.99f, 0.99f, 0.99f);
    ZRGradient mainBackground = ZRGradientFromRGBValues(0xDDDDDD, 0xAAAAAA);
    ZRGradient nonMainBackground = ZRGradientFromRGBValues(0xEFEFEF, 0xDFDFDF);
};

const StatusBarColors& colors() {
    // Built on the first call, not at program start; it lives until exit, so the getters can
    // return references into it.
    static const StatusBarColors shared;
    return shared;
}

} // namespace

const QColor& KVStatusBar::mainTopBorderColor() {
    return colors().mainTopBorder;
}

const QColor& KVStatusBar::nonMainTopBorderColor() {
    return colors().nonMainTopBorder;
}

void KVStatusBar::awakeFromNib() {
    const StatusBarColors& c = colors();
    setMainTopBorderColor(c.mainTopBorder);
    setNonMainTopBorderColor(c.nonMainTopBorder);
    setMainTopBevelColor(c.mainTopBevel);
    setNonMainTopBevelColor(c.nonMainTopBevel);
    setMainBgGradient(c.mainBackground);
    setNonMainBgGradient(c.nonMainBackground);
    // A default QColor is invalid, which leaves this line unset.
    setMainBottomBevelColor(QColor());
    setNonMainBottomBevelColor(QColor());
}
