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

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QMainWindow>
#include <QTextStream>

#include <unistd.h>

namespace {

// Whether any open project shows a window of its own.
bool anyDocumentWindow(const KVDocumentController& controller)
{
    for (const platform::Document* document : controller.documents()) {
        if (!document->windowControllers().isEmpty())
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char* argv[])
{
    // The web engine refuses to start as root with its sandbox on.
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");

    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--version") == 0) {
            QTextStream(stdout) << "Korvane " << KORVANE_VERSION << "\n";
            return 0;
        }
    }

    // The documentation view's web engine shares OpenGL contexts; this must precede the application.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Korvane"));
    QApplication::setApplicationVersion(QStringLiteral(KORVANE_VERSION));
    registerBuiltIns();

    // Projects open at quit come back at the next launch.
    platform::SettingsStore::instance().setValue(platform::DocumentController::QuitAlwaysKeepsWindowsKey, true);

    QStringList paths;
    for (const QString& argument : QApplication::arguments().mid(1)) {
        if (!argument.startsWith(QLatin1Char('-')))
            paths << QFileInfo(argument).absoluteFilePath();
    }
    // A Korvane already running opens them itself.
    if (!paths.isEmpty() && platform::InstanceChannel::sendArguments(paths))
        return 0;

    KVApplication application;
    KVDocumentController controller(&application);
    controller.startListeningForOtherInstances();

    // The project window is not built yet: until it is, projects show in this plain window,
    // which also carries the application's menus.
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Korvane"));
    auto* label = new QLabel(QObject::tr("Korvane"), &window);
    label->setAlignment(Qt::AlignCenter);
    window.setCentralWidget(label);
    window.resize(900, 600);
    KVBuildMainMenu(window.menuBar(), application, controller);
    const auto showPlaceholder = [&] {
        if (!anyDocumentWindow(controller)) {
            QStringList names;
            for (const platform::Document* document : controller.documents())
                names << document->displayName();
            label->setText(names.isEmpty() ? QObject::tr("Korvane") : names.join(QLatin1Char('\n')));
            window.show();
        }
    };
    QObject::connect(&controller, &platform::DocumentController::documentAdded, &window,
                     [&](platform::Document*) { showPlaceholder(); });

    if (!paths.isEmpty())
        controller.handleArguments(paths);
    else
        controller.reopenDocumentsOpenAtLastQuit();
    if (controller.documents().isEmpty() && controller.applicationShouldOpenUntitledFile())
        controller.openUntitledDocument();
    if (!controller.welcomeWindowController() || !controller.welcomeWindowController()->window()->isVisible())
        showPlaceholder();

    application.finishLaunching();
    controller.applicationDidFinishLaunching();
    QObject::connect(&app, &QApplication::aboutToQuit, &controller, [&] {
        controller.rememberDocumentsOpenAtQuit();
        controller.applicationWillTerminate();
    });
    return app.exec();
}
