// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "toolkit/views/ZRDraggableBar.h"

// The bar at the bottom of the centre column and of the panes; dragging it moves the window.
// Its height is also the height the pane containers leave for their own status bars.
class KVStatusBar : public ZRDraggableBar {
    Q_OBJECT

public:
    using ZRDraggableBar::ZRDraggableBar;

    static constexpr double defaultHeight() { return 18; }
    static const QColor& mainTopBorderColor();
    static const QColor& nonMainTopBorderColor();

    // Top border, top bevel and background for both window states; no bottom bevel.
    void awakeFromNib() override;
};
