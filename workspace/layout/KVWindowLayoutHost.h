// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

class QWidget;

// What the window's layout views ask of the project window's controller. The controller
// implements it beside its window-controller base; the views find it through their window.
class KVWindowLayoutHost {
public:
    virtual ~KVWindowLayoutHost() = default;

    // The number of document tabs in the window.
    virtual int tabCount() const = 0;
    // Whether the user is typing in the documentation find bar of the selected web tab.
    virtual bool isTypingInFindPanel() const = 0;
    // Has the tab strip's list view reload its items after a layout.
    virtual void reloadTabsListItems() = 0;
};

// The layout host of the controller of the window `view` lies in, or none.
KVWindowLayoutHost* KVWindowLayoutHostForView(const QWidget* view);
