// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "workspace/toolbar/KVToolbarHost.h"

#include "platform/Document.h"
#include "platform/WindowController.h"
#include "toolkit/windows/IDEMainWindow.h"

#include <QWidget>

// Finds the controller behind a view's window. The result is null for no view, another kind of
// window or a controller without this interface, so callers must check it.
KVToolbarHost* KVToolbarHostForView(const QWidget* view) {
    if (!view)
        return nullptr;
    const auto* window = qobject_cast<const IDEMainWindow*>(view->window());
    if (!window)
        return nullptr;
    return dynamic_cast<KVToolbarHost*>(window->windowController());
}
