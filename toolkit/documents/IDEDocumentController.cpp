// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "toolkit/documents/IDEDocumentController.h"

#include "platform/Document.h"
#include "platform/WindowController.h"

// Looks up the front document's window controller and keeps one full-screen flag for the
// application. The did-hooks pass through `setFullScreen`, which signals real changes only.
// `instance` casts the shared controller, so callers must expect null when it is of another class.
IDEDocumentController* IDEDocumentController::instance() {
    return qobject_cast<IDEDocumentController*>(platform::DocumentController::instance());
}

IDEDocumentController::IDEDocumentController(QObject* parent) : platform::DocumentController(parent) {}

IDEDocumentController::~IDEDocumentController() = default;

platform::WindowController* IDEDocumentController::frontWindowController() const {
    platform::Document* front = frontDocument();
    if (!front)
        return nullptr;
    const QList<platform::WindowController*> controllers = front->windowControllers();
    return controllers.isEmpty() ? nullptr : controllers.first();
}

void IDEDocumentController::willEnterFullScreenMode() {}

void IDEDocumentController::didEnterFullScreenMode() {
    setFullScreen(true);
}

void IDEDocumentController::willExitFullScreenMode() {}

void IDEDocumentController::didExitFullScreenMode() {
    setFullScreen(false);
}

void IDEDocumentController::setFullScreen(bool fullScreen) {
    if (fullScreen == m_fullScreen)
        return;
    // The flag is stored before the signal, so slots that call `isFullScreen` see the new state. A
    // repeated report, such as entering twice, emits nothing.
    m_fullScreen = fullScreen;
    Q_EMIT fullScreenChanged(fullScreen);
}
