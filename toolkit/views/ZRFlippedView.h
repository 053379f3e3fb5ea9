// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "toolkit/views/ZRColorView.h"
#include "toolkit/views/ZRView.h"

// A view whose drawing runs with y growing downward.
class ZRFlippedView : public ZRView {
    Q_OBJECT

public:
    using ZRView::ZRView;
    bool isFlipped() const override { return true; }
};

// A colour view whose drawing runs with y growing downward.
class ZRFlippedColorView : public ZRColorView {
    Q_OBJECT

public:
    using ZRColorView::ZRColorView;
    bool isFlipped() const override { return true; }
};
