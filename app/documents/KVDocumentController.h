// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "platform/Presenter.h"
#include "platform/SettingsStore.h"
#include "toolkit/documents/WTDocumentController.h"

#include <QPointer>
#include <QString>

#include <memory>

class IDEApplication;
class IDEUserScripts;
class KVWelcomeWindowController;
class QAction;
class QEvent;
class QWidget;

// The application's document controller and the launch and quit sequence: project documents,
// the startup and shutdown scripts, whether an untitled project opens at launch or the welcome
// window shows instead, and the View menu's pane toggles shared by every workspace window.
//
//   KVApplication application;
//   KVDocumentController controller;
//   ... open the files given or the projects open at the last quit ...
//   if (controller.documents().isEmpty() && controller.applicationShouldOpenUntitledFile())
//       controller.openUntitledDocument();
//   controller.applicationDidFinishLaunching();
//   ... at quit: controller.applicationWillTerminate();
class KVDocumentController : public WTDocumentController {
    Q_OBJECT

public:
    // The application's document controller when it is one of these; none otherwise.
    static KVDocumentController* instance();

    // Runs the scripts of `application`'s folders (IDEApplication::instance() when none).
    explicit KVDocumentController(IDEApplication* application = nullptr, QObject* parent = nullptr);
    ~KVDocumentController() override;

    // Project documents.
    platform::Document* makeDocument(const QString& type) override;

    // Launch: the startup scripts on the next turn, the update check, on the next turn a notice
    // when the settings file could not be read (the program then runs on its defaults); 0.8 s
    // later the welcome window when no document is open and KVShowWelcomeWindowOnLaunch is on.
    virtual void applicationDidFinishLaunching();
    // What the user is told when the settings file could not be read and was set aside.
    static platform::Alert alertForUnreadableSettings(const platform::SettingsStore::ReadFailure& failure);
    // What the user is told when the settings file could not be written (a full disk): the
    // first time a write fails, and again, asking whether to try again or quit without the
    // changed settings, before the application quits with them unwritten.
    static platform::Alert alertForUnwritableSettings(const platform::Error& failure, bool quitting);
    // Quit: runs every shutdown script before returning.
    virtual void applicationWillTerminate();
    // The Quit command: remembers the open projects for the next launch, then closes every
    // window (each asks about its unsaved changes) and quits. When a window stays open (the
    // user cancelled), nothing quits.
    void terminate(QObject* sender);
    // True once the Quit command has remembered the projects, so the quit need not do it again.
    bool hasRememberedDocumentsAtQuit() const { return m_rememberedDocumentsAtQuit; }
    // Opens the projects named on the command line or by a second process; one that cannot be
    // opened is reported in an alert.
    void handleArguments(const QStringList& arguments) override;
    // With KVShowWelcomeWindowOnLaunch on, shows the welcome window and answers false.
    bool applicationShouldOpenUntitledFile();
    // The Open… command: asks for a project file (a panel over `window`) and opens it; a
    // project that cannot be opened is reported in an alert. True when a project opened.
    bool openDocument(QWidget* window);

    // Once launch has finished, the application ends when its last window has closed (a
    // window that hides for good counts as closed), as a desktop program does: the controller
    // tells lastWindowDidClose(), which main() connects to QCoreApplication::quit().
    // Whether a window the user can see is open (menus, tooltips and the like do not count).
    static bool hasVisibleWindows();

Q_SIGNALS:
    // No window is left open after launch: the application should end.
    void lastWindowDidClose();

public:
    // Updates come from the package manager: no check is made.
    void checkForUpdates();

    // Toggles full screen of the front document's window.
    void toggleFullScreen(QObject* sender);
    void arrangeWindows(QObject* sender) { Q_UNUSED(sender); }

    void showWelcomeWindow(QObject* sender);
    KVWelcomeWindowController* welcomeWindowController() const { return m_welcomeWindowController.get(); }

    // The View menu's pane toggles: each flips its setting and posts its notification.
    void toggleTabsListViewVisible(QObject* sender);
    void toggleStatusBarVisible(QObject* sender);
    void toggleNavigatorVisible(QObject* sender);
    void toggleCanvasViewVisible(QObject* sender);
    void toggleConsoleViewVisible(QObject* sender);
    void toggleDebugLocalVaraiblesVisible(QObject* sender);
    // Titles the toggles by their settings ("Hide Debug Area" / "Show Debug Area", …); the item
    // is named after its command (its object name, "toggleConsoleViewVisible:"). Always true.
    bool validateMenuItem(QAction* item) const;

    IDEUserScripts* userScripts() const { return m_userScripts.get(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A window closed or hid: on the next turn, when no window is left, the application ends.
    void windowDidHide();
    // Before the application ends: writes the settings, and while that fails asks the user to
    // try again (after freeing room) or to quit without them.
    void writeSettingsBeforeQuitting();

    std::unique_ptr<IDEUserScripts> m_userScripts;
    bool m_launched = false;
    bool m_lastWindowCheckPending = false;
    std::unique_ptr<KVWelcomeWindowController> m_welcomeWindowController;
    bool m_rememberedDocumentsAtQuit = false;
    bool m_quitWithoutSettings = false; // the user chose to quit with settings unwritten
    // The project whose window was the last to close, while no other is open.
    QStringList m_lastClosedDocumentPaths;
};
