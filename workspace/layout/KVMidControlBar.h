// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "toolkit/views/ZRBar.h"

// The bar at the top of the window's centre column: a light gradient with a bottom bevel
// line and no top border.
class KVMidControlBar : public ZRBar {
    Q_OBJECT

public:
    using ZRBar::ZRBar;

    static constexpr double defaultHeight() { return 22; }

    void awakeFromNib() override;
};
