// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "toolkit/windows/WTMainWindow.h"

#include "platform/KeyMapping.h"
#include "toolkit/views/ZREventAdditions.h"
#include "toolkit/windows/WTMainWindowController.h"

#include <QApplication>
#include <QKeyEvent>

#include <algorithm>

namespace {

bool isKeyEventKind(const QEvent* event) {
    return event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
}

// The character a go-to-tab key stands for: its text when that is one character, else the
// digit or colon of its key (Ctrl often leaves no text).
int goToTabCharacter(const QKeyEvent* key) {
    const QString text = key->text();
    if (text.size() == 1 && text.at(0).unicode() >= 32)
        return text.at(0).unicode();
    if (key->key() >= Qt::Key_1 && key->key() <= Qt::Key_9)
        return '1' + (key->key() - Qt::Key_1);
    if (key->key() == Qt::Key_Colon)
        return ':';
    return -1;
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

bool WTMainWindow::handleGoToTabNumber(QEvent* event) {
    if (!event || !isKeyEventKind(event) || !isCommandKeyPressed(event))
        return false;
    const int c = goToTabCharacter(static_cast<QKeyEvent*>(event));
    if (c < '1' || c > ':')
        return false;
    WTMainWindowController* controller = mainWindowController();
    if (event->type() == QEvent::KeyPress && controller && controller->numberOfTabs() > 0) {
        const std::uint64_t wanted = static_cast<std::uint64_t>(c - '1');
        controller->setSelectedTabIndex(std::min(wanted, controller->numberOfTabs() - 1));
    }
    return true;
}
