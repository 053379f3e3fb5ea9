// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "toolkit/tabbar/ZRTabBarControllerDelegate.h"

#include <functional>

// A tab bar controller's delegate that only hears each finished selection change and calls a
// function then; it refuses none.
class ZRTabBarSelectionObserver : public ZRTabBarControllerDelegate {
public:
    explicit ZRTabBarSelectionObserver(std::function<void()> didSelect) : m_didSelect(std::move(didSelect)) {}

    Operations answeredOperations() const override { return DidSelectViewController; }
    void tabBarControllerDidSelectViewController(ZRTabBarController&, ZRViewController*) override {
        if (m_didSelect)
            m_didSelect();
    }

private:
    std::function<void()> m_didSelect;
};
