// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "toolkit/tabbar/ZRTabBarItem.h"

// A navigator pane's item: its button never shows the title. Panes give the button an icon
// cell and the title as tool tip (`makeNavigatorItem` does all three).
class KVNavTabBarItem : public ZRTabBarItem {
public:
    KVNavTabBarItem(const QString& title, const QPixmap& image, std::int64_t tag) {
        initWithTitleImageTag(title, image, tag);
    }

    bool displaysTitle() const override { return false; }

    // An item titled `title` (no image, tag 0) whose button draws with `cell` and shows the
    // title as its tool tip, as the navigator panes make theirs.
    static std::shared_ptr<KVNavTabBarItem> makeNavigatorItem(const QString& title,
                                                              std::unique_ptr<ZRButtonCell> cell) {
        auto item = std::make_shared<KVNavTabBarItem>(title, QPixmap(), 0);
        item->button()->setCell(std::move(cell));
        item->button()->setToolTip(title);
        return item;
    }
};
