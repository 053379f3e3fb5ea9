// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include <QFlags>

class ZRTabBarController;
class ZRViewController;

// Hears a ZRTabBarController's selection changes and may refuse one. A delegate names the
// operations it answers; the controller asks nothing else.
class ZRTabBarControllerDelegate {
public:
    enum Operation : unsigned {
        ShouldSelectViewController = 1u << 0,
        WillSelectViewController = 1u << 1,
        DidSelectViewController = 1u << 2,
    };
    Q_DECLARE_FLAGS(Operations, Operation)

    virtual ~ZRTabBarControllerDelegate() = default;

    virtual Operations answeredOperations() const { return {}; }
    bool answers(Operation operation) const { return answeredOperations().testFlag(operation); }

    // First step of a change; false keeps the shown child. `controller` is none when deselecting.
    virtual bool tabBarControllerShouldSelectViewController(ZRTabBarController&, ZRViewController*) {
        return true;
    }
    // The old child's view is gone and the new child recorded; its view is not placed yet.
    virtual void tabBarControllerWillSelectViewController(ZRTabBarController&, ZRViewController*) {}
    // The last step of a change.
    virtual void tabBarControllerDidSelectViewController(ZRTabBarController&, ZRViewController*) {}
};

Q_DECLARE_OPERATORS_FOR_FLAGS(ZRTabBarControllerDelegate::Operations)
