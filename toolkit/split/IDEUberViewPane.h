// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "toolkit/views/ZRHintView.h"

// The superview of one region of the split container: filled with the window-background
// colour; its subviews (the client view, or a column's split view) fill it as it is resized.
class IDEUberViewPane : public ZRHintView {
    Q_OBJECT
public:
    explicit IDEUberViewPane(const QRect& frame, QWidget* parent = nullptr);

    void layoutSubviews() override;
};

// Gives every child widget of `parent` the parent's whole area.
void IDEUberViewFillWithChildren(QWidget& parent);
