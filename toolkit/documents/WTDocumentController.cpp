// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "toolkit/documents/WTDocumentController.h"

#include "platform/Document.h"
#include "platform/WindowController.h"

#include <QApplication>
#include <QWidget>

WTDocumentController* WTDocumentController::instance() {
    return qobject_cast<WTDocumentController*>(platform::DocumentController::instance());
}

WTDocumentController::WTDocumentController(QObject* parent) : IDEDocumentController(parent) {}

WTDocumentController::~WTDocumentController() = default;

void WTDocumentController::closeTab(QObject*) {
    QWidget* key = QApplication::activeWindow();
    if (!key)
        return;
    platform::WindowController* front = frontWindowController();
    if (front && front->isWindowLoaded() && front->window() == key)
        return;
    // A close event is what the close button sends; window controllers answer it by asking.
    key->close();
}
