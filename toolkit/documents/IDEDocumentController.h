// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "platform/DocumentController.h"

namespace platform {
class WindowController;
}

// The generic IDE layer of the application's document controller: the front document's window
// controller, and the full-screen state that the IDE windows report as they enter and leave
// full screen.
class IDEDocumentController : public platform::DocumentController {
    Q_OBJECT

public:
    // The application's document controller when it is one of these; none otherwise.
    static IDEDocumentController* instance();

    explicit IDEDocumentController(QObject* parent = nullptr);
    ~IDEDocumentController() override;

    // The first window controller of the front document (the first document in window order);
    // none without documents or when the front document has no window controller.
    platform::WindowController* frontWindowController() const;

    // Sent by a window about to enter or leave full screen, or that has done so. Entering sets
    // the full-screen flag, leaving clears it; the "will" hooks do nothing here.
    virtual void willEnterFullScreenMode();
    virtual void didEnterFullScreenMode();
    virtual void willExitFullScreenMode();
    virtual void didExitFullScreenMode();

    bool isFullScreen() const { return m_fullScreen; }
    void setFullScreen(bool fullScreen);

Q_SIGNALS:
    void fullScreenChanged(bool fullScreen);

private:
    bool m_fullScreen = false;
};
