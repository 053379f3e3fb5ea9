// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "CommandsWindowFixture.h"
#include "workspace/window/KVRunCoordinator.h"

#include "debug/views/KVConsoleViewController.h"
#include "debug/views/KVShellTextView.h"
#include "model/breakpoints/KVBreakpointCollection.h"
#include "model/project/KVEnvironmentVariable.h"
#include "toolkit/split/IDEUberView.h"
#include "toolkit/tabbar/ZRTabBarController.h"
#include "workspace/find/KVFindViewController.h"
#include "workspace/layout/KVMidContainerView.h"
#include "workspace/window/KVFileHistoryButtons.h"

#include <QAction>
#include <QComboBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <functional>

using korvane::testing::CommandsWindowFixture;

namespace {

// Drives a main window through its menu commands, its navigator, find and interpreter adapters and
// real mouse clicks, then checks the tabs, editor text, files on disk and settings that result. A
// typical test writes its source files, opens the project, adds tabs and then acts; textView() and
// selectedPath() follow the selected tab, so the last tab added is the one acted on. The helpers
// make a sender for a command, ask the window whether that command is enabled, and read the
// position in the tab's file history. Settings live in the KVUserDefaults singleton and outlast a
// single window, so several tests put back what they change. Searches from the find pane finish
// later, so their results are awaited with the QTRY macros.
class WindowCommands : public CommandsWindowFixture {
protected:
    // A menu item of that command, as the main menu makes it.
    static std::unique_ptr<QAction> item(const char* command, int tag = -1) {
        // The action has no parent, so the returned pointer is its sole owner. A caller that
        // passes item(...).get() straight to a command keeps it alive just until that statement
        // ends.
        auto action = std::make_unique<QAction>();
        action->setObjectName(QLatin1String(command));
        // A negative tag leaves the property unset, so the command sees a sender without a tag,
        // not one with the tag -1. A tag of 0 would be set.
        if (tag >= 0)
            action->setProperty("tag", tag);
        return action;
    }

    // The temporary action lives to the end of the full expression, so the raw pointer is valid
    // during the call. A title that validation writes into it is lost; a test that checks titles
    // has to keep its own item.
    bool validates(const char* command) { return m_window->validateMenuItem(item(command).get()); }

    quint64 historyCursor() const {
        // Gives 0 when there is no selected tab or the tab has no history. The value is unsigned,
        // so tests compare it with an earlier reading, plus or minus the expected steps, and never
        // with a fixed number.
        const auto* tab = m_window->selectedKVTabModel();
        return tab && tab->history() ? tab->history()->cursor() : 0;
    }
};

} // namespace

// Asks for the same commands in three situations: a source tab with nothing running, a source tab
// while the run state changes, and a web tab. The run state is set directly on the coordinator, so
// no script is started.
TEST_F(WindowCommands, MenuItemsFollowTheSelectedTabAndTheRunState) {
    openProject();
    addTab(QStringLiteral("main.py"));
    struct Case {
        const char* command;
        bool inSourceTab;
    };
    // The expected answers for a freshly opened source tab. goBack: and goForward: are off because
    // the tab has shown one file so far. The command strings have to match the window's spelling
    // exactly, "contine:" included.
    const Case sourceCases[] = {
        {"run:", true},           {"stop:", false},
        {"contine:", false},      {"next:", false},
        {"step:", false},         {"up:", false},
        {"goBack:", false},       {"goForward:", false},
        {"findInProject:", true}, {"findAndReplaceInProject:", true},
        {"findInFile:", true},    {"newTab:", true},
    };
    // Streaming the command name into the expectation tells which row failed, as the line number
    // is the same for the whole table.
    for (const Case& c : sourceCases)
        EXPECT_EQ(validates(c.command), c.inSourceTab) << c.command;

    // While the script runs it can be stopped and interrupted, not stepped; at the debugger's
    // prompt it can be stepped and run again.
    m_window->runCoordinator()->setState(KVRunState::Running);
    EXPECT_TRUE(validates("stop:"));
    EXPECT_TRUE(validates("interrupt:"));
    EXPECT_FALSE(validates("up:"));
    EXPECT_FALSE(validates("next:"));
    EXPECT_FALSE(validates("run:"));
    m_window->runCoordinator()->setState(KVRunState::AtPrompt);
    EXPECT_TRUE(validates("up:"));
    EXPECT_TRUE(validates("next:"));
    EXPECT_TRUE(validates("run:"));
    EXPECT_FALSE(validates("interrupt:"));
    // Back to idle before the web tab opens, so that the checks below depend on the tab's type and
    // not on a run state left behind.
    m_window->runCoordinator()->setState(KVRunState::Idle);

    // A web tab: the project-wide find is off, the file find beeps and shows nothing.
    addTab(QString(), KVTabModelTypeWebLocation);
    // The find checks below mean something just for a web tab, so the test stops here if another
    // kind of tab is selected.
    ASSERT_EQ(m_window->selectedTabModel()->type(), KVTabModelTypeWebLocation);
    EXPECT_FALSE(validates("findInProject:"));
    EXPECT_FALSE(validates("findAndReplaceInProject:"));
    EXPECT_TRUE(validates("findInFile:")); // not validated: it beeps instead
    // The presenter's count keeps growing, so the test compares it with a reading taken just
    // before. Two commands follow and each has to beep once, findInProject included: calling it
    // directly bypasses the disabled menu item, and the command itself must still refuse.
    const int beeps = m_presenter->beeps;
    m_window->findInFile(item("findInFile:").get());
    m_window->findInProject(item("findInProject:").get());
    EXPECT_EQ(m_presenter->beeps, beeps + 2);
    // A beep alone would not prove the refusal; the find view must not have taken the bottom pane
    // either.
    EXPECT_NE(m_window->innerUberView()->bottomView(), m_window->findViewController()->view());
}

// Validation does two jobs for this command: it answers whether the item is enabled and it writes
// the item's title. The title names what a click would do, so it is the opposite of the document's
// present state.
TEST_F(WindowCommands, BreakpointsItemTitleFollowsTheDocument) {
    openProject();
    // One action is kept for the whole test, because the title written by validateMenuItem is read
    // from it afterwards.
    auto toggle = item("toggleBreakpointsEnabled:");
    m_document->setBreakpointsEnabled(false);
    EXPECT_TRUE(m_window->validateMenuItem(toggle.get()));
    EXPECT_EQ(toggle->text(), QStringLiteral("Activate Breakpoints"));
    m_window->toggleBreakpointsEnabled(toggle.get());
    ASSERT_TRUE(m_document->breakpointsEnabled());
    // The title is checked after a second validation, since that is the call that brings it up to
    // date with the document.
    EXPECT_TRUE(m_window->validateMenuItem(toggle.get()));
    EXPECT_EQ(toggle->text(), QStringLiteral("Deactivate Breakpoints"));
}

// The sender's tag is a number of steps. The tab visits main.py, a.py, b.py, c.py and d.py in that
// order, so three steps back from d.py pass c.py and b.py and end on a.py.
TEST_F(WindowCommands, GoBackMovesAsManyStepsAsTheSendersTag) {
    const QStringList names = {QStringLiteral("a.py"), QStringLiteral("b.py"), QStringLiteral("c.py"),
                               QStringLiteral("d.py")};
    for (const QString& name : names)
        writeSource(name, "# " + name.toUtf8() + "\n");
    openProject();
    addTab(QStringLiteral("main.py"));
    // These visits all happen in the one tab, so each of them adds to the same history; new tabs
    // would not build up a path to go back through.
    for (const QString& name : names)
        m_window->navigateToFileLocationInCurrentTab(
            KVFileLocation::fileLocationWithURLStringLineNumber(sourcePath(name), 1));
    ASSERT_EQ(selectedPath(), sourcePath(QStringLiteral("d.py")));
    ASSERT_TRUE(m_window->canGoBack());
    EXPECT_TRUE(validates("goBack:"));
    const quint64 cursor = historyCursor();

    m_window->goBack(item("goBack:", 3).get());
    EXPECT_EQ(selectedPath(), sourcePath(QStringLiteral("a.py")));
    // The cursor has to drop by exactly the three steps. The path alone would also match if the
    // tab had opened a.py as a new entry.
    EXPECT_EQ(historyCursor(), cursor - 3);
    EXPECT_TRUE(m_window->canGoForward());
    // The editor has to show the file's text as well, not just report its path.
    EXPECT_EQ(textView()->string(), QStringLiteral("# a.py\n"));

    m_window->goForward(item("goForward:", 1).get());
    EXPECT_EQ(selectedPath(), sourcePath(QStringLiteral("b.py")));
    // Two entries remain ahead of b.py, so a tag of 9 stops at d.py instead of failing or running
    // past the end.
    m_window->goForward(item("goForward:", 9).get()); // as far as it goes
    EXPECT_EQ(selectedPath(), sourcePath(QStringLiteral("d.py")));
    EXPECT_FALSE(m_window->canGoForward());
    EXPECT_FALSE(validates("goForward:"));
}

// Activating the file that is already shown must be a no-op for the editor: reading it again would
// lose the unsaved edit, and a new history entry would give a back step that leads nowhere.
TEST_F(WindowCommands, ActivatingTheShownFileKeepsHistoryAndText) {
    writeSource(QStringLiteral("lib.py"), "def helper():\n    return 1\n");
    openProject();
    addTab(QStringLiteral("main.py"));
    textView()->setSelectedRange({0, 0});
    textView()->insertText(QStringLiteral("# edited\n"));
    const QString edited = textView()->string();
    // Characters 2 to 5 are "edit" in "# edited". A selection away from the start shows up any
    // reload or jump to the top.
    textView()->setSelectedRange({2, 4});
    // Stores the new selection in the current entry before the cursor is read, so that the
    // comparison below starts from a history that is up to date.
    m_window->updateCurrentFileLocationInHistory();
    const quint64 cursor = historyCursor();

    m_window->navigatorAdapter().filesystemViewControllerDidActivateItemAtPath(
        m_window->filesystemViewController(), sourcePath(QStringLiteral("main.py")));
    EXPECT_EQ(historyCursor(), cursor);
    EXPECT_EQ(textView()->string(), edited);
    EXPECT_EQ(textView()->selectedRange(), (platform::Range{2, 4}));

    // Another file is a new history entry.
    m_window->navigatorAdapter().filesystemViewControllerDidActivateItemAtPath(
        m_window->filesystemViewController(), sourcePath(QStringLiteral("lib.py")));
    EXPECT_EQ(selectedPath(), sourcePath(QStringLiteral("lib.py")));
    // One more than before, which also shows that the earlier activation left no entry behind.
    EXPECT_EQ(historyCursor(), cursor + 1);
    // The project row opens the settings page.
    m_window->navigatorAdapter().filesystemViewControllerDidActivateItemAtPath(
        m_window->filesystemViewController(), KVProjectSettingsURLString);
    EXPECT_EQ(m_window->selectedTabModel()->type(), KVTabModelTypeProjectSettings);
}

// Starts with the tabs gone.py, main.py, gone.py, gone.py, the last one selected and edited.
// Deleting gone.py closes its two background tabs and reuses the selected one for next.py, which
// leaves main.py and next.py.
TEST_F(WindowCommands, DeletingAFileClosesItsBackgroundTabsAndShowsTheNextFile) {
    writeSource(QStringLiteral("gone.py"), "x = 1\n");
    writeSource(QStringLiteral("next.py"), "y = 2\n");
    openProject();
    addTab(QStringLiteral("gone.py"));
    addTab(QStringLiteral("main.py"));
    addTab(QStringLiteral("gone.py"));
    addTab(QStringLiteral("gone.py"));
    textView()->insertText(QStringLiteral("# unsaved\n"));
    // The breakpoint names its file relative to the source folder, while the navigator callbacks
    // take full paths; the window has to translate between the two to find it.
    m_document->breakpoints()->addBreakpoint(LXBreakpoint(0, QStringLiteral("gone.py"), QString(), 1, true));
    // The file is removed from disk before the window is told, because the callback reports a
    // deletion that has already happened.
    ASSERT_TRUE(QFile::remove(sourcePath(QStringLiteral("gone.py"))));

    m_window->navigatorAdapter().filesystemViewControllerDidDeleteItemAtPathAndActivateItemAtPath(
        m_window->filesystemViewController(), sourcePath(QStringLiteral("gone.py")),
        sourcePath(QStringLiteral("next.py")));
    // The order matters too: next.py stands after main.py because it took over the selected tab,
    // which was the last.
    EXPECT_EQ(tabPaths(),
              (QStringList{sourcePath(QStringLiteral("main.py")), sourcePath(QStringLiteral("next.py"))}));
    EXPECT_EQ(selectedPath(), sourcePath(QStringLiteral("next.py")));
    EXPECT_EQ(textView()->string(), QStringLiteral("y = 2\n"));
    EXPECT_TRUE(m_document->breakpoints()->breakpointsForFile(QStringLiteral("gone.py")).isEmpty());

    // The unsaved text of the deleted file does not bring it back.
    m_window->saveAllDirtyFiles();
    EXPECT_FALSE(QFile::exists(sourcePath(QStringLiteral("gone.py"))));

    // Without a next file the current tab shows the main file.
    writeSource(QStringLiteral("gone2.py"), "z = 3\n");
    m_window->navigateToFileLocationInCurrentTab(
        KVFileLocation::fileLocationWithURLStringLineNumber(sourcePath(QStringLiteral("gone2.py")), 1));
    ASSERT_TRUE(QFile::remove(sourcePath(QStringLiteral("gone2.py"))));
    m_window->navigatorAdapter().filesystemViewControllerDidDeleteItemAtPathAndActivateItemAtPath(
        m_window->filesystemViewController(), sourcePath(QStringLiteral("gone2.py")), QString());
    // An empty next path is the navigator's way of naming no follow-up file. The tab is not left
    // on the deleted path but falls back to main.py.
    EXPECT_EQ(selectedPath(), sourcePath(QStringLiteral("main.py")));
}

// With no tab on the file there is no editor to update, yet breakpoints are kept by path and have
// to follow. A second breakpoint in main.py shows that other files are left alone.
TEST_F(WindowCommands, MovingAFileNoTabShowsMovesItsBreakpointsOnly) {
    writeSource(QStringLiteral("lib.py"), "a = 1\nb = 2\n");
    openProject();
    addTab(QStringLiteral("main.py"));
    m_document->breakpoints()->addBreakpoint(LXBreakpoint(0, QStringLiteral("lib.py"), QString(), 2, true));
    m_document->breakpoints()->addBreakpoint(LXBreakpoint(0, QStringLiteral("main.py"), QString(), 1, true));
    const QStringList before = tabPaths();
    const QString from = sourcePath(QStringLiteral("lib.py"));
    const QString to = sourcePath(QStringLiteral("pkg/util.py"));
    // QFile::rename does not create missing folders, so pkg has to exist before the move.
    ASSERT_TRUE(QDir().mkpath(sourcePath(QStringLiteral("pkg"))));

    // A move comes in two calls around the rename: the first while the file is still at the old
    // path, the second when it is at the new one. Both get the same pair of paths.
    m_window->navigatorAdapter().filesystemViewControllerWillMoveItemFromPathToPath(
        m_window->filesystemViewController(), from, to);
    ASSERT_TRUE(QFile::rename(from, to));
    m_window->navigatorAdapter().filesystemViewControllerDidMoveItemFromPathToPath(
        m_window->filesystemViewController(), from, to);

    const auto& breakpoints = *m_document->breakpoints();
    EXPECT_TRUE(breakpoints.breakpointsForFile(QStringLiteral("lib.py")).isEmpty());
    ASSERT_EQ(breakpoints.breakpointsForFile(QStringLiteral("pkg/util.py")).size(), 1);
    EXPECT_EQ(breakpoints.breakpointsForFile(QStringLiteral("pkg/util.py")).begin()->lineNumber(), 2u);
    EXPECT_EQ(breakpoints.breakpointsForFile(QStringLiteral("main.py")).size(), 1);
    EXPECT_EQ(tabPaths(), before);
}

// The move has to carry over an edit that was never saved by the user. The tab keeps its place and
// selection, takes the new path and still shows the edited text.
TEST_F(WindowCommands, MovingAShownFileWithUnsavedTextMovesTheTabAndTheText) {
    writeSource(QStringLiteral("lib.py"), "a = 1\n");
    openProject();
    addTab(QStringLiteral("main.py"));
    addTab(QStringLiteral("lib.py"));
    // Puts the caret at the very start, so the inserted line comes before the file's own text and
    // the expected result is "# moved" followed by "a = 1".
    textView()->setSelectedRange({0, 0});
    textView()->insertText(QStringLiteral("# moved\n"));
    const QString from = sourcePath(QStringLiteral("lib.py"));
    const QString to = sourcePath(QStringLiteral("renamed.py"));

    m_window->navigatorAdapter().filesystemViewControllerWillMoveItemFromPathToPath(
        m_window->filesystemViewController(), from, to);
    ASSERT_TRUE(QFile::rename(from, to));
    m_window->navigatorAdapter().filesystemViewControllerDidMoveItemFromPathToPath(
        m_window->filesystemViewController(), from, to);

    EXPECT_EQ(tabPaths(), (QStringList{sourcePath(QStringLiteral("main.py")), to}));
    EXPECT_EQ(selectedPath(), to);
    EXPECT_EQ(textView()->string(), QStringLiteral("# moved\na = 1\n"));
    // The moved tab starts with an empty undo stack, so Undo cannot step back to the text from
    // before the move.
    EXPECT_FALSE(textView()->document()->isUndoAvailable());
    m_window->saveAllDirtyFiles();
    // Saving has to write the edited text to the new path, which proves that the tab's path and
    // its text moved together.
    EXPECT_EQ(readFile(to), QByteArray("# moved\na = 1\n"));
    EXPECT_FALSE(QFile::exists(from)); // the old path is not written again
}

// The selected tab is main.py, so both tabs of lib.py are in the background when the replacement
// is reported. They must take the new text without being selected first.
TEST_F(WindowCommands, ReplacingInFilesReloadsOpenTabsAsOneUndoStep) {
    writeSource(QStringLiteral("lib.py"), "old = 1\n");
    openProject();
    addTab(QStringLiteral("lib.py"));
    addTab(QStringLiteral("lib.py"));
    addTab(QStringLiteral("main.py"));
    const QString path = sourcePath(QStringLiteral("lib.py"));
    // The find pane has rewritten the file on disk.
    writeSource(QStringLiteral("lib.py"), "new = 1\n");

    m_window->findPaneAdapter().findViewControllerDidFinishReplacingInFiles(*m_window->findViewController(),
                                                                            {path});
    // Every tab of the file takes the new text: one left with the old text would write it
    // back over the replacement at its next save.
    for (std::uint64_t index : {0u, 1u}) {
        LXViewController* background =
            KVMainWindowController::sourceViewControllerOfTabModel(m_window->tabModelAtIndex(index));
        // A background tab must already have its editor. The test stops here because the lines
        // below use the pointer.
        ASSERT_NE(background, nullptr);
        EXPECT_EQ(background->textView()->string(), QStringLiteral("new = 1\n")) << "tab " << index;
        EXPECT_TRUE(background->textView()->document()->isUndoAvailable()) << "tab " << index;
    }
    // The replace is one step in each tab: undoing it in one brings that tab the old text.
    KVMainWindowController::sourceViewControllerOfTabModel(m_window->tabModelAtIndex(1))->textView()->undo();
    EXPECT_EQ(KVMainWindowController::sourceViewControllerOfTabModel(m_window->tabModelAtIndex(1))
                  ->textView()
                  ->string(),
              QStringLiteral("old = 1\n"));
    // Restores the new text in the second tab. Without it that tab would hold "old = 1" when
    // everything is saved below, and the check of the file on disk would test the wrong thing.
    KVMainWindowController::sourceViewControllerOfTabModel(m_window->tabModelAtIndex(1))->textView()->redo();

    m_window->saveAllDirtyFiles();
    EXPECT_EQ(readFile(path), QByteArray("new = 1\n"));
    // Selecting the first tab checks that showing it does not bring back a stale text.
    m_window->setSelectedTabIndex(0);
    EXPECT_EQ(textView()->string(), QStringLiteral("new = 1\n"));
}

// The three navigator commands must open the left pane when it is hidden and pick their own tab.
// The setting, the pane and the selected tab are checked together, since one could change without
// the others.
TEST_F(WindowCommands, ShowingANavigatorTurnsItsSettingOnFirst) {
    openProject();
    addTab(QStringLiteral("main.py"));
    auto& defaults = KVUserDefaults::instance();
    m_window->togglePaneVisible(KVWindowPane::Navigator);
    // Reaches the hidden state from either start. If the navigator was visible, the first toggle
    // hides it and this is skipped; if it was hidden, the first toggle shows it and this one hides
    // it again.
    if (defaults.navigatorViewVisible())
        m_window->togglePaneVisible(KVWindowPane::Navigator);
    ASSERT_FALSE(defaults.navigatorViewVisible());
    EXPECT_FALSE(m_window->outerUberView()->isLeftTopViewOpen());

    struct Case {
        std::function<void(KVMainWindowController&)> show;
        std::uint64_t index;
    };
    // The first case has to open the hidden pane; the other two find it open and have to switch
    // its tab. Going 2, 1, 0 makes each expected index differ from the one before, so a command
    // that selects nothing is noticed.
    const Case cases[] = {{[](KVMainWindowController& w) { w.showBreakpointListNavigator(nullptr); }, 2},
                          {[](KVMainWindowController& w) { w.showStackTraceNavigator(nullptr); }, 1},
                          {[](KVMainWindowController& w) { w.showFilesystemNavigator(nullptr); }, 0}};
    for (const Case& c : cases) {
        c.show(*m_window);
        EXPECT_TRUE(defaults.navigatorViewVisible());
        EXPECT_TRUE(m_window->outerUberView()->isLeftTopViewOpen());
        EXPECT_EQ(m_window->navigatorTabBarController()->selectedIndex(), c.index);
    }
}

// The find pane and the console share the bottom pane, one at a time. Find in Project and Find in
// File show the same pane and differ in its search scope.
TEST_F(WindowCommands, ActivatingTheConsoleTakesTheBottomPaneBackFromFind) {
    openProject();
    addTab(QStringLiteral("main.py"));
    // A null sender is accepted: these commands do not need a menu item to work.
    m_window->findInProject(nullptr);
    EXPECT_EQ(m_window->innerUberView()->bottomView(), m_window->findViewController()->view());
    EXPECT_TRUE(m_window->findViewController()->searchEntireProject());
    m_window->findInFile(nullptr);
    EXPECT_FALSE(m_window->findViewController()->searchEntireProject());

    m_window->activateConsole(nullptr);
    EXPECT_EQ(m_window->innerUberView()->bottomView(), m_window->consoleViewController()->view());
    EXPECT_TRUE(KVUserDefaults::instance().consoleViewVisible());
    EXPECT_TRUE(m_window->innerUberView()->isBottomViewOpen());
}

// Find Next and Find Previous search as the pane's options say: with Match Case, as a regular
// expression (one that matches empty text moves on to a match that is not), and wrapping around
// only with Wrap Around.
TEST_F(WindowCommands, FindNextFollowsThePanesMatchCaseRegexAndWrapAroundOptions) {
    writeSource(QStringLiteral("lib.py"), "Total total\ntot_x = total\n");
    openProject();
    addTab(QStringLiteral("lib.py"));
    // These options are shared settings, not part of the window. The values found here are put
    // back at the end so that the cases do not leak into other tests.
    auto& options = KVUserDefaults::instance();
    const bool matchCase = options.findInProjectMatchCase();
    const bool regex = options.findInProjectUseRegex();
    const bool wrap = options.findInProjectWrapAround();
    const struct {
        const char* term;
        bool matchCase, regex, wrap;
        int tag; // 2 next, 3 previous
        platform::Range from;
        std::vector<platform::Range> steps; // a not-found range: a beep, the selection kept
    } cases[] = {
        {"total", true, false, true, 2, {0, 0}, {{6, 5}, {20, 5}, {6, 5}}},
        {"total", false, false, true, 2, {0, 0}, {{0, 5}, {6, 5}, {20, 5}, {0, 5}}},
        {"total", true, false, true, 3, {6, 0}, {{20, 5}, {6, 5}}},
        {"tot\\w+", true, true, true, 2, {0, 0}, {{6, 5}, {12, 5}, {20, 5}, {6, 5}}},
        {"TOT_\\w", false, true, true, 2, {0, 0}, {{12, 5}}},
        {"x*", false, true, true, 2, {0, 0}, {{16, 1}, {16, 1}}},
        {"total", false, false, false, 2, {6, 5}, {{20, 5}, {}}},
        {"total", false, false, false, 3, {6, 5}, {{0, 5}, {}}},
        {"(unclosed", false, true, true, 2, {0, 0}, {{}}},
    };
    // The steps of a case run on from each other: the selection left by one is the start of the
    // next. In "Total total\ntot_x = total" the word stands at 0, 6 and 20. With Match Case the
    // one at 0 drops out, so Find Next gives 6, 20 and then 6 again.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.term);
        options.setFindInProjectMatchCase(c.matchCase);
        options.setFindInProjectUseRegex(c.regex);
        options.setFindInProjectWrapAround(c.wrap);
        m_window->findViewController()->setSearchText(QString::fromLatin1(c.term));
        textView()->setSelectedRange(c.from);
        for (const platform::Range& step : c.steps) {
            // Read again for each step, because a step that finds nothing must leave the selection
            // of the step before it, not the one the case began with.
            const platform::Range before = textView()->selectedRange();
            const int beeps = m_presenter->beeps;
            m_window->myFindPanelAction(item("myFindPanelAction:", c.tag).get());
            EXPECT_EQ(textView()->selectedRange(), step.isNotFound() ? before : step);
            EXPECT_EQ(m_presenter->beeps, beeps + (step.isNotFound() ? 1 : 0));
        }
    }
    options.setFindInProjectMatchCase(matchCase);
    options.setFindInProjectUseRegex(regex);
    options.setFindInProjectWrapAround(wrap);
}

// The tags select the action: 2 finds the next hit, 3 the previous one, and 7 takes the editor's
// selection as the search text. In this file spam stands at 0 and 16.
TEST_F(WindowCommands, FindNextSearchesTheFindPanesTextInTheEditor) {
    writeSource(QStringLiteral("lib.py"), "spam = 1\neggs = spam\n");
    openProject();
    addTab(QStringLiteral("lib.py"));
    m_window->findViewController()->setSearchText(QStringLiteral("spam"));
    textView()->setSelectedRange({0, 0});

    m_window->myFindPanelAction(item("myFindPanelAction:", 2).get());
    // An empty selection at 0 counts as lying before the hit at 0, so that hit is found first and
    // not skipped.
    EXPECT_EQ(textView()->selectedRange(), (platform::Range{0, 4}));
    m_window->myFindPanelAction(item("myFindPanelAction:", 2).get());
    EXPECT_EQ(textView()->selectedRange(), (platform::Range{16, 4}));
    m_window->myFindPanelAction(item("myFindPanelAction:", 2).get()); // wraps around
    EXPECT_EQ(textView()->selectedRange(), (platform::Range{0, 4}));
    // Going back from the first hit wraps around to the last one. This step and the one before it
    // rely on Wrap Around being on, which the test does not set itself.
    m_window->myFindPanelAction(item("myFindPanelAction:", 3).get());
    EXPECT_EQ(textView()->selectedRange(), (platform::Range{16, 4}));

    // Characters 9 to 12 are "eggs" at the start of the second line.
    textView()->setSelectedRange({9, 4});
    m_window->myFindPanelAction(item("myFindPanelAction:", 7).get());
    EXPECT_EQ(m_window->findViewController()->searchText(), QStringLiteral("eggs"));

    m_window->findViewController()->setSearchText(QStringLiteral("absent"));
    const int beeps = m_presenter->beeps;
    m_window->myFindPanelAction(item("myFindPanelAction:", 2).get());
    // One beep for a word that does not occur, as there is nothing to select.
    EXPECT_EQ(m_presenter->beeps, beeps + 1);
}

// A hit outside the view is scrolled to a third of the way down, so that some lines above it can
// be read; a hit already in view must not move the text under the reader.
TEST_F(WindowCommands, FindNextShowsAHitOutOfViewWithLinesAboveItAndKeepsTheViewForOneInView) {
    // 600 lines; the word on lines 200, 204 and 400.
    QByteArray text;
    for (int line = 1; line <= 600; ++line)
        text += (line == 200 || line == 204 || line == 400 ? "needle = " : "value = ") +
                QByteArray::number(line) + "\n";
    writeSource(QStringLiteral("lib.py"), text);
    openProject();
    addTab(QStringLiteral("lib.py"));
    LXTextView* view = textView();
    m_window->findViewController()->setSearchText(QStringLiteral("needle"));
    view->setSelectedRange({0, 0});
    // Whole rows that fit in the view. The expected positions derive from this, so the test does
    // not depend on a font or window size.
    const int rows = view->viewport()->height() / view->fontMetrics().lineSpacing();
    ASSERT_GT(rows, 6) << "the view shows lines";
    // The view row of the selection's line: 0 is the first visible line.
    const auto caretRow = [view] { return view->cursorRect().top() / view->fontMetrics().lineSpacing(); };
    // Qt counts blocks from 0, the test's lines from 1.
    const auto caretLine = [view] { return view->textCursor().blockNumber() + 1; };

    m_window->myFindPanelAction(item("myFindPanelAction:", 2).get());
    ASSERT_EQ(caretLine(), 200);
    EXPECT_EQ(caretRow(), rows / 3) << "a third of the way down, lines above it";
    EXPECT_TRUE(view->isRangeInView(view->selectedRange()));

    // The next hit is in view: the view stays where it is.
    const int top = view->verticalScrollBar()->value();
    m_window->myFindPanelAction(item("myFindPanelAction:", 2).get());
    ASSERT_EQ(caretLine(), 204);
    EXPECT_EQ(view->verticalScrollBar()->value(), top);

    // Below the view, and back above it with Find Previous, wrapping around to the last.
    m_window->myFindPanelAction(item("myFindPanelAction:", 2).get());
    ASSERT_EQ(caretLine(), 400);
    EXPECT_EQ(caretRow(), rows / 3);
    view->setSelectedRange({0, 0});
    view->verticalScrollBar()->setValue(0);
    m_window->myFindPanelAction(item("myFindPanelAction:", 3).get());
    ASSERT_EQ(caretLine(), 400);
    EXPECT_EQ(caretRow(), rows / 3);
}

// The adapter that interpreter tabs ask takes its answers from the run action of the selected
// target. The null argument shows that they do not depend on a particular interpreter tab.
TEST_F(WindowCommands, InterpreterTabsRunTheProjectsInterpreterInItsEnvironment) {
    openProject();
    auto action = m_document->selectedTarget()->scheme()->runAction();
    action->setEnvironmentVariables({KVEnvironmentVariable(QStringLiteral("A"), QStringLiteral("1")),
                                     KVEnvironmentVariable(QStringLiteral("B"), QStringLiteral("2")),
                                     KVEnvironmentVariable(QStringLiteral("A"), QStringLiteral("3"))});
    EXPECT_EQ(m_window->replAdapter().pythonExePathForRepl(nullptr), QStringLiteral("/usr/bin/python3"));
    // A appears twice in the list, first as 1 and then as 3. The later entry wins, so the result
    // holds A = 3 and B = 2.
    const QMap<QString, QString> expected{{QStringLiteral("A"), QStringLiteral("3")},
                                          {QStringLiteral("B"), QStringLiteral("2")}};
    EXPECT_EQ(m_window->replAdapter().environmentVariablesPathForRepl(nullptr), expected);
    EXPECT_EQ(m_window->replAdapter().workingDirectoryPathForRepl(nullptr), sourceDir());

    // An empty path in the run action means none is chosen there, and the one from the user's
    // settings is used instead.
    action->setPythonExePath(QString());
    KVUserDefaults::instance().setPythonExePath(QStringLiteral("/opt/python"));
    EXPECT_EQ(m_window->replAdapter().pythonExePathForRepl(nullptr), QStringLiteral("/opt/python"));
}

// A search in the current file selects a hit in the editor on its own, without a click in the
// results. In this text spam stands at 0, 16 and 27.
TEST_F(WindowCommands, SearchingTheCurrentFileShowsItsFirstHitOrTheOneAskedFor) {
    writeSource(QStringLiteral("lib.py"), "spam = 1\neggs = spam\nham = spam\n");
    openProject();
    addTab(QStringLiteral("lib.py"));
    m_window->findInFile(nullptr);
    KVFindViewController* find = m_window->findViewController();
    find->setSearchText(QStringLiteral("spam"));
    find->search();
    // The results are grouped by file, so a size of 1 means one file with hits; its list holds the
    // three of them.
    QTRY_VERIFY_WITH_TIMEOUT(!find->busy() && find->searchResults().size() == 1, kWait);
    QTRY_COMPARE_WITH_TIMEOUT(textView()->selectedRange(), (platform::Range{0, 4}), kWait);

    // A location asked for beforehand wins over the first hit, once.
    const QList<KVFileLocation> hits = find->searchResults().first();
    ASSERT_EQ(hits.size(), 3);
    m_window->findPaneAdapter().setFindNextFileLocation(hits.at(2));
    find->search();
    // Waits for the requested location to be used up. The old results would already satisfy a
    // check like the one after the first search, so that check could pass too early.
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->findPaneAdapter().findNextFileLocation().has_value(), kWait);
    QTRY_COMPARE_WITH_TIMEOUT(textView()->selectedRange(), hits.at(2).selectedRange(), kWait);
    EXPECT_EQ(hits.at(2).selectedRange(), (platform::Range{27, 4}));
}

// The pane's own controls: the option check boxes, Search, Replace and the previous and next
// buttons. Replacing leaves the open tab of the file unmarked, with the new text.
TEST_F(WindowCommands, ACaseSensitiveRegexSearchAndReplaceWorkFromThePanesControls) {
    auto& defaults = KVUserDefaults::instance();
    const bool matchCase = defaults.findInProjectMatchCase();
    const bool useRegex = defaults.findInProjectUseRegex();
    writeSource(QStringLiteral("lib.py"), "Foo = 1\nfoo = 2\nFooo = 3");
    openProject();
    addTab(QStringLiteral("lib.py"));
    m_window->findInProject(nullptr);
    KVFindViewController* find = m_window->findViewController();
    // Gives the pane a definite size, so that its controls are laid out where the simulated clicks
    // land.
    find->view()->resize(900, 300);
    ASSERT_NE(find->matchCaseCheckBox(), nullptr);
    // Both boxes start unchecked whatever the settings were, so the click on each one turns it on.
    // Using clicks also tests that the boxes write the settings.
    find->matchCaseCheckBox()->setChecked(false);
    find->useRegexCheckBox()->setChecked(false);
    QTest::mouseClick(find->matchCaseCheckBox(), Qt::LeftButton);
    QTest::mouseClick(find->useRegexCheckBox(), Qt::LeftButton);
    EXPECT_TRUE(defaults.findInProjectMatchCase());
    EXPECT_TRUE(defaults.findInProjectUseRegex());

    find->searchComboBox()->setEditText(QStringLiteral("F(o+)"));
    QTest::mouseClick(find->searchButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!find->busy() && find->searchResults().size() == 1, kWait);
    // "foo" does not match: the case counts.
    ASSERT_EQ(find->searchResults().first().size(), 2);

    // The next button goes to the second hit, which ends at the end of the file.
    const QList<KVFileLocation> hits = find->searchResults().first();
    // Two clicks end on the second hit, Fooo, which is the range {16, 4}.
    QTest::mouseClick(find->view()->findChild<QPushButton*>(QStringLiteral("nextButton")), Qt::LeftButton);
    QTest::mouseClick(find->view()->findChild<QPushButton*>(QStringLiteral("nextButton")), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(textView()->selectedRange(), hits.at(1).selectedRange(), kWait);

    // $1 stands for what the group in F(o+) matched: Foo gives B and oo, so Boo, and Fooo gives
    // Booo.
    find->replaceComboBox()->setEditText(QStringLiteral("B$1"));
    // A click on a disabled button does nothing, so the test waits until Replace can be used.
    QTRY_VERIFY_WITH_TIMEOUT(find->replaceButton()->isEnabled(), kWait);
    QTest::mouseClick(find->replaceButton(), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(readFile(sourcePath(QStringLiteral("lib.py"))),
                              QByteArray("Boo = 1\nfoo = 2\nBooo = 3"), kWait);
    // The file on disk and the open tab are awaited separately, since the tab may take the new
    // text after the file is written.
    QTRY_COMPARE_WITH_TIMEOUT(textView()->string(), QStringLiteral("Boo = 1\nfoo = 2\nBooo = 3"), kWait);
    EXPECT_FALSE(m_window->isFileDirtyAtPath(sourcePath(QStringLiteral("lib.py"))));
    defaults.setFindInProjectMatchCase(matchCase);
    defaults.setFindInProjectUseRegex(useRegex);
}

// The back and forward buttons of the centre control bar move through the file history and
// follow whether it can go that way.
TEST_F(WindowCommands, TheBackAndForwardButtonsMoveThroughTheFileHistory) {
    writeSource(QStringLiteral("lib.py"), "a = 1\n");
    openProject();
    addTab(QStringLiteral("main.py"));
    // Both buttons start disabled, because the tab has a single history entry. After the second
    // file, back is enabled; going back disables it again and enables forward.
    KVFileHistoryButtons* buttons = m_window->fileHistoryButtons();
    ASSERT_NE(buttons, nullptr);
    KVBackForwardButton* back = buttons->backButton();
    KVBackForwardButton* forward = buttons->forwardButton();
    EXPECT_EQ(back->parentWidget(), m_window->midContainerView()->controlBar());
    // They draw only their icons: without them the user sees nothing.
    EXPECT_FALSE(back->icon().isNull());
    EXPECT_FALSE(forward->icon().isNull());
    EXPECT_FALSE(back->isEnabled());
    EXPECT_FALSE(forward->isEnabled());

    // Uses the same tab, so that the visit extends the history the buttons act on.
    m_window->navigateToFileLocationInCurrentTab(
        KVFileLocation::fileLocationWithURLStringLineNumber(sourcePath(QStringLiteral("lib.py")), 1));
    EXPECT_EQ(selectedPath(), sourcePath(QStringLiteral("lib.py")));
    EXPECT_TRUE(back->isEnabled());
    QTest::mouseClick(back, Qt::LeftButton);
    EXPECT_EQ(selectedPath(), sourcePath(QStringLiteral("main.py")));
    EXPECT_FALSE(back->isEnabled());
    EXPECT_TRUE(forward->isEnabled());
    QTest::mouseClick(forward, Qt::LeftButton);
    EXPECT_EQ(selectedPath(), sourcePath(QStringLiteral("lib.py")));
    EXPECT_EQ(textView()->string(), QStringLiteral("a = 1\n"));
}

// Going through the results: a click on a hit in another file opens that file at the hit, and
// the find pane stays at the bottom with its results for the next click or the next button.
TEST_F(WindowCommands, OpeningHitsInOtherFilesKeepsTheFindPaneAndItsResults) {
    writeSource(QStringLiteral("a.py"), "spam = 1\n");
    writeSource(QStringLiteral("b.py"), "x = 0\nham = spam\n");
    writeSource(QStringLiteral("c.py"), "spam()\n");
    openProject();
    addTab(QStringLiteral("a.py"));
    m_window->findInProject(nullptr);
    KVFindViewController* find = m_window->findViewController();
    find->view()->resize(900, 300);
    find->searchComboBox()->setEditText(QStringLiteral("spam"));
    QTest::mouseClick(find->searchButton(), Qt::LeftButton);
    // Three groups of results, one for each file that contains the word.
    QTRY_VERIFY_WITH_TIMEOUT(!find->busy() && find->searchResults().size() == 3, kWait);

    // Rows: a.py, its hit, b.py, its hit, c.py, its hit.
    KVFindOutlineView* outline = find->outlineView();
    // Rows count from 0 and include the file rows, so row 3 is the hit below b.py.
    QTreeWidgetItem* hitInB = outline->itemAtRow(3);
    ASSERT_NE(hitInB, nullptr);
    // The item's rectangle is in viewport coordinates, which is why the click goes to the viewport
    // and not to the outline itself.
    const QRect row = outline->visualItemRect(hitInB);
    QTest::mouseClick(outline->viewport(), Qt::LeftButton, {}, row.center());
    QTRY_COMPARE_WITH_TIMEOUT(selectedPath(), sourcePath(QStringLiteral("b.py")), kWait);
    // The first line of b.py takes 6 characters with its line break and "ham = " another 6, so
    // spam starts at 12.
    QTRY_COMPARE_WITH_TIMEOUT(textView()->selectedRange(), (platform::Range{12, 4}), kWait);
    EXPECT_EQ(m_window->innerUberView()->bottomView(), find->view());
    EXPECT_TRUE(m_window->innerUberView()->isBottomViewOpen());
    // Three file rows and three hit rows: opening a hit must neither clear nor rebuild the list
    // with fewer rows.
    EXPECT_EQ(outline->numberOfRows(), 6);

    // The next button goes on from the hit that was clicked, so it leads from b.py to c.py and not
    // to the first result.
    QTest::mouseClick(find->view()->findChild<QPushButton*>(QStringLiteral("nextButton")), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(selectedPath(), sourcePath(QStringLiteral("c.py")), kWait);
    EXPECT_EQ(textView()->selectedRange(), (platform::Range{0, 4}));
    EXPECT_EQ(m_window->innerUberView()->bottomView(), find->view());
    EXPECT_TRUE(find->view()->isVisible());

    // Escape gives the bottom pane back to the console.
    find->escape();
    EXPECT_EQ(m_window->innerUberView()->bottomView(), m_window->consoleViewController()->view());
}

// With the debug area hidden, Find in Project still shows the find pane (its search field has
// the focus), and dismissing it leaves the debug area hidden.
TEST_F(WindowCommands, TheFindPaneShowsWhileTheDebugAreaIsHiddenAndGoesWithIt) {
    // Set before the project opens, so the window comes up with its bottom pane closed.
    KVUserDefaults::instance().setConsoleViewVisible(false);
    openProject();
    addTab(QStringLiteral("main.py"));
    ASSERT_FALSE(m_window->innerUberView()->isBottomViewOpen());
    m_window->findInProject(nullptr);
    KVFindViewController* find = m_window->findViewController();
    EXPECT_EQ(m_window->innerUberView()->bottomView(), find->view());
    EXPECT_TRUE(m_window->innerUberView()->isBottomViewOpen());
    // The pane being open is not enough: the find view must also be visible and have a height, or
    // the user would see an empty strip.
    QTRY_VERIFY_WITH_TIMEOUT(find->view()->isVisible() && find->view()->height() > 0, kWait);

    find->escape();
    EXPECT_FALSE(m_window->innerUberView()->isBottomViewOpen());
    // Showing the find pane opens the bottom pane without touching the user's console setting, and
    // this is what lets Escape close it again.
    EXPECT_FALSE(KVUserDefaults::instance().consoleViewVisible());
    // Turns the shared setting on again for whatever runs next.
    KVUserDefaults::instance().setConsoleViewVisible(true);
}
