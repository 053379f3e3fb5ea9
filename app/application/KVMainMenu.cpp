// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "app/application/KVMainMenu.h"

#include "app/application/IDEUserScripts.h"
#include "app/application/KVApplication.h"
#include "app/application/KVEditCommands.h"
#include "app/documents/KVDocumentController.h"
#include "model/document/KVDocument.h"
#include "model/settings/KVUserDefaults.h"
#include "platform/Presenter.h"
#include "toolkit/windows/IDEMainWindow.h"
#include "workspace/layout/KVMainWindow.h"
#include "workspace/window/KVMainWindowController.h"
#include "workspace/window/KVRunCoordinator.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

#include <functional>

namespace {

// Builds the menu bars of the application's windows and routes each chosen command to whoever
// answers it. A builder should run once for a menu bar, as a second run would add the menus twice.
// No target window is stored: it is looked up when a menu opens or a command fires. Project window
// commands go through addWindowCommands(), which checks them at both moments, while the Edit menu
// asks KVEditCommands about the current focus. The pane toggles and the opening commands call the
// document controller, and the find options change the shared user defaults.
QAction* addCommand(QMenu* menu, const QString& title, const char* command,
                    const QKeySequence& shortcut = {}) {
    QAction* action = menu->addAction(title);
    action->setObjectName(QLatin1String(command));
    action->setShortcut(shortcut);
    return action;
}

// Marks the actions that the project window answers.
const char* const WindowCommandProperty = "korvaneWindowCommand";

// Gives null for a null window and for a window of another kind, because qobject_cast passes null
// through and fails on a foreign type. Callers can therefore hand in QApplication::activeWindow()
// unchecked and try the next candidate on null.
KVMainWindowController* mainWindowControllerOf(const QWidget* window) {
    const auto* ideWindow = qobject_cast<const IDEMainWindow*>(window);
    return ideWindow ? qobject_cast<KVMainWindowController*>(ideWindow->windowController()) : nullptr;
}

// One command of the project window in a menu.
struct WindowCommand {
    // A row whose command is null is a separator and its other fields are not read. Otherwise this
    // text becomes the action's object name. Rows may share it when their tags differ, as the
    // myFindPanelAction: rows do.
    const char* command;
    const char* title;
    QKeySequence shortcut;
    // Called with the window found at the moment of firing, and with the action as the sender. A
    // member function such as &C::newTab fits as it is, since std::function calls it on the window
    // reference.
    std::function<void(KVMainWindowController&, QObject*)> perform;
    int tag = -1; // the find-panel tag, -1 for none
    // When given, the command applies only while this answers true (beside the window's own
    // validation).
    std::function<bool(const KVMainWindowController&)> applies = {};
    // Extra keys for the same command; they come after the main shortcut in the action's list.
    QList<QKeySequence> otherShortcuts = {};
};

// The order of the tests matters: a missing window ends the check before it is used, and `applies`
// is asked once the window's own validation has agreed. Opening the menu and firing the action
// both come here, so the two follow the same rule.
bool commandApplies(const WindowCommand& command, KVMainWindowController* window, QAction* action) {
    return window && window->validateMenuItem(action) && (!command.applies || command.applies(*window));
}

// A run or debug command, answered by the window's run coordinator.
std::function<void(KVMainWindowController&, QObject*)> runCommand(void (KVRunCoordinator::*command)()) {
    // The coordinator is fetched from the window when the command fires, so the menu holds no
    // pointer to one. The member pointer is captured by value, and the sender is dropped because
    // these commands take no arguments.
    return [command](KVMainWindowController& window, QObject*) { (window.runCoordinator()->*command)(); };
}

// Two tabs are the least that pass: with one there is no other tab to close or switch to, so Close
// Other Tabs, Next Tab and Previous Tab are off.
bool hasSeveralTabs(const KVMainWindowController& window) {
    return window.numberOfTabs() > 1;
}

// Duplicate Tab and Move Tab to New Window act on the selected tab, so one tab is enough for them
// and zero turns them off.
bool hasTabs(const KVMainWindowController& window) {
    return window.numberOfTabs() > 0;
}

// Turns the rows into actions at the end of `menu`, each with a check on opening and another on
// firing. The menu may hold other items already: they lack WindowCommandProperty, so the hiding
// step leaves them alone. The lambdas hold the controller by reference, so it has to outlive the
// menu.
void addWindowCommands(QMenu* menu, const QMenuBar* menuBar, const KVDocumentController& controller,
                       std::initializer_list<WindowCommand> commands) {
    const auto tr = [](const char* text) { return QCoreApplication::translate("KVMainMenu", text); };
    for (const WindowCommand& command : commands) {
        if (!command.command) {
            menu->addSeparator();
            continue;
        }
        QAction* action = addCommand(menu, tr(command.title), command.command);
        QList<QKeySequence> shortcuts = command.otherShortcuts;
        // The main key goes in front because a menu shows the first of an action's shortcuts. Next
        // Tab, for example, has Ctrl+PgDown as its main key and Ctrl+Tab among the others, which
        // gives the list Ctrl+PgDown, Ctrl+Tab. With neither kind the list is empty and the action
        // has no key.
        if (!command.shortcut.isEmpty())
            shortcuts.prepend(command.shortcut);
        action->setShortcuts(shortcuts);
        action->setProperty(WindowCommandProperty, true);
        // Zero would be stored as a tag too; a negative value means none. Without the property,
        // items that share a command name could not be told apart by the code that receives the
        // action.
        if (command.tag >= 0)
            action->setProperty("tag", command.tag);
        // A guarded pointer, because the lambdas run long after this call. If the bar is gone it
        // reads null, and KVFrontMainWindowController() goes on to the active window.
        QPointer<const QMenuBar> bar(menuBar);
        // `command` is copied into the lambda: the rows belong to an initializer list that ends
        // with the caller's statement, well before the action can fire.
        QObject::connect(action, &QAction::triggered, menu, [bar, &controller, action, command] {
            KVMainWindowController* window = KVFrontMainWindowController(bar, controller);
            // A shortcut fires without the menu opening: check it here too.
            if (!commandApplies(command, window, action)) {
                platform::Presenter::instance().beep();
                return;
            }
            command.perform(*window, action);
        });
        // Validated while the menu is open.
        QObject::connect(menu, &QMenu::aboutToShow, action, [bar, &controller, action, command] {
            action->setEnabled(commandApplies(command, KVFrontMainWindowController(bar, controller), action));
        });
    }
    // Afterwards every item is enabled again so that its shortcut reaches the check above
    // instead of being swallowed by a stale state.
    QObject::connect(menu, &QMenu::aboutToHide, menu, [menu] {
        // The actions are read when the menu hides, not when it is built, so rows added by a later
        // call on the same menu are covered as well. The property test leaves out items whose
        // state is set elsewhere.
        for (QAction* action : menu->actions()) {
            if (action->property(WindowCommandProperty).toBool())
                action->setEnabled(true);
        }
    });
}

} // namespace

// Returns null when none of the candidates is a project window, for instance with just the welcome
// window open, so callers have to test the result. A null `menuBar` is allowed and skips the first
// step.
KVMainWindowController* KVFrontMainWindowController(const QMenuBar* menuBar,
                                                    const KVDocumentController& controller) {
    if (menuBar) {
        if (KVMainWindowController* own = mainWindowControllerOf(menuBar->window()))
            return own;
    }
    if (KVMainWindowController* active = mainWindowControllerOf(QApplication::activeWindow()))
        return active;
    return qobject_cast<KVMainWindowController*>(controller.frontWindowController());
}

namespace {

QString menuText(const char* text) {
    return QCoreApplication::translate("KVMainMenu", text);
}

// New Project and Open…, in every window's File menu.
void addOpeningCommands(QMenu* file, QMenuBar* menuBar, KVDocumentController& controller) {
    QObject::connect(addCommand(file, menuText("New Project"), "newDocument:", QKeySequence::New),
                     &QAction::triggered, &controller, [&controller] { controller.newDocument(); });
    // The bar's window is asked for when the command fires, so the panel gets the right one even
    // if the bar was put into its window after the menus were built.
    QObject::connect(addCommand(file, menuText("Open…"), "openDocument:", QKeySequence::Open),
                     &QAction::triggered, &controller,
                     [menuBar, &controller] { controller.openDocument(menuBar->window()); });
}

// Preferences…, Close and Quit, at the end of every window's File menu.
void addClosingCommands(QMenu* file, QMenuBar* menuBar, KVApplication& application,
                        KVDocumentController& controller) {
    // Desktops without a key of their own for Preferences get the usual Ctrl+,.
    const QList<QKeySequence> preferencesKeys = QKeySequence::keyBindings(QKeySequence::Preferences);
    // The bindings are fetched as a list to find out whether the platform has any. first() needs a
    // list that is not empty, hence the test before it.
    QObject::connect(addCommand(file, menuText("Preferences…"), "showPreferencesPanel:",
                                preferencesKeys.isEmpty() ? QKeySequence(QStringLiteral("Ctrl+,"))
                                                          : preferencesKeys.first()),
                     &QAction::triggered, &application,
                     [&application] { application.showPreferencesPanel(nullptr); });
    // Closes the key window's selected tab; a window that has no tabs (the welcome window,
    // Preferences) closes itself.
    QAction* close = addCommand(file, menuText("Close"), "closeTab:", QKeySequence(QStringLiteral("Ctrl+W")));
    QObject::connect(close, &QAction::triggered, &controller, [menuBar, &controller, close] {
        // The active window comes before the menu bar's own here, the reverse of
        // KVFrontMainWindowController(), so that Close acts on the window in use. When neither is
        // a project window, the controller's closeTab() takes over.
        KVMainWindowController* window = mainWindowControllerOf(QApplication::activeWindow());
        if (!window)
            window = mainWindowControllerOf(menuBar->window());
        if (window)
            window->closeTab(close);
        else
            controller.closeTab(close);
    });
    // Goes through the controller's terminate() and not straight to QApplication::quit(), because
    // the open projects have to be remembered and the windows asked to close first.
    QObject::connect(addCommand(file, menuText("Quit"), "terminate:", QKeySequence(QStringLiteral("Ctrl+Q"))),
                     &QAction::triggered, &controller, [&controller, file] { controller.terminate(file); });
}

// Undo, Redo, the clipboard and the source editor's line commands, for the focus of the
// menu bar's window (KVEditCommands says where each goes).
void addEditMenu(QMenuBar* menuBar, KVDocumentController& controller) {
    QMenu* edit = menuBar->addMenu(menuText("&Edit"));
    struct Command {
        // Refers to one of the static names in KVEditCommands, which outlive this table. The
        // connection below takes its own copy of the name, since the table itself ends with this
        // function.
        const QString& name;
        const char* title;
        QList<QKeySequence> shortcuts;
        bool separatorBefore = false;
    };
    const auto key = [](const char* text) { return QKeySequence(QString::fromLatin1(text)); };
    const Command commands[] = {
        {KVEditCommands::Undo, "Undo", {key("Ctrl+Z")}},
        {KVEditCommands::Redo, "Redo", {key("Ctrl+Shift+Z"), key("Ctrl+Y")}},
        {KVEditCommands::Cut, "Cut", {key("Ctrl+X")}, true},
        {KVEditCommands::Copy, "Copy", {key("Ctrl+C")}},
        {KVEditCommands::Paste, "Paste", {key("Ctrl+V")}},
        {KVEditCommands::SelectAll, "Select All", {key("Ctrl+A")}},
        {KVEditCommands::Comment, "Comment", {key("Ctrl+/")}, true},
        {KVEditCommands::Indent, "Indent", {key("Ctrl+]")}},
        {KVEditCommands::Outdent, "Outdent", {key("Ctrl+[")}},
    };
    QPointer<const QMenuBar> bar(menuBar);
    // Makes a fresh KVEditCommands at each use, since the focus may have moved since the last one.
    // A project window names its own responder, another window gives its focus widget, and with
    // the bar gone the focus is null.
    const auto target = [bar, &controller] {
        QWidget* window = bar ? bar->window() : nullptr;
        auto* projectWindow = qobject_cast<KVMainWindow*>(window);
        QWidget* focused = projectWindow ? projectWindow->commandResponder()
                           : window      ? window->focusWidget()
                                         : nullptr;
        return KVEditCommands(focused, KVFrontMainWindowController(bar, controller));
    };
    for (const Command& command : commands) {
        if (command.separatorBefore)
            edit->addSeparator();
        // qPrintable() points into a temporary that lives until the end of this statement. That is
        // long enough, because addCommand() copies the text into the object name.
        QAction* action = addCommand(edit, menuText(command.title), qPrintable(command.name));
        action->setShortcuts(command.shortcuts);
        // perform() makes its own check and answers false when nothing was done. A shortcut
        // pressed with the menu closed is therefore treated just like a click.
        QObject::connect(action, &QAction::triggered, edit, [target, name = command.name] {
            if (!target().perform(name))
                platform::Presenter::instance().beep();
        });
    }
    QObject::connect(edit, &QMenu::aboutToShow, edit, [edit, target] {
        // One target serves the whole pass, so the items are all judged against the same focus.
        // The object name doubles as the command name; separators carry none and are skipped.
        // validate() gets the action too, since it may retitle Undo and Redo.
        const KVEditCommands commands = target();
        for (QAction* action : edit->actions()) {
            if (!action->isSeparator())
                action->setEnabled(commands.validate(action->objectName(), action));
        }
    });
    // Enabled again afterwards, so that a shortcut reaches the check when it fires.
    QObject::connect(edit, &QMenu::aboutToHide, edit, [edit] {
        // No mark is needed as in addWindowCommands(), because this menu holds nothing but edit
        // commands and separators.
        for (QAction* action : edit->actions())
            action->setEnabled(true);
    });
}

// Both builders call this last, which puts Help at the end of the bar.
void addHelpMenu(QMenuBar* menuBar, KVDocumentController& controller) {
    QMenu* help = menuBar->addMenu(menuText("&Help"));
    QObject::connect(addCommand(help, menuText("Welcome to Korvane"), "showWelcomeWindow:"),
                     &QAction::triggered, &controller,
                     [&controller] { controller.showWelcomeWindow(nullptr); });
}

} // namespace

// Menus and items appear in the order of these calls. None of the items needs an open project
// window: Close, the one that looks for such a window, falls back to the controller.
void KVBuildWelcomeMenu(QMenuBar* menuBar, KVApplication& application, KVDocumentController& controller) {
    QMenu* file = menuBar->addMenu(menuText("&File"));
    addOpeningCommands(file, menuBar, controller);
    file->addSeparator();
    addClosingCommands(file, menuBar, application, controller);
    addHelpMenu(menuBar, controller);
}

// What varies is refreshed by aboutToShow handlers, so the titles and states given here are
// starting values. Handlers of one signal run in the order they were connected, which the View
// menu relies on.
void KVBuildMainMenu(QMenuBar* menuBar, KVApplication& application, KVDocumentController& controller) {
    const auto tr = [](const char* text) { return QCoreApplication::translate("KVMainMenu", text); };
    QMenu* file = menuBar->addMenu(tr("&File"));
    addOpeningCommands(file, menuBar, controller);
    // Saves the front project and the selected tab's source file.
    QObject::connect(addCommand(file, tr("Save"), "saveDocument:", QKeySequence::Save), &QAction::triggered,
                     &controller, [menuBar, &controller] {
                         KVMainWindowController* window = KVFrontMainWindowController(menuBar, controller);
                         platform::Document* document = window ? window->document() : nullptr;
                         // Save is not one of the window commands, so opening the menu does not
                         // grey it and the test is made when it fires. A project that has no file
                         // path yet beeps, as does a missing window or document, and nothing is
                         // saved.
                         if (!document || document->filePath().isEmpty()) {
                             platform::Presenter::instance().beep();
                             return;
                         }
                         window->saveProjectAndSelectedFile();
                     });
    file->addSeparator();
    using C = KVMainWindowController;
    // The -1 before hasTabs and hasSeveralTabs means no tag; it has to be written out because the
    // fields are filled by position. Moving a tab reads selectedTabIndex() when the command fires,
    // after hasTabs has made sure there is a tab.
    addWindowCommands(
        file, menuBar, controller,
        {
            {"newTab:", "New Tab", QKeySequence(QStringLiteral("Ctrl+T")), &C::newTab},
            {"duplicateTab:", "Duplicate Tab", {}, &C::duplicateTab, -1, hasTabs},
            {"closeOtherTabs:", "Close Other Tabs", {}, &C::closeOtherTabs, -1, hasSeveralTabs},
            {"takeTabIndexToMoveToNewWindowFrom:",
             "Move Tab to New Window",
             {},
             [](C& window, QObject*) { window.takeTabIndexToMoveToNewWindowFrom(window.selectedTabIndex()); },
             -1,
             hasTabs},
            {"newREPLTab:", "New REPL Tab", QKeySequence(QStringLiteral("Ctrl+Alt+R")), &C::newREPLTab},
            {"newFile:", "New File…", QKeySequence(QStringLiteral("Ctrl+Alt+N")), &C::newFile},
            {"editProjectSettings:", "Project Settings", QKeySequence(QStringLiteral("Ctrl+Alt+S")),
             &C::editProjectSettings},
        });
    file->addSeparator();
    addClosingCommands(file, menuBar, application, controller);
    addEditMenu(menuBar, controller);

    QMenu* view = menuBar->addMenu(tr("&View"));
    struct Toggle {
        const char* command;
        const char* title;
        void (KVDocumentController::*toggle)(QObject*);
    };
    // These titles last until the menu first opens, when validateMenuItem() picks Hide or Show
    // from the settings; Canvas keeps its title. Each command text must match a row of the
    // controller's paneToggles, otherwise the title would stay as written here.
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
        // The member pointer is copied into the lambda because the table is local to this
        // function.
        QObject::connect(action, &QAction::triggered, &controller,
                         [&controller, action, method = toggle.toggle] { (controller.*method)(action); });
    }
    // Connected before Reset Layout is added, and that order counts. validateMenuItem() enables
    // each action it gets, Reset Layout included; the handler from addWindowCommands() then runs
    // after it and sets the real state. The other way round, Reset Layout would be enabled even
    // with no project window.
    QObject::connect(view, &QMenu::aboutToShow, &controller, [&controller, view] {
        for (QAction* action : view->actions())
            controller.validateMenuItem(action);
    });
    view->addSeparator();
    QObject::connect(addCommand(view, tr("Enter Full Screen"), "toggleFullScreen:", QKeySequence::FullScreen),
                     &QAction::triggered, &controller,
                     [&controller] { controller.toggleFullScreen(nullptr); });
    addWindowCommands(view, menuBar, controller, {{"resetLayout:", "Reset Layout", {}, &C::resetLayout}});

    QMenu* find = menuBar->addMenu(tr("F&ind"));
    // Find Next, Find Previous and Use Selection for Find share one command name and one method;
    // the tags 2, 3 and 7 tell them apart.
    addWindowCommands(
        find, menuBar, controller,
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

    // The find pane's search options, as its check boxes set them.
    find->addSeparator();
    // Getter and setter are kept as member pointers so that one loop serves all the options. They
    // act on the shared defaults and need no project window, so they are not marked as window
    // commands.
    struct FindOption {
        const char* command;
        const char* title;
        bool (KVUserDefaults::*get)() const;
        void (KVUserDefaults::*set)(const bool&);
    };
    const FindOption findOptions[] = {
        {"toggleFindMatchCase:", "Match Case", &KVUserDefaults::findInProjectMatchCase,
         &KVUserDefaults::setFindInProjectMatchCase},
        {"toggleFindRegularExpression:", "Regular Expression", &KVUserDefaults::findInProjectUseRegex,
         &KVUserDefaults::setFindInProjectUseRegex},
        {"toggleFindWrapAround:", "Wrap Around", &KVUserDefaults::findInProjectWrapAround,
         &KVUserDefaults::setFindInProjectWrapAround},
    };
    for (const FindOption& option : findOptions) {
        QAction* action = addCommand(find, tr(option.title), option.command);
        action->setCheckable(true);
        action->setChecked((KVUserDefaults::instance().*option.get)());
        // Uses triggered and not toggled: setChecked() does not emit it, so the refresh below
        // cannot write the setting back.
        QObject::connect(action, &QAction::triggered, find,
                         [set = option.set](bool on) { (KVUserDefaults::instance().*set)(on); });
        // The same settings can be changed by the find pane or by another window's menu, so the
        // check mark is read again each time this menu opens.
        QObject::connect(find, &QMenu::aboutToShow, action, [action, get = option.get] {
            action->setChecked((KVUserDefaults::instance().*get)());
        });
    }

    QMenu* navigate = menuBar->addMenu(tr("&Navigate"));
    // Rows without a test of their own, such as the navigators and Activate Console, depend on the
    // window's validateMenuItem() alone.
    addWindowCommands(
        navigate, menuBar, controller,
        {
            {"goBack:", "Back", QKeySequence(QStringLiteral("Alt+Left")), &C::goBack, 1},
            {"goForward:", "Forward", QKeySequence(QStringLiteral("Alt+Right")), &C::goForward, 1},
            {nullptr, nullptr, {}, nullptr},
            {"selectNextTab:",
             "Next Tab",
             QKeySequence(QStringLiteral("Ctrl+PgDown")),
             &C::selectNextTab,
             -1,
             hasSeveralTabs,
             {QKeySequence(QStringLiteral("Ctrl+Tab"))}},
            {"selectPreviousTab:",
             "Previous Tab",
             QKeySequence(QStringLiteral("Ctrl+PgUp")),
             &C::selectPreviousTab,
             -1,
             hasSeveralTabs,
             {QKeySequence(QStringLiteral("Ctrl+Shift+Tab"))}},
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
            {"lookUpInDocumentation:", "Look Up in Documentation", QKeySequence(QStringLiteral("Shift+F1")),
             &C::lookUpInDocumentation},
        });

    QMenu* debug = menuBar->addMenu(tr("&Debug"));
    // Rows wrapped in runCommand() go to the run coordinator, while interrupt and
    // toggleBreakpointsEnabled are methods of the window controller itself. Both kinds pass the
    // same window check first.
    addWindowCommands(
        debug, menuBar, controller,
        {
            {"run:", "Run", QKeySequence(QStringLiteral("Ctrl+R")), runCommand(&KVRunCoordinator::run)},
            {"stop:", "Stop", QKeySequence(QStringLiteral("Ctrl+.")), runCommand(&KVRunCoordinator::stop)},
            {"interrupt:", "Interrupt", QKeySequence(QStringLiteral("Ctrl+Shift+.")), &C::interrupt},
            {nullptr, nullptr, {}, nullptr},
            {"contine:", "Continue", QKeySequence(QStringLiteral("F5")),
             runCommand(&KVRunCoordinator::contine)},
            {"next:", "Next", QKeySequence(QStringLiteral("F6")), runCommand(&KVRunCoordinator::next)},
            {"step:", "Step", QKeySequence(QStringLiteral("F7")), runCommand(&KVRunCoordinator::step)},
            {"up:", "Up", QKeySequence(QStringLiteral("F8")), runCommand(&KVRunCoordinator::up)},
            {nullptr, nullptr, {}, nullptr},
            {"clear:", "Clear Console", QKeySequence(QStringLiteral("Ctrl+Shift+K")),
             runCommand(&KVRunCoordinator::clear)},
            {"toggleBreakpointsEnabled:", "Activate Breakpoints", QKeySequence(QStringLiteral("Ctrl+Alt+B")),
             &C::toggleBreakpointsEnabled},
        });

    QMenu* scripts = menuBar->addMenu(tr("&Scripts"));
    // The tag must be in place before updateScriptsInMainMenu() below, which is handed the menu
    // bar and not this menu.
    scripts->menuAction()->setProperty("tag", IDEApplication::ScriptsMenuTag);
    QAction* openFolder = addCommand(scripts, tr("Open Scripts Folder"), "openScriptsFolder:");
    // The user scripts object may be absent, as the controller makes one only when it has an
    // application. The item is then still listed, but nothing is connected to it.
    if (IDEUserScripts* userScripts = controller.userScripts()) {
        QObject::connect(openFolder, &QAction::triggered, userScripts,
                         [userScripts, openFolder] { userScripts->openScriptsFolder(openFolder); });
    }
    // Called after the folder item is added, so that item stays ahead of the scripts.
    application.updateScriptsInMainMenu(menuBar);

    addHelpMenu(menuBar, controller);
}
