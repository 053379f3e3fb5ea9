// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "app/application/KVApplication.h"
#include "app/documents/KVDocumentController.h"
#include "app/documents/KVProjectWindowHooks.h"
#include "app/sheets/KVProjectSheetsController.h"
#include "app/sheets/KVProjectWindowController.h"
#include "app/welcome/KVWelcomeWindowController.h"
#include "model/document/KVDocument.h"
#include "model/settings/KVUserDefaults.h"
#include "platform/MainQueue.h"
#include "platform/Presenter.h"
#include "workspace/window/KVMainWindowController.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>
#include <utility>

// A first launch as a new user has it: the welcome window, its Open… and New Project, and the
// application ending with its last window.
namespace {

// The ceiling of every wait for an event; the waits end as soon as the event comes.
constexpr int kWait = 60000;
constexpr int kHangCeiling = 120000;

class FirstLaunch : public ::testing::Test {
protected:
    void SetUp() override {
        if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
            qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        ASSERT_EQ(KVDocumentController::instance(), &controller);
        KVUserDefaults::instance().setShowWelcomeWindowOnLaunch(true);
        QObject::connect(&controller, &KVDocumentController::lastWindowDidClose, &controller,
                         [this] { ++ends; });
    }
    void TearDown() override {
        for (platform::Document* doc : controller.documents())
            doc->close();
        QCoreApplication::processEvents();
        KVUserDefaults::instance().setShowWelcomeWindowOnLaunch(false);
        if (m_editProject)
            KVMainWindowController::hooks().editProject = m_editProject;
    }

    // Launches as main() does with nothing to open.
    void launch() {
        if (controller.documents().isEmpty() && controller.applicationShouldOpenUntitledFile())
            controller.openUntitledDocument();
        controller.applicationDidFinishLaunching();
    }
    KVWelcomeWindowController* welcome() const { return controller.welcomeWindowController(); }
    bool welcomeShown() const { return welcome() && welcome()->window()->isVisible(); }

    // A saved project with a source folder. It has no tab, and a project window opened without
    // one still offers the New Project sheet, which these tests do not look at.
    QString makeProject() {
        m_editProject = std::exchange(KVMainWindowController::hooks().editProject, nullptr);
        const QString folder = dir.filePath(QStringLiteral("Hello"));
        QDir().mkpath(folder + QStringLiteral("/source"));
        KVDocument document;
        bool saved = false;
        document.moveToPath(folder + QStringLiteral("/Hello.korvane"),
                            [&saved](const platform::Result<void>& result) { saved = result.ok(); });
        EXPECT_TRUE(saved);
        return folder + QStringLiteral("/Hello.korvane");
    }

    static QAction* fileCommand(QMenuBar* bar, const char* name) {
        for (QAction* menu : bar->actions()) {
            if (!menu->menu())
                continue;
            for (QAction* action : menu->menu()->actions()) {
                if (action->objectName() == QLatin1String(name))
                    return action;
            }
        }
        return nullptr;
    }

    platform::ScopedRecordingPresenter presenter;
    QTemporaryDir dir;
    QTemporaryDir support;
    KVApplication application{support.path()};
    KVDocumentController controller{&application};
    int ends = 0;
    decltype(KVMainWindowControllerHooks::editProject) m_editProject;
};

} // namespace

TEST_F(FirstLaunch, WelcomeOpenOpensAProject) {
    const QString path = makeProject();
    launch();
    ASSERT_TRUE(welcomeShown());
    EXPECT_TRUE(controller.documents().isEmpty());

    // The button, then the welcome window's own File ▸ Open…
    presenter->openPaths.push_back(path);
    welcome()->openProjectButton()->click();
    ASSERT_EQ(controller.documents().size(), 1);
    EXPECT_EQ(controller.documents().front()->filePath(), path);
    EXPECT_FALSE(welcomeShown());

    controller.documents().front()->close();
    controller.showWelcomeWindow(nullptr);
    QAction* open = fileCommand(welcome()->menuBar(), "openDocument:");
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->shortcut(), QKeySequence(QKeySequence::Open));
    for (const char* command : {"newDocument:", "showPreferencesPanel:", "closeTab:", "terminate:"})
        EXPECT_NE(fileCommand(welcome()->menuBar(), command), nullptr) << command;
    presenter->openPaths.push_back(path);
    open->trigger();
    ASSERT_EQ(controller.documents().size(), 1);
    EXPECT_FALSE(welcomeShown());

    // A cancelled panel opens nothing and leaves the window up.
    controller.documents().front()->close();
    controller.showWelcomeWindow(nullptr);
    welcome()->openProjectButton()->click();
    EXPECT_TRUE(controller.documents().isEmpty());
    EXPECT_TRUE(welcomeShown());
    EXPECT_EQ(ends, 0);
}

TEST_F(FirstLaunch, CancellingTheFirstSheetLeavesTheWelcomeWindow) {
    launch();
    ASSERT_TRUE(welcomeShown());
    // The button, then the welcome window's own File ▸ New Project (Ctrl+N).
    const std::function<void()> starts[] = {
        [this] { welcome()->newProjectButton()->click(); },
        [this] { fileCommand(welcome()->menuBar(), "newDocument:")->trigger(); },
    };
    for (const auto& start : starts) {
        ASSERT_NE(fileCommand(welcome()->menuBar(), "newDocument:"), nullptr);
        start();
        EXPECT_FALSE(welcomeShown());
        ASSERT_EQ(controller.documents().size(), 1);
        auto* window = qobject_cast<KVMainWindowController*>(controller.frontWindowController());
        ASSERT_NE(window, nullptr);

        // The New Project sheet comes up over the untitled project's window.
        KVProjectSheetsController& sheets = KVProjectSheetsControllerForWindow(*window);
        QTRY_VERIFY_WITH_TIMEOUT(sheets.projectWindowController() &&
                                     sheets.projectWindowController()->window()->isVisible(),
                                 kWait);
        sheets.projectWindowController()->cancelButton()->click();

        QTRY_VERIFY_WITH_TIMEOUT(controller.documents().isEmpty(), kWait);
        EXPECT_TRUE(welcomeShown());
        QTRY_COMPARE_WITH_TIMEOUT(platform::pendingMainQueueJobs(&controller), 0, kWait);
        EXPECT_EQ(ends, 0);
    }
}

TEST_F(FirstLaunch, TheLastWindowClosingEndsTheEventLoop) {
    // Held only for this test: a later test closing its last window would otherwise end
    // whatever nested loop it waits in.
    const QMetaObject::Connection ending =
        QObject::connect(&controller, &KVDocumentController::lastWindowDidClose, &controller,
                         [] { QCoreApplication::exit(0); });
    const QString path = makeProject();
    launch();
    ASSERT_TRUE(welcomeShown());
    // Opening a project closes the welcome window and leaves the project's: nothing ends.
    presenter->openPaths.push_back(path);
    welcome()->openProjectButton()->click();
    ASSERT_EQ(controller.documents().size(), 1);
    // The launch's delayed steps (the welcome window's second chance among them) have run and
    // found a project open, so none brings a window back once the project's closes.
    QTRY_COMPARE_WITH_TIMEOUT(platform::pendingMainQueueJobs(&controller), 0, kWait);
    EXPECT_EQ(ends, 0);
    EXPECT_FALSE(welcomeShown());

    // Closing the project's window, the last one, ends the loop: exec() returns.
    platform::WindowController* window = controller.frontWindowController();
    ASSERT_NE(window, nullptr);
    QTimer::singleShot(0, window, [window] { window->window()->close(); });
    // Only a hang reaches the guard: a ceiling, not a margin, so a loaded machine still passes.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &guard, [] { QCoreApplication::exit(1); });
    guard.start(kHangCeiling);
    EXPECT_EQ(QApplication::exec(), 0);
    QObject::disconnect(ending);
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(KVDocumentController::hasVisibleWindows());
    // The project whose window closed last opens again at the next launch, as after Quit.
    EXPECT_TRUE(controller.hasRememberedDocumentsAtQuit());
    EXPECT_EQ(platform::SettingsStore::instance()
                  .value(KVDocumentController::DocumentsOpenAtQuitKey)
                  .toStringList(),
              QStringList{QFileInfo(path).canonicalFilePath()});
}

TEST_F(FirstLaunch, ASecondLaunchHandsItsProjectToTheRunningProgram) {
    const QString path = makeProject();
    launch();
    ASSERT_TRUE(controller.startListeningForOtherInstances());

    // The program itself, started again as a file manager starts it on a project file (here
    // named relative to the folder it starts in), with settings of its own.
    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral(".local/share")));
    QProcess second;
    second.setProcessEnvironment(environment);
    second.setWorkingDirectory(QFileInfo(path).absolutePath());
    second.start(QStringLiteral(KORVANE_EXECUTABLE), {QFileInfo(path).fileName()});
    ASSERT_TRUE(second.waitForStarted(kWait));

    // It hands the project over and ends; the running program opens it.
    QTRY_COMPARE_WITH_TIMEOUT(second.state(), QProcess::NotRunning, kWait);
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
    QTRY_COMPARE_WITH_TIMEOUT(controller.documents().size(), 1, kWait);
    EXPECT_EQ(controller.documents().front()->filePath(), path);
}
