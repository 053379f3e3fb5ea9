// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "toolkit/listview/ZRListView.h"

// The drop-down's list: a rounded, translucent white panel behind the rows.
class ZRComboFieldListView : public ZRListView {
    Q_OBJECT

public:
    explicit ZRComboFieldListView(QWidget* parent = nullptr);
    ZRComboFieldListView(const QRect& frame, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
