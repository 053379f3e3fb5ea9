// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "toolkit/documents/IDEDocumentController.h"

// The tabbed-window layer of the application's document controller. A tabbed window that is
// not the key window hands its Close Tab command here, so the command reaches the window the
// user is looking at even when that is not a document window.
class WTDocumentController : public IDEDocumentController {
    Q_OBJECT

public:
    // The application's document controller when it is one of these; none otherwise.
    static WTDocumentController* instance();

    explicit WTDocumentController(QObject* parent = nullptr);
    ~WTDocumentController() override;

    // When the key window is not the front window controller's window, asks the key window to
    // close as its close button would (so an edited document still asks first); otherwise
    // does nothing. `sender` is the command's sender.
    virtual void closeTab(QObject* sender);
};
