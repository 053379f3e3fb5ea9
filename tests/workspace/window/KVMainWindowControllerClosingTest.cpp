// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// Closing a project window with unsaved source files, and files deleted from under it.
#include "tests/workspace/window/ProjectWindowFixture.h"

#include "model/tabs/KVTabModel.h"
#include "platform/Presenter.h"
#include "workspace/filesystem/KVFilesystemTrash.h"
#include "workspace/filesystem/KVFilesystemViewController.h"

#include <QTest>

#include <gtest/gtest.h>

using korvane::testing::addTab;
using korvane::testing::ProjectWindow;
using korvane::testing::textOf;
using korvane::testing::typeAtEnd;

namespace {

constexpr int kWait = 60000; // only catches a hang

} // namespace

// Unsaved source text counts in the close question, which names the files; the answer decides
// what reaches the disk. The close button and Quit (which closes every window) send a close
// event; the Close command asks through performClose.
TEST(ProjectWindowClosing, TheCloseQuestionNamesTheUnsavedFilesAndItsAnswerDecides) {
    struct Case {
        const char* name;
        int answer;
        bool closeEvent;
    };
    const Case cases[] = {
        {"Save", platform::AlertFirstButtonReturn, false},
        {"Don't Save", platform::AlertSecondButtonReturn, true},
        {"Cancel", platform::AlertThirdButtonReturn, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectWindow project({{QStringLiteral("main.py"), "m\n"}, {QStringLiteral("pkg/a.py"), "a\n"}});
        ASSERT_TRUE(project.open());
        KVMainWindowController* window = project.controller;
        // One file edited in an open tab, the other in a tab closed since.
        typeAtEnd(project.editorAt(0), QStringLiteral("typed\n"));
        const std::uint64_t other = addTab(window, project.sourcePath(QStringLiteral("pkg/a.py")));
        typeAtEnd(project.editorAt(other), QStringLiteral("more\n"));
        window->removeTabModelAtIndex(other);
        EXPECT_EQ(window->unsavedItemNames(),
                  (QStringList{QStringLiteral("main.py"), QStringLiteral("pkg/a.py")}));

        platform::ScopedRecordingPresenter presenter;
        presenter->answers = {c.answer};
        if (c.closeEvent)
            window->window()->close();
        else
            window->performClose();
        QCoreApplication::processEvents();

        ASSERT_EQ(presenter->alerts.size(), 1u);
        const platform::Alert& asked = presenter->alerts[0].alert;
        EXPECT_TRUE(asked.informativeText.contains(QStringLiteral("main.py")))
            << asked.informativeText.toStdString();
        EXPECT_TRUE(asked.informativeText.contains(QStringLiteral("pkg/a.py")))
            << asked.informativeText.toStdString();
        ASSERT_EQ(asked.buttons.size(), 3u);

        const bool saved = c.answer == platform::AlertFirstButtonReturn;
        const bool cancelled = c.answer == platform::AlertThirdButtonReturn;
        EXPECT_EQ(ProjectWindow::readFile(project.sourcePath(QStringLiteral("main.py"))),
                  saved ? QByteArray("m\ntyped\n") : QByteArray("m\n"));
        EXPECT_EQ(ProjectWindow::readFile(project.sourcePath(QStringLiteral("pkg/a.py"))),
                  saved ? QByteArray("a\nmore\n") : QByteArray("a\n"));
        EXPECT_EQ(window->window()->isVisible(), cancelled);
        if (cancelled) {
            // The window keeps the text, and a later Save writes it.
            EXPECT_EQ(textOf(project.editorAt(0)), QStringLiteral("m\ntyped\n"));
            window->saveAllDirtyFiles();
            EXPECT_EQ(ProjectWindow::readFile(project.sourcePath(QStringLiteral("pkg/a.py"))),
                      QByteArray("a\nmore\n"));
        }
    }
}

TEST(ProjectWindowClosing, AWindowWithNothingUnsavedClosesWithoutAQuestion) {
    ProjectWindow project;
    ASSERT_TRUE(project.open());
    platform::ScopedRecordingPresenter presenter;
    project.controller->performClose();
    QCoreApplication::processEvents();
    EXPECT_TRUE(presenter->alerts.empty());
    EXPECT_FALSE(project.controller->window()->isVisible());
}

// A file that cannot be written keeps the window open and says why; its text stays.
TEST(ProjectWindowClosing, SaveThatCannotWriteAFileKeepsTheWindowOpen) {
    ProjectWindow project({{QStringLiteral("main.py"), "m\n"}});
    ASSERT_TRUE(project.open());
    typeAtEnd(project.editorAt(0), QStringLiteral("typed\n"));
    // A folder where the file was: the write cannot replace it.
    ASSERT_TRUE(QFile::remove(project.sourcePath(QStringLiteral("main.py"))));
    ASSERT_TRUE(QDir().mkpath(project.sourcePath(QStringLiteral("main.py"))));
    platform::ScopedRecordingPresenter presenter;
    presenter->answers = {platform::AlertFirstButtonReturn};
    project.controller->performClose();
    QCoreApplication::processEvents();
    ASSERT_EQ(presenter->alerts.size(), 2u);
    EXPECT_EQ(presenter->alerts[1].alert.style, platform::Alert::Critical);
    EXPECT_TRUE(presenter->alerts[1].alert.messageText.contains(QStringLiteral("main.py")));
    EXPECT_TRUE(project.controller->window()->isVisible());
    EXPECT_EQ(project.controller->unsavedItemNames(), QStringList{QStringLiteral("main.py")});
}

// Deleting a folder from the navigator says first that the unsaved text of its files goes, then
// closes their tabs and forgets that text: no later save brings a file back.
TEST(ProjectWindowClosing, AFileDeletedWithItsFolderIsNotRecreatedByALaterSave) {
    korvane::testing::PaneSettingsRestorer restore;
    KVUserDefaults::instance().setNavigatorViewVisible(true);
    ProjectWindow project({{QStringLiteral("main.py"), "m\n"},
                           {QStringLiteral("pkg/a.py"), "a\n"},
                           {QStringLiteral("pkg/b.py"), "b\n"},
                           {QStringLiteral("zz.py"), "z\n"}});
    ASSERT_TRUE(project.open());
    KVMainWindowController* window = project.controller;
    const std::uint64_t closed = addTab(window, project.sourcePath(QStringLiteral("pkg/b.py")));
    typeAtEnd(project.editorAt(closed), QStringLiteral("b2\n"));
    window->removeTabModelAtIndex(closed);
    const std::uint64_t background = addTab(window, project.sourcePath(QStringLiteral("pkg/a.py")));
    typeAtEnd(project.editorAt(background), QStringLiteral("a2\n"));
    const std::uint64_t selected = addTab(window, project.sourcePath(QStringLiteral("pkg/a.py")));
    typeAtEnd(project.editorAt(selected), QStringLiteral("a3\n"));
    ASSERT_EQ(window->numberOfTabs(), 3u);

    KVFilesystemViewController* navigator = window->filesystemViewController();
    navigator->selectItemAtPath(project.sourcePath(QStringLiteral("pkg")));
    platform::ScopedRecordingPresenter presenter;
    presenter->answers = {platform::AlertSecondButtonReturn}; // Delete
    navigator->menuDelete();
    ASSERT_FALSE(QFileInfo::exists(project.sourcePath(QStringLiteral("pkg"))));
    // The question said that the unsaved text of the files in it goes too.
    ASSERT_EQ(presenter->alerts.size(), 1u);
    EXPECT_TRUE(presenter->alerts[0].alert.informativeText.contains(
        QStringLiteral("The unsaved changes in Korvane of files in it are lost with them.")))
        << presenter->alerts[0].alert.informativeText.toStdString();

    // Only main.py is left open; nothing of the folder is unsaved any more.
    QStringList shown;
    for (const WTTabModel* tab : window->tabModels())
        shown.append(window->absolutePathForTabModel(tab));
    EXPECT_FALSE(shown.join(QLatin1Char(' ')).contains(QStringLiteral("pkg")))
        << shown.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(window->unsavedItemNames().isEmpty());

    window->saveAllDirtyFiles();
    window->document()->saveDocument();
    EXPECT_FALSE(QFileInfo::exists(project.sourcePath(QStringLiteral("pkg"))));
    EXPECT_EQ(ProjectWindow::readFile(project.sourcePath(QStringLiteral("main.py"))), QByteArray("m\n"));
}

// A rename that fails leaves the unsaved text where it was: nothing is written under the new name.
TEST(ProjectWindowClosing, AFailedRenameKeepsTheUnsavedTextUnderTheOldPath) {
    ProjectWindow project({{QStringLiteral("main.py"), "m\n"}, {QStringLiteral("a.py"), "a\n"}});
    ASSERT_TRUE(project.open());
    KVMainWindowController* window = project.controller;
    const QString from = project.sourcePath(QStringLiteral("a.py"));
    const QString to = project.sourcePath(QStringLiteral("b.py"));
    const std::uint64_t index = addTab(window, from);
    typeAtEnd(project.editorAt(index), QStringLiteral("typed\n"));
    window->setSelectedTabIndex(0);
    // The navigator announces the move, which then fails on disk: no did-move follows.
    window->navigatorAdapter().filesystemViewControllerWillMoveItemFromPathToPath(nullptr, from, to);
    window->saveAllDirtyFiles();
    EXPECT_FALSE(QFileInfo::exists(to));
    EXPECT_EQ(ProjectWindow::readFile(from), QByteArray("a\ntyped\n"));
}

// A file the user reached through a link in the source folder is saved where it really is,
// the link kept; a file outside the source folder is never written, and the user's Save of it
// says so instead of passing over it.
TEST(ProjectWindowClosing, SavesThroughALinkedFolderWriteTheRealFileAndFilesOutsideAreRefusedAloud) {
    QTemporaryDir outside;
    ASSERT_TRUE(ProjectWindow::writeFile(outside.filePath(QStringLiteral("x.py")), "x\n"));
    ASSERT_TRUE(ProjectWindow::writeFile(outside.filePath(QStringLiteral("away.py")), "away\n"));
    ProjectWindow project({{QStringLiteral("main.py"), "m\n"}});
    ASSERT_TRUE(QFile::link(outside.path(), project.sourcePath(QStringLiteral("linked"))));
    platform::ScopedRecordingPresenter presenter;
    ASSERT_TRUE(project.open());
    KVMainWindowController* window = project.controller;
    const QString throughLink = project.sourcePath(QStringLiteral("linked/x.py"));
    EXPECT_TRUE(window->sourceFiles()->isInsideSourceDir(throughLink));
    EXPECT_TRUE(window->sourceFiles()->isInsideSourceDir(project.sourcePath(QStringLiteral("new/y.py"))));
    EXPECT_FALSE(window->sourceFiles()->isInsideSourceDir(outside.filePath(QStringLiteral("away.py"))));
    const std::uint64_t index = addTab(window, throughLink);
    typeAtEnd(project.editorAt(index), QStringLiteral("typed\n"));
    window->saveAllDirtyFiles();
    EXPECT_EQ(ProjectWindow::readFile(outside.filePath(QStringLiteral("x.py"))), QByteArray("x\ntyped\n"));
    EXPECT_TRUE(QFileInfo(project.sourcePath(QStringLiteral("linked"))).isSymLink());
    EXPECT_FALSE(window->isFileDirtyAtPath(throughLink));

    const QString away = outside.filePath(QStringLiteral("away.py"));
    const std::uint64_t awayIndex = addTab(window, away);
    typeAtEnd(project.editorAt(awayIndex), QStringLiteral("typed\n"));
    window->saveAllDirtyFiles();
    EXPECT_TRUE(presenter->alerts.empty()) << "saving every file passes over one outside the project";
    window->saveSelectedTabModel();
    EXPECT_EQ(ProjectWindow::readFile(away), QByteArray("away\n"));
    EXPECT_TRUE(window->isFileDirtyAtPath(away));
    ASSERT_EQ(presenter->alerts.size(), 1u);
    EXPECT_EQ(presenter->alerts.front().alert.messageText, QStringLiteral("“away.py” couldn’t be saved."));
    EXPECT_TRUE(
        presenter->alerts.front().alert.informativeText.contains(QStringLiteral("outside the project")))
        << presenter->alerts.front().alert.informativeText.toStdString();
}
