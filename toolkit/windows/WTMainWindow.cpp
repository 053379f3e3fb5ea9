// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "toolkit/windows/WTMainWindow.h"

#include "platform/KeyMapping.h"
#include "toolkit/views/ZREventAdditions.h"
#include "toolkit/windows/WTMainWindowController.h"

#include <QApplication>
#include <QKeyEvent>

namespace {

bool isKeyEventKind(const QEvent* event) {
    return event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
}

} // namespace

WTMainWindow::WTMainWindow(QWidget* parent) : IDEMainWindow(parent) {
    // Key events go to the focus widget, so the window watches every delivery and keeps the
    // ones meant for its own widgets.
    qApp->installEventFilter(this);
}

WTMainWindow::~WTMainWindow() {
    qApp->removeEventFilter(this);
}

WTMainWindowController* WTMainWindow::mainWindowController() const {
    return qobject_cast<WTMainWindowController*>(windowController());
}

bool WTMainWindow::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
        return IDEMainWindow::eventFilter(watched, event);
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != this)
        return IDEMainWindow::eventFilter(watched, event);
    if (type == QEvent::ShortcutOverride) {
        // A tab key reaches the window as a key press, not as some widget's shortcut.
        auto* key = static_cast<QKeyEvent*>(event);
        const int code = platform::keyCode(key);
        if (isCommandKeyPressed(event) && isOptionKeyPressed(event) &&
            (code == platform::KeyCodeLeftArrow || code == platform::KeyCodeRightArrow))
            event->accept();
        return false;
    }
    if (handleEvent(event))
        return true;
    return IDEMainWindow::eventFilter(watched, event);
}

bool WTMainWindow::handleEvent(QEvent* event) {
    if (!event || !isKeyEventKind(event))
        return false;
    return handleNextPrevTab(event);
}

bool WTMainWindow::handleNextPrevTab(QEvent* event) {
    if (!event || !isKeyEventKind(event) || !isCommandKeyPressed(event) || !isOptionKeyPressed(event))
        return false;
    const int code = platform::keyCode(static_cast<QKeyEvent*>(event));
    if (code != platform::KeyCodeLeftArrow && code != platform::KeyCodeRightArrow)
        return false;
    // The release is consumed too, but only the press switches: a keystroke moves one tab.
    if (event->type() == QEvent::KeyPress) {
        if (WTMainWindowController* controller = mainWindowController()) {
            if (code == platform::KeyCodeLeftArrow)
                controller->selectPreviousTab(this);
            else
                controller->selectNextTab(this);
        }
    }
    return true;
}
