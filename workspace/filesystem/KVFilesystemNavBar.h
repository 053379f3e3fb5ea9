// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "toolkit/views/ZRBar.h"

// The bar along the top of the file navigator, holding its folder and action pop-ups: a light
// grey gradient over a darker bottom line, paler while its window is not main.
class KVFilesystemNavBar : public ZRBar {
    Q_OBJECT

public:
    static constexpr int kHeight = 22;

    explicit KVFilesystemNavBar(QWidget* parent = nullptr);

    // Its own look only: no top border, top bevel or highlighted gradient.
    void awakeFromNib() override;
};
