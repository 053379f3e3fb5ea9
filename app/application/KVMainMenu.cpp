// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "app/application/KVMainMenu.h"

#include "app/application/IDEUserScripts.h"
#include "app/application/KVApplication.h"
#include "app/documents/KVDocumentController.h"
#include "model/document/KVDocument.h"
#include "platform/Presenter.h"
#include "toolkit/windows/IDEMainWindow.h"
#include "workspace/window/KVMainWindowController.h"

#include <QApplication>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

namespace {

QAction* addCommand(QMenu* menu, const QString& title, const char* command, const QKeySequence& shortcut = {})
{
    QAction* action = menu->addAction(title);
    action->setObjectName(QLatin1String(command));
    action->setShortcut(shortcut);
    return action;
}

// Marks the actions that the project window answers.
const char* const WindowCommandProperty = "korvaneWindowCommand";

KVMainWindowController* mainWindowControllerOf(const QWidget* window)
{
    const auto* ideWindow = qobject_cast<const IDEMainWindow*>(window);
    return ideWindow ? qobject_cast<KVMainWindowController*>(ideWindow->windowController()) : nullptr;
}

// One command of the project window in a menu.
struct WindowCommand {
    const char* command;
    const char* title;
    QKeySequence shortcut;
    void (KVMainWindowController::*perform)(QObject*);
    int tag = -1; // the find-panel tag, -1 for none
};

void addWindowCommands(QMenu* menu, const QMenuBar* menuBar, const KVDocumentController& controller,
                       std::initializer_list<WindowCommand> commands)
{
    const auto tr = [](const char* text) { return QCoreApplication::translate("KVMainMenu", text); };
    for (const WindowCommand& command : commands) {
        if (!command.command) {
            menu->addSeparator();
            continue;
        }
        QAction* action = addCommand(menu, tr(command.title), command.command, command.shortcut);
        action->setProperty(WindowCommandProperty, true);
        if (command.tag >= 0)
            action->setProperty("tag", command.tag);
        QPointer<const QMenuBar> bar(menuBar);
        QObject::connect(action, &QAction::triggered, menu,
                         [bar, &controller, action, perform = command.perform] {
                             KVMainWindowController* window = KVFrontMainWindowController(bar, controller);
                             // A shortcut fires without the menu opening: check it here too.
                             if (!window || !window->validateMenuItem(action)) {
                                 platform::Presenter::instance().beep();
                                 return;
                             }
                             (window->*perform)(action);
                         });
    }
    // Validated while the menu is open; afterwards every item is enabled again so that its
    // shortcut reaches the check above instead of being swallowed by a stale state.
    QPointer<const QMenuBar> bar(menuBar);
    QObject::connect(menu, &QMenu::aboutToShow, menu, [menu, bar, &controller] {
        KVMainWindowController* window = KVFrontMainWindowController(bar, controller);
        for (QAction* action : menu->actions()) {
            if (action->property(WindowCommandProperty).toBool())
                action->setEnabled(window && window->validateMenuItem(action));
        }
    });
    QObject::connect(menu, &QMenu::aboutToHide, menu, [menu] {
        for (QAction* action : menu->actions()) {
            if (action->property(WindowCommandProperty).toBool())
                action->setEnabled(true);
        }
    });
}

} // namespace

KVMainWindowController* KVFrontMainWindowController(const QMenuBar* menuBar, const KVDocumentController& controller)
{
    if (menuBar) {
        if (KVMainWindowController* own = mainWindowControllerOf(menuBar->window()))
            return own;
    }
    if (KVMainWindowController* active = mainWindowControllerOf(QApplication::activeWindow()))
        return active;
    return qobject_cast<KVMainWindowController*>(controller.frontWindowController());
}

void KVBuildMainMenu(QMenuBar* menuBar, KVApplication& application, KVDocumentController& controller)
{
    const auto tr = [](const char* text) { return QCoreApplication::translate("KVMainMenu", text); };
    QMenu* file = menuBar->addMenu(tr("&File"));
    QObject::connect(addCommand(file, tr("New Project"), "newDocument:", QKeySequence::New), &QAction::triggered,
                     &controller, [&controller] { controller.newDocument(); });
    QObject::connect(addCommand(file, tr("Open…"), "openDocument:", QKeySequence::Open), &QAction::triggered,
                     &controller, [menuBar, &controller] {
                         const QString path = QFileDialog::getOpenFileName(
                             menuBar->window(), QString(), QString(),
                             QCoreApplication::translate("KVMainMenu", "Korvane projects (*.%1)")
                                 .arg(KVDocument::ProjectFileType));
                         if (path.isEmpty())
                             return;
                         const auto opened = controller.openDocumentWithContentsOfPath(path, true);
                         if (!opened)
                             platform::Presenter::instance().runModalAlert(
                                 KVDocument::alertForFailedOpen(path, opened.error()));
                     });
    // Saves the front project and the selected tab's source file.
    QObject::connect(addCommand(file, tr("Save"), "saveDocument:", QKeySequence::Save), &QAction::triggered,
                     &controller, [menuBar, &controller] {
                         KVMainWindowController* window = KVFrontMainWindowController(menuBar, controller);
                         platform::Document* document = window ? window->document() : nullptr;
                         if (!document || document->filePath().isEmpty()) {
                             platform::Presenter::instance().beep();
                             return;
                         }
                         document->saveDocument([](const platform::Result<void>& saved) {
                             if (saved)
                                 return;
                             platform::Alert alert;
                             alert.style = platform::Alert::Critical;
                             alert.messageText = saved.error().failureReason;
                             alert.addButton(QCoreApplication::translate("KVMainMenu", "OK"));
                             platform::Presenter::instance().runModalAlert(alert);
                         });
                     });
    file->addSeparator();
    using C = KVMainWindowController;
    addWindowCommands(file, menuBar, controller,
                      {
                          {"newTab:", "New Tab", QKeySequence(QStringLiteral("Ctrl+T")), &C::newTab},
                          {"newREPLTab:", "New REPL Tab", QKeySequence(QStringLiteral("Ctrl+Alt+R")), &C::newREPLTab},
                          {"newFile:", "New File…", QKeySequence(QStringLiteral("Ctrl+Alt+N")), &C::newFile},
                          {"editProjectSettings:", "Project Settings", QKeySequence(QStringLiteral("Ctrl+Alt+S")),
                           &C::editProjectSettings},
                      });
    file->addSeparator();
    QObject::connect(addCommand(file, tr("Preferences…"), "showPreferencesPanel:", QKeySequence::Preferences),
                     &QAction::triggered, &application, [&application] { application.showPreferencesPanel(nullptr); });
    QObject::connect(addCommand(file, tr("Close"), "closeTab:", QKeySequence::Close), &QAction::triggered,
                     &controller, [&controller, file] { controller.closeTab(file); });
    QObject::connect(addCommand(file, tr("Quit"), "terminate:", QKeySequence::Quit), &QAction::triggered,
                     &controller, [&controller, file] { controller.terminate(file); });

    QMenu* view = menuBar->addMenu(tr("&View"));
    struct Toggle {
        const char* command;
        const char* title;
        void (KVDocumentController::*toggle)(QObject*);
    };
    const Toggle toggles[] = {
        {"toggleTabsListViewVisible:", "Hide Tab Bar", &KVDocumentController::toggleTabsListViewVisible},
        {"toggleStatusBarVisible:", "Hide Status Bar", &KVDocumentController::toggleStatusBarVisible},
        {"toggleNavigatorVisible:", "Hide Navigator", &KVDocumentController::toggleNavigatorVisible},
        {"toggleCanvasViewVisible:", "Canvas", &KVDocumentController::toggleCanvasViewVisible},
        {"toggleConsoleViewVisible:", "Hide Debug Area", &KVDocumentController::toggleConsoleViewVisible},
        {"toggleDebugLocalVaraiblesVisible:", "Hide Local Variables",
         &KVDocumentController::toggleDebugLocalVaraiblesVisible},
    };
    for (const Toggle& toggle : toggles) {
        QAction* action = addCommand(view, tr(toggle.title), toggle.command);
        QObject::connect(action, &QAction::triggered, &controller,
                         [&controller, action, method = toggle.toggle] { (controller.*method)(action); });
    }
    QObject::connect(view, &QMenu::aboutToShow, &controller, [&controller, view] {
        for (QAction* action : view->actions())
            controller.validateMenuItem(action);
    });
    view->addSeparator();
    QObject::connect(addCommand(view, tr("Enter Full Screen"), "toggleFullScreen:", QKeySequence::FullScreen),
                     &QAction::triggered, &controller, [&controller] { controller.toggleFullScreen(nullptr); });

    QMenu* find = menuBar->addMenu(tr("F&ind"));
    addWindowCommands(find, menuBar, controller,
                      {
                          {"findInFile:", "Find in File…", QKeySequence::Find, &C::findInFile},
                          {"findAndReplaceInFile:", "Find and Replace in File…", QKeySequence(QStringLiteral("Ctrl+H")),
                           &C::findAndReplaceInFile},
                          {"findInProject:", "Find in Project…", QKeySequence(QStringLiteral("Ctrl+Shift+F")),
                           &C::findInProject},
                          {"findAndReplaceInProject:", "Find and Replace in Project…",
                           QKeySequence(QStringLiteral("Ctrl+Shift+H")), &C::findAndReplaceInProject},
                          {nullptr, nullptr, {}, nullptr},
                          {"myFindPanelAction:", "Find Next", QKeySequence::FindNext, &C::myFindPanelAction, 2},
                          {"myFindPanelAction:", "Find Previous", QKeySequence::FindPrevious, &C::myFindPanelAction, 3},
                          {"myFindPanelAction:", "Use Selection for Find", QKeySequence(QStringLiteral("Ctrl+E")),
                           &C::myFindPanelAction, 7},
                      });

    QMenu* navigate = menuBar->addMenu(tr("&Navigate"));
    addWindowCommands(navigate, menuBar, controller,
                      {
                          {"goBack:", "Back", QKeySequence(QStringLiteral("Alt+Left")), &C::goBack, 1},
                          {"goForward:", "Forward", QKeySequence(QStringLiteral("Alt+Right")), &C::goForward, 1},
                          {nullptr, nullptr, {}, nullptr},
                          {"showFilesystemNavigator:", "Show File Navigator", QKeySequence(QStringLiteral("Ctrl+1")),
                           &C::showFilesystemNavigator},
                          {"showStackTraceNavigator:", "Show Stack Navigator", QKeySequence(QStringLiteral("Ctrl+2")),
                           &C::showStackTraceNavigator},
                          {"showBreakpointListNavigator:", "Show Breakpoint Navigator",
                           QKeySequence(QStringLiteral("Ctrl+3")), &C::showBreakpointListNavigator},
                          {"activateConsole:", "Activate Console", QKeySequence(QStringLiteral("Ctrl+Shift+C")),
                           &C::activateConsole},
                          {nullptr, nullptr, {}, nullptr},
                          {"showReference:", "Show Reference", QKeySequence::HelpContents, &C::showReference},
                      });

    QMenu* debug = menuBar->addMenu(tr("&Debug"));
    addWindowCommands(debug, menuBar, controller,
                      {
                          {"run:", "Run", QKeySequence(QStringLiteral("Ctrl+R")), &C::run},
                          {"stop:", "Stop", QKeySequence(QStringLiteral("Ctrl+.")), &C::stop},
                          {"interrupt:", "Interrupt", QKeySequence(QStringLiteral("Ctrl+Shift+.")), &C::interrupt},
                          {nullptr, nullptr, {}, nullptr},
                          {"contine:", "Continue", QKeySequence(QStringLiteral("F5")), &C::contine},
                          {"next:", "Next", QKeySequence(QStringLiteral("F6")), &C::next},
                          {"step:", "Step", QKeySequence(QStringLiteral("F7")), &C::step},
                          {"up:", "Up", QKeySequence(QStringLiteral("F8")), &C::up},
                          {nullptr, nullptr, {}, nullptr},
                          {"clear:", "Clear Console", QKeySequence(QStringLiteral("Ctrl+Shift+K")), &C::clear},
                          {"toggleBreakpointsEnabled:", "Activate Breakpoints", QKeySequence(QStringLiteral("Ctrl+Alt+B")),
                           &C::toggleBreakpointsEnabled},
                      });

    QMenu* scripts = menuBar->addMenu(tr("&Scripts"));
    scripts->menuAction()->setProperty("tag", IDEApplication::ScriptsMenuTag);
    QAction* openFolder = addCommand(scripts, tr("Open Scripts Folder"), "openScriptsFolder:");
    if (IDEUserScripts* userScripts = controller.userScripts()) {
        QObject::connect(openFolder, &QAction::triggered, userScripts,
                         [userScripts, openFolder] { userScripts->openScriptsFolder(openFolder); });
    }
    application.updateScriptsInMainMenu(menuBar);

    QMenu* help = menuBar->addMenu(tr("&Help"));
    QObject::connect(addCommand(help, tr("Welcome to Korvane"), "showWelcomeWindow:"), &QAction::triggered,
                     &controller, [&controller] { controller.showWelcomeWindow(nullptr); });
}
