// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "app/application/IDEUserScripts.h"
#include "app/application/KVApplication.h"
#include "app/documents/KVDocumentController.h"
#include "app/welcome/KVWelcomeWindowController.h"
#include "model/document/KVDocument.h"
#include "model/notifications/KVNotifications.h"
#include "model/settings/KVUserDefaults.h"
#include "platform/FileWriter.h"
#include "platform/MainQueue.h"
#include "platform/NotificationCenter.h"
#include "platform/PreferencesWindow.h"
#include "platform/Presenter.h"
#include "platform/SettingsStore.h"
#include "platform/WindowController.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScopeGuard>
#include <QTest>

#include <QTemporaryDir>
#include <cerrno>
#include <functional>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Sets up a real application and controller on a temporary support folder. The order of the
// members matters: the application uses the folder's path and the controller takes a pointer to
// the application, and they are destroyed in reverse.
class DocumentController : public ::testing::Test {
protected:
    // Code that reaches the controller through instance() must get the one built here, or the
    // tests would look at a different object from the one being driven.
    void SetUp() override { ASSERT_EQ(KVDocumentController::instance(), &controller); }
    // Runs while the controller and application still exist. The welcome setting belongs to a
    // process-wide object, so it is switched off here for the tests that follow.
    void TearDown() override {
        for (platform::Document* doc : controller.documents())
            doc->close();
        KVUserDefaults::instance().setShowWelcomeWindowOnLaunch(false);
    }
    // A missing welcome window controller counts as not shown, so this can be asked before
    // anything has created the window.
    bool welcomeShown() const {
        return controller.welcomeWindowController() &&
               controller.welcomeWindowController()->window()->isVisible();
    }
    // Takes only the commands; the interpreter line and the execute bit are added here. The file
    // is closed before it can be run, because Linux refuses to execute a file open for writing.
    void writeScript(const QString& folder, const QString& name, const QString& body) {
        QFile file(QDir(folder).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(("#!/bin/sh\n" + body + "\n").toUtf8());
        file.close();
        file.setPermissions(file.permissions() | QFile::ExeOwner);
    }

    QTemporaryDir support;
    KVApplication application{support.path()};
    KVDocumentController controller{&application};
};

} // namespace

TEST_F(DocumentController, PaneTogglesFlipTheirSettingPostAndRetitleTheMenu) {
    // Ties a menu command to the slot that toggles it, the getter of its setting and the
    // notification it posts. "hide" is the title expected while the pane is visible, "show" the
    // one while it is hidden. The notification is held by reference, so it has to name an object
    // that outlives the table.
    struct Case {
        const char* action;
        void (KVDocumentController::*toggle)(QObject*);
        bool (KVUserDefaults::*setting)() const;
        const QString& notification;
        QString hide;
        QString show;
    };
    // The canvas has the same title in both columns: its command is expected to keep its text
    // whatever the setting is.
    const std::vector<Case> cases = {
        {"toggleTabsListViewVisible:", &KVDocumentController::toggleTabsListViewVisible,
         &KVUserDefaults::tabsListViewVisible, KVTabsListViewVisibleDidChangeNotification,
         QStringLiteral("Hide Tab Bar"), QStringLiteral("Show Tab Bar")},
        {"toggleStatusBarVisible:", &KVDocumentController::toggleStatusBarVisible,
         &KVUserDefaults::statusBarVisible, KVStatusBarVisibleDidChangeNotification,
         QStringLiteral("Hide Status Bar"), QStringLiteral("Show Status Bar")},
        {"toggleNavigatorVisible:", &KVDocumentController::toggleNavigatorVisible,
         &KVUserDefaults::navigatorViewVisible, KVNavigatorViewVisibleDidChangeNotification,
         QStringLiteral("Hide Navigator"), QStringLiteral("Show Navigator")},
        {"toggleCanvasViewVisible:", &KVDocumentController::toggleCanvasViewVisible,
         &KVUserDefaults::canvasViewVisible, KVCanvasViewVisibleDidChangeNotification,
         QStringLiteral("Canvas"), QStringLiteral("Canvas")},
        {"toggleConsoleViewVisible:", &KVDocumentController::toggleConsoleViewVisible,
         &KVUserDefaults::consoleViewVisible, KVConsoleViewVisibleDidChangeNotification,
         QStringLiteral("Hide Debug Area"), QStringLiteral("Show Debug Area")},
        {"toggleDebugLocalVaraiblesVisible:", &KVDocumentController::toggleDebugLocalVaraiblesVisible,
         &KVUserDefaults::debugLocalVariablesVisible, KVDebugLocalVariablesVisibleDidChangeNotification,
         QStringLiteral("Hide Local Variables"), QStringLiteral("Show Local Variables")},
    };
    auto& defaults = KVUserDefaults::instance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        int posted = 0;
        // The observer counts the posts and checks that they carry no sender, since the toggles
        // are called with a null one.
        auto token = platform::NotificationCenter::instance().addObserver(
            c.notification, nullptr, [&](const platform::Notification& n) {
                EXPECT_EQ(n.object, nullptr);
                ++posted;
            });
        QAction item(QStringLiteral("Canvas"));
        item.setObjectName(QLatin1String(c.action));
        // Starting from disabled shows that it is the validation that enables the item.
        item.setEnabled(false);

        // The expectations follow from the value found here, so the test works from either state.
        // If the pane starts visible, the title goes from "hide" to "show" after the first toggle,
        // and the second toggle puts the shared setting back.
        const bool before = (defaults.*c.setting)();
        EXPECT_TRUE(controller.validateMenuItem(&item));
        EXPECT_TRUE(item.isEnabled());
        EXPECT_EQ(item.text(), before ? c.hide : c.show);

        (controller.*c.toggle)(nullptr);
        EXPECT_EQ((defaults.*c.setting)(), !before);
        EXPECT_EQ(posted, 1);
        // The toggle knows nothing of this item, so the title changes only when the item is
        // validated again.
        controller.validateMenuItem(&item);
        EXPECT_EQ(item.text(), before ? c.show : c.hide);

        (controller.*c.toggle)(nullptr);
        EXPECT_EQ((defaults.*c.setting)(), before);
    }
}

// An unknown command name must still be enabled and must not lose its text. This guards the path
// taken by commands that are not pane toggles.
TEST_F(DocumentController, OtherMenuItemsAreEnabledAndKeepTheirTitle) {
    QAction item(QStringLiteral("Run"));
    item.setObjectName(QStringLiteral("run:"));
    item.setEnabled(false);
    EXPECT_TRUE(controller.validateMenuItem(&item));
    EXPECT_TRUE(item.isEnabled());
    EXPECT_EQ(item.text(), QStringLiteral("Run"));
}

TEST_F(DocumentController, UntitledDocumentsAreProjects) {
    platform::Document* doc = controller.openUntitledDocument(false);
    // The cast gives null for a document of another class, so it checks the actual type of the new
    // document.
    EXPECT_NE(qobject_cast<KVDocument*>(doc), nullptr);
    EXPECT_EQ(controller.defaultType(), KVDocument::ProjectFileType);
}

TEST_F(DocumentController, WelcomeWindowInsteadOfAnUntitledProjectWhenTheSettingIsOn) {
    // The setting is written before each question instead of relying on its default or on what an
    // earlier test left.
    KVUserDefaults::instance().setShowWelcomeWindowOnLaunch(false);
    EXPECT_TRUE(controller.applicationShouldOpenUntitledFile());
    EXPECT_FALSE(welcomeShown());

    KVUserDefaults::instance().setShowWelcomeWindowOnLaunch(true);
    // With the setting on, the question has a side effect: it answers no and shows the welcome
    // window in place of the untitled project.
    EXPECT_FALSE(controller.applicationShouldOpenUntitledFile());
    EXPECT_TRUE(welcomeShown());

    // The end of launching shows the same window again, never a second one.
    KVWelcomeWindowController* welcome = controller.welcomeWindowController();
    controller.applicationDidFinishLaunching();
    // The end of launching leaves work on the main queue. Waiting until none is pending for this
    // controller makes sure that a second window would have appeared by now.
    QTRY_COMPARE_WITH_TIMEOUT(platform::pendingMainQueueJobs(&controller), 0, 10000);
    EXPECT_EQ(controller.welcomeWindowController(), welcome);
    EXPECT_TRUE(welcomeShown());
}

TEST_F(DocumentController, LaunchShowsTheWelcomeWindowOnlyWithoutDocuments) {
    KVUserDefaults::instance().setShowWelcomeWindowOnLaunch(true);
    controller.openUntitledDocument(false);
    controller.applicationDidFinishLaunching();
    // The queue is drained before checking that nothing is shown; an earlier check would pass
    // merely because the work had not run yet.
    QTRY_COMPARE_WITH_TIMEOUT(platform::pendingMainQueueJobs(&controller), 0, 10000);
    EXPECT_FALSE(welcomeShown());

    for (platform::Document* doc : controller.documents())
        doc->close();
    // Gives events left by closing the documents a turn, so that the next launch starts without
    // any.
    QCoreApplication::processEvents();
    controller.applicationDidFinishLaunching();
    QTRY_VERIFY_WITH_TIMEOUT(welcomeShown(), 10000);
}

// Startup scripts run on a later turn of the event loop, so launching is not held up by them.
// Shutdown scripts must have finished when the terminate call returns, because at quit there may
// be no later turn; hence the wait for one and not for the other.
TEST_F(DocumentController, LaunchRunsTheStartupScriptsAndQuitTheShutdownScripts) {
    const QString started = support.filePath(QStringLiteral("started"));
    const QString stopped = support.filePath(QStringLiteral("stopped"));
    writeScript(application.startupItemsDirPath(), QStringLiteral("start.sh"),
                QStringLiteral("touch '%1'").arg(started));
    writeScript(application.shutdownItemsDirPath(), QStringLiteral("stop.sh"),
                QStringLiteral("touch '%1'").arg(stopped));

    controller.applicationDidFinishLaunching();
    EXPECT_FALSE(QFile::exists(started));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(started), 10000);

    controller.applicationWillTerminate();
    EXPECT_TRUE(QFile::exists(stopped));
}

TEST_F(DocumentController, ScriptsMenuItemRunsItsScript) {
    const QString ran = support.filePath(QStringLiteral("ran"));
    writeScript(application.scriptsDirPath(), QStringLiteral("build.sh"),
                QStringLiteral("touch '%1'").arg(ran));
    // Emits the signal directly, which tests the connection from the application to the
    // controller's scripts without building a menu.
    Q_EMIT application.scriptMenuItemActivated(
        QDir(application.scriptsDirPath()).filePath(QStringLiteral("build.sh")));
    controller.userScripts()->waitUntilDone();
    EXPECT_TRUE(QFile::exists(ran));
}

TEST_F(DocumentController, CloseTabClosesTheWelcomeWindowWhenItIsKey) {
    controller.showWelcomeWindow(nullptr);
    QWidget* welcome = controller.welcomeWindowController()->window();
    QApplication::setActiveWindow(welcome);
    // Which window Close Tab acts on depends on the active window, and activation may arrive late,
    // so it is waited for.
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), welcome, 10000);
    controller.closeTab(nullptr);
    EXPECT_FALSE(welcome->isVisible());
    // Shown again, it is the same window.
    controller.showWelcomeWindow(nullptr);
    EXPECT_EQ(controller.welcomeWindowController()->window(), welcome);
    EXPECT_TRUE(welcome->isVisible());
}

TEST_F(DocumentController, CtrlWFileCloseAndEscapeCloseThePreferencesWindow) {
    // The window is shown once before the loop so that its menu bar can be searched; the actions
    // found here are then used in the rounds below.
    application.showPreferencesPanel(nullptr);
    QMainWindow* preferences = application.preferencesWindow();
    ASSERT_NE(preferences, nullptr);
    QMenu* file = nullptr;
    for (QAction* menu : preferences->menuBar()->actions()) {
        // Menu titles carry a '&' before the shortcut letter, so "&File" is compared as "File". An
        // action without a submenu is skipped by the null test. text() returns a copy, so removing
        // the '&' leaves the menu itself unchanged.
        if (menu->menu() && menu->text().remove(QLatin1Char('&')) == QLatin1String("File"))
            file = menu->menu();
    }
    ASSERT_NE(file, nullptr);
    // The action is found by its command name, not its title, among the children of the File menu.
    QAction* close = file->findChild<QAction*>(QStringLiteral("closeTab:"));
    ASSERT_NE(close, nullptr);

    // One way of closing the window, as a name for the trace and a callable, so that key presses
    // and menu commands go through the same checks.
    struct Way {
        const char* name;
        std::function<void()> close;
    };
    const Way ways[] = {
        {"Ctrl+W", [preferences] { QTest::keyClick(preferences, Qt::Key_W, Qt::ControlModifier); }},
        {"File > Close", [close] { close->trigger(); }},
        // Wherever the keyboard is in the window: in a pane's field too.
        {"Escape",
         [preferences] {
             // The key goes to the widget with the keyboard focus if that is inside the
             // preferences window, as it would for a user, and otherwise to the window itself.
             // There may be no focused widget, so the pointer is tested before its window is
             // compared.
             QWidget* focused = QApplication::focusWidget();
             QTest::keyClick(focused && focused->window() == preferences ? focused : preferences,
                             Qt::Key_Escape);
         }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        // The previous round closed the window, so each round shows it again. The same pointer is
        // used throughout, so showing it has to bring back the existing window and not build
        // another.
        application.showPreferencesPanel(nullptr);
        QApplication::setActiveWindow(preferences);
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), preferences, 10000);
        way.close();
        EXPECT_FALSE(preferences->isVisible());
    }
}

namespace {

// A project file with its main.py open in a tab, in a folder of its own under `root`.
QString writeProject(const QString& root, const QString& name) {
    // For the name "Demo" this gives Demo/source/main.py and Demo/Demo.korvane under the root. The
    // project names its source folder and lists main.py as its one tab, so the code file is there
    // when the project opens.
    const QString folder = QDir(root).filePath(name);
    QDir().mkpath(folder + QStringLiteral("/source"));
    QFile main(folder + QStringLiteral("/source/main.py"));
    main.open(QIODevice::WriteOnly);
    main.write("print(1)\n");
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".korvane");
    QFile project(path);
    project.open(QIODevice::WriteOnly);
    project.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
                  "<key>sourceDirName</key><string>source</string>\n"
                  "<key>tabs</key><array><dict><key>URLString</key><string>main.py</string>"
                  "<key>type</key><string>KVTabModelTypeSourceCodeFile</string></dict></array>\n"
                  "<key>version</key><integer>2</integer>\n</dict>\n</plist>\n");
    // Tests compare this path with those the controller reports, so symbolic links in the
    // temporary path are resolved. It is computed after the file is created, because a canonical
    // path is empty for a file that does not exist.
    return QFileInfo(path).canonicalFilePath();
}

} // namespace

TEST_F(DocumentController, QuitRemembersTheOpenProjectsUnlessAWindowStaysOpen) {
    platform::ScopedRecordingPresenter presenter;
    QTemporaryDir root;
    auto& settings = platform::SettingsStore::instance();
    // Projects are to be remembered at quit, so the setting for it is switched on here and not
    // left to its default.
    settings.setValue(platform::DocumentController::QuitAlwaysKeepsWindowsKey, true);
    // Stands for the list from a previous quit. It lets the test tell a list that was left alone
    // from one that was emptied or rewritten.
    settings.setValue(platform::DocumentController::DocumentsOpenAtQuitKey,
                      QStringList{QStringLiteral("/earlier")});
    const QString first = writeProject(root.path(), QStringLiteral("First"));
    const QString second = writeProject(root.path(), QStringLiteral("Second Project"));
    ASSERT_TRUE(controller.openDocumentWithContentsOfPath(first, true));
    ASSERT_TRUE(controller.openDocumentWithContentsOfPath(second, true));

    // The user cancels the question about the second project's unsaved changes.
    controller.documentForPath(second)->updateChangeCount(platform::Document::ChangeDone);
    // Queued before terminate(), which puts the question and takes the answer during the call.
    presenter->answers.push_back(platform::AlertThirdButtonReturn);
    controller.terminate(nullptr);
    // A cancelled quit must leave no trace: nothing counts as remembered, the second project is
    // still open and the earlier list is intact.
    EXPECT_FALSE(controller.hasRememberedDocumentsAtQuit());
    EXPECT_NE(controller.documentForPath(second), nullptr);
    EXPECT_EQ(controller.documentsToReopen(), QStringList{QStringLiteral("/earlier")});

    // Answered "Don't Save", the quit goes on and the next launch reopens both.
    ASSERT_TRUE(controller.openDocumentWithContentsOfPath(first, true));
    controller.documentForPath(second)->updateChangeCount(platform::Document::ChangeDone);
    presenter->answers.push_back(platform::AlertSecondButtonReturn);
    controller.terminate(nullptr);
    QCoreApplication::processEvents();
    // All documents must be gone and yet be in the remembered list, so the list has to be recorded
    // while they are still open.
    EXPECT_TRUE(controller.documents().isEmpty());
    EXPECT_TRUE(controller.hasRememberedDocumentsAtQuit());
    QStringList reopened = controller.documentsToReopen();
    // The order of the remembered paths is not part of the check. Sorted, the "First" folder comes
    // before "Second Project", which matches the expected list.
    reopened.sort();
    EXPECT_EQ(reopened, (QStringList{first, second}));
}

// What another launch hands over: no project (it would otherwise reopen the projects of the
// last quit in windows of its own), or a project open already. Either brings the open window
// forward, and a sheet on it keeps the keyboard, so nothing opens twice and the sheet answers.
TEST_F(DocumentController, AnotherLaunchBringsTheOpenProjectForwardWithItsSheet) {
    platform::ScopedRecordingPresenter presenter;
    QTemporaryDir root;
    const QString path = writeProject(root.path(), QStringLiteral("Demo"));
    ASSERT_TRUE(controller.openDocumentWithContentsOfPath(path, true));
    QWidget* window = controller.documents().first()->windowControllers().first()->window();
    auto* sheet = new QDialog(window);
    // Minus one means that the sheet's callback has not run; the code passed to endSheet() later
    // replaces it with 1.
    int ended = -1;
    platform::Presenter::instance().beginSheet(sheet, window, [&ended](int code) { ended = code; });
    controller.showWelcomeWindow(nullptr);
    QWidget* welcome = controller.welcomeWindowController()->window();

    // The three launches name nothing, the project that is already open, and an option only. An
    // option is no document, so the last must behave like the first.
    for (const QStringList& arguments :
         {QStringList{}, QStringList{path}, QStringList{QStringLiteral("--flag")}}) {
        SCOPED_TRACE(arguments.join(QLatin1Char(' ')).toStdString());
        // The welcome window is made active before each round. Otherwise the sheet might still be
        // active from the round before, and the check would pass without the call having done
        // anything.
        welcome->activateWindow();
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), welcome, 10000);
        controller.handleArguments(arguments);
        EXPECT_EQ(controller.documents().size(), 1);
        // The sheet is expected, not the project window that it belongs to. The wait allows for
        // the window system delivering the activation late.
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), sheet, 10000);
    }
    // The callback may come after endSheet() returns, so the sheet is deleted only once the code
    // has arrived. Deleting it here also removes it from its parent window, which then does not
    // delete it a second time.
    platform::Presenter::endSheet(sheet, 1);
    QTRY_COMPARE_WITH_TIMEOUT(ended, 1, 10000);
    delete sheet;
}

TEST_F(DocumentController, AProjectNamedByAnArgumentThatCannotBeReadIsReportedAndLeftAlone) {
    platform::ScopedRecordingPresenter presenter;
    QTemporaryDir root;
    // Well formed as far as it goes, but cut off inside the array, as a file would be after an
    // interrupted write.
    const QByteArray corrupt = "<?xml version=\"1.0\"?><plist><dict><key>tabs</key><array>";
    const QString path = root.filePath(QStringLiteral("Broken.korvane"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(corrupt);
    file.close();

    controller.handleArguments({path});
    EXPECT_TRUE(controller.documents().isEmpty());
    // Exactly one alert: the failure must be neither silent nor reported twice. The size is
    // asserted because front() needs an entry.
    ASSERT_EQ(presenter->alerts.size(), 1u);
    EXPECT_EQ(presenter->alerts.front().alert.messageText,
              QStringLiteral("The project \u201cBroken.korvane\u201d could not be opened."));
    EXPECT_FALSE(presenter->alerts.front().alert.informativeText.isEmpty());
    // Opened again at the same path, the file must exist and hold the same bytes, so the failed
    // open has neither moved nor rewritten it.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), corrupt);
}

// `korvane PATH` (or another launch handing PATH over) with a PATH that is no regular file:
// nothing is read from it (a named pipe would hold the launch until some program wrote to it,
// a device would be read without end), an alert names what it is or why it is not there, and
// the welcome window stands in for the project.
TEST_F(DocumentController, AnArgumentThatIsNoRegularFileIsRefusedAtOnceSayingWhatItIs) {
    platform::ScopedRecordingPresenter presenter;
    QTemporaryDir root;
    const QString pipe = root.filePath(QStringLiteral("Pipe.korvane"));
    // Mode 0600 lets the user read and write the pipe, so a refusal cannot come from missing
    // permission.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString folder = root.filePath(QStringLiteral("Folder.korvane"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // The title depends on the name: a file ending in ".korvane" is called a project, while
    // /dev/zero is named by its last part alone. The reason is looked for anywhere in the
    // informative text, so the wording around it is free to change.
    const struct {
        QString path;
        QString message;
        const char* reason;
    } cases[] = {
        {pipe, QStringLiteral("The project “Pipe.korvane” could not be opened."),
         "it is a named pipe, not a regular file"},
        {folder, QStringLiteral("The project “Folder.korvane” could not be opened."),
         "it is a folder, not a regular file"},
        {QStringLiteral("/dev/zero"), QStringLiteral("“zero” could not be opened."),
         "it is a device, not a regular file"},
        {root.filePath(QStringLiteral("Gone.korvane")),
         QStringLiteral("The project “Gone.korvane” could not be opened."), "No such file or directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // The presenter is shared by all rounds, so its alerts are cleared to let the count below
        // refer to this path only.
        presenter->alerts.clear();
        // The option comes before the path, which checks that it is passed over and does not hide
        // the document that follows.
        controller.handleArguments({QStringLiteral("--flag"), c.path});
        EXPECT_TRUE(controller.documents().isEmpty());
        ASSERT_EQ(presenter->alerts.size(), 1u);
        EXPECT_EQ(presenter->alerts.front().alert.messageText, c.message);
        EXPECT_TRUE(presenter->alerts.front().alert.informativeText.contains(QString::fromUtf8(c.reason)))
            << presenter->alerts.front().alert.informativeText.toStdString();
        // Asserted before the window is asked for, since the controller can be null until a
        // welcome window has been needed.
        ASSERT_TRUE(controller.welcomeWindowController());
        EXPECT_TRUE(controller.welcomeWindowController()->window()->isVisible());
    }
}

// File > Open on a file that is no project says so in words, the parser's detail after it, and
// no sentence of the alert ends in two full stops.
TEST_F(DocumentController, OpeningAFileThatIsNoProjectSaysSoInWords) {
    QTemporaryDir root;
    // A small file that grows when its entities are expanded: "a" is 2,000 characters, "b" is
    // eight of those, or 16,000, and the string holds four "b", or 64,000, from a file of little
    // more than 2,000. It is valid XML, so the refusal is about the expansion and not about broken
    // syntax.
    const QByteArray expanding =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE plist [<!ENTITY a \"" + QByteArray(2000, 'a') +
        "\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">]>\n<plist version=\"1.0\"><dict><key>k</key>"
        "<string>&b;&b;&b;&b;</string></dict></plist>\n";
    struct Case {
        const char* name;
        QByteArray data;
        const char* message;
        const char* detail;
    };
    // The suffix decides the title. A file with another suffix is said not to be a Korvane
    // project, while one ending in ".korvane" is called a project that could not be opened, even
    // though the contents are at fault in both groups.
    const Case cases[] = {
        {"__init__.py", "import os\n", "\u201c__init__.py\u201d is not a Korvane project.",
         "line 1, column 8"},
        {"word.txt", "main\n", "\u201cword.txt\u201d is not a Korvane project.", ""},
        {"notes.txt", "", "\u201cnotes.txt\u201d is not a Korvane project.", "line 1"},
        {"Broken.korvane", "<?xml version=\"1.0\"?><plist><dict><key>tabs</key><array>",
         "The project \u201cBroken.korvane\u201d could not be opened.", "damaged"},
        {"Entities.korvane", expanding, "The project \u201cEntities.korvane\u201d could not be opened.",
         "line"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = root.filePath(QString::fromUtf8(c.name));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.data);
        file.close();
        // A new presenter for each round starts with no alerts and no queued paths, so nothing
        // carries over from the file before.
        platform::ScopedRecordingPresenter presenter;
        // The queued path is what the file dialog returns, so openDocument() runs to its end
        // without a user.
        presenter->openPaths.push_back(path);
        EXPECT_FALSE(controller.openDocument(nullptr));
        EXPECT_TRUE(controller.documents().isEmpty());
        ASSERT_EQ(presenter->alerts.size(), 1u);
        const platform::Alert& alert = presenter->alerts.front().alert;
        EXPECT_EQ(alert.messageText, QString::fromUtf8(c.message));
        EXPECT_TRUE(alert.informativeText.contains(QLatin1String(c.detail)))
            << qPrintable(alert.informativeText);
        // The parser's detail may bring its own full stop, so both texts are searched for a
        // doubled one.
        EXPECT_FALSE(alert.messageText.contains(QLatin1String("..")));
        EXPECT_FALSE(alert.informativeText.contains(QLatin1String("..")))
            << qPrintable(alert.informativeText);
    }
}

TEST_F(DocumentController, LaunchTellsTheUserThatADamagedSettingsFileWasSetAside) {
    // Nested 30,000 deep, the file crashed every start; now it is set aside and the
    // program runs on its defaults.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Korvane.plist"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Each of the 30,000 arrays is closed again, so the file is well formed and its depth is
        // the one thing to object to. The alert is expected to name the limit of 512.
        file.write("<plist version=\"1.0\"><dict><key>KVShowWelcomeWindowOnLaunch</key>" +
                   QByteArray("<array>").repeated(30000) + QByteArray("</array>").repeated(30000) +
                   "</dict></plist>");
    }
    platform::SettingsStore& store = platform::SettingsStore::instance();
    // The store is shared by the whole process. Its path is kept here and set back further down,
    // so that later code does not work on this temporary file.
    const QString original = store.filePath();
    store.setFilePath(path);
    // Asking for a value makes the store deal with the file at its new path. It must answer with
    // the registered default and have a read failure to report afterwards.
    EXPECT_EQ(store.value(QStringLiteral("KVDefaultSourceDirName")),
              store.registeredDefaults().value(QStringLiteral("KVDefaultSourceDirName")));
    // Stops the test if there is no failure on record, because the checks below read the path of
    // the file set aside from it.
    ASSERT_TRUE(store.readFailure());

    platform::ScopedRecordingPresenter presenter;
    controller.applicationDidFinishLaunching();
    // The notice is shown on a later turn of the event loop, so it is waited for.
    QTRY_COMPARE_WITH_TIMEOUT(presenter->alerts.size(), size_t(1), 10000);
    const platform::Alert& alert = presenter->alerts.front().alert;
    EXPECT_EQ(alert.messageText,
              QStringLiteral("Your settings could not be read. Korvane starts with its default settings."));
    // The text has to name the place where the damaged file went, so that the user can find the
    // old settings.
    EXPECT_TRUE(alert.informativeText.contains(store.readFailure()->asidePath))
        << qPrintable(alert.informativeText);
    EXPECT_TRUE(alert.informativeText.contains(QStringLiteral("nested more than 512 deep")))
        << qPrintable(alert.informativeText);
    store.setFilePath(original);

    // A readable settings file brings no notice.
    controller.applicationDidFinishLaunching();
    // The presenter is still the same and already holds one alert. Once the queue is empty the
    // count must still be one, which shows that the second launch added none.
    QTRY_COMPARE_WITH_TIMEOUT(platform::pendingMainQueueJobs(&controller), 0, 10000);
    EXPECT_EQ(presenter->alerts.size(), size_t(1));
}

namespace {

// Collects the titles in button order. The order matters, because the answers queued in the tests
// choose a button by its position.
QStringList buttonTitles(const platform::Alert& alert) {
    QStringList titles;
    for (const platform::AlertButton& button : alert.buttons)
        titles.append(button.title);
    return titles;
}

} // namespace

// The settings file on a full disk: it keeps its old bytes, the user is told once (not at
// every change), and quitting with settings unwritten asks first: Try Again writes them once
// there is room, Quit Anyway quits without them.
TEST_F(DocumentController, SettingsThatCannotBeWrittenAreReportedOnceAndQuitAsksFirst) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Korvane.plist"));
    platform::SettingsStore& store = platform::SettingsStore::instance();
    const QString original = store.filePath();
    store.setFilePath(path);
    // Restores the path even if an assertion leaves the test early. The presenter and the write
    // fault are declared later and so are gone by then, which means that the store goes back to
    // its own file with writes working normally.
    const auto restore = qScopeGuard([&store, &original] { store.setFilePath(original); });
    store.setValue(QStringLiteral("KVTestValue"), 1);
    // A first successful write puts the value 1 on disk. These are the old bytes that the failed
    // writes below are compared against.
    ASSERT_TRUE(store.flush());
    // Reads the bytes from disk instead of asking the store, which would answer with the newer
    // value in memory. A file that cannot be opened gives an empty result.
    const auto readSettings = [&path] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray before = readSettings();
    ASSERT_TRUE(before.contains("KVTestValue"));

    platform::ScopedRecordingPresenter presenter;
    // Large enough to fail each write attempt until the test sets a new number. The hook holds it
    // by reference, so assigning to it changes the disk's behaviour midway.
    int failingWrites = 1000;
    // Returns the error for a step, or 0 to let it proceed. The counter goes down on Write steps
    // only, because && skips the decrement for the others. With 1 left, the first write fails with
    // ENOSPC and the second goes through.
    platform::ScopedFileWriteFault full([&failingWrites](platform::FileWriteStep step) {
        return step == platform::FileWriteStep::Write && failingWrites-- > 0 ? ENOSPC : 0;
    });
    store.setValue(QStringLiteral("KVTestValue"), 2);
    EXPECT_FALSE(store.flush());
    QTRY_COMPARE_WITH_TIMEOUT(presenter->alerts.size(), size_t(1), 10000);
    EXPECT_EQ(presenter->alerts.front().alert.messageText,
              QStringLiteral("Your settings could not be saved."));
    // The alert must give both the file's path and the system's own reason, so the user knows
    // which disk to make room on.
    EXPECT_TRUE(presenter->alerts.front().alert.informativeText.contains(
        QStringLiteral("The file “%1” could not be written: No space left on device.").arg(path)))
        << qPrintable(presenter->alerts.front().alert.informativeText);
    // Another change that fails in the same way. The queue is emptied before counting, so a second
    // alert would have shown up by then.
    store.setValue(QStringLiteral("KVTestValue"), 3);
    EXPECT_FALSE(store.flush());
    QTRY_COMPARE_WITH_TIMEOUT(platform::pendingMainQueueJobs(&controller), 0, 10000);
    EXPECT_EQ(presenter->alerts.size(), size_t(1));
    // Changes to 2 and 3 have failed, yet the file still holds the bytes written for 1, so a
    // failed write must not truncate or partly replace it.
    EXPECT_EQ(readSettings(), before);

    // Quit: still no room at the first try, then room at the second.
    failingWrites = 1;
    presenter->answers = {platform::AlertFirstButtonReturn};
    controller.terminate(nullptr);
    // One alert came from the failed save earlier and the second is the question at quit. Had the
    // retry failed too, there would be a third.
    ASSERT_EQ(presenter->alerts.size(), size_t(2));
    EXPECT_EQ(presenter->alerts.back().alert.messageText,
              QStringLiteral("Your settings could not be saved."));
    EXPECT_EQ(buttonTitles(presenter->alerts.back().alert),
              (QStringList{QStringLiteral("Try Again"), QStringLiteral("Quit Anyway")}));
    // The newest value reached the disk, not the 2 that was also never written.
    EXPECT_TRUE(readSettings().contains("<integer>3</integer>"));

    // No room at all: Quit Anyway quits, the file as it was.
    const QByteArray written = readSettings();
    failingWrites = 1000;
    // The file and the store agreed after the retry, so a new value is needed to leave something
    // unwritten for the next quit.
    store.setValue(QStringLiteral("KVTestValue"), 4);
    // The second button is Quit Anyway, as the list of titles below confirms.
    presenter->answers = {platform::AlertSecondButtonReturn};
    controller.terminate(nullptr);
    EXPECT_EQ(buttonTitles(presenter->alerts.back().alert),
              (QStringList{QStringLiteral("Try Again"), QStringLiteral("Quit Anyway")}));
    // The documents are remembered only when a quit goes through, so this shows that it was not
    // stopped by the failed write. The file must still hold the value 3.
    EXPECT_TRUE(controller.hasRememberedDocumentsAtQuit());
    EXPECT_EQ(readSettings(), written);
    // The hook stays installed until the end of the test, and from here on it lets writes through.
    failingWrites = 0;
}
