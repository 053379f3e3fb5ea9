// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "toolkit/windows/IDEMainWindowController.h"

#include "platform/Document.h"
#include "platform/MainWindowState.h"
#include "platform/SettingsStore.h"
#include "toolkit/documents/IDEDocumentController.h"
#include "toolkit/windows/IDEMainWindow.h"

#include <QToolBar>

namespace {

// The window's first tool bar, if it has one.
QToolBar* toolbarOf(QWidget* window) {
    // Only direct children count, so a tool bar nested inside some panel is not taken for the
    // window's own.
    return window ? window->findChild<QToolBar*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

} // namespace

IDEMainWindowController::IDEMainWindowController(const QString& windowNibName, QObject* parent)
    : platform::WindowController(parent), m_windowNibName(windowNibName) {}

IDEMainWindowController::~IDEMainWindowController() {
    // The handlers capture `this`, so their tokens are given up before the other members go.
    m_notificationObservers.clear();
}

QWidget* IDEMainWindowController::makeWindow() {
    auto* window = new IDEMainWindow;
    // The window holds its controller weakly, through a QPointer, so this link does not keep the
    // controller alive.
    window->setWindowController(this);
    return window;
}

void IDEMainWindowController::windowDidLoad() {
    platform::WindowController::windowDidLoad();
    checkForVirginLoad();
    registerForNotifications();
    // Calls the hook without setting m_inVersionBrowser, so an exit notification with no enter
    // before it does not undo this mode.
    if (platform::Document* doc = document(); doc && doc->isInViewingMode())
        updateUIForEnteringViewingMode();
}

void IDEMainWindowController::checkForVirginLoad() {
    if (isVirginLoad())
        windowDidVirginLoad();
}

// Asking changes the answer: the first call stores the key, so a second call, from this or another
// controller, gets false.
bool IDEMainWindowController::isVirginLoad() {
    platform::SettingsStore& settings = platform::SettingsStore::instance();
    if (settings.contains(HasRunKey))
        return false;
    settings.setValue(HasRunKey, true);
    return true;
}

void IDEMainWindowController::registerForNotifications() {
    auto& center = platform::NotificationCenter::instance();
    m_notificationObservers.add(center.addObserver(
        IDEWindowWillEnterVersionBrowserNotification, nullptr, this,
        [this](const platform::Notification& note) { windowWillEnterVersionBrowser(note); }));
    m_notificationObservers.add(center.addObserver(
        IDEWindowDidExitVersionBrowserNotification, nullptr, this,
        [this](const platform::Notification& note) { windowDidExitVersionBrowser(note); }));
}

void IDEMainWindowController::windowWillEnterVersionBrowser(const platform::Notification&) {
    // A second enter would save the tool bar as hidden and replace the frame to go back to.
    if (m_inVersionBrowser)
        return;
    QWidget* w = isWindowLoaded() ? window() : nullptr;
    if (!w || !platform::isMainWindow(w))
        return;
    m_inVersionBrowser = true;
    m_preVersionBrowserFrame = w->geometry();
    QToolBar* toolbar = toolbarOf(w);
    // isVisibleTo ignores whether the window itself is showing, so a tool bar in a hidden window
    // still counts as visible.
    m_toolbarVisible = toolbar && toolbar->isVisibleTo(w);
    if (m_toolbarVisible)
        toolbar->hide();
    // Runs after the frame and tool bar state are saved, so changes a subclass makes here don't
    // alter what is restored.
    updateUIForEnteringViewingMode();
}

void IDEMainWindowController::windowDidExitVersionBrowser(const platform::Notification&) {
    // Without an enter there is no saved frame, and an empty one would be applied below.
    if (!m_inVersionBrowser)
        return;
    QWidget* w = isWindowLoaded() ? window() : nullptr;
    if (!w || !platform::isMainWindow(w))
        return;
    m_inVersionBrowser = false;
    // A tool bar that was already hidden on entering stays hidden.
    if (m_toolbarVisible) {
        if (QToolBar* toolbar = toolbarOf(w))
            toolbar->show();
    }
    updateUIForExitingViewingMode();
    // Comes after the tool bar and the subclass's changes, so the saved frame has the last word
    // over any resizing they cause.
    w->setGeometry(m_preVersionBrowserFrame);
    w->update();
}

void IDEMainWindowController::windowWillEnterFullScreen() {
    if (IDEDocumentController* controller = IDEDocumentController::instance())
        controller->willEnterFullScreenMode();
    // Set after the document controller is told, so during that call the transition still reads as
    // not begun. While entering, only this flag is true; m_fullScreen follows at the end.
    m_fullScreenTransitioning = true;
}

void IDEMainWindowController::windowDidEnterFullScreen() {
    if (IDEDocumentController* controller = IDEDocumentController::instance())
        controller->didEnterFullScreenMode();
    m_fullScreen = true;
    m_fullScreenTransitioning = false;
}

void IDEMainWindowController::windowWillExitFullScreen() {
    if (IDEDocumentController* controller = IDEDocumentController::instance())
        controller->willExitFullScreenMode();
    // On the way out m_fullScreen stays true as well, until the exit is done.
    m_fullScreenTransitioning = true;
}

void IDEMainWindowController::windowDidExitFullScreen() {
    if (IDEDocumentController* controller = IDEDocumentController::instance())
        controller->didExitFullScreenMode();
    m_fullScreen = false;
    m_fullScreenTransitioning = false;
}
