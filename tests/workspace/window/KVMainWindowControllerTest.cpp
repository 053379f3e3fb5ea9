// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "tests/workspace/window/ProjectWindowFixture.h"
#include "workspace/window/KVRunCoordinator.h"

#include "debug/console/KVConsoleStrategy.h"
#include "debug/navigators/KVBreakpointListViewController.h"
#include "debug/navigators/KVStackTraceViewController.h"
#include "debug/views/KVConsoleViewController.h"
#include "debug/views/KVReplViewController.h"
#include "debug/views/KVShellTextView.h"
#include "model/tabs/KVTabModel.h"
#include "platform/SettingsStore.h"
#include "toolkit/split/IDEUberView.h"
#include "toolkit/tabbar/ZRTabBarController.h"
#include "workspace/completion/KVCompletionProvider.h"
#include "workspace/filesystem/KVFilesystemViewController.h"
#include "workspace/layout/KVMidContainerView.h"
#include "workspace/layout/KVWindowContainerView.h"
#include "workspace/toolbar/KVToolbarButtonItem.h"
#include "workspace/web/KVWebViewController.h"

#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

using korvane::testing::addTab;
using korvane::testing::PaneSettingsRestorer;
using korvane::testing::ProjectWindow;
using korvane::testing::textOf;
using korvane::testing::typeAtEnd;

namespace {

// Milliseconds, the unit the QTRY macros take. They run the event loop and return as soon as their
// condition holds, so a passing run never waits this long and a slow machine costs only the time
// it needs.
constexpr int kWait = 60000; // only catches a hang

} // namespace

// Checks the whole structure of a freshly opened window in one pass. It relies on the fixture's
// default project: one tab on main.py holding a single print line, so the tab count, the selected
// index and the editor text are all known in advance.
TEST(ProjectWindow, LoadsItsPanesNavigatorsConsoleAndSavedTab) {
    PaneSettingsRestorer restore;
    // The pane settings are shared by the process, so they are fixed before the window opens.
    // Otherwise the open or closed panes expected below would depend on what was stored before.
    // The restorer is declared ahead of the project and is therefore destroyed after it.
    KVUserDefaults::instance().setConsoleViewVisible(true);
    KVUserDefaults::instance().setNavigatorViewVisible(true);
    ProjectWindow project;
    // An assertion rather than an expectation, because everything after it dereferences the
    // controller.
    ASSERT_TRUE(project.open());
    KVMainWindowController* window = project.controller;

    EXPECT_EQ(window->sourceDirPath(), project.sourceDir);
    // The file name is appended without a separator, so sourceDir has to end in a slash. Other
    // tests that build paths from it depend on the same rule.
    EXPECT_EQ(window->mainSourceFilePath(), project.sourceDir + QStringLiteral("main.py"));
    ASSERT_EQ(window->numberOfTabs(), 1u);
    EXPECT_EQ(window->selectedTabIndex(), 0u);
    EXPECT_EQ(textOf(window->selectedSourceViewController()), QStringLiteral("print('hello')\n"));
    EXPECT_TRUE(window->runCoordinator()->canRun());
    EXPECT_FALSE(window->canStop());

    // Outer container: the navigators on the left, the centre column in the middle.
    ASSERT_TRUE(window->outerUberView());
    EXPECT_EQ(window->outerUberView()->autosaveName(), QStringLiteral("outer"));
    // The views nest in a fixed chain: the outer container's middle is the tabbed content view,
    // its content is the mid container, that holds the inner container, and the inner container's
    // middle is the selected editor. The checks here and in the inner block follow the chain link
    // by link.
    EXPECT_EQ(window->outerUberView()->midView(), window->tabbedContentView());
    EXPECT_EQ(window->tabbedContentView()->contentView(), window->midContainerView());
    EXPECT_EQ(window->outerUberView()->maxLeftSplitWidth(), 600);
    EXPECT_EQ(window->outerUberView()->preferredLeftSplitWidth(), 220);
    EXPECT_EQ(window->outerUberView()->leftTopView(), window->navigatorTabBarController()->view());
    EXPECT_TRUE(window->outerUberView()->isLeftTopViewOpen());
    // The order of this list is a contract, since the selected navigator is stored by index: 0 is
    // the file system, 1 the stack trace and 2 the breakpoints.
    const QList<ZRViewController*> navigators = window->navigatorTabBarController()->viewControllers();
    // Stops before at() is called with an index the list does not have.
    ASSERT_EQ(navigators.size(), 3);
    EXPECT_EQ(navigators.at(0), window->filesystemViewController());
    EXPECT_EQ(navigators.at(1), window->stackTraceViewController());
    EXPECT_EQ(navigators.at(2), window->breakpointListViewController());
    EXPECT_EQ(window->navigatorTabBarController()->selectedIndex(), 0u);

    // Inner container: the editor above the console.
    ASSERT_TRUE(window->innerUberView());
    EXPECT_EQ(window->innerUberView()->autosaveName(), QStringLiteral("inner"));
    EXPECT_EQ(window->midContainerView()->uberView(), window->innerUberView());
    EXPECT_EQ(window->innerUberView()->midView(), window->selectedSourceViewController()->view());
    EXPECT_EQ(window->innerUberView()->bottomView(), window->consoleViewController()->view());
    EXPECT_TRUE(window->innerUberView()->isBottomViewOpen());
    EXPECT_EQ(window->innerUberView()->preferredBottomSplitHeight(), 200);
    EXPECT_EQ(window->windowContainerView()->uberView(), window->outerUberView());
    EXPECT_EQ(window->tabbedContentView()->tabsListViewHeight(), 21);

    // The console's step buttons work exactly while the debugger waits at its prompt.
    EXPECT_FALSE(window->consoleViewController()->isRunning());
    // The state is set by hand, so the console's reaction can be checked without starting a
    // debugger.
    window->runCoordinator()->setState(KVRunState::Running);
    // The console's isRunning() does not mirror KVRunState::Running: it stays false while the
    // program executes and turns true with the state AtPrompt.
    EXPECT_FALSE(window->consoleViewController()->isRunning());
    window->runCoordinator()->setState(KVRunState::AtPrompt);
    EXPECT_TRUE(window->consoleViewController()->isRunning());
    // Puts back the idle state, so the checks that follow and the closing of the window do not
    // happen at a pretended prompt.
    window->runCoordinator()->setState(KVRunState::Idle);

    // The debugger's listing commands go to the echo strategy.
    for (const char* word : {"l", "list", "w", "where", "h", "help"})
        EXPECT_EQ(window->runCoordinator()->strategies().strategyForCommand(QString::fromLatin1(word)),
                  &window->runCoordinator()->strategies().echoConsoleStrategy())
            << word;
    // The contrast to the loop: a stepping command must reach the filter strategy, so a lookup
    // that returned the echo strategy for every word would fail here.
    EXPECT_EQ(window->runCoordinator()->strategies().strategyForCommand(QStringLiteral("n")),
              &window->runCoordinator()->strategies().filterConsoleStrategy());

    EXPECT_FALSE(window->breakpointsEnabledToolbarItem()->isChecked());
    // Opening an existing project must not ask for the sheet, even once.
    EXPECT_EQ(project.newProjectSheets, 0);
}

// The New Project sheet, whose confirmation moves the project file, follows only a new untitled
// project; an opened project without tabs stays where it is.
TEST(ProjectWindow, OnlyANewUntitledProjectGetsTheNewProjectSheet) {
    // The second argument is the list of saved tabs. Leaving it empty gives an opened project with
    // zero tabs, the case most easily mistaken for a new one.
    ProjectWindow project({{QStringLiteral("main.py"), "\n"}}, {});
    QList<KVMainWindowController*> asked;
    // The hook records which window asked, so the test can check both the number of requests and
    // their origin.
    KVMainWindowController::hooks().editProject = [&asked](KVMainWindowController& window) {
        asked.append(&window);
    };
    ASSERT_TRUE(project.open());
    EXPECT_EQ(project.controller->numberOfTabs(), 0u);

    // This document is created outside the fixture, so the test has to close its window and delete
    // it itself at the end.
    auto* untitled = new KVDocument;
    untitled->makeWindowControllers();
    auto* untitledWindow = dynamic_cast<KVMainWindowController*>(untitled->mainWindowController());
    // The cast gives null for any other kind of controller, and the next line would then call
    // through it.
    ASSERT_NE(untitledWindow, nullptr);
    untitledWindow->showWindow();
    // Both windows loaded together: once the untitled one has its sheet, the opened one's
    // moment has passed too.
    QTRY_COMPARE_WITH_TIMEOUT(asked.size(), 1, kWait);
    EXPECT_EQ(asked.first(), untitledWindow);
    // One more round of events gives a late second request the chance to arrive before the count
    // is checked again.
    QCoreApplication::processEvents();
    EXPECT_EQ(asked.size(), 1);
    // The project file still lies at its old path, which shows that the opened project was not
    // moved.
    EXPECT_TRUE(QFileInfo::exists(project.projectFilePath));
    untitledWindow->close();
    delete untitled;
}

TEST(ProjectWindow, FirstWindowEverCoversTheScreenLessTwoAndAHalfPercentEachSide) {
    // The presence of this key marks that the application has run before. Removing it makes the
    // next window take the first-run path, whatever earlier tests left behind.
    platform::SettingsStore::instance().remove(IDEMainWindowController::HasRunKey);
    ProjectWindow project;
    ASSERT_TRUE(project.open());
    const QRect visible = QGuiApplication::primaryScreen()->availableGeometry();
    // The margins are cut to whole pixels, as the window has to do too for the rectangles to
    // match. With an available area of 1920 by 1080 at the origin, dx is 48 and dy is 27, so the
    // window starts at (48, 27) and measures 1824 by 1026.
    const int dx = int(visible.width() * 0.025);
    const int dy = int(visible.height() * 0.025);
    EXPECT_EQ(project.controller->window()->geometry(), visible.adjusted(dx, dy, -dx, -dy));
    // Opening the window writes the key back, so later windows no longer count as the first.
    EXPECT_TRUE(platform::SettingsStore::instance().contains(IDEMainWindowController::HasRunKey));
}

TEST(ProjectWindow, ViewingModeHidesAndShowsAgainExactlyThePanesThatWereShown) {
    PaneSettingsRestorer restore;
    KVUserDefaults& settings = KVUserDefaults::instance();
    // A mixture on purpose: three panes hidden and two shown. If all were shown, an exit that
    // simply opened everything would pass, and if all were hidden, one that did nothing would.
    settings.setTabsListViewVisible(false);
    settings.setStatusBarVisible(false);
    settings.setCanvasViewVisible(false);
    settings.setConsoleViewVisible(true);
    settings.setNavigatorViewVisible(true);
    ProjectWindow project;
    ASSERT_TRUE(project.open());

    // Entering has to remember which panes it hid, because the settings themselves all read false
    // afterwards and can no longer tell the exit what to bring back.
    project.controller->updateUIForEnteringViewingMode();
    EXPECT_FALSE(settings.consoleViewVisible());
    EXPECT_FALSE(settings.navigatorViewVisible());
    EXPECT_FALSE(settings.tabsListViewVisible());
    EXPECT_FALSE(settings.statusBarVisible());
    EXPECT_FALSE(settings.canvasViewVisible());

    project.controller->updateUIForExitingViewingMode();
    EXPECT_TRUE(settings.consoleViewVisible());
    EXPECT_TRUE(settings.navigatorViewVisible());
    // These three were hidden before viewing mode began, so leaving it must not open them.
    EXPECT_FALSE(settings.tabsListViewVisible());
    EXPECT_FALSE(settings.statusBarVisible());
    EXPECT_FALSE(settings.canvasViewVisible());
}

TEST(ProjectWindow, RestoredNavigatorIndexIsUsedOnlyWhenItNamesANavigator) {
    ProjectWindow project;
    ASSERT_TRUE(project.open());
    KVMainWindowController* window = project.controller;
    const struct {
        QVariant index;
        // The rows run in order on one window, and each refused index is expected to leave the
        // previous selection alone. Index 2 is accepted; 3 is one past the last of the three
        // navigators and NotFound is far beyond, so both still give 2; then 1 is accepted.
        // Reordering the rows changes the expected values.
        std::uint64_t expected;
    } cases[] = {
        {QVariant::fromValue<quint64>(2), 2},
        {QVariant::fromValue<quint64>(3), 2},
        {QVariant::fromValue<quint64>(quint64(platform::NotFound)), 2},
        {QVariant::fromValue<quint64>(1), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index.toString().toStdString());
        // The window's state lies in a map of its own, nested under the class name. The encoding
        // check below reads the same two keys, so a change to either name has to be made on both
        // sides.
        const QVariantMap coder{
            {QStringLiteral("KVMainWindowController"),
             QVariantMap{{QStringLiteral("navigatorTabBarController.selectedIndex"), c.index}}}};
        window->restoreStateWithCoder(coder);
        EXPECT_EQ(window->navigatorTabBarController()->selectedIndex(), c.expected);
    }
    QVariantMap encoded;
    // Encoding writes the selection left by the last row, index 1, in the form that restoring
    // accepts.
    window->encodeRestorableStateWithCoder(encoded);
    EXPECT_EQ(encoded.value(QStringLiteral("KVMainWindowController"))
                  .toMap()
                  .value(QStringLiteral("navigatorTabBarController.selectedIndex"))
                  .toULongLong(),
              1u);

    // A selection in the navigator bar comes back with the project's next window.
    project.close();
    ASSERT_TRUE(project.open());
    EXPECT_EQ(project.controller->navigatorTabBarController()->selectedIndex(), 1u);
}

TEST(ProjectWindow, EnabledBreakpointsPlistDistinguishesNoBreakpointsFromNoneEnabled) {
    ProjectWindow project;
    ASSERT_TRUE(project.open());
    KVMainWindowController* window = project.controller;
    // The result has three meanings: no value when there are no breakpoints at all, an empty list
    // when there are some but all are disabled, and otherwise the list of the enabled ones.
    // Callers must not treat the first two alike.
    EXPECT_FALSE(window->allEnabledBreakpointsPlist().has_value());

    // A borrowed pointer; the document keeps the collection alive, so it must not be used after
    // the project closes.
    KVBreakpointCollection* breakpoints = project.document->breakpoints().get();
    breakpoints->addBreakpoint(LXBreakpoint(0, QStringLiteral("main.py"), QString(), 1, false));
    ASSERT_TRUE(window->allEnabledBreakpointsPlist().has_value());
    EXPECT_TRUE(window->allEnabledBreakpointsPlist()->isEmpty());

    breakpoints->addBreakpoint(LXBreakpoint(0, QStringLiteral("main.py"), QString(), 4, true));
    // Two breakpoints exist now but one entry is expected. Its line number, 4, proves that the
    // enabled one was picked and not merely the first.
    ASSERT_EQ(window->allEnabledBreakpointsPlist()->size(), 1);
    EXPECT_EQ(
        window->allEnabledBreakpointsPlist()->first().toMap().value(QStringLiteral("lineNumber")).toInt(), 4);
}

// ---- Layout per tab type -------------------------------------------------------------------

TEST(ProjectWindowTabs, EachTabTypeLaysOutItsPanes) {
    PaneSettingsRestorer restore;
    KVUserDefaults& settings = KVUserDefaults::instance();
    settings.setNavigatorViewVisible(true);
    settings.setCanvasViewVisible(true);
    settings.setConsoleViewVisible(true);
    ProjectWindow project;
    ASSERT_TRUE(project.open());
    KVMainWindowController* window = project.controller;
    IDEUberView* outer = window->outerUberView();
    IDEUberView* inner = window->innerUberView();
    // Looks the content up on every call, and gives null when the tab's object is no view
    // controller, hence the assertion before the settings page's view is used.
    const auto content = [&](std::uint64_t index) {
        return qobject_cast<ZRViewController*>(window->tabModelAtIndex(index)->representedObject());
    };

    // The source tab: editor in the centre column, navigator, canvas and console shown.
    EXPECT_EQ(window->tabbedContentView()->contentView(), window->midContainerView());
    EXPECT_EQ(inner->midView(), project.editorAt(0)->view());
    EXPECT_TRUE(outer->isLeftTopViewOpen());
    EXPECT_TRUE(outer->isRightTopViewOpen());
    EXPECT_TRUE(inner->isBottomViewOpen());
    EXPECT_EQ(inner->bottomView(), window->consoleViewController()->view());

    // The settings page sits in the centre column beside the navigator, without console or canvas.
    platform::Error error;
    window->addTabWithContentsOfURLString(KVProjectSettingsURLString, KVTabModelTypeProjectSettings, &error);
    // A newly added tab becomes the selected one, so its index can be read from the selection.
    const std::uint64_t settingsTab = window->selectedTabIndex();
    ASSERT_TRUE(content(settingsTab));
    EXPECT_EQ(window->tabbedContentView()->contentView(), window->midContainerView());
    EXPECT_EQ(inner->midView(), content(settingsTab)->view());
    EXPECT_TRUE(outer->isLeftTopViewOpen());
    EXPECT_FALSE(outer->isRightTopViewOpen());
    EXPECT_FALSE(inner->isBottomViewOpen());
    // The console's view is taken out of the container, not just collapsed; a closed pane that
    // still held it would fail here.
    EXPECT_EQ(inner->bottomView(), nullptr);

    // Settings turned off keep the source tab's panes closed.
    settings.setNavigatorViewVisible(false);
    settings.setCanvasViewVisible(false);
    settings.setConsoleViewVisible(false);
    window->setSelectedTabIndex(0);
    EXPECT_EQ(inner->midView(), project.editorAt(0)->view());
    EXPECT_FALSE(outer->isLeftTopViewOpen());
    EXPECT_FALSE(outer->isRightTopViewOpen());
    EXPECT_FALSE(inner->isBottomViewOpen());
    EXPECT_EQ(inner->bottomView(), nullptr);
}

TEST(ProjectWindowTabs, AnInterpreterTabFillsTheWindowsMiddleAlone) {
    PaneSettingsRestorer restore;
    KVUserDefaults& settings = KVUserDefaults::instance();
    settings.setNavigatorViewVisible(true);
    settings.setCanvasViewVisible(true);
    settings.setConsoleViewVisible(true);
    ProjectWindow project;
    ASSERT_TRUE(project.open());
    KVMainWindowController* window = project.controller;
    platform::Error error;
    ASSERT_TRUE(window->addTabWithContentsOfURLString(QStringLiteral("REPL"), KVTabModelTypeREPL, &error));
    // The cast doubles as a check that the tab type produced an interpreter and not an editor.
    auto* repl = qobject_cast<KVReplViewController*>(window->selectedTabModel()->representedObject());
    ASSERT_TRUE(repl);
    // The interpreter's view takes the place of the whole mid container, whereas the settings page
    // sits inside it as the inner container's middle view. The inner container still exists and
    // can be queried, but with its bottom pane emptied.
    EXPECT_EQ(window->tabbedContentView()->contentView(), repl->view());
    // The navigator stands beside it, as View says; the canvas and the debug area belong to files.
    EXPECT_TRUE(window->outerUberView()->isLeftTopViewOpen());
    EXPECT_FALSE(window->outerUberView()->isRightTopViewOpen());
    EXPECT_FALSE(window->innerUberView()->isBottomViewOpen());
    EXPECT_EQ(window->innerUberView()->bottomView(), nullptr);

    // Back on the source tab the centre column returns.
    window->setSelectedTabIndex(0);
    EXPECT_EQ(window->outerUberView()->midView(), window->tabbedContentView());
    // The mid container was set aside and not destroyed, so the same object has to be back in
    // place.
    EXPECT_EQ(window->tabbedContentView()->contentView(), window->midContainerView());
    EXPECT_TRUE(window->outerUberView()->isLeftTopViewOpen());
}

TEST(ProjectWindowTabs, TheNavigatorFollowsItsSettingWhenLoadingEndsOnAnInterpreterTab) {
    PaneSettingsRestorer restore;
    // Both values are needed: with just one, a navigator that was always open or always closed
    // after loading would pass. Each round builds and destroys its own window.
    for (const bool shown : {true, false}) {
        SCOPED_TRACE(shown);
        KVUserDefaults::instance().setNavigatorViewVisible(shown);
        // Two saved tabs with index 1 selected, so loading ends on the interpreter without any tab
        // switch by the test that could correct the layout.
        ProjectWindow project({{QStringLiteral("main.py"), "\n"}},
                              {QStringLiteral("main.py"), QStringLiteral("REPL")}, 1);
        ASSERT_TRUE(project.open());
        ASSERT_EQ(project.controller->selectedTabModel()->type(), KVTabModelTypeREPL);
        EXPECT_EQ(project.controller->outerUberView()->isLeftTopViewOpen(), shown);
    }
}

TEST(ProjectWindowTabs, SourceTabsStorePathsInsideTheSourceFolderRelativeToIt) {
    ProjectWindow project({{QStringLiteral("main.py"), "\n"}, {QStringLiteral("pkg/util.py"), "x = 1\n"}});
    ASSERT_TRUE(project.open());
    QTemporaryDir elsewhere;
    // The canonical path resolves symbolic links, which some systems have in their temporary
    // folder. Without this the path could differ in spelling from the one the window reports for
    // the same file.
    const QString outside = QDir(elsewhere.path()).canonicalPath() + QStringLiteral("/notes.py");
    ASSERT_TRUE(ProjectWindow::writeFile(outside, "# notes\n"));

    const std::uint64_t inside =
        addTab(project.controller, project.sourcePath(QStringLiteral("pkg/util.py")));
    // Only the part below the source folder is stored, and absolutePathForTabModel() joins it to
    // that folder again. The title is the bare file name, without the folder pkg.
    EXPECT_EQ(project.controller->tabModelAtIndex(inside)->URLString(), QStringLiteral("pkg/util.py"));
    EXPECT_EQ(project.controller->tabModelAtIndex(inside)->title(), QStringLiteral("util.py"));
    EXPECT_EQ(project.controller->absolutePathForTabModel(project.controller->tabModelAtIndex(inside)),
              project.sourcePath(QStringLiteral("pkg/util.py")));
    EXPECT_EQ(textOf(project.editorAt(inside)), QStringLiteral("x = 1\n"));

    const std::uint64_t far = addTab(project.controller, outside);
    // A file outside the source folder has no relative form here, so its absolute path is stored
    // unchanged.
    EXPECT_EQ(project.controller->tabModelAtIndex(far)->URLString(), outside);
    EXPECT_EQ(textOf(project.editorAt(far)), QStringLiteral("# notes\n"));
    EXPECT_EQ(project.controller->relativeSourceFilePathForAbsoluteSourceFilePath(
                  project.sourcePath(QStringLiteral("pkg/util.py"))),
              QStringLiteral("pkg/util.py"));
}

// ---- Unsaved text --------------------------------------------------------------------------

TEST(ProjectWindowTabs, TwoTabsOnOneFileShareTheUnsavedText) {
    ProjectWindow project({{QStringLiteral("main.py"), "a = 1\n"}});
    ASSERT_TRUE(project.open());
    KVMainWindowController* window = project.controller;
    const QString path = project.sourcePath(QStringLiteral("main.py"));
    const std::uint64_t second = addTab(window, path);
    ASSERT_EQ(second, 1u);

    typeAtEnd(project.editorAt(1), QStringLiteral("b = 2\n"));
    EXPECT_TRUE(window->isFileDirtyAtPath(path));
    // The tab that was typed in keeps its own undo steps.
    EXPECT_TRUE(project.editorAt(1)->textView()->document()->isUndoAvailable());

    // Selecting the tab is the moment at which it takes over the newer text; until then it may
    // hold the old one.
    window->setSelectedTabIndex(0);
    EXPECT_EQ(textOf(project.editorAt(0)), QStringLiteral("a = 1\nb = 2\n"));
    // The text came from the other tab, so there is nothing here for undo to take back. An undo
    // step would let the user return this tab to text older than the file's latest.
    EXPECT_FALSE(project.editorAt(0)->textView()->document()->isUndoAvailable());
    // Taking the other tab's text is no change of the user's.
    EXPECT_EQ(ProjectWindow::readFile(path), QByteArray("a = 1\n"));

    window->saveAllDirtyFiles();
    EXPECT_EQ(ProjectWindow::readFile(path), QByteArray("a = 1\nb = 2\n"));
    EXPECT_FALSE(window->isFileDirtyAtPath(path));
}

TEST(ProjectWindowTabs, SavingWritesTheLatestTextWhateverTheTabOrder) {
    ProjectWindow project({{QStringLiteral("main.py"), "a = 1\n"}});
    ASSERT_TRUE(project.open());
    KVMainWindowController* window = project.controller;
    const QString path = project.sourcePath(QStringLiteral("main.py"));
    addTab(window, path);
    // Adding the second tab selected it, so the first has to be selected again before typing.
    window->setSelectedTabIndex(0);
    typeAtEnd(project.editorAt(0), QStringLiteral("c = 3\n"));
    // The second tab still holds the older text; the first tab's is the file's latest.
    window->saveAllDirtyFiles();
    // If each tab wrote its own text in tab order, the second tab's "a = 1" would land last and
    // the typed line would be lost.
    EXPECT_EQ(ProjectWindow::readFile(path), QByteArray("a = 1\nc = 3\n"));
}

TEST(ProjectWindowTabs, TextTypedInATabThatMovedOnIsSavedOverTheOlderTextOfAnotherTab) {
    // Two tabs on main.py; the user types in the second, then opens other.py in it: the
    // first tab still holds the text from before the typing.
    for (const bool saveAll : {true, false}) {
        SCOPED_TRACE(saveAll);
        ProjectWindow project({{QStringLiteral("main.py"), "a = 1\n"}, {QStringLiteral("other.py"), "o\n"}});
        ASSERT_TRUE(project.open());
        KVMainWindowController* window = project.controller;
        const QString path = project.sourcePath(QStringLiteral("main.py"));
        const std::uint64_t typed = addTab(window, path);
        typeAtEnd(project.editorAt(typed), QStringLiteral("b = 2\n"));
        // The tab now shows other.py, so no editor holds the typed line any more. It exists only
        // in what the window kept when the tab moved on.
        window->navigateToFileLocationInCurrentTab(KVFileLocation::fileLocationWithURLStringLineNumber(
            project.sourcePath(QStringLiteral("other.py")), 1));
        // A precondition of the test: if the first tab had already taken the newer text, saving it
        // would prove nothing.
        ASSERT_EQ(textOf(project.editorAt(0)), QStringLiteral("a = 1\n"));

        if (saveAll) {
            window->saveAllDirtyFiles();
        } else {
            // Save from the older tab itself.
            window->setSelectedTabIndex(0);
            window->saveSelectedTabModel();
        }
        EXPECT_EQ(ProjectWindow::readFile(path), QByteArray("a = 1\nb = 2\n"));
        EXPECT_FALSE(window->isFileDirtyAtPath(path));
        // The older tab shows what is now on disk, so a later edit in it keeps the typed line.
        window->setSelectedTabIndex(0);
        EXPECT_EQ(textOf(project.editorAt(0)), QStringLiteral("a = 1\nb = 2\n"));
    }
}

TEST(ProjectWindowTabs, ClosingTheOnlyTabOfAnUnsavedFileKeepsItsTextUntilSaveAll) {
    ProjectWindow project({{QStringLiteral("main.py"), "main\n"}, {QStringLiteral("other.py"), "old\n"}});
    ASSERT_TRUE(project.open());
    KVMainWindowController* window = project.controller;
    const QString other = project.sourcePath(QStringLiteral("other.py"));
    const std::uint64_t index = addTab(window, other);
    typeAtEnd(project.editorAt(index), QStringLiteral("new\n"));

    // Closing takes the editor away, so its text moves into the window's store of unsaved sources,
    // keyed by the absolute path.
    window->removeTabModel(window->tabModelAtIndex(index));
    ASSERT_EQ(window->numberOfTabs(), 1u);
    ASSERT_TRUE(window->dirtySourceForFilePath(other).has_value());
    EXPECT_EQ(window->dirtySourceForFilePath(other)->text(), QStringLiteral("old\nnew\n"));
    // Closing a tab does not save: the file still has the old line alone.
    EXPECT_EQ(ProjectWindow::readFile(other), QByteArray("old\n"));

    // Opening it again shows the unsaved text, in a new tab or in the current one.
    const std::uint64_t again = addTab(window, other);
    EXPECT_EQ(textOf(project.editorAt(again)), QStringLiteral("old\nnew\n"));
    // The text must survive a second close as well, although nothing was typed in the reopened
    // tab.
    window->removeTabModel(window->tabModelAtIndex(again));
    window->setSelectedTabIndex(0);
    window->navigateToFileLocationInCurrentTab(KVFileLocation::fileLocationWithURLStringLineNumber(other, 1));
    EXPECT_EQ(textOf(project.editorAt(0)), QStringLiteral("old\nnew\n"));

    window->saveAllDirtyFiles();
    EXPECT_EQ(ProjectWindow::readFile(other), QByteArray("old\nnew\n"));
    // Once written, the file must leave the set of dirty files, or a later save would write it
    // again.
    EXPECT_TRUE(window->dirtySet().isEmpty());
}

TEST(ProjectWindowTabs, FilesOutsideTheSourceFolderAreNeverWritten) {
    QTemporaryDir elsewhere;
    const QString outside = QDir(elsewhere.path()).canonicalPath() + QStringLiteral("/notes.py");
    ProjectWindow project;
    // A tab whose stored path climbs out of the source folder.
    const QString escaping = project.root + QStringLiteral("/escape.py");
    ASSERT_TRUE(ProjectWindow::writeFile(escaping, "escape\n"));
    ASSERT_TRUE(ProjectWindow::writeFile(outside, "notes\n"));
    ASSERT_TRUE(project.open());
    KVMainWindowController* window = project.controller;

    // The second path begins with the source folder's own text and leaves it through "..", so a
    // plain prefix comparison would take it for an inside file. It has to be resolved before it is
    // judged.
    for (const QString& path : {outside, project.sourceDir + QStringLiteral("../escape.py")}) {
        SCOPED_TRACE(path.toStdString());
        const QByteArray before = ProjectWindow::readFile(path);
        const std::uint64_t index = addTab(window, path);
        typeAtEnd(project.editorAt(index), QStringLiteral("typed\n"));
        // Both ways of saving are tried on the edited tab, because each must respect the boundary.
        window->saveAllDirtyFiles();
        window->saveSelectedTabModel();
        EXPECT_EQ(ProjectWindow::readFile(path), before);

        // Its closed tab's text is not used again: the file comes from disk.
        window->removeTabModel(window->tabModelAtIndex(index));
        const std::uint64_t again = addTab(window, path);
        EXPECT_EQ(textOf(project.editorAt(again)), QString::fromUtf8(before));
        window->removeTabModel(window->tabModelAtIndex(again));
    }
    // Closing the project is one more occasion on which files could be written, so both are read
    // again afterwards.
    project.close();
    EXPECT_EQ(ProjectWindow::readFile(outside), QByteArray("notes\n"));
    EXPECT_EQ(ProjectWindow::readFile(escaping), QByteArray("escape\n"));
}

// ---- Opening a location in the current tab -------------------------------------------------

TEST(ProjectWindowTabs, OpeningALocationPlacesTheSelection) {
    QByteArray text;
    for (int i = 1; i <= 200; ++i)
        text += "line" + QByteArray::number(i) + " = " + QByteArray::number(i) + "   \n";
    text += "    last = 1  ";
    ProjectWindow project({{QStringLiteral("main.py"), "m\n"}, {QStringLiteral("long.py"), text}});
    ASSERT_TRUE(project.open());
    KVMainWindowController* window = project.controller;
    const QString path = project.sourcePath(QStringLiteral("long.py"));
    window->navigateToFileLocationInCurrentTab(KVFileLocation::fileLocationWithURLStringLineNumber(path, 1));
    // Taken once and used throughout: opening a location in the current tab keeps this text view.
    LXTextView* view = project.editorAt(0)->textView();
    ASSERT_EQ(view->string(), QString::fromUtf8(text));
    const std::uint64_t length = std::uint64_t(view->string().size());

    // A line number alone puts the caret after the line's last non-blank character.
    window->navigateToFileLocationInCurrentTab(KVFileLocation::fileLocationWithURLStringLineNumber(path, 3));
    EXPECT_EQ(view->selectedRange(), (platform::Range{std::uint64_t(view->rangeOfLine(3).location + 9), 0}));
    window->navigateToFileLocationInCurrentTab(
        KVFileLocation::fileLocationWithURLStringLineNumber(path, 201));
    // The last line ends in two blanks, which puts the caret two characters before the end of the
    // text.
    EXPECT_EQ(view->selectedRange(), (platform::Range{length - 2, 0}));
    const int scrolledToEnd = view->verticalScrollBar()->value();
    EXPECT_GT(scrolledToEnd, 0);

    // A selection that ends at the end of the text (a hit in a file without a final newline) is
    // selected; one beyond the end neither selects nor scrolls.
    window->navigateToFileLocationInCurrentTab(
        KVFileLocation::fileLocationWithURLStringSelectedRange(path, {length - 4, 4}));
    EXPECT_EQ(view->selectedRange(), (platform::Range{length - 4, 4}));
    // Goes back to the first line, so that a scroll wrongly caused by the refused selection would
    // show up in the scroll bar.
    window->navigateToFileLocationInCurrentTab(KVFileLocation::fileLocationWithURLStringLineNumber(path, 1));
    const int top = view->verticalScrollBar()->value();
    const platform::Range before = view->selectedRange();
    // Starting four characters before the end with a length of five reaches one past it. The whole
    // range is refused rather than shortened to fit.
    window->navigateToFileLocationInCurrentTab(
        KVFileLocation::fileLocationWithURLStringSelectedRange(path, {length - 4, 5}));
    EXPECT_EQ(view->selectedRange(), before);
    EXPECT_EQ(view->verticalScrollBar()->value(), top);

    // Any earlier selection is selected and scrolled to; without select it only scrolls.
    window->navigateToFileLocationInCurrentTab(
        KVFileLocation::fileLocationWithURLStringSelectedRange(path, {length - 20, 4}));
    EXPECT_EQ(view->selectedRange(), (platform::Range{length - 20, 4}));
    EXPECT_GT(view->verticalScrollBar()->value(), top);
    // The flags are select and store in history. Without select the view scrolls to the start of
    // the text, while the earlier selection near the end stays.
    window->navigateToFileLocationInCurrentTabAndSelectStoreInHistory(
        KVFileLocation::fileLocationWithURLStringSelectedRange(path, {0, 3}), false, true);
    EXPECT_EQ(view->selectedRange(), (platform::Range{length - 20, 4}));
    EXPECT_EQ(view->verticalScrollBar()->value(), 0);
}

TEST(ProjectWindowTabs, TheExtensionChoosesTheHighlighting) {
    ProjectWindow project({{QStringLiteral("main.py"), "x = 1\n"},
                           {QStringLiteral("api.h"), "int f(void);\n"},
                           {QStringLiteral("notes.txt"), "plain\n"}});
    ASSERT_TRUE(project.open());
    KVMainWindowController* window = project.controller;
    // The same editor serves all three files, so each navigation has to replace the highlighting
    // the previous file left.
    LXViewController* editor = project.editorAt(0);
    // main.py comes last, so the test also covers the return from plain text to a grammar. The
    // grammar of a plain row is not compared.
    const struct {
        const char* file;
        const char* grammar;
        bool plain;
    } cases[] = {
        {"api.h", "c", false},
        {"notes.txt", "c", true},
        {"main.py", "py", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        window->navigateToFileLocationInCurrentTab(KVFileLocation::fileLocationWithURLStringLineNumber(
            project.sourcePath(QString::fromLatin1(c.file)), 1));
        EXPECT_EQ(window->selectedTabModel()->URLString(), QString::fromLatin1(c.file));
        EXPECT_EQ(editor->useDefaultAttributes(), c.plain);
        if (!c.plain) {
            EXPECT_EQ(editor->grammarName(), QString::fromLatin1(c.grammar));
        }
    }
}

TEST(ProjectWindowTabs, LeavingAFileRemembersWhereItWasAndMovesTheHistory) {
    ProjectWindow project(
        {{QStringLiteral("main.py"), "one\ntwo\nthree\n"}, {QStringLiteral("b.py"), "b\n"}});
    ASSERT_TRUE(project.open());
    KVMainWindowController* window = project.controller;
    const QString mainPath = project.sourcePath(QStringLiteral("main.py"));
    window->navigateToFileLocationInCurrentTab(
        KVFileLocation::fileLocationWithURLStringLineNumber(mainPath, 2));
    // Moving within the file that is already open adds no step to go back to; the change to b.py
    // below does.
    EXPECT_FALSE(window->canGoBack());
    window->navigateToFileLocationInCurrentTab(
        KVFileLocation::fileLocationWithURLStringLineNumber(project.sourcePath(QStringLiteral("b.py")), 1));
    EXPECT_TRUE(window->canGoBack());
    ASSERT_TRUE(window->lastFileLocByAbsPath().contains(mainPath));
    EXPECT_EQ(window->lastFileLocByAbsPath().value(mainPath).selectedRange(), (platform::Range{7, 0}));
}

// ---- Text from disk and the encoding sheet -------------------------------------------------

TEST(ProjectWindowTabs, UndetectableEncodingAsksAndRetriesUntilTheTextDecodes) {
    ProjectWindow project(
        {{QStringLiteral("main.py"), "m\n"}, {QStringLiteral("latin.py"), "caf\xe9 = 1\n"}});
    ASSERT_TRUE(project.open());
    KVMainWindowController* window = project.controller;
    const QString path = project.sourcePath(QStringLiteral("latin.py"));

    platform::Error error;
    EXPECT_FALSE(window->sourceFiles()->loadSourceFromDiskForFileAtPath(path, &error));
    EXPECT_EQ(error.failureReason,
              QStringLiteral("Could not detect text encoding for script file:\n\n «%1»").arg(path));
    EXPECT_EQ(error.code, 0);

    // The tab opens empty and the sheet follows.
    platform::Error tabError;
    // The call reports failure and still adds and selects a tab, so the result must not be read as
    // "no tab was added". The index is taken from the selection for that reason.
    EXPECT_FALSE(window->addTabWithContentsOfURLString(path, KVTabModelTypeSourceCodeFile, &tabError));
    const std::uint64_t index = window->selectedTabIndex();
    EXPECT_EQ(textOf(project.editorAt(index)), QString());
    // The sheet is opened from the event loop after the call has returned, so it has to be waited
    // for.
    QTRY_VERIFY_WITH_TIMEOUT(window->fileEncodingDialogController(), kWait);
    EXPECT_EQ(window->fileEncodingDialogController()->filePath(), path);

    // Cancelled: the tab stays empty and saving does not write the empty text over the file.
    window->fileEncodingDialogController()->cancel();
    QTRY_VERIFY_WITH_TIMEOUT(!window->fileEncodingDialogController(), kWait);
    // Zero stands for no choice by the user.
    EXPECT_EQ(window->userSelectedStringEncoding(), 0u);
    EXPECT_EQ(textOf(project.editorAt(index)), QString());
    window->saveAllDirtyFiles();
    EXPECT_EQ(ProjectWindow::readFile(path), QByteArray("caf\xe9 = 1\n"));

    // An encoding that still fails keeps the sheet, saying why; one that fits fills the tab.
    window->presentFileEncodingDialogForFileAtPath(error, path);
    QTRY_VERIFY_WITH_TIMEOUT(window->fileEncodingDialogController(), kWait);
    KVFileEncodingDialogController* first = window->fileEncodingDialogController();
    window->sourceFiles()->fileEncodingDialogControllerDidSelectStringEncoding(first, 1); // ASCII
    // The same controller as before: the failed attempt must not close the sheet and open another.
    EXPECT_EQ(window->fileEncodingDialogController(), first);
    EXPECT_TRUE(first->failureText().contains(QStringLiteral("line 1")))
        << first->failureText().toStdString();
    // In Latin-1 the byte e9 is the accented e, so this attempt decodes and the sheet closes.
    window->sourceFiles()->fileEncodingDialogControllerDidSelectStringEncoding(
        window->fileEncodingDialogController(), 5); // Latin-1
    QTRY_VERIFY_WITH_TIMEOUT(!window->fileEncodingDialogController(), kWait);
    EXPECT_EQ(textOf(project.editorAt(index)), QStringLiteral("café = 1\n"));
    // The chosen encoding stays with the editor's text, so that the file can be written back in
    // the form it was read.
    EXPECT_EQ(project.editorAt(index)->sourceStringEncoding(), 5u);
}

TEST(ProjectWindowTabs, AFailedWriteKeepsTheUnsavedText) {
    ProjectWindow project({{QStringLiteral("main.py"), "m\n"}, {QStringLiteral("latin.py"), "caf\xe9\n"}});
    ASSERT_TRUE(project.open());
    KVMainWindowController* window = project.controller;
    const QString path = project.sourcePath(QStringLiteral("latin.py"));
    // Decoded as Latin-1, the file cannot take a character that Latin-1 lacks.
    window->storeInMemorySourceForFileAtPath(LXSource(QStringLiteral("caf\u00e9 \u20ac\n"), 5), path);
    ASSERT_TRUE(window->dirtySourceForFilePath(path).has_value());
    window->saveAllDirtyFiles();
    // The write must fail as a whole: a file that was emptied or cut off at the euro sign would
    // not match.
    EXPECT_EQ(ProjectWindow::readFile(path), QByteArray("caf\xe9\n"));
    // Clearing the unsaved text before the write is known to have succeeded would lose the only
    // copy of it.
    ASSERT_TRUE(window->dirtySourceForFilePath(path).has_value());
    EXPECT_EQ(window->dirtySourceForFilePath(path)->text(), QStringLiteral("caf\u00e9 \u20ac\n"));
}

TEST(ProjectWindowTabs, TextHandedInGoesToTheFilesTabOrIsKeptForIt) {
    ProjectWindow project({{QStringLiteral("main.py"), "m\n"}, {QStringLiteral("b.py"), "b\n"}});
    ASSERT_TRUE(project.open());
    KVMainWindowController* window = project.controller;
    const QString mainPath = project.sourcePath(QStringLiteral("main.py"));
    const QString bPath = project.sourcePath(QStringLiteral("b.py"));

    // main.py is open in a tab, so its editor takes the text and becomes dirty. Nothing goes into
    // the store, since a second copy there could drift apart from the editor's.
    window->storeInMemorySourceForFileAtPath(LXSource(QStringLiteral("moved\n"), 4), mainPath);
    EXPECT_EQ(textOf(project.editorAt(0)), QStringLiteral("moved\n"));
    EXPECT_TRUE(window->isFileDirtyAtPath(mainPath));
    EXPECT_FALSE(window->dirtySourceForFilePath(mainPath).has_value());

    // b.py has no tab, so the store is the only place for its text.
    window->storeInMemorySourceForFileAtPath(LXSource(QStringLiteral("kept\n"), 4), bPath);
    ASSERT_TRUE(window->dirtySourceForFilePath(bPath).has_value());
    // Loading looks at the kept text before the disk, where the file still reads "b".
    EXPECT_EQ(window->loadSourceForFileAtPathError(bPath, nullptr)->text(), QStringLiteral("kept\n"));

    // Neither the settings page nor a relative path is ever dirty.
    window->putDirtySourceForFilePath(std::nullopt, KVProjectSettingsURLString);
    window->putDirtySourceForFilePath(std::nullopt, QStringLiteral("relative.py"));
    EXPECT_FALSE(window->isFileDirtyAtPath(KVProjectSettingsURLString));
    EXPECT_FALSE(window->isFileDirtyAtPath(QStringLiteral("relative.py")));
}

TEST(ProjectWindowTabs, AddingAndRemovingTabsSavesTheProjectsTabList) {
    ProjectWindow project({{QStringLiteral("main.py"), "\n"}, {QStringLiteral("b.py"), "\n"}});
    ASSERT_TRUE(project.open());
    const std::uint64_t index = addTab(project.controller, project.sourcePath(QStringLiteral("b.py")));
    // The file is read straight after the tab was added, without an explicit save by the test. The
    // entry is the relative path, as the tab model stores it.
    EXPECT_TRUE(ProjectWindow::readFile(project.projectFilePath).contains("<string>b.py</string>"));
    project.controller->removeTabModel(project.controller->tabModelAtIndex(index));
    EXPECT_FALSE(ProjectWindow::readFile(project.projectFilePath).contains("<string>b.py</string>"));
}

TEST(ProjectWindowTabs, TabContentFollowsTheTabType) {
    ProjectWindow project;
    ASSERT_TRUE(project.open());
    platform::Error error;
    // A web tab without an address opens the documentation home.
    std::unique_ptr<QObject> web = project.controller->newRepresentedObjectWithContentsOfURLString(
        QString(), KVTabModelTypeWebLocation, &error);
    auto* page = qobject_cast<KVWebViewController*>(web.get());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->initialURLString(), KVUserDefaults::instance().documentationHomeURLString());
    std::unique_ptr<QObject> address = project.controller->newRepresentedObjectWithContentsOfURLString(
        QStringLiteral("https://docs.python.org/3/"), KVTabModelTypeWebLocation, &error);
    EXPECT_EQ(qobject_cast<KVWebViewController*>(address.get())->initialURLString(),
              QStringLiteral("https://docs.python.org/3/"));

    std::unique_ptr<QObject> repl = project.controller->newRepresentedObjectWithContentsOfURLString(
        QStringLiteral("REPL"), KVTabModelTypeREPL, &error);
    ASSERT_TRUE(qobject_cast<KVReplViewController*>(repl.get()));
    // The interpreter reports to the window's own adapter, so the address is compared and not just
    // checked for null.
    EXPECT_EQ(qobject_cast<KVReplViewController*>(repl.get())->delegate(),
              &project.controller->replAdapter());

    std::unique_ptr<QObject> editor = project.controller->newRepresentedObjectWithContentsOfURLString(
        project.sourcePath(QStringLiteral("main.py")), KVTabModelTypeSourceCodeFile, &error);
    auto* source = qobject_cast<LXViewController*>(editor.get());
    ASSERT_TRUE(source);
    EXPECT_EQ(source->sourceString(), QStringLiteral("print('hello')\n"));
    EXPECT_TRUE(source->enableDefinitionLinking());
    EXPECT_EQ(source->grammarName(), QStringLiteral("py"));
    // The editor gets its completion list and the handling of choices from one object; setting
    // only one of the two would leave completion half connected.
    EXPECT_EQ(source->textView()->listDataSource(), &project.controller->completionProvider());
    EXPECT_EQ(source->textView()->listDelegate(), &project.controller->completionProvider());

    // An unknown tab type yields a null pointer, so callers have to check the result before using
    // it.
    EXPECT_FALSE(project.controller->newRepresentedObjectWithContentsOfURLString(
        QStringLiteral("x"), QStringLiteral("Unknown"), &error));
}
