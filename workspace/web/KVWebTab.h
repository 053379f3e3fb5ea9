// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "toolkit/controllers/ZRViewController.h"

#include <QString>

inline const QString KVWebViewControllerTitleDidChangeNotification =
    QStringLiteral("KVWebViewControllerTitleDidChangeNotification");

// What the project window asks of the controller of a web tab. The controller itself lives
// in the web-view module with the web engine, which is loaded the first time a web tab
// opens (KVWebViewModule), so a window that never shows a page never maps the engine.
// Its title is the tab's title; every change is announced with
// KVWebViewControllerTitleDidChangeNotification on the next main-queue turn.
class KVWebTab : public ZRViewController {
    Q_OBJECT

public:
    // Find-bar commands, as the window forwards them.
    enum FindPanelAction { ShowFindPanel = 1, FindNext = 2, FindPrevious = 3, SetFindString = 7 };

    using ZRViewController::ZRViewController;

    // The address to load once the view has loaded.
    virtual const QString& initialURLString() const = 0;
    virtual void setInitialURLString(const QString& string) = 0;
    // A word the find bar searches for when the next load finishes.
    virtual void setInitialFindPanelTerm(const QString& term) = 0;
    // The address the location field shows.
    virtual const QString& URLString() const = 0;
    // Puts the keyboard focus into the location field.
    virtual void openLocation() = 0;
    // Sender tag as in FindPanelAction.
    virtual void performFindPanelAction(int tag) = 0;
    virtual bool isTypingInFindPanel() const = 0;
};
