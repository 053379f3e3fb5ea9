// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "tests/harness/SmallDisk.h"
#include "tests/workspace/windowcommands/CommandsWindowFixture.h"

#include "app/application/KVApplication.h"
#include "app/application/KVMainMenu.h"
#include "app/documents/KVDocumentController.h"
#include "editor/gutter/LXGutterView.h"
#include "model/settings/KVUserDefaults.h"
#include "toolkit/split/IDEUberView.h"
#include "workspace/find/KVFindViewController.h"
#include "workspace/window/KVRunCoordinator.h"
#include "workspace/window/KVSourceFileStore.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTableWidget>
#include <QUrl>

#include <functional>
#include <utility>

using korvane::testing::CommandsWindowFixture;

namespace {

class MainMenuWindowCommands : public CommandsWindowFixture {
protected:
    void SetUp() override {
        CommandsWindowFixture::SetUp();
        ASSERT_TRUE(m_support.isValid());
        m_application = std::make_unique<KVApplication>(m_support.path());
        m_controller = std::make_unique<KVDocumentController>(m_application.get());
        // The project opens without tabs; its New Project sheet would take the keys of a slow run.
        m_editProject = std::exchange(KVMainWindowController::hooks().editProject, nullptr);
    }
    void TearDown() override {
        CommandsWindowFixture::TearDown();
        KVMainWindowController::hooks().editProject = m_editProject;
        m_controller.reset();
        m_application.reset();
    }

    // The menu bar of the project window, filled with the application's menus.
    QMenuBar* buildMenuBar() {
        auto* window = qobject_cast<QMainWindow*>(m_window->window());
        if (!window)
            return nullptr;
        KVBuildMainMenu(window->menuBar(), *m_application, *m_controller);
        // Made after the window was shown: shown as the program's is, so its shortcuts work.
        window->menuBar()->show();
        return window->menuBar();
    }

    static QMenu* menuTitled(QMenuBar* bar, const QString& title) {
        for (QAction* action : bar->actions()) {
            if (action->menu() && action->text().remove(QLatin1Char('&')) == title)
                return action->menu();
        }
        return nullptr;
    }

    // The menu bar built and the window active: its Edit menu, or null when either fails.
    QMenu* editMenuOfTheActiveWindow() {
        QMenuBar* bar = buildMenuBar();
        QWidget* window = m_window->window();
        window->activateWindow();
        if (!bar || !QTest::qWaitForWindowActive(window))
            return nullptr;
        return menuTitled(bar, QStringLiteral("Edit"));
    }

    static QAction* command(QMenu* menu, const char* name, int tag = -1) {
        for (QAction* action : menu->actions()) {
            if (action->objectName() == QLatin1String(name) &&
                (tag < 0 || action->property("tag").toInt() == tag))
                return action;
        }
        return nullptr;
    }

    QTemporaryDir m_support;
    decltype(KVMainWindowControllerHooks::editProject) m_editProject;
    std::unique_ptr<KVApplication> m_application;
    std::unique_ptr<KVDocumentController> m_controller;
};

} // namespace

TEST_F(MainMenuWindowCommands, EveryWindowCommandIsInTheMenus) {
    openProject();
    QMenuBar* bar = buildMenuBar();
    ASSERT_NE(bar, nullptr);
    struct Entry {
        const char* menu;
        const char* command;
        int tag;
    };
    const Entry entries[] = {
        {"File", "newTab:", -1},
        {"File", "newREPLTab:", -1},
        {"File", "newFile:", -1},
        {"File", "editProjectSettings:", -1},
        {"Find", "findInFile:", -1},
        {"Find", "findAndReplaceInFile:", -1},
        {"Find", "findInProject:", -1},
        {"Find", "findAndReplaceInProject:", -1},
        {"Find", "myFindPanelAction:", 2},
        {"Find", "myFindPanelAction:", 3},
        {"Find", "myFindPanelAction:", 7},
        {"Navigate", "goBack:", 1},
        {"Navigate", "goForward:", 1},
        {"Navigate", "showFilesystemNavigator:", -1},
        {"Navigate", "showStackTraceNavigator:", -1},
        {"Navigate", "showBreakpointListNavigator:", -1},
        {"Navigate", "activateConsole:", -1},
        {"Navigate", "showReference:", -1},
        {"Navigate", "lookUpInDocumentation:", -1},
        {"Debug", "run:", -1},
        {"Debug", "stop:", -1},
        {"Debug", "contine:", -1},
        {"Debug", "next:", -1},
        {"Debug", "step:", -1},
        {"Debug", "up:", -1},
        {"Debug", "clear:", -1},
        {"Debug", "toggleBreakpointsEnabled:", -1},
    };
    QList<QKeySequence> shortcuts;
    for (const Entry& entry : entries) {
        QMenu* menu = menuTitled(bar, QString::fromUtf8(entry.menu));
        ASSERT_NE(menu, nullptr) << entry.menu;
        QAction* action = command(menu, entry.command, entry.tag);
        ASSERT_NE(action, nullptr) << entry.command << " " << entry.tag;
        ASSERT_FALSE(action->shortcut().isEmpty()) << entry.command;
        EXPECT_FALSE(shortcuts.contains(action->shortcut())) << entry.command;
        shortcuts << action->shortcut();
    }
    // The menus that were there keep their places.
    EXPECT_EQ(bar->actions().at(0)->menu(), menuTitled(bar, QStringLiteral("File")));
    EXPECT_EQ(bar->actions().at(1)->menu(), menuTitled(bar, QStringLiteral("Edit")));
    EXPECT_EQ(bar->actions().at(2)->menu(), menuTitled(bar, QStringLiteral("View")));
}

TEST_F(MainMenuWindowCommands, MenusAreValidatedByTheProjectWindowAndRoutedToIt) {
    openProject();
    addTab(QStringLiteral("main.py"));
    QMenuBar* bar = buildMenuBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(KVFrontMainWindowController(bar, *m_controller), m_window);
    QMenu* debug = menuTitled(bar, QStringLiteral("Debug"));
    ASSERT_NE(debug, nullptr);
    QAction* run = command(debug, "run:");
    QAction* stop = command(debug, "stop:");
    QAction* breakpoints = command(debug, "toggleBreakpointsEnabled:");

    m_document->setBreakpointsEnabled(false);
    Q_EMIT debug->aboutToShow();
    EXPECT_TRUE(run->isEnabled());
    EXPECT_FALSE(stop->isEnabled());
    EXPECT_EQ(breakpoints->text(), QStringLiteral("Activate Breakpoints"));
    breakpoints->trigger();
    EXPECT_TRUE(m_document->breakpointsEnabled());
    Q_EMIT debug->aboutToHide();
    EXPECT_TRUE(stop->isEnabled()); // so that its shortcut is heard, and checked when it fires
    Q_EMIT debug->aboutToShow();
    EXPECT_EQ(breakpoints->text(), QStringLiteral("Deactivate Breakpoints"));
    Q_EMIT debug->aboutToHide();

    // A command that does not apply beeps and does nothing.
    const int beeps = m_presenter->beeps;
    stop->trigger();
    EXPECT_EQ(m_presenter->beeps, beeps + 1);

    // Routed commands act on the window.
    QMenu* find = menuTitled(bar, QStringLiteral("Find"));
    command(find, "findInProject:")->trigger();
    EXPECT_EQ(m_window->innerUberView()->bottomView(), m_window->findViewController()->view());
    const std::uint64_t tabs = m_window->numberOfTabs();
    command(menuTitled(bar, QStringLiteral("File")), "newTab:")->trigger();
    EXPECT_EQ(m_window->numberOfTabs(), tabs + 1);
}

TEST_F(MainMenuWindowCommands, WithoutAProjectWindowCommandsBeep) {
    QMainWindow plain;
    KVBuildMainMenu(plain.menuBar(), *m_application, *m_controller);
    EXPECT_EQ(KVFrontMainWindowController(plain.menuBar(), *m_controller), nullptr);
    QMenu* debug = menuTitled(plain.menuBar(), QStringLiteral("Debug"));
    ASSERT_NE(debug, nullptr);
    Q_EMIT debug->aboutToShow();
    EXPECT_FALSE(command(debug, "run:")->isEnabled());
    Q_EMIT debug->aboutToHide();
    const int beeps = m_presenter->beeps;
    command(debug, "run:")->trigger();
    EXPECT_EQ(m_presenter->beeps, beeps + 1);
}

TEST_F(MainMenuWindowCommands, SaveWritesTheProjectAndTheSelectedSourceFile) {
    openProject();
    addTab(QStringLiteral("main.py"));
    QMenuBar* bar = buildMenuBar();
    ASSERT_NE(bar, nullptr);
    QAction* save = command(menuTitled(bar, QStringLiteral("File")), "saveDocument:");
    ASSERT_NE(save, nullptr);
    EXPECT_EQ(save->shortcut(), QKeySequence(QKeySequence::Save));

    textView()->setSelectedRange({0, 0});
    textView()->insertText(QStringLiteral("x = 1\n"));
    m_document->updateChangeCount(platform::Document::ChangeDone);
    save->trigger();
    EXPECT_EQ(readFile(sourcePath(QStringLiteral("main.py"))), QByteArray("x = 1\nprint('main')\n"));
    EXPECT_FALSE(m_document->isDocumentEdited());
    EXPECT_FALSE(m_window->isFileDirtyAtPath(sourcePath(QStringLiteral("main.py"))));
}

// Ctrl+S with the source folder on a full (or read-only) disk: the file keeps its old bytes (it is never
// emptied), the tab stays edited with its text, and an alert names the file and the system's
// reason. Once there is room (or the disk may be written again) the same Save writes it.
TEST_F(MainMenuWindowCommands, SaveOnAFullDiskKeepsTheFileAndTheTextAndSaysWhy) {
    korvane::testing::SmallDisk disk(sourceDir(), 8 * 1024 * 1024);
    if (!disk.isMounted())
        GTEST_SKIP() << disk.refusal().toStdString();
    writeSource(QStringLiteral("main.py"), "print('main')\n");
    writeSource(QStringLiteral("small.py"), "x = 1\n");
    openProject();
    addTab(QStringLiteral("small.py"));
    ASSERT_NE(buildMenuBar(), nullptr);
    const QString path = sourcePath(QStringLiteral("small.py"));
    struct Case {
        const char* name;
        QString typed;
        bool readOnly; // the disk is read-only instead of full
        const char* reason;
    };
    const Case cases[] = {
        {"a line", QStringLiteral("y = 2\n"), false, "No space left on device"},
        {"3.6 MB",
         QStringLiteral("# a comment line that is sixty characters long, all told\n").repeated(64000), false,
         "No space left on device"},
        {"read-only", QStringLiteral("y = 2\n"), true, "Read-only file system"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_presenter->alerts.clear();
        ASSERT_TRUE(c.readOnly ? disk.setReadOnly(true) : disk.fill());
        textView()->setSelectedRange({0, 0});
        textView()->insertText(c.typed);
        textView()->setFocus();
        QTest::keyClick(textView(), Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(readFile(path), QByteArray("x = 1\n"));
        EXPECT_TRUE(m_window->isFileDirtyAtPath(path));
        EXPECT_EQ(m_window->unsavedItemNames(), QStringList{QStringLiteral("small.py")});
        EXPECT_EQ(editor()->sourceString(), c.typed + QStringLiteral("x = 1\n"));
        ASSERT_EQ(m_presenter->alerts.size(), 1u)
            << m_presenter->messageTexts().join(QLatin1Char('|')).toStdString();
        const platform::Alert& alert = m_presenter->alerts.front().alert;
        EXPECT_EQ(alert.messageText, QStringLiteral("“small.py” couldn’t be saved."));
        EXPECT_TRUE(alert.informativeText.contains(
            QStringLiteral("The file “%1” couldn’t be written: %2").arg(path, QString::fromLatin1(c.reason))))
            << alert.informativeText.toStdString();

        if (c.readOnly)
            ASSERT_TRUE(disk.setReadOnly(false));
        else
            disk.free();
        // The alert's sheet is answered on a later turn; the next Save goes on without it.
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->sourceFiles()->isPresentingSaveFailures(), kWait);
        textView()->setFocus();
        QTest::keyClick(textView(), Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(readFile(path), (c.typed + QStringLiteral("x = 1\n")).toUtf8());
        EXPECT_FALSE(m_window->isFileDirtyAtPath(path));
        // Back as it was for the next case.
        textView()->selectAll();
        textView()->insertText(QStringLiteral("x = 1\n"));
        QTest::keyClick(textView(), Qt::Key_S, Qt::ControlModifier);
        ASSERT_EQ(readFile(path), QByteArray("x = 1\n"));
    }
}

// The whole project on a full disk: each Save, Run and search shows one alert, naming every
// file that was not written (the project file among them) with the system's reason, and the
// close question's Save names them all in one alert too. No file on disk changes a byte.
TEST_F(MainMenuWindowCommands, OnAFullDiskEachCommandShowsOneAlertNamingEveryFileNotWritten) {
    korvane::testing::SmallDisk disk(m_projectDir, 8 * 1024 * 1024);
    if (!disk.isMounted())
        GTEST_SKIP() << disk.refusal().toStdString();
    writeSource(QStringLiteral("main.py"), "print('main')\n");
    writeSource(QStringLiteral("a.py"), "a = 1\n");
    writeSource(QStringLiteral("b.py"), "b = 1\n");
    openProject();
    ASSERT_NE(buildMenuBar(), nullptr);
    const QString project = m_projectDir + QStringLiteral("/Demo.korvane");
    const QString a = sourcePath(QStringLiteral("a.py"));
    const QString b = sourcePath(QStringLiteral("b.py"));
    addTab(QStringLiteral("b.py"));
    textView()->insertText(QStringLiteral("# b\n"));
    addTab(QStringLiteral("a.py"));
    textView()->insertText(QStringLiteral("# a\n"));
    const QByteArray projectBytes = readFile(project);
    ASSERT_FALSE(projectBytes.isEmpty());
    m_document->updateChangeCount(platform::Document::ChangeDone);
    ASSERT_TRUE(disk.fill());

    const auto reasonOf = [](const QString& path) {
        return QStringLiteral("The file “%1” couldn’t be written: No space left on device").arg(path);
    };
    const QString projectReason =
        QStringLiteral("The project “Demo.korvane” could not be saved: No space left on device");
    struct Case {
        const char* name;
        std::function<void()> command;
        QStringList reasons; // of the one alert, in order
    };
    const Case cases[] = {
        {"Save",
         [this] {
             textView()->setFocus();
             QTest::keyClick(textView(), Qt::Key_S, Qt::ControlModifier);
         },
         {projectReason, reasonOf(a)}},
        {"Run", [this] { m_window->runCoordinator()->run(); }, {projectReason, reasonOf(a), reasonOf(b)}},
        {"Find in Project",
         [this] {
             m_window->findInProject(nullptr);
             m_window->findViewController()->setSearchText(QStringLiteral("a"));
             m_window->findViewController()->search();
         },
         {projectReason, reasonOf(a), reasonOf(b)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_presenter->alerts.clear();
        c.command();
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->sourceFiles()->isPresentingSaveFailures(), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->findViewController() || !m_window->findViewController()->busy(),
                                 kWait);
        ASSERT_EQ(m_presenter->alerts.size(), 1u)
            << m_presenter->messageTexts().join(QLatin1Char('|')).toStdString();
        const platform::Alert& alert = m_presenter->alerts.front().alert;
        EXPECT_EQ(alert.messageText, QStringLiteral("%1 files couldn’t be saved.").arg(c.reasons.size()));
        EXPECT_TRUE(alert.informativeText.startsWith(c.reasons.join(QLatin1Char('\n'))))
            << alert.informativeText.toStdString();
        EXPECT_EQ(readFile(project), projectBytes);
        EXPECT_EQ(readFile(a), QByteArray("a = 1\n"));
        EXPECT_EQ(readFile(b), QByteArray("b = 1\n"));
        EXPECT_EQ(m_window->unsavedItemNames(),
                  (QStringList{QStringLiteral("a.py"), QStringLiteral("b.py")}));
        EXPECT_EQ(editor()->sourceString(), QStringLiteral("# a\na = 1\n"));
    }

    // The close question's Save: one alert names the project and both files, and nothing closes.
    m_presenter->alerts.clear();
    m_presenter->answers = {platform::AlertFirstButtonReturn, platform::AlertFirstButtonReturn};
    EXPECT_EQ(m_document->reviewUnsavedChanges(m_window->window()), platform::Document::ReviewAnswer::Cancel);
    ASSERT_EQ(m_presenter->alerts.size(), 2u)
        << m_presenter->messageTexts().join(QLatin1Char('|')).toStdString();
    const platform::Alert& failed = m_presenter->alerts.back().alert;
    EXPECT_EQ(failed.messageText, QStringLiteral("3 files couldn’t be saved."));
    EXPECT_EQ(failed.informativeText,
              (QStringList{projectReason, reasonOf(b), reasonOf(a)}.join(QLatin1Char('\n'))));
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->sourceFiles()->isPresentingSaveFailures(), kWait);
    EXPECT_EQ(m_presenter->alerts.size(), 2u)
        << m_presenter->messageTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(readFile(project), projectBytes);
    EXPECT_EQ(readFile(a), QByteArray("a = 1\n"));

    // With room again one Save writes the project and the shown file.
    disk.free();
    textView()->setFocus();
    QTest::keyClick(textView(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(readFile(a), QByteArray("# a\na = 1\n"));
    EXPECT_NE(readFile(project), QByteArray());
    EXPECT_FALSE(m_document->isDocumentEdited());
}

TEST_F(MainMenuWindowCommands, CloseClosesTheKeyWindowsSelectedTab) {
    openProject();
    addTab(QStringLiteral("main.py"));
    writeSource(QStringLiteral("util.py"), "x = 1\n");
    addTab(QStringLiteral("util.py"));
    QMenuBar* bar = buildMenuBar();
    ASSERT_NE(bar, nullptr);
    QWidget* window = m_window->window();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));

    QTest::keyClick(window, Qt::Key_W, Qt::ControlModifier);
    EXPECT_EQ(tabPaths(), QStringList{sourcePath(QStringLiteral("main.py"))});
    EXPECT_TRUE(window->isVisible());

    // With another window key (the welcome window), Close closes that window and no tab.
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    command(menuTitled(bar, QStringLiteral("File")), "closeTab:")->trigger();
    EXPECT_FALSE(other.isVisible());
    EXPECT_EQ(m_window->numberOfTabs(), 1u);
}

// The Find menu's options and the find pane's check boxes set the same settings and show them.
TEST_F(MainMenuWindowCommands, FindOptionsInTheMenuAndThePaneAgree) {
    openProject();
    QMenuBar* bar = buildMenuBar();
    ASSERT_NE(bar, nullptr);
    m_window->findInProject();
    ASSERT_NE(m_window->findViewController()->view(), nullptr);
    QMenu* find = menuTitled(bar, QStringLiteral("Find"));
    ASSERT_NE(find, nullptr);
    struct Option {
        const char* command;
        QCheckBox* (KVFindViewController::*box)() const;
        bool (KVUserDefaults::*get)() const;
    };
    const Option options[] = {
        {"toggleFindMatchCase:", &KVFindViewController::matchCaseCheckBox,
         &KVUserDefaults::findInProjectMatchCase},
        {"toggleFindRegularExpression:", &KVFindViewController::useRegexCheckBox,
         &KVUserDefaults::findInProjectUseRegex},
        {"toggleFindWrapAround:", &KVFindViewController::wrapAroundCheckBox,
         &KVUserDefaults::findInProjectWrapAround},
    };
    for (const Option& option : options) {
        SCOPED_TRACE(option.command);
        QAction* action = command(find, option.command);
        ASSERT_NE(action, nullptr);
        QCheckBox* box = (m_window->findViewController()->*option.box)();
        ASSERT_NE(box, nullptr);
        const bool before = (KVUserDefaults::instance().*option.get)();
        EXPECT_EQ(box->isChecked(), before);

        action->trigger();
        EXPECT_EQ((KVUserDefaults::instance().*option.get)(), !before);
        EXPECT_EQ(box->isChecked(), !before);

        box->click();
        EXPECT_EQ((KVUserDefaults::instance().*option.get)(), before);
        Q_EMIT find->aboutToShow();
        EXPECT_EQ(action->isChecked(), before);
    }
}

TEST_F(MainMenuWindowCommands, TabCommandsAndTheirKeys) {
    openProject();
    for (const char* name : {"a.py", "b.py", "c.py"}) {
        writeSource(QString::fromLatin1(name), "pass\n");
        addTab(QString::fromLatin1(name));
    }
    QMenuBar* bar = buildMenuBar();
    ASSERT_NE(bar, nullptr);
    QWidget* window = m_window->window();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    ASSERT_EQ(m_window->selectedTabIndex(), 2u);
    // The keys reach the window's command even with the focus in the editor.
    ASSERT_NE(textView(), nullptr);
    textView()->setFocus();

    struct Key {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        std::uint64_t selected;
    };
    const Key keys[] = {
        {Qt::Key_PageDown, Qt::ControlModifier, 0}, // wraps from the last tab to the first
        {Qt::Key_PageDown, Qt::ControlModifier, 1},
        {Qt::Key_PageUp, Qt::ControlModifier, 0},
        {Qt::Key_PageUp, Qt::ControlModifier, 2},
        {Qt::Key_Tab, Qt::ControlModifier, 0},
        {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 2},
    };
    for (const Key& key : keys) {
        QTest::keyClick(QApplication::focusWidget(), key.key, key.modifiers);
        EXPECT_EQ(m_window->selectedTabIndex(), key.selected) << key.key;
    }

    QMenu* file = menuTitled(bar, QStringLiteral("File"));
    QMenu* navigate = menuTitled(bar, QStringLiteral("Navigate"));
    command(file, "duplicateTab:")->trigger();
    EXPECT_EQ(m_window->numberOfTabs(), 4u);
    EXPECT_EQ(m_window->selectedTabIndex(), 3u);
    EXPECT_EQ(selectedPath(), sourcePath(QStringLiteral("c.py")));

    m_window->setSelectedTabIndex(1);
    command(file, "closeOtherTabs:")->trigger();
    EXPECT_EQ(tabPaths(), QStringList{sourcePath(QStringLiteral("b.py"))});

    // With one tab there is nothing to switch to or to close beside it.
    Q_EMIT navigate->aboutToShow();
    EXPECT_FALSE(command(navigate, "selectNextTab:")->isEnabled());
    Q_EMIT navigate->aboutToHide();
    Q_EMIT file->aboutToShow();
    EXPECT_FALSE(command(file, "closeOtherTabs:")->isEnabled());
    EXPECT_TRUE(command(file, "duplicateTab:")->isEnabled());
    EXPECT_TRUE(command(file, "takeTabIndexToMoveToNewWindowFrom:")->isEnabled());
    Q_EMIT file->aboutToHide();
}

TEST_F(MainMenuWindowCommands, EditMenuActsOnTheSourceEditorAsItsKeysDo) {
    writeSource(QStringLiteral("main.py"), "a = 1\nb = 2\n");
    openProject();
    addTab(QStringLiteral("main.py"));
    QMenuBar* bar = buildMenuBar();
    ASSERT_NE(bar, nullptr);
    QMenu* edit = menuTitled(bar, QStringLiteral("Edit"));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(bar->actions().at(1)->menu(), edit);
    QWidget* window = m_window->window();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    textView()->setFocus();
    ASSERT_EQ(window->focusWidget(), textView());

    // Comment, Indent and Outdent from the menu and from their keys.
    textView()->setSelectedRange({0, 0});
    command(edit, "toggleComments:")->trigger();
    QCoreApplication::processEvents(); // each command a turn of its own, as a user gives them
    EXPECT_EQ(textView()->string(), QStringLiteral("# a = 1\nb = 2\n"));
    QTest::keyClick(textView(), Qt::Key_Slash, Qt::ControlModifier);
    QCoreApplication::processEvents(); // each command a turn of its own, as a user gives them
    EXPECT_EQ(textView()->string(), QStringLiteral("a = 1\nb = 2\n"));
    command(edit, "indent:")->trigger();
    QCoreApplication::processEvents(); // each command a turn of its own, as a user gives them
    EXPECT_EQ(textView()->string(), QStringLiteral("    a = 1\nb = 2\n"));
    QTest::keyClick(textView(), Qt::Key_BracketLeft, Qt::ControlModifier);
    QCoreApplication::processEvents(); // each command a turn of its own, as a user gives them
    EXPECT_EQ(textView()->string(), QStringLiteral("a = 1\nb = 2\n"));

    // Ctrl+Z undoes one step, not two: the editor's key and the menu's shortcut never both act.
    const QString before = textView()->string();
    textView()->setSelectedRange({textView()->textLength(), 0});
    textView()->insertText(QStringLiteral("c"));
    QCoreApplication::processEvents();
    textView()->insertText(QStringLiteral("d"));
    ASSERT_EQ(textView()->string(), before + QStringLiteral("cd"));
    QTest::keyClick(textView(), Qt::Key_Z, Qt::ControlModifier);
    // The typing went (in one step or two); a second undo would have put the indent back.
    const QString afterKey = textView()->string();
    EXPECT_TRUE(afterKey == before || afterKey == before + QStringLiteral("c")) << qPrintable(afterKey);
    Q_EMIT edit->aboutToShow();
    EXPECT_TRUE(command(edit, "undo:")->isEnabled());
    EXPECT_FALSE(command(edit, "cut:")->isEnabled()); // nothing selected
    Q_EMIT edit->aboutToHide();
    // The menu's Undo takes the next step back.
    command(edit, "undo:")->trigger();
    const QString afterMenu = textView()->string();
    EXPECT_NE(afterMenu, afterKey);
    EXPECT_TRUE(afterMenu == before || afterMenu == QStringLiteral("    a = 1\nb = 2\n"))
        << qPrintable(afterMenu);

    // Select All and the clipboard.
    command(edit, "selectAll:")->trigger();
    EXPECT_EQ(textView()->selectedRange().length, textView()->textLength());
    command(edit, "copy:")->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), afterMenu);
}

// Alt gives the menu bar the focus while its menus are walked with the keys: their commands
// are still for the editor the focus came from, and go back to it.
TEST_F(MainMenuWindowCommands, MenusOpenedFromTheKeyboardActOnTheEditorTheFocusCameFrom) {
    writeSource(QStringLiteral("main.py"), "a = 1\nb = 2\n");
    openProject();
    addTab(QStringLiteral("main.py"));
    QMenu* edit = editMenuOfTheActiveWindow();
    ASSERT_NE(edit, nullptr);
    QWidget* window = m_window->window();
    textView()->setFocus();
    ASSERT_EQ(window->focusWidget(), textView());

    QTest::keyClick(textView(), Qt::Key_Alt);
    auto* bar = qobject_cast<QMenuBar*>(window->focusWidget());
    ASSERT_NE(bar, nullptr);
    Q_EMIT edit->aboutToShow();
    for (const char* name : {"selectAll:", "toggleComments:", "indent:", "outdent:"})
        EXPECT_TRUE(command(edit, name)->isEnabled()) << name;
    command(edit, "selectAll:")->trigger();
    Q_EMIT edit->aboutToHide();
    EXPECT_EQ(textView()->selectedRange().length, textView()->textLength());
    command(edit, "toggleComments:")->trigger();
    EXPECT_EQ(textView()->string(), QStringLiteral("# a = 1\n# b = 2\n"));
    QTest::keyClick(bar, Qt::Key_Escape);
    EXPECT_EQ(window->focusWidget(), textView());
}

TEST_F(MainMenuWindowCommands, EditMenuUndoesALineEditItselfAndTheProjectElsewhere) {
    openProject();
    addTab(QStringLiteral("main.py"));
    QMenu* edit = editMenuOfTheActiveWindow();
    ASSERT_NE(edit, nullptr);
    QWidget* window = m_window->window();

    // A breakpoint edit, made as the gutter makes it.
    LXGutterView& gutter = *editor()->gutterView();
    const auto breakpoints = [&] {
        const auto stored = m_window->breakpointSync().breakpointsForGutterView(gutter);
        return stored ? stored->size() : 0;
    };
    m_window->breakpointSync().gutterViewDidAddBreakpoint(
        gutter,
        LXBreakpoint(0, m_window->breakpointSync().filePathForGutterView(gutter), QString(), 1, true));
    ASSERT_EQ(breakpoints(), 1);
    QCoreApplication::processEvents();

    // In a line edit, Undo is the field's own.
    auto* field = new QLineEdit(window);
    field->show();
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("abc"));
    command(edit, "undo:")->trigger();
    EXPECT_EQ(field->text(), QString());
    EXPECT_EQ(breakpoints(), 1);
    command(edit, "redo:")->trigger();
    EXPECT_EQ(field->text(), QStringLiteral("abc"));

    // With the focus in no text widget, Undo and Redo are the project's.
    delete field;
    window->setFocus();
    ASSERT_FALSE(qobject_cast<QLineEdit*>(window->focusWidget()));
    ASSERT_NE(window->focusWidget(), textView());
    Q_EMIT edit->aboutToShow();
    EXPECT_TRUE(command(edit, "undo:")->isEnabled());
    EXPECT_FALSE(command(edit, "toggleComments:")->isEnabled());
    Q_EMIT edit->aboutToHide();
    QTest::keyClick(window, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(breakpoints(), 0);
    QTest::keyClick(window, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(breakpoints(), 1);

    // Commands that do not apply beep.
    const int beeps = m_presenter->beeps;
    command(edit, "indent:")->trigger();
    EXPECT_EQ(m_presenter->beeps, beeps + 1);
}

TEST_F(MainMenuWindowCommands, CtrlZOnTheSettingsTableUndoesItsEdits) {
    openProject();
    QMenuBar* bar = buildMenuBar();
    ASSERT_NE(bar, nullptr);
    m_window->editProjectSettings(nullptr);
    QCoreApplication::processEvents();
    QWidget* window = m_window->window();
    auto* table = window->findChild<QTableWidget*>(QStringLiteral("environmentVariablesTableView"));
    auto* add = window->findChild<QPushButton*>(QStringLiteral("addButton"));
    ASSERT_NE(table, nullptr);
    ASSERT_NE(add, nullptr);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));

    const auto variables = [&] {
        return m_document->selectedTarget()->scheme()->runAction()->environmentVariables().size();
    };
    const qsizetype before = variables();
    add->click();
    QCoreApplication::processEvents();
    ASSERT_EQ(variables(), before + 1);
    ASSERT_EQ(table->rowCount(), int(before + 1));

    // The table holds no text of its own: Ctrl+Z there is the project's undo, and Redo its redo.
    table->setFocus();
    QTest::keyClick(table, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(variables(), before);
    EXPECT_EQ(table->rowCount(), int(before));
    QTest::keyClick(table, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(variables(), before + 1);
    EXPECT_EQ(table->rowCount(), int(before + 1));
}

TEST_F(MainMenuWindowCommands, ClosingTheLastTabAsksAboutUnsavedChangesFirst) {
    openProject();
    addTab(QStringLiteral("main.py"));
    QMenuBar* bar = buildMenuBar();
    ASSERT_NE(bar, nullptr);
    QWidget* window = m_window->window();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    m_document->updateChangeCount(platform::Document::ChangeDone);

    // Cancel keeps the window and its tab.
    m_presenter->answers.push_back(platform::AlertThirdButtonReturn);
    QTest::keyClick(window, Qt::Key_W, Qt::ControlModifier);
    ASSERT_EQ(m_presenter->alerts.size(), 1u);
    // The question names the project, not the window's title with its selected tab.
    EXPECT_EQ(m_presenter->alerts.front().alert.messageText,
              QStringLiteral("Do you want to save the changes made to the document “Demo.korvane”?"));
    EXPECT_EQ(m_window->window()->windowTitle(), QStringLiteral("Demo.korvane — main.py[*]"));
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(m_window->numberOfTabs(), 1u);
}

// The web engine is a module of its own: a project window maps none of it until the
// documentation is asked for, and then the page opens in a tab as before.
TEST_F(MainMenuWindowCommands, ShowReferenceLoadsTheWebEngineOnlyThen) {
    const auto mapped = [](const char* library) {
        QFile maps(QStringLiteral("/proc/self/maps"));
        return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(library);
    };
    QTemporaryDir pages;
    ASSERT_TRUE(pages.isValid());
    QFile page(pages.filePath(QStringLiteral("index.html")));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("<html><head><title>Reference Home</title></head><body>home</body></html>");
    page.close();
    const QString home = QUrl::fromLocalFile(page.fileName()).toString();
    const QString previousHome = KVUserDefaults::instance().documentationHomeURLString();
    KVUserDefaults::instance().setDocumentationHomeURLString(home);

    openProject();
    addTab(QStringLiteral("main.py"));
    QMenuBar* bar = buildMenuBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(mapped("libQt6WebEngineCore"));
    EXPECT_FALSE(mapped("libkorvane_webview"));

    QAction* showReference = nullptr;
    for (QAction* menu : bar->actions()) {
        if (menu->menu() && !showReference)
            showReference = command(menu->menu(), "showReference:");
    }
    ASSERT_NE(showReference, nullptr);
    showReference->trigger();
    EXPECT_TRUE(mapped("libQt6WebEngineCore"));
    ASSERT_EQ(m_window->numberOfTabs(), 2u);
    WTTabModel* tab = m_window->selectedTabModel();
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab->type(), KVTabModelTypeWebLocation);
    QTRY_COMPARE_WITH_TIMEOUT(tab->title(), QStringLiteral("Reference Home"), 60000);
    KVUserDefaults::instance().setDocumentationHomeURLString(previousHome);
}
