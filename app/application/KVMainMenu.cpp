// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "app/application/KVMainMenu.h"

#include "app/application/IDEUserScripts.h"
#include "app/application/KVApplication.h"
#include "app/documents/KVDocumentController.h"
#include "model/document/KVDocument.h"
#include "platform/Presenter.h"

#include <QApplication>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>

namespace {

QAction* addCommand(QMenu* menu, const QString& title, const char* command, const QKeySequence& shortcut = {})
{
    QAction* action = menu->addAction(title);
    action->setObjectName(QLatin1String(command));
    action->setShortcut(shortcut);
    return action;
}

} // namespace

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
    file->addSeparator();
    QObject::connect(addCommand(file, tr("Preferences…"), "showPreferencesPanel:", QKeySequence::Preferences),
                     &QAction::triggered, &application, [&application] { application.showPreferencesPanel(nullptr); });
    QObject::connect(addCommand(file, tr("Close"), "closeTab:", QKeySequence::Close), &QAction::triggered,
                     &controller, [&controller, file] { controller.closeTab(file); });
    QObject::connect(addCommand(file, tr("Quit"), "terminate:", QKeySequence::Quit), &QAction::triggered, qApp,
                     &QApplication::closeAllWindows);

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
