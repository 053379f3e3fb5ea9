// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// The tab commands of the project window as the user sees them: Duplicate Tab and Move Tab to
// New Window never lose a tab or its unsaved text.
#include "tests/workspace/window/ProjectWindowFixture.h"

#include "model/locations/KVFileLocation.h"
#include "platform/Presenter.h"
#include "toolkit/listview/ZRListItem.h"
#include "toolkit/listview/ZRListView.h"
#include "toolkit/split/IDEUberView.h"
#include "toolkit/tabs/WTTabListItem.h"
#include "toolkit/tabs/WTTabsListViewController.h"
#include "workspace/filesystem/KVFilesystemItem.h"
#include "workspace/filesystem/KVFilesystemViewController.h"
#include "workspace/layout/KVTabbedContentView.h"

#include <QPointer>
#include <QTest>

#include <functional>

#include <gtest/gtest.h>

using korvane::testing::addTab;
using korvane::testing::ProjectWindow;
using korvane::testing::textOf;
using korvane::testing::typeAtEnd;

namespace {

constexpr int kWait = 60000; // only catches a hang

QStringList titles(const KVMainWindowController* window) {
    QStringList all;
    for (const WTTabModel* tab : window->tabModels())
        all << tab->title();
    return all;
}

KVFileLocation lineOne(const QString& path) {
    return KVFileLocation::fileLocationWithURLStringLineNumber(path, 1);
}

// main.py changed in the project's window ("a = 1") and in a copy of its tab moved to a second
// window ("b = 2"), each window holding its own unsaved text.
void changeInTwoWindows(ProjectWindow& project, KVMainWindowController** second) {
    KVMainWindowController* first = project.controller;
    first->duplicateTab();
    typeAtEnd(first->selectedSourceViewController(), QStringLiteral("a = 1\n"));
    first->takeTabIndexToMoveToNewWindowFrom(1);
    ASSERT_EQ(project.document->windowControllers().size(), 2);
    *second = qobject_cast<KVMainWindowController*>(project.document->windowControllers().at(1));
    ASSERT_NE(*second, nullptr);
    typeAtEnd((*second)->selectedSourceViewController(), QStringLiteral("b = 2\n"));
}

} // namespace

TEST(ProjectWindowTabCommands, ADuplicatedSourceTabIsASecondEditorOnItsFileThatOutlivesTheOriginal) {
    ProjectWindow project(
        {{QStringLiteral("main.py"), "print('hello')\n"}, {QStringLiteral("keys.py"), "k = 1\n"}});
    ASSERT_TRUE(project.open());
    KVMainWindowController* window = project.controller;
    typeAtEnd(project.editorAt(0), QStringLiteral("x = 1\n"));

    // The copy of the last tab, and the copy of a tab with one after it, are titled like the file.
    window->duplicateTab();
    ASSERT_EQ(window->numberOfTabs(), 2u);
    EXPECT_EQ(window->selectedTabIndex(), 1u);
    window->setSelectedTabIndex(0);
    window->duplicateTab();
    EXPECT_EQ(window->selectedTabIndex(), 1u);
    EXPECT_EQ(titles(window), (QStringList{"main.py", "main.py", "main.py"}));
    EXPECT_EQ(window->window()->windowTitle(), QStringLiteral("Project.korvane — main.py[*]"));

    // Each copy is an editor of its own that shows the unsaved text and shares what is typed.
    LXViewController* copy = project.editorAt(2);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, project.editorAt(0));
    EXPECT_NE(copy, project.editorAt(1));
    EXPECT_EQ(textOf(copy), QStringLiteral("print('hello')\nx = 1\n"));
    window->setSelectedTabIndex(2);
    typeAtEnd(copy, QStringLiteral("y = 2\n"));
    window->setSelectedTabIndex(0);
    EXPECT_EQ(textOf(project.editorAt(0)), QStringLiteral("print('hello')\nx = 1\ny = 2\n"));

    // Opening another file in the original leaves the copies on theirs.
    window->navigateToFileLocationInCurrentTab(lineOne(project.sourcePath(QStringLiteral("keys.py"))));
    EXPECT_EQ(titles(window), (QStringList{"keys.py", "main.py", "main.py"}));
    EXPECT_EQ(textOf(project.editorAt(2)), QStringLiteral("print('hello')\nx = 1\ny = 2\n"));

    // With the original and the first copy closed, the last copy keeps the text and opens files.
    window->removeTabModelAtIndex(0);
    window->removeTabModelAtIndex(0);
    ASSERT_EQ(window->numberOfTabs(), 1u);
    EXPECT_EQ(titles(window), QStringList{"main.py"});
    EXPECT_EQ(textOf(window->selectedSourceViewController()),
              QStringLiteral("print('hello')\nx = 1\ny = 2\n"));
    window->navigateToFileLocationInCurrentTab(lineOne(project.sourcePath(QStringLiteral("keys.py"))));
    EXPECT_EQ(titles(window), QStringList{"keys.py"});
    EXPECT_EQ(textOf(window->selectedSourceViewController()), QStringLiteral("k = 1\n"));
    EXPECT_TRUE(window->unsavedItemNames().contains(QStringLiteral("main.py")));
}

TEST(ProjectWindowTabCommands, AMovedTabOpensInASecondWindowOfTheSameProjectWithItsUnsavedText) {
    ProjectWindow project(
        {{QStringLiteral("main.py"), "print('hello')\n"}, {QStringLiteral("keys.py"), "k = 1\n"}},
        {QStringLiteral("main.py"), QStringLiteral("keys.py")});
    ASSERT_TRUE(project.open());
    KVMainWindowController* first = project.controller;
    first->setSelectedTabIndex(0);
    typeAtEnd(project.editorAt(0), QStringLiteral("x = 1\n"));

    first->takeTabIndexToMoveToNewWindowFrom(0);
    ASSERT_EQ(project.document->windowControllers().size(), 2);
    auto* second = qobject_cast<KVMainWindowController*>(project.document->windowControllers().at(1));
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(second->isWindowLoaded());
    EXPECT_TRUE(second->window()->isVisible());
    EXPECT_EQ(project.newProjectSheets, 0);

    // The tab is there with its text, in a window of the same project.
    EXPECT_EQ(titles(first), QStringList{"keys.py"});
    EXPECT_EQ(titles(second), QStringList{"main.py"});
    EXPECT_EQ(textOf(second->selectedSourceViewController()), QStringLiteral("print('hello')\nx = 1\n"));
    EXPECT_EQ(second->unsavedItemNames(), QStringList{"main.py"});
    EXPECT_TRUE(first->unsavedItemNames().isEmpty());
    EXPECT_EQ(second->window()->windowTitle(), QStringLiteral("Project.korvane — main.py[*]"));
    EXPECT_EQ(first->window()->windowTitle(), QStringLiteral("Project.korvane — keys.py[*]"));
    EXPECT_EQ(second->sourceDirPath(), first->sourceDirPath());
    ASSERT_NE(second->filesystemViewController(), nullptr);
    ASSERT_TRUE(second->filesystemViewController()->sourceDirItem());
    EXPECT_EQ(QDir(second->filesystemViewController()->sourceDirItem()->fullPath()).canonicalPath(),
              QDir(project.sourceDir).canonicalPath());
    EXPECT_TRUE(second->selectedRunAction());
    // Both windows' tabs are in the project file, so they come back with the project.
    const QByteArray saved = ProjectWindow::readFile(project.projectFilePath);
    EXPECT_TRUE(saved.contains("<string>main.py</string>"));
    EXPECT_TRUE(saved.contains("<string>keys.py</string>"));

    // Typing goes on in the new window; closing it hands the text to the window that stays.
    typeAtEnd(second->selectedSourceViewController(), QStringLiteral("y = 2\n"));
    const QPointer<KVMainWindowController> closed(second);
    second->performClose();
    QTRY_COMPARE_WITH_TIMEOUT(project.document->windowControllers().size(), 1, kWait);
    // The closed window goes with its tabs, instead of watching their files unseen.
    QTRY_VERIFY_WITH_TIMEOUT(closed.isNull(), kWait);
    EXPECT_EQ(first->unsavedItemNames(), QStringList{"main.py"});
    addTab(first, project.sourcePath(QStringLiteral("main.py")));
    EXPECT_EQ(textOf(first->selectedSourceViewController()),
              QStringLiteral("print('hello')\nx = 1\ny = 2\n"));
    EXPECT_EQ(ProjectWindow::readFile(project.sourcePath(QStringLiteral("main.py"))),
              QByteArray("print('hello')\n"));
}

// The panes shown are what the View menu says, whatever the tabs went through: an interpreter
// tab keeps the tab strip and the navigator, and so does the tab made after closing the others.
TEST(ProjectWindowTabCommands, AfterNewReplAndCloseOtherTabsThePanesAreWhatViewSays) {
    korvane::testing::PaneSettingsRestorer restore;
    KVUserDefaults::instance().setNavigatorViewVisible(true);
    KVUserDefaults::instance().setTabsListViewVisible(true);
    ProjectWindow project;
    ASSERT_TRUE(project.open());
    KVMainWindowController* window = project.controller;
    window->window()->resize(1200, 800);
    const auto settle = [] {
        for (int i = 0; i < 4; ++i)
            QCoreApplication::processEvents();
    };
    settle();
    IDEUberView* outer = window->outerUberView();
    KVTabbedContentView* middle = window->tabbedContentView();
    ASSERT_TRUE(outer->isLeftTopViewOpen());
    const int navigator = outer->leftSuperview()->width();
    const int column = middle->width();
    ASSERT_GT(navigator, 100);

    struct Step {
        const char* name;
        std::function<void()> act;
        const char* selectedTitle;
    };
    const Step steps[] = {
        {"New REPL", [window] { window->newREPLTab(); }, "REPL"},
        {"Close Other Tabs", [window] { window->closeOtherTabs(); }, "REPL"},
        {"New Tab", [window] { window->newTab(); }, "main.py"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        settle();
        ASSERT_TRUE(window->selectedTabModel());
        EXPECT_EQ(window->selectedTabModel()->title(), QString::fromLatin1(step.selectedTitle));
        EXPECT_TRUE(outer->isLeftTopViewOpen());
        EXPECT_EQ(outer->leftSuperview()->width(), navigator);
        EXPECT_TRUE(outer->leftSuperview()->isVisible());
        EXPECT_EQ(middle->width(), column);
        // The strip shows over two tabs, as Hide Tab Bar says; over one there is nothing to pick.
        const bool strip = window->numberOfTabs() >= 2;
        EXPECT_EQ(middle->tabsListView()->isVisible(), strip);
        if (strip) {
            EXPECT_GT(middle->tabsListView()->height(), 10);
            // Each tab has its cell in the strip, shown where the strip is.
            ZRListView* list = window->tabsListViewController()->listView();
            ASSERT_NE(list, nullptr);
            int shown = 0;
            for (ZRListItem* cell : list->items()) {
                const QRect onStrip(cell->mapTo(middle->tabsListView(), QPoint(0, 0)), cell->size());
                if (cell->isVisibleTo(middle) && onStrip.width() > 20 &&
                    middle->tabsListView()->rect().intersects(onStrip))
                    ++shown;
            }
            EXPECT_EQ(shown, int(window->numberOfTabs()));
        }
        EXPECT_GT(middle->contentView()->width(), column - 2);
    }
}

// Both windows hold unsaved text of a file: closing one cannot keep both, so it asks.
TEST(ProjectWindowTabCommands, ClosingOneOfTwoWindowsThatBothChangedAFileAsksWhichTextStays) {
    platform::ScopedRecordingPresenter presenter;
    ProjectWindow project({{QStringLiteral("main.py"), "m = 0\n"}});
    ASSERT_TRUE(project.open());
    KVMainWindowController* first = project.controller;
    KVMainWindowController* second = nullptr;
    ASSERT_NO_FATAL_FAILURE(changeInTwoWindows(project, &second));
    ASSERT_EQ(first->unsavedItemNames(), QStringList{"main.py"});

    // Cancel keeps the window; Don't Save closes it and the other window's text stays.
    presenter->answers.push_back(platform::AlertThirdButtonReturn);
    second->performClose();
    ASSERT_EQ(presenter->alerts.size(), 1u);
    EXPECT_TRUE(presenter->alerts.front().alert.informativeText.contains(QStringLiteral("main.py")));
    EXPECT_EQ(project.document->windowControllers().size(), 2);
    presenter->answers.push_back(platform::AlertSecondButtonReturn);
    second->performClose();
    QTRY_COMPARE_WITH_TIMEOUT(project.document->windowControllers().size(), 1, kWait);
    first->setSelectedTabIndex(0);
    EXPECT_EQ(textOf(first->selectedSourceViewController()), QStringLiteral("m = 0\na = 1\n"));
    EXPECT_EQ(ProjectWindow::readFile(project.sourcePath(QStringLiteral("main.py"))), QByteArray("m = 0\n"));
}

// Both windows hold unsaved text of a file and one saves it: the other, which keeps its own
// changes, says where the new text on disk came from instead of blaming another program.
TEST(ProjectWindowTabCommands, ASaveInOneWindowIsNamedInTheOtherThatHoldsChangesOfTheFile) {
    platform::ScopedRecordingPresenter presenter;
    ProjectWindow project({{QStringLiteral("main.py"), "m = 0\n"}});
    ASSERT_TRUE(project.open());
    KVMainWindowController* first = project.controller;
    KVMainWindowController* second = nullptr;
    ASSERT_NO_FATAL_FAILURE(changeInTwoWindows(project, &second));

    second->saveSelectedTabModel();
    ASSERT_EQ(ProjectWindow::readFile(project.sourcePath(QStringLiteral("main.py"))),
              QByteArray("m = 0\na = 1\nb = 2\n"));
    QTRY_VERIFY_WITH_TIMEOUT(!presenter->alerts.empty(), kWait);
    EXPECT_EQ(presenter->alerts.front().alert.messageText,
              QStringLiteral("“main.py” was saved from another window of this project."));
    // The first window's changes are still there, unsaved.
    EXPECT_EQ(first->unsavedItemNames(), QStringList{"main.py"});
    EXPECT_EQ(textOf(first->selectedSourceViewController()), QStringLiteral("m = 0\na = 1\n"));
}

TEST(ProjectWindowTabCommands, TheSelectedTabOfAnOverflowedStripShowsWholeBesideTheOverflowButton) {
    korvane::testing::PaneSettingsRestorer restore;
    KVUserDefaults::instance().setTabsListViewVisible(true);
    ProjectWindow project({{QStringLiteral("main.py"), "print('hello')\n"}});
    ASSERT_TRUE(project.open());
    KVMainWindowController* window = project.controller;
    window->window()->resize(1280, 800);
    QCoreApplication::processEvents();
    for (int i = 0; i < 17; ++i)
        window->duplicateTab();
    QCoreApplication::processEvents();
    WTTabsListViewController* strip = window->tabsListViewController();
    ASSERT_TRUE(strip && strip->listView() && strip->needsOverflowButton()) << "more tabs than fit";
    QWidget* button = strip->overflowButtonContainerView();
    ASSERT_TRUE(button && button->isVisible());

    // The selected tab's rectangle in the strip: inside it and clear of the button.
    const auto checkSelectedShowsWhole = [&](std::uint64_t index) {
        SCOPED_TRACE(index);
        QCoreApplication::processEvents();
        ASSERT_EQ(window->selectedTabIndex(), index);
        QWidget* root = strip->view();
        const QRectF frame = strip->listView()->frameForItemAtIndex(index);
        const QRect inStrip(strip->listView()->mapTo(root, frame.topLeft().toPoint()), frame.size().toSize());
        EXPECT_GE(inStrip.left(), 0);
        EXPECT_LE(inStrip.left() + inStrip.width(), button->geometry().left()) << "not under the » button";
        // The tab item drawn there is the selected one.
        bool drawn = false;
        for (ZRListItem* item : strip->listView()->items()) {
            if (item->isVisible() && item->geometry().contains(frame.center().toPoint()))
                drawn =
                    qobject_cast<WTTabListItem*>(item) && qobject_cast<WTTabListItem*>(item)->isSelected();
        }
        EXPECT_TRUE(drawn);
    };
    checkSelectedShowsWhole(17);
    window->setSelectedTabIndex(9);
    checkSelectedShowsWhole(9);
    window->setSelectedTabIndex(0);
    checkSelectedShowsWhole(0);
    window->setSelectedTabIndex(17);
    checkSelectedShowsWhole(17);
}

// A file, or its folder, renamed in the navigator of one window of the project: the other
// window's tab of it follows with its unsaved text, with no notice of a file gone, and its save
// writes the file under its new name, never the old one again.
TEST(ProjectWindowTabCommands, ARenameInOneWindowMovesTheOtherWindowsTabOfTheFile) {
    struct Case {
        const char* name;
        const char* from; // what the navigator renames, below the source folder
        const char* to;
        const char* file; // the shown file, before and after
        const char* movedFile;
    };
    const Case cases[] = {
        {"the file", "pkg/a.py", "pkg/b.py", "pkg/a.py", "pkg/b.py"},
        {"its folder", "pkg", "lib", "pkg/a.py", "lib/a.py"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::ScopedRecordingPresenter presenter;
        ProjectWindow project({{QStringLiteral("main.py"), "m\n"}, {QStringLiteral("pkg/a.py"), "a\n"}},
                              {QStringLiteral("main.py"), QStringLiteral("pkg/a.py")});
        ASSERT_TRUE(project.open());
        KVMainWindowController* first = project.controller;
        first->takeTabIndexToMoveToNewWindowFrom(1);
        ASSERT_EQ(project.document->windowControllers().size(), 2);
        auto* second = qobject_cast<KVMainWindowController*>(project.document->windowControllers().at(1));
        ASSERT_NE(second, nullptr);
        typeAtEnd(second->selectedSourceViewController(), QStringLiteral("typed\n"));

        const QString from = project.sourcePath(QString::fromLatin1(c.from));
        const QString to = project.sourcePath(QString::fromLatin1(c.to));
        first->navigatorAdapter().filesystemViewControllerWillMoveItemFromPathToPath(nullptr, from, to);
        ASSERT_TRUE(QDir().rename(from, to));
        first->navigatorAdapter().filesystemViewControllerDidMoveItemFromPathToPath(nullptr, from, to);

        const QString moved = project.sourcePath(QString::fromLatin1(c.movedFile));
        EXPECT_EQ(second->absolutePathForTabModel(second->selectedTabModel()), moved);
        EXPECT_EQ(titles(second), QStringList{QFileInfo(moved).fileName()});
        EXPECT_EQ(textOf(second->selectedSourceViewController()), QStringLiteral("a\ntyped\n"));
        second->saveAllDirtyFiles();
        EXPECT_EQ(ProjectWindow::readFile(moved), QByteArray("a\ntyped\n"));
        EXPECT_FALSE(QFileInfo::exists(project.sourcePath(QString::fromLatin1(c.file))));
        // The watch of the other window has looked at the disk: nothing was said of a file gone.
        second->sourceFiles()->checkFilesOnDisk();
        ASSERT_TRUE(ProjectWindow::writeFile(project.sourcePath(QStringLiteral("main.py")), "m2\n"));
        addTab(second, project.sourcePath(QStringLiteral("main.py")));
        first->setSelectedTabIndex(0);
        QTRY_COMPARE_WITH_TIMEOUT(textOf(first->selectedSourceViewController()), QStringLiteral("m2\n"),
                                  kWait);
        EXPECT_TRUE(presenter->alerts.empty())
            << presenter->messageTexts().join(QLatin1Char('|')).toStdString();
        project.close();
    }
}
