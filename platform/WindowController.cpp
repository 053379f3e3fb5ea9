// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "platform/WindowController.h"

#include "platform/Document.h"
#include "platform/MainWindowState.h"
#include "platform/Presenter.h"
#include "platform/WindowPlacement.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMainWindow>

namespace platform {

// Makes the window on demand and leads program calls and window events into two shared paths, one
// for closing and one for full screen, so that hooks and notifications run once per change. After
// window() has loaded it, the event filter passes Close events to closeWindow() and state changes
// to windowStateChanged(). Closing hides the window and detaches the controller from its document;
// the window is deleted with the controller. m_closing is not reset, so a controller closes once.
WindowController::WindowController(QObject* parent) : QObject(parent) {}

// Observers go first, so that the window losing main status while it is deleted does not call into
// a controller being destroyed. The QPointer reads null if the window was deleted elsewhere, which
// prevents a second delete.
WindowController::~WindowController() {
    m_observers.clear();
    if (m_window) {
        m_window->removeEventFilter(this);
        delete m_window.data();
    }
}

// Setting the same document again returns early, which keeps the signals from being connected
// twice. With a null document the window keeps its last title, since the title update needs a
// document.
void WindowController::setDocument(Document* document) {
    if (m_document == document)
        return;
    if (m_document)
        disconnect(m_document, nullptr, this, nullptr);
    m_document = document;
    if (document) {
        connect(document, &Document::displayNameChanged, this,
                &WindowController::synchronizeWindowTitleWithDocumentName);
        connect(document, &Document::editedChanged, this,
                &WindowController::synchronizeWindowTitleWithDocumentName);
    }
    if (m_loaded)
        synchronizeWindowTitleWithDocumentName();
}

// During loading this returns the pointer as it stands, null until makeWindow() has returned, so a
// hook that calls window() does not start a second load.
QWidget* WindowController::window() {
    if (!m_loaded && !m_loading)
        loadWindow();
    return m_window.data();
}

void WindowController::loadWindow() {
    m_loading = true;
    windowWillLoad();
    QWidget* window = makeWindow();
    m_window = window;
    if (window) {
        window->installEventFilter(this);
        keepWindowOnScreen(window);
        m_observers.add(NotificationCenter::instance().addObserver(
            WindowDidBecomeMainNotification, window, this,
            [this](const Notification&) { windowDidBecomeMain(); }));
        m_observers.add(NotificationCenter::instance().addObserver(
            WindowDidResignMainNotification, window, this,
            [this](const Notification&) { windowDidResignMain(); }));
        // Records the starting state, so that a window made in full screen is not reported as
        // having just entered it.
        m_fullScreen = window->isFullScreen();
    }
    // Set even when makeWindow() returned null, so making is not tried again. It comes before
    // windowDidLoad(), which can then use window() normally.
    m_loaded = true;
    m_loading = false;
    synchronizeWindowTitleWithDocumentName();
    windowDidLoad();
    if (m_document)
        m_document->windowControllerDidLoadWindow(this);
}

QWidget* WindowController::makeWindow() {
    return new QMainWindow;
}

void WindowController::showWindow() {
    QWidget* w = window();
    if (!w)
        return;
    showOnScreen(w);
    // A sheet or dialog the window waits on comes forward with it and keeps the keyboard.
    QWidget* front = w;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        // window() climbs from a nested pane to its top-level window, so a dialog parented to a
        // child widget counts too.
        if (top != w && top->isVisible() && top->isModal() && top->parentWidget() &&
            top->parentWidget()->window() == w)
            front = top;
    }
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) { // it cannot raise windows
        w->raise();
        if (front != w)
            front->raise();
    }
    front->activateWindow();
}

QString WindowController::windowTitleForDocumentDisplayName(const QString& displayName) const {
    return displayName;
}

bool WindowController::isWindowContentEdited() const {
    return m_document && m_document->isDocumentEdited();
}

void WindowController::synchronizeWindowTitleWithDocumentName() {
    if (!m_window || !m_document)
        return;
    // Qt shows "[*]" as an asterisk while the window is marked modified and hides it otherwise.
    // The title goes first because setWindowModified(true) expects the placeholder to be there.
    m_window->setWindowTitle(windowTitleForDocumentDisplayName(m_document->displayName()) +
                             QStringLiteral("[*]"));
    m_window->setWindowModified(isWindowContentEdited());
}

bool WindowController::windowShouldClose() {
    Document* doc = m_document.data();
    if (!doc || doc->isClosing() || doc->windowControllers().size() > 1)
        return true;
    switch (doc->reviewUnsavedChanges(m_window)) {
    case Document::ReviewAnswer::Saved:
        return true;
    case Document::ReviewAnswer::DontSave:
        doc->discardUnsavedChanges();
        return true;
    case Document::ReviewAnswer::Cancel:
        break;
    }
    return false;
}

void WindowController::performClose() {
    closeWindow(true);
}

void WindowController::close() {
    closeWindow(false);
}

// True means closed or already closing, so a nested call made during closing passes without a
// second question.
bool WindowController::closeWindow(bool ask) {
    if (m_closing)
        return true;
    if (ask && !windowShouldClose())
        return false;
    // Set only after the question, so that a Cancel leaves the controller able to ask again.
    m_closing = true;
    windowWillClose();
    if (m_window) {
        NotificationCenter::instance().post(WindowWillCloseNotification, m_window.data());
        m_window->removeEventFilter(this);
        m_window->hide();
    }
    m_observers.clear();
    // The document is held in a local because removing the controller may end its use; no member
    // is read after that.
    if (Document* doc = m_document.data()) {
        doc->removeWindowController(this);
        if (doc->windowControllers().isEmpty())
            doc->close();
    }
    return true;
}

void WindowController::toggleFullScreen() {
    QWidget* w = window();
    if (!w)
        return;
    m_fullScreenAnnounced = true;
    if (w->isFullScreen()) {
        windowWillExitFullScreen();
        NotificationCenter::instance().post(WindowWillExitFullScreenNotification, w);
        w->showNormal();
    } else {
        windowWillEnterFullScreen();
        NotificationCenter::instance().post(WindowWillEnterFullScreenNotification, w);
        w->showFullScreen();
    }
    // If showing the window already delivered the state change to the event filter, this call
    // finds nothing new and only clears the flag.
    windowStateChanged();
}

void WindowController::windowStateChanged() {
    if (!m_window)
        return;
    const bool now = m_window->isFullScreen();
    // Minimising and maximising send the same event, so only a difference from the remembered
    // state counts.
    if (now == m_fullScreen) {
        m_fullScreenAnnounced = false;
        return;
    }
    const bool announced = m_fullScreenAnnounced;
    // Both fields are updated before the hooks run, so a hook sees the new isFullScreen() and may
    // toggle again.
    m_fullScreenAnnounced = false;
    m_fullScreen = now;
    QWidget* w = m_window.data();
    if (now) {
        if (!announced) {
            windowWillEnterFullScreen();
            NotificationCenter::instance().post(WindowWillEnterFullScreenNotification, w);
        }
        windowDidEnterFullScreen();
        NotificationCenter::instance().post(WindowDidEnterFullScreenNotification, w);
    } else {
        if (!announced) {
            windowWillExitFullScreen();
            NotificationCenter::instance().post(WindowWillExitFullScreenNotification, w);
        }
        windowDidExitFullScreen();
        NotificationCenter::instance().post(WindowDidExitFullScreenNotification, w);
    }
}

bool WindowController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_window.data()) {
        if (event->type() == QEvent::Close) {
            if (!closeWindow(true)) {
                // Qt keeps the window open only if the event is ignored; returning true also keeps
                // it from the window's own handler.
                event->ignore();
                return true;
            }
        } else if (event->type() == QEvent::WindowStateChange) {
            windowStateChanged();
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace platform
