// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "app/BuiltIns.h"
#include "app/application/KVApplication.h"
#include "app/application/KVMainMenu.h"
#include "app/documents/KVDocumentController.h"
#include "app/welcome/KVWelcomeWindowController.h"
#include "platform/Document.h"
#include "platform/InstanceChannel.h"
#include "platform/SettingsStore.h"
#include "platform/WindowController.h"
#include "workspace/window/KVMainWindowController.h"

#include <QApplication>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenuBar>
#include <QTextStream>

#include <unistd.h>

int main(int argc, char* argv[]) {
    // The web engine refuses to start as root with its sandbox on.
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");

    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--version") == 0) {
            QTextStream(stdout) << "Korvane " << KORVANE_VERSION << "\n";
            return 0;
        }
    }

    // No OpenGL context is shared from the start: that would map the graphics stack in every
    // window. The documentation view's module asks for one when it is first loaded.
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Korvane"));
    QApplication::setApplicationVersion(QStringLiteral(KORVANE_VERSION));
    registerBuiltIns();

    // Projects open at quit come back at the next launch.
    platform::SettingsStore::instance().setValue(platform::DocumentController::QuitAlwaysKeepsWindowsKey,
                                                 true);

    QStringList paths;
    for (const QString& argument : QApplication::arguments().mid(1)) {
        if (!argument.startsWith(QLatin1Char('-')))
            paths << QFileInfo(argument).absoluteFilePath();
    }
    // A Korvane already running opens them itself, or, given none, comes forward: a second
    // process would open the projects of the last quit again, in windows of its own.
    if (platform::InstanceChannel::sendArguments(paths))
        return 0;

    KVApplication application;
    KVDocumentController controller(&application);
    // A korvane started at the same moment may have begun to listen first: it takes them.
    if (!controller.startListeningForOtherInstances() && platform::InstanceChannel::sendArguments(paths))
        return 0;

    // Every project window carries the application's menus.
    KVMainWindowController::hooks().windowDidLoad = [&](KVMainWindowController& window) {
        if (auto* mainWindow = qobject_cast<QMainWindow*>(window.window()))
            KVBuildMainMenu(mainWindow->menuBar(), application, controller);
    };

    if (!paths.isEmpty())
        controller.handleArguments(paths);
    else
        controller.reopenDocumentsOpenAtLastQuit();
    if (controller.documents().isEmpty() && controller.applicationShouldOpenUntitledFile())
        controller.openUntitledDocument();

    // The last window closing ends the application.
    QObject::connect(&controller, &KVDocumentController::lastWindowDidClose, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    application.finishLaunching();
    controller.applicationDidFinishLaunching();
    QObject::connect(&app, &QApplication::aboutToQuit, &controller, [&] {
        // The Quit command remembered them before it closed their windows.
        if (!controller.hasRememberedDocumentsAtQuit())
            controller.rememberDocumentsOpenAtQuit();
        controller.applicationWillTerminate();
    });
    return app.exec();
}
