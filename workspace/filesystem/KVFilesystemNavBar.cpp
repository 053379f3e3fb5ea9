// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "workspace/filesystem/KVFilesystemNavBar.h"

#include "toolkit/utils/ZRUtilities.h"

// Fixes the bar's height at 22 points; its gradients and bottom lines are set only in
// awakeFromNib(), which the builder of the bar has to call.
KVFilesystemNavBar::KVFilesystemNavBar(QWidget* parent) : ZRBar(parent) {
    setFixedHeight(kHeight);
}

void KVFilesystemNavBar::awakeFromNib() {
    setMainBgGradient(ZRGradientFromRGBValues(0xEEEEEE, 0xCCCCCC));
    setMainBottomBevelColor(ZRColorFromRGBValue(0x999999));
    setNonMainBgGradient(ZRGradientFromRGBValues(0xEFEFEF, 0xDDDDDD));
    setNonMainBottomBevelColor(ZRColorFromRGBValue(0xAAAAAA));
}
