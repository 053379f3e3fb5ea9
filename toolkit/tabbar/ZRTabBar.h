// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "toolkit/views/ZRBar.h"

#include <QFont>

#include <cstdint>

// The row of buttons of a ZRTabBarController: a bar with a light gradient and a bottom line,
// whose buttons sit side by side, touching, centred as a group. A button titled "Button" (an
// icon button) is 28 wide; a titled one is as wide as its title plus 4.
class ZRTabBar : public ZRBar {
    Q_OBJECT

public:
    explicit ZRTabBar(QWidget* parent = nullptr);

    static double defaultHeight() { return 22; }
    // The attributes a title is measured with: only the font, the system font at 13.
    static const QFont& defaultButtonTitleAttributes();

    // The colours come from the constructor alone.
    void awakeFromNib() override {}
    void layoutSubviews() override;

    // The width of a title laid out within 200 by `height` in the default attributes.
    virtual double titleWidth(const QString& title, double height) const;
};

// Two predicates kept with the tab bar; nothing uses them.
bool ZRTabBarMaskTestLow(std::uint64_t n);
bool ZRTabBarMaskTestHigh(std::uint64_t n);
