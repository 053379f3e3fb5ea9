// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "debug/views/KVStatusBarContainerView.h"

// The root view of a navigator page: its list fills the view above a status bar that is
// there while the status bar setting is on. `scrollViewTopOffset` lets a page hide the list's
// top border above its own top edge.
class KVNavigatorContainerView : public KVStatusBarContainerView {
    Q_OBJECT

public:
    explicit KVNavigatorContainerView(int scrollViewTopOffset, QWidget* parent = nullptr)
        : KVStatusBarContainerView(scrollViewTopOffset, parent) {}
};
