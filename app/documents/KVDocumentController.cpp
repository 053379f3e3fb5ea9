// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "app/documents/KVDocumentController.h"

#include "app/application/AppLog.h"
#include "app/application/IDEApplication.h"
#include "app/application/IDEUserScripts.h"
#include "app/application/KVApplication.h"
#include "app/application/KVMainMenu.h"
#include "app/welcome/KVWelcomeWindowController.h"
#include "model/document/KVDocument.h"
#include "model/notifications/KVNotifications.h"
#include "model/settings/KVUserDefaults.h"
#include "platform/MainQueue.h"
#include "platform/NotificationCenter.h"
#include "platform/Presenter.h"
#include "platform/SettingsStore.h"
#include "platform/WindowController.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QWidget>

#include <algorithm>

namespace {

// Runs the life of the application around its project documents: startup, opening, the welcome
// window, the pane settings and the end. Signals about documents added and removed keep the
// welcome window and the last closed project in step. After launch an event filter notices windows
// being hidden; once none is left, the settings are written and lastWindowDidClose is sent. Quit
// takes its own path through terminate(), and both ends share writeSettingsBeforeQuitting(). Work
// put off to a later turn is queued under this object and cancelled in its destructor.
struct PaneToggle {
    const char* action;
    bool (KVUserDefaults::*get)() const;
    void (KVUserDefaults::*set)(const bool&);
    const QString* notification;
    const char* hideTitle; // none: the title is not changed
    const char* showTitle;
};

// The first field must equal the object name that KVBuildMainMenu() gives the action, letter for
// letter, as validateMenuItem() compares the two. Notifications are held by address, so their
// strings are read when a toggle runs and not while globals are still being set up. The titles are
// just marked for translation here; tr() looks them up later.
const PaneToggle paneToggles[] = {
    {"toggleTabsListViewVisible:", &KVUserDefaults::tabsListViewVisible,
     &KVUserDefaults::setTabsListViewVisible, &KVTabsListViewVisibleDidChangeNotification,
     QT_TRANSLATE_NOOP("KVDocumentController", "Hide Tab Bar"),
     QT_TRANSLATE_NOOP("KVDocumentController", "Show Tab Bar")},
    {"toggleStatusBarVisible:", &KVUserDefaults::statusBarVisible, &KVUserDefaults::setStatusBarVisible,
     &KVStatusBarVisibleDidChangeNotification, QT_TRANSLATE_NOOP("KVDocumentController", "Hide Status Bar"),
     QT_TRANSLATE_NOOP("KVDocumentController", "Show Status Bar")},
    {"toggleNavigatorVisible:", &KVUserDefaults::navigatorViewVisible,
     &KVUserDefaults::setNavigatorViewVisible, &KVNavigatorViewVisibleDidChangeNotification,
     QT_TRANSLATE_NOOP("KVDocumentController", "Hide Navigator"),
     QT_TRANSLATE_NOOP("KVDocumentController", "Show Navigator")},
    {"toggleCanvasViewVisible:", &KVUserDefaults::canvasViewVisible, &KVUserDefaults::setCanvasViewVisible,
     &KVCanvasViewVisibleDidChangeNotification, nullptr, nullptr},
    {"toggleConsoleViewVisible:", &KVUserDefaults::consoleViewVisible, &KVUserDefaults::setConsoleViewVisible,
     &KVConsoleViewVisibleDidChangeNotification, QT_TRANSLATE_NOOP("KVDocumentController", "Hide Debug Area"),
     QT_TRANSLATE_NOOP("KVDocumentController", "Show Debug Area")},
    {"toggleDebugLocalVaraiblesVisible:", &KVUserDefaults::debugLocalVariablesVisible,
     &KVUserDefaults::setDebugLocalVariablesVisible, &KVDebugLocalVariablesVisibleDidChangeNotification,
     QT_TRANSLATE_NOOP("KVDocumentController", "Hide Local Variables"),
     QT_TRANSLATE_NOOP("KVDocumentController", "Show Local Variables")},
};

// The setting is written before the notification is posted, because the notification carries no
// value: an observer that reads the setting must find the new one. A visible pane, for example,
// goes from true to false and is then announced.
void toggle(const PaneToggle& pane) {
    auto& defaults = KVUserDefaults::instance();
    (defaults.*pane.set)(!(defaults.*pane.get)());
    platform::NotificationCenter::instance().post(*pane.notification);
}

} // namespace

// Null when there is no shared controller or when it is of another class.
KVDocumentController* KVDocumentController::instance() {
    return qobject_cast<KVDocumentController*>(platform::DocumentController::instance());
}

// Connects the signals that tie documents, the welcome window and the settings together.
// `application` may be null: the running one is then used, and if there is none either,
// m_userScripts stays empty, which is why later code tests it.
KVDocumentController::KVDocumentController(IDEApplication* application, QObject* parent)
    : WTDocumentController(parent) {
    setDefaultType(KVDocument::ProjectFileType);
    // A project that opens takes the welcome window's place. A new one that is closed before it
    // was made (its New Project sheet cancelled) gives it back, whichever command started it.
    connect(this, &platform::DocumentController::documentAdded, this, [this](platform::Document* document) {
        if (!m_welcomeWindowController || !m_welcomeWindowController->isWindowLoaded())
            return;
        // Has to be read before close(), after which the window is no longer visible. It decides
        // whether a cancelled new project brings the welcome window back.
        const bool welcomeShown = m_welcomeWindowController->window()->isVisible();
        m_welcomeWindowController->close();
        if (!welcomeShown || !document || !document->filePath().isEmpty())
            return;
        // The path is tested a second time at closing: a project that was saved in the meantime
        // has one by then, and the welcome window stays away.
        connect(document, &platform::Document::documentClosed, this, [this](platform::Document* closed) {
            if (closed->filePath().isEmpty())
                showWelcomeWindow(nullptr);
        });
    });
    // Closing the last project window ends the application, so the project it held is what
    // the next launch reopens, as after Quit.
    connect(this, &platform::DocumentController::documentRemoved, this, [this](platform::Document* document) {
        // Example: with A and B open, closing A leaves B, so the list is cleared; closing B then
        // leaves nothing and the list holds B alone. A last document without a path adds nothing
        // to the list.
        if (!documents().isEmpty())
            m_lastClosedDocumentPaths.clear();
        else if (document && !document->filePath().isEmpty())
            m_lastClosedDocumentPaths = {canonicalPath(document->filePath())};
    });
    connect(this, &platform::DocumentController::documentAdded, this,
            [this](platform::Document*) { m_lastClosedDocumentPaths.clear(); });
    // Settings that cannot be written (a full disk) would be lost at quit without a word.
    connect(&platform::SettingsStore::instance(), &platform::SettingsStore::writeDidFail, this, [this] {
        // Waits a turn so that the modal alert does not run inside the store's signal. The failure
        // is asked for again at that time, and no alert appears if there is none any more.
        platform::runOnMainQueueAfterCancellable(0, this, [] {
            if (const std::optional<platform::Error> failure =
                    platform::SettingsStore::instance().writeFailure())
                platform::Presenter::instance().runModalAlert(alertForUnwritableSettings(*failure, false));
        });
    });
    if (!application)
        application = IDEApplication::instance();
    if (application) {
        // Made before the connection, since the lambda uses m_userScripts without a test.
        m_userScripts = std::make_unique<IDEUserScripts>(application);
        connect(application, &IDEApplication::scriptMenuItemActivated, this,
                [this](const QString& path) { m_userScripts->scriptMenuItemActivated(path); });
    }
}

// Queued jobs capture this object, so any still waiting must be dropped before it goes.
KVDocumentController::~KVDocumentController() {
    platform::cancelMainQueueJobs(this);
}

// The requested type is ignored; a KVDocument is made whatever it says.
platform::Document* KVDocumentController::makeDocument(const QString&) {
    return new KVDocument;
}

void KVDocumentController::applicationDidFinishLaunching() {
    // From now on the application's life follows its windows'.
    m_launched = true;
    // Qt would otherwise quit by itself when the last window closes, before windowDidHide() could
    // remember the project and write the settings.
    QApplication::setQuitOnLastWindowClosed(false);
    // A filter on the application object sees the events of all its widgets, so windows need not
    // be registered one by one.
    qApp->installEventFilter(this);
    if (m_userScripts)
        m_userScripts->runStartupItems();
    checkForUpdates();
    // The failure is copied into the job, which runs after this block has ended.
    if (const auto failure = platform::SettingsStore::instance().readFailure()) {
        platform::runOnMainQueueAfterCancellable(0, this, [failure = *failure] {
            platform::Presenter::instance().runModalAlert(alertForUnreadableSettings(failure));
        });
    }
    // Both conditions are tested when the 0.8 seconds are over, so a project opened in the
    // meantime keeps the welcome window away.
    platform::runOnMainQueueAfterCancellable(0.8, this, [this] {
        if (documents().isEmpty() && KVUserDefaults::instance().showWelcomeWindowOnLaunch())
            showWelcomeWindow(nullptr);
    });
}

// Just builds the alert; the caller runs it. An empty asidePath means the file is still in its
// place, otherwise the text names where it was kept.
platform::Alert
KVDocumentController::alertForUnreadableSettings(const platform::SettingsStore::ReadFailure& failure) {
    platform::Alert alert;
    alert.style = platform::Alert::Warning;
    alert.messageText = tr("Your settings could not be read. Korvane starts with its default settings.");
    alert.informativeText =
        failure.asidePath.isEmpty()
            ? tr("The file “%1” is left as it is, and changed settings are not saved while it is there. %2")
                  .arg(failure.path, failure.reason)
            : tr("The file was kept as “%1”. %2").arg(failure.asidePath, failure.reason);
    alert.addButton(tr("OK"));
    return alert;
}

// Just builds the alert. With `quitting` there are two buttons, and Try Again must stay the first:
// writeSettingsBeforeQuitting() takes the first button as retry and any other answer as consent to
// quit.
platform::Alert KVDocumentController::alertForUnwritableSettings(const platform::Error& failure,
                                                                 bool quitting) {
    platform::Alert alert;
    alert.style = platform::Alert::Warning;
    const QString path = failure.userInfo.value(QStringLiteral("path")).toString();
    const QString reason = tr("The file “%1” could not be written: %2.").arg(path, failure.failureReason);
    if (quitting) {
        alert.messageText = tr("Your settings could not be saved.");
        alert.informativeText =
            reason + QStringLiteral("\n\n") +
            tr("The settings changed since the last write (window places, recent projects, "
               "preferences) are lost if Korvane quits now. Make room and try again, or quit "
               "without them; the file keeps the settings it had.");
        alert.addButton(tr("Try Again"));
        alert.addButton(tr("Quit Anyway"));
        return alert;
    }
    alert.messageText = tr("Your settings could not be saved.");
    alert.informativeText =
        reason + QStringLiteral("\n\n") +
        tr("The file keeps the settings it had. The changed settings are kept here and written "
           "with the next change; Korvane asks before it quits without them.");
    alert.addButton(tr("OK"));
    return alert;
}

// Repeats flush() until it succeeds, the store reports no write failure, or the user gives up.
// Giving up is kept in m_quitWithoutSettings, so a second call on the way out returns at once and
// does not ask again.
void KVDocumentController::writeSettingsBeforeQuitting() {
    platform::SettingsStore& settings = platform::SettingsStore::instance();
    while (!m_quitWithoutSettings && !settings.flush()) {
        // A damaged file in the way was told of at launch; nothing is written over it.
        const std::optional<platform::Error> failure = settings.writeFailure();
        if (!failure)
            return;
        if (platform::Presenter::instance().runModalAlert(alertForUnwritableSettings(*failure, true)) !=
            platform::AlertFirstButtonReturn)
            m_quitWithoutSettings = true;
    }
}

void KVDocumentController::applicationWillTerminate() {
    if (m_userScripts)
        m_userScripts->runShutdownItems();
}

void KVDocumentController::terminate(QObject*) {
    // Kept so that a refused quit can put it back. The open documents have to be noted before
    // closeAllWindows(), since closing empties the list.
    const QVariant previous = platform::SettingsStore::instance().value(DocumentsOpenAtQuitKey);
    rememberDocumentsOpenAtQuit();
    QApplication::closeAllWindows();
    if (!documents().isEmpty()) {
        // A window refused to close: the application goes on as it was.
        platform::SettingsStore::instance().setValue(DocumentsOpenAtQuitKey, previous);
        return;
    }
    m_rememberedDocumentsAtQuit = true;
    // Written after the windows have closed, so that settings changed while closing are included.
    writeSettingsBeforeQuitting();
    QCoreApplication::quit();
}

// Arguments that start with a dash are skipped and the rest are tried as paths, so the list must
// not hold the program's own name. Each failure gets its own alert and does not stop the others:
// if the first of two paths fails and the second opens, there is one alert and no window is
// brought forward here.
void KVDocumentController::handleArguments(const QStringList& arguments) {
    // Whatever an argument names is tried, and a refusal is said: the reader refuses a named
    // pipe, a socket, a device or a folder at once, saying what it is, and a missing file with
    // the system's reason.
    bool opened = false;
    for (const QString& argument : arguments) {
        if (argument.startsWith(QLatin1Char('-')))
            continue;
        const platform::Result<platform::Document*> document = openDocumentWithContentsOfPath(argument, true);
        if (document) {
            opened = true;
            continue;
        }
        qCWarning(korvaneAppLog, "%s", qUtf8Printable(document.error().description()));
        platform::Presenter::instance().runModalAlert(
            KVDocument::alertForFailedOpen(argument, document.error()));
    }
    if (opened)
        return;
    // Another launch without a project (or naming none that opens) brings this one forward.
    if (platform::Document* front = frontDocument())
        front->showWindows();
    else
        showWelcomeWindow(nullptr);
}

// Returns false both when the panel is cancelled and when opening fails. A failure has been logged
// and shown by then, so the caller need not report it.
bool KVDocumentController::openDocument(QWidget* window) {
    const QString path = platform::Presenter::instance().runOpenPanel(
        window, tr("Korvane projects (*.%1)").arg(KVDocument::ProjectFileType));
    if (path.isEmpty())
        return false;
    const platform::Result<platform::Document*> opened = openDocumentWithContentsOfPath(path, true);
    if (!opened) {
        qCWarning(korvaneAppLog, "%s", qUtf8Printable(opened.error().description()));
        platform::Presenter::instance().runModalAlert(KVDocument::alertForFailedOpen(path, opened.error()));
        return false;
    }
    return true;
}

// Popups, tool tips and the like do not keep the application running, but dialogs do. A minimised
// window counts too, because Qt still calls it visible. The `continue` in the switch goes on with
// the next widget.
bool KVDocumentController::hasVisibleWindows() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (!widget->isVisible())
            continue;
        switch (widget->windowType()) {
        case Qt::Popup:
        case Qt::ToolTip:
        case Qt::SplashScreen:
        case Qt::Desktop:
            continue;
        default:
            return true;
        }
    }
    return false;
}

// The filter runs before the window handles the event, so at a Close the window may still be
// visible or may yet refuse; windowDidHide() therefore looks later. isWidgetType() must come
// before the static_cast. The event is passed on to the base class, whose answer is returned.
bool KVDocumentController::eventFilter(QObject* watched, QEvent* event) {
    if ((event->type() == QEvent::Hide || event->type() == QEvent::Close) && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->isWindow())
        windowDidHide();
    return WTDocumentController::eventFilter(watched, event);
}

void KVDocumentController::windowDidHide() {
    // Hides before launch is finished do not count, and several in one turn share a single check.
    if (!m_launched || m_lastWindowCheckPending)
        return;
    // Checked a turn later, when whatever closed the window has shown the next one (a sheet's
    // window giving way to the welcome window, a project replacing the welcome window).
    m_lastWindowCheckPending = true;
    platform::runOnMainQueueAfterCancellable(0, this, [this] {
        // Cleared before the test, so that a window hidden later can start a new check even when
        // this one finds windows open.
        m_lastWindowCheckPending = false;
        if (hasVisibleWindows())
            return;
        qCInfo(korvaneAppLog, "%s", "The last window closed: the application ends.");
        // The remembered path is stored before the settings are written, so the same write
        // includes it. The signal comes last, once writing has succeeded or been given up.
        if (documents().isEmpty() && !m_lastClosedDocumentPaths.isEmpty()) {
            platform::SettingsStore::instance().setValue(DocumentsOpenAtQuitKey, m_lastClosedDocumentPaths);
            m_rememberedDocumentsAtQuit = true;
        }
        writeSettingsBeforeQuitting();
        Q_EMIT lastWindowDidClose();
    });
}

// False means the welcome window has been shown in place of an untitled document.
bool KVDocumentController::applicationShouldOpenUntitledFile() {
    if (KVUserDefaults::instance().showWelcomeWindowOnLaunch()) {
        showWelcomeWindow(nullptr);
        return false;
    }
    return true;
}

void KVDocumentController::checkForUpdates() {
    qCInfo(korvaneAppLog, "%s", "Updates come from the package manager; no update check is made.");
}

void KVDocumentController::toggleFullScreen(QObject*) {
    // Does nothing when no document window is in front.
    if (platform::WindowController* controller = frontWindowController())
        controller->toggleFullScreen();
}

void KVDocumentController::showWelcomeWindow(QObject* sender) {
    // Made on first use and kept, so its menu is built once. Without a KVApplication the window is
    // shown with no menu filled in.
    if (!m_welcomeWindowController) {
        m_welcomeWindowController = std::make_unique<KVWelcomeWindowController>();
        if (KVApplication* application = KVApplication::instance())
            KVBuildWelcomeMenu(m_welcomeWindowController->menuBar(), *application, *this);
    }
    m_welcomeWindowController->showWindow(sender);
}

// This method and the five below pick their row by its place in paneToggles, from 0 to 5, so rows
// must not be moved or inserted without changing these numbers. The sender is not used.
void KVDocumentController::toggleTabsListViewVisible(QObject*) {
    toggle(paneToggles[0]);
}
void KVDocumentController::toggleStatusBarVisible(QObject*) {
    toggle(paneToggles[1]);
}
void KVDocumentController::toggleNavigatorVisible(QObject*) {
    toggle(paneToggles[2]);
}
void KVDocumentController::toggleCanvasViewVisible(QObject*) {
    toggle(paneToggles[3]);
}
void KVDocumentController::toggleConsoleViewVisible(QObject*) {
    toggle(paneToggles[4]);
}
void KVDocumentController::toggleDebugLocalVaraiblesVisible(QObject*) {
    toggle(paneToggles[5]);
}

// Renames the pane toggles and enables whatever item it gets; the answer is true in all cases, a
// null item included. The View menu passes its separator and other commands here as well, and
// those match no row and keep their text.
bool KVDocumentController::validateMenuItem(QAction* item) const {
    if (!item)
        return true;
    const QString action = item->objectName();
    for (const PaneToggle& pane : paneToggles) {
        if (action != QLatin1String(pane.action) || !pane.hideTitle)
            continue;
        // The title says what a click would do, so a visible pane reads Hide and a hidden one
        // Show. The canvas row has no titles and is skipped above.
        const bool visible = (KVUserDefaults::instance().*pane.get)();
        item->setText(tr(visible ? pane.hideTitle : pane.showTitle));
    }
    item->setEnabled(true);
    return true;
}
