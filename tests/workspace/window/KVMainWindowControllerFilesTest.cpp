// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "tests/harness/BinaryPropertyList.h"
#include "tests/workspace/window/ProjectWindowFixture.h"

#include "debug/navigators/KVBreakpointCell.h"
#include "debug/navigators/KVBreakpointListViewController.h"
#include "editor/textview/LXTextView.h"
#include "model/breakpoints/KVBreakpointCollection.h"
#include "model/document/KVDocument.h"
#include "model/tabs/KVTabModel.h"
#include "platform/Presenter.h"
#include "platform/PropertyList.h"
#include "toolkit/split/IDEUberView.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QScrollBar>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

using korvane::testing::addTab;
using korvane::testing::openSourceTab;
using korvane::testing::ProjectWindow;
using korvane::testing::textOf;
using korvane::testing::typeAtEnd;

namespace {

constexpr int kWait = 60000; // only catches a hang

} // namespace

TEST(ProjectWindowFiles, MovingAShownFileMovesEveryTabOfItAndNeverWritesTheOldPath) {
    // Which tab is selected when the file moves: the one typed in, or the other tab of the file.
    for (const bool typedTabSelected : {true, false}) {
        SCOPED_TRACE(typedTabSelected);
        ProjectWindow project({{QStringLiteral("main.py"), "m\n"}, {QStringLiteral("a.py"), "a\n"}});
        ASSERT_TRUE(project.open());
        KVMainWindowController* window = project.controller;
        const QString from = project.sourcePath(QStringLiteral("a.py"));
        const QString to = project.sourcePath(QStringLiteral("b.py"));
        const std::uint64_t other = addTab(window, from);
        const std::uint64_t typed = addTab(window, from);
        ASSERT_NE(other, typed);
        typeAtEnd(project.editorAt(typed), QStringLiteral("typed\n"));
        window->setSelectedTabIndex(typedTabSelected ? typed : other);

        window->navigatorAdapter().filesystemViewControllerWillMoveItemFromPathToPath(nullptr, from, to);
        ASSERT_TRUE(QFile::rename(from, to));
        window->navigatorAdapter().filesystemViewControllerDidMoveItemFromPathToPath(nullptr, from, to);
        for (const std::uint64_t index : {other, typed}) {
            EXPECT_EQ(window->absolutePathForTabModel(window->tabModelAtIndex(index)), to) << index;
            EXPECT_EQ(window->tabModelAtIndex(index)->title(), QStringLiteral("b.py")) << index;
            EXPECT_EQ(textOf(project.editorAt(index)), QStringLiteral("a\ntyped\n")) << index;
        }
        window->saveAllDirtyFiles();
        EXPECT_FALSE(QFileInfo::exists(from));
        EXPECT_EQ(ProjectWindow::readFile(to), QByteArray("a\ntyped\n"));
    }
}

TEST(ProjectWindowFiles, CaretsComeBackWithTheProjectAndUnmovedOnesLeaveItsFileAlone) {
    ProjectWindow project(
        {{QStringLiteral("main.py"), "a = 1\nb = 2\nc = 3\n"}, {QStringLiteral("other.py"), "x\ny\n"}},
        {QStringLiteral("main.py"), QStringLiteral("other.py")});
    ASSERT_TRUE(project.open());
    const QByteArray untouched = ProjectWindow::readFile(project.projectFilePath);
    project.close();
    EXPECT_EQ(ProjectWindow::readFile(project.projectFilePath), untouched)
        << "nothing moved, nothing written";

    ASSERT_TRUE(project.open());
    ASSERT_EQ(project.controller->numberOfTabs(), 2u);
    project.editorAt(0)->textView()->setSelectedRange({8, 0});
    project.editorAt(1)->textView()->setSelectedRange({2, 1});
    project.close();

    ASSERT_TRUE(project.open());
    ASSERT_EQ(project.controller->numberOfTabs(), 2u);
    EXPECT_EQ(project.editorAt(0)->textView()->selectedRange(), (platform::Range{8, 0}));
    EXPECT_EQ(project.editorAt(1)->textView()->selectedRange(), (platform::Range{2, 1}));

    // After Don't Save the project file stays as it was, carets and all.
    const QByteArray saved = ProjectWindow::readFile(project.projectFilePath);
    typeAtEnd(project.editorAt(1), QStringLiteral("z\n"));
    project.editorAt(0)->textView()->setSelectedRange({0, 0});
    project.controller->discardUnsavedItems();
    project.close();
    EXPECT_EQ(ProjectWindow::readFile(project.projectFilePath), saved);
    EXPECT_EQ(ProjectWindow::readFile(project.sourcePath(QStringLiteral("other.py"))), QByteArray("x\ny\n"));
}

TEST(ProjectWindowFiles, TabsOfFilesInAMovedFolderFollowIt) {
    ProjectWindow project({{QStringLiteral("main.py"), "m\n"}, {QStringLiteral("pkg/a.py"), "a\n"}});
    ASSERT_TRUE(project.open());
    KVMainWindowController* window = project.controller;
    const QString from = project.sourcePath(QStringLiteral("pkg"));
    const QString to = project.sourcePath(QStringLiteral("lib"));
    const std::uint64_t index = addTab(window, project.sourcePath(QStringLiteral("pkg/a.py")));

    window->navigatorAdapter().filesystemViewControllerWillMoveItemFromPathToPath(nullptr, from, to);
    ASSERT_TRUE(QDir().rename(from, to));
    window->navigatorAdapter().filesystemViewControllerDidMoveItemFromPathToPath(nullptr, from, to);
    EXPECT_EQ(window->absolutePathForTabModel(window->tabModelAtIndex(index)),
              project.sourcePath(QStringLiteral("lib/a.py")));
    EXPECT_EQ(window->tabModelAtIndex(index)->URLString(), QStringLiteral("lib/a.py"));

    // Typing and saving writes the file where it is now; the old folder does not come back.
    window->setSelectedTabIndex(index);
    typeAtEnd(project.editorAt(index), QStringLiteral("b\n"));
    window->saveAllDirtyFiles();
    EXPECT_FALSE(QFileInfo::exists(from));
    EXPECT_EQ(ProjectWindow::readFile(project.sourcePath(QStringLiteral("lib/a.py"))), QByteArray("a\nb\n"));
}

TEST(ProjectWindowFiles, BreakpointsOfFilesInAMovedFolderFollowItAndTheirRowsOpenTheMovedFile) {
    ProjectWindow project({{QStringLiteral("main.py"), "m\n"},
                           {QStringLiteral("pkg/a.py"), "a = 1\nb = 2\n"},
                           {QStringLiteral("pkg/sub/c.py"), "c = 3\n"},
                           {QStringLiteral("pkgs/d.py"), "d = 4\n"}});
    ASSERT_TRUE(project.open());
    KVMainWindowController* window = project.controller;
    KVBreakpointCollection& breakpoints = *window->projectDocument()->breakpoints();
    for (const auto& [file, line] : {std::pair{QStringLiteral("pkg/a.py"), quint64(2)},
                                     std::pair{QStringLiteral("pkg/sub/c.py"), quint64(1)},
                                     std::pair{QStringLiteral("pkgs/d.py"), quint64(1)}})
        breakpoints.addBreakpoint(LXBreakpoint(0, file, QString(), line, true));

    const QString from = project.sourcePath(QStringLiteral("pkg"));
    const QString to = project.sourcePath(QStringLiteral("lib"));
    window->navigatorAdapter().filesystemViewControllerWillMoveItemFromPathToPath(nullptr, from, to);
    ASSERT_TRUE(QDir().rename(from, to));
    window->navigatorAdapter().filesystemViewControllerDidMoveItemFromPathToPath(nullptr, from, to);

    // The files inside went with the folder; a folder that only starts with its name did not.
    const QStringList files = window->projectDocument()->breakpoints()->allFiles();
    EXPECT_EQ(QSet<QString>(files.cbegin(), files.cend()),
              (QSet<QString>{QStringLiteral("lib/a.py"), QStringLiteral("lib/sub/c.py"),
                             QStringLiteral("pkgs/d.py")}));

    // The row of a moved breakpoint opens the file where it is now, at its line.
    QTreeWidget* outline = window->breakpointListViewController()->outlineView();
    QTreeWidgetItem* row = nullptr;
    for (int i = 0; i < outline->topLevelItemCount(); ++i)
        if (outline->topLevelItem(i)->data(1, KVBreakpointCell::PathRole) == QStringLiteral("lib/a.py"))
            row = outline->topLevelItem(i);
    ASSERT_TRUE(row);
    ASSERT_EQ(row->childCount(), 1);
    outline->setCurrentItem(row->child(0));
    EXPECT_EQ(window->absolutePathForTabModel(window->selectedTabModel()),
              project.sourcePath(QStringLiteral("lib/a.py")));
}

TEST(ProjectWindowFiles, TheRowOfABreakpointInAFileDeletedElsewhereSaysSoAndLeavesTheShownFileAlone) {
    platform::ScopedRecordingPresenter presenter;
    QByteArray longText;
    for (int line = 1; line <= 400; ++line)
        longText += "x" + QByteArray::number(line) + " = 1\n";
    ProjectWindow project({{QStringLiteral("main.py"), longText}, {QStringLiteral("gone.py"), longText}});
    ASSERT_TRUE(project.open());
    KVMainWindowController* window = project.controller;
    window->projectDocument()->breakpoints()->addBreakpoint(
        LXBreakpoint(0, QStringLiteral("gone.py"), QString(), 350, true));
    window->breakpointListViewController()->reloadData();
    ASSERT_TRUE(QFile::remove(project.sourcePath(QStringLiteral("gone.py"))));

    LXTextView* shown = window->selectedSourceViewController()->textView();
    const platform::Range caret = shown->selectedRange();
    const int scrolled = shown->verticalScrollBar()->value();
    QTreeWidget* outline = window->breakpointListViewController()->outlineView();
    ASSERT_EQ(outline->topLevelItemCount(), 1);
    outline->setCurrentItem(outline->topLevelItem(0)->child(0));
    QTRY_COMPARE_WITH_TIMEOUT(presenter->alerts.size(), 1u, kWait);
    // main.py stays where it was: the gone file's line is not looked for in it.
    EXPECT_EQ(window->absolutePathForTabModel(window->selectedTabModel()),
              project.sourcePath(QStringLiteral("main.py")));
    EXPECT_EQ(shown->selectedRange(), caret);
    EXPECT_EQ(shown->verticalScrollBar()->value(), scrolled);

    // The row of a breakpoint in the shown file still brings its line into view.
    window->projectDocument()->breakpoints()->addBreakpoint(
        LXBreakpoint(0, QStringLiteral("main.py"), QString(), 350, true));
    window->breakpointListViewController()->reloadData();
    for (int i = 0; i < outline->topLevelItemCount(); ++i)
        if (outline->topLevelItem(i)->data(1, KVBreakpointCell::PathRole) == QStringLiteral("main.py"))
            outline->setCurrentItem(outline->topLevelItem(i)->child(0));
    const platform::Range visible = shown->visibleRange();
    const platform::Range line350 = shown->rangeOfNonWhitespaceInLine(350);
    EXPECT_GE(line350.location, visible.location);
    EXPECT_LE(line350.location, visible.location + visible.length);
}

TEST(ProjectWindowFiles, BytesThatDoNotDecodePastTheDetectedPrefixAskForAnEncoding) {
    ProjectWindow project({{QStringLiteral("main.py"), "m\n"},
                           {QStringLiteral("mixed.py"), "# plain ascii start\nname = 'caf\xe9'\n"}});
    ASSERT_TRUE(project.open());
    KVMainWindowController* window = project.controller;
    const QString path = project.sourcePath(QStringLiteral("mixed.py"));
    platform::Error error;
    EXPECT_FALSE(window->sourceFiles()->loadSourceFromDiskForFileAtPath(path, &error));
    EXPECT_FALSE(error.failureReason.isEmpty());

    openSourceTab(window, path);
    QTRY_VERIFY_WITH_TIMEOUT(window->fileEncodingDialogController(), kWait);
    window->sourceFiles()->fileEncodingDialogControllerDidSelectStringEncoding(
        window->fileEncodingDialogController(), 5);
    QTRY_VERIFY_WITH_TIMEOUT(!window->fileEncodingDialogController(), kWait);
    EXPECT_EQ(textOf(window->selectedSourceViewController()),
              QStringLiteral("# plain ascii start\nname = 'café'\n"));
    window->saveAllDirtyFiles();
    EXPECT_EQ(ProjectWindow::readFile(path), QByteArray("# plain ascii start\nname = 'caf\xe9'\n"));
}

TEST(ProjectWindowFiles, TheWindowTakesTheKeyboardBackWhenTheEncodingSheetEnds) {
    for (const bool chosen : {true, false}) {
        SCOPED_TRACE(chosen);
        ProjectWindow project(
            {{QStringLiteral("main.py"), "m\n"}, {QStringLiteral("latin.py"), "caf\xe9\n"}});
        ASSERT_TRUE(project.open());
        KVMainWindowController* window = project.controller;
        window->window()->activateWindow();
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), window->window(), kWait);
        openSourceTab(window, project.sourcePath(QStringLiteral("latin.py")));
        QTRY_VERIFY_WITH_TIMEOUT(window->fileEncodingDialogController(), kWait);
        KVFileEncodingDialogController* sheet = window->fileEncodingDialogController();
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), sheet->window(), kWait);
        if (chosen)
            window->sourceFiles()->fileEncodingDialogControllerDidSelectStringEncoding(sheet, 5);
        else
            window->sourceFiles()->fileEncodingDialogControllerDidCancel(sheet);
        QTRY_VERIFY_WITH_TIMEOUT(!window->fileEncodingDialogController(), kWait);
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), window->window(), kWait);
    }
}

TEST(ProjectWindowFiles, AProjectReopenedWithoutTheCanvasKeepsTheNavigatorAtItsWidth) {
    // The settings page shows no canvas; a source tab shows none with the canvas turned off.
    struct Case {
        const char* name;
        int selectedTab;
        bool canvasVisible;
    };
    for (const Case& c : {Case{"settings page", 1, true}, Case{"source without canvas", 0, false}}) {
        SCOPED_TRACE(c.name);
        korvane::testing::PaneSettingsRestorer restore;
        KVUserDefaults::instance().setNavigatorViewVisible(true);
        KVUserDefaults::instance().setCanvasViewVisible(c.canvasVisible);
        platform::SettingsStore::instance().setValue(QStringLiteral("outer-IDEUberViewLeftViewWidth"), 300.0);
        ProjectWindow project({{QStringLiteral("main.py"), "m\n"}},
                              {QStringLiteral("main.py"), KVProjectSettingsURLString}, c.selectedTab);
        ASSERT_TRUE(project.open());
        IDEUberView* outer = project.controller->outerUberView();
        project.controller->window()->resize(1400, 900);
        QCoreApplication::processEvents();
        EXPECT_EQ(outer->leftSuperview()->width(), 300);
        EXPECT_GT(outer->midSuperview()->width(), 1000);
        EXPECT_EQ(platform::SettingsStore::instance()
                      .value(QStringLiteral("outer-IDEUberViewLeftViewWidth"))
                      .toDouble(),
                  300.0);
    }
}

TEST(ProjectWindowFiles, AnEditChangesOnDiskOnlyTheBytesTheUserTouched) {
    struct Case {
        const char* name;
        QByteArray bytes;
        int caret; // where a typed "x" goes, in the text as the editor shows it
        QByteArray written;
    };
    const Case cases[] = {
        {"CR line ends", "a = 1\rb = 2\rc = 3\r", 7, "a = 1\rbx = 2\rc = 3\r"},
        {"mixed line ends", "a = 1\r\nb = 2\nc = 3\rd = 4\r\n", 13, "a = 1\r\nb = 2\ncx = 3\rd = 4\r\n"},
        {"a no-break space",
         "s = 'a\xc2\xa0"
         "b'\nt = 2\n",
         0,
         "xs = 'a\xc2\xa0"
         "b'\nt = 2\n"},
        {"a line separator",
         "s = 'a\xe2\x80\xa8"
         "b'\nt = 2\n",
         11,
         "s = 'a\xe2\x80\xa8"
         "b'\ntx = 2\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectWindow project({{QStringLiteral("main.py"), "m\n"}, {QStringLiteral("f.py"), c.bytes}});
        ASSERT_TRUE(project.open());
        KVMainWindowController* window = project.controller;
        const QString path = project.sourcePath(QStringLiteral("f.py"));
        const std::uint64_t index = addTab(window, path);
        LXTextView* view = project.editorAt(index)->textView();
        view->setSelectedRange({std::uint64_t(c.caret), 0});
        QTest::keyClick(view, Qt::Key_X);
        window->saveAllDirtyFiles();
        EXPECT_EQ(ProjectWindow::readFile(path), c.written);
    }
}

// A project file in the binary format, as other tools write it, opens its window with its
// tabs and selection, and opening it writes nothing.
TEST(ProjectWindowFiles, ABinaryProjectFileOpensItsWindowWithItsTabs) {
    ProjectWindow project({{QStringLiteral("main.py"), "m\n"}, {QStringLiteral("b.py"), "b = 1\n"}},
                          {QStringLiteral("main.py"), QStringLiteral("b.py")}, 1);
    const QByteArray binary = binaryFormOfPropertyList(ProjectWindow::readFile(project.projectFilePath));
    ASSERT_TRUE(binary.startsWith("bplist00"));
    ASSERT_TRUE(ProjectWindow::writeFile(project.projectFilePath, binary));
    ASSERT_TRUE(project.open());
    KVMainWindowController* window = project.controller;
    ASSERT_EQ(window->tabModels().size(), 2);
    EXPECT_EQ(window->tabModelAtIndex(1)->title(), QStringLiteral("b.py"));
    EXPECT_EQ(window->selectedTabIndex(), 1u);
    QTRY_VERIFY_WITH_TIMEOUT(window->selectedSourceViewController(), kWait);
    EXPECT_EQ(textOf(window->selectedSourceViewController()), QStringLiteral("b = 1\n"));
    QCoreApplication::processEvents();
    EXPECT_EQ(ProjectWindow::readFile(project.projectFilePath), binary);
    EXPECT_FALSE(project.document->isDocumentEdited());
}

// Restoring the saved tabs is no edit: the project file keeps every byte, also a key this
// version does not know. A tab the user adds saves the project, and the key stays.
TEST(ProjectWindowFiles, OpeningAProjectWritesNothingAndALaterSaveKeepsKeysItDoesNotKnow) {
    ProjectWindow project({{QStringLiteral("main.py"), "m\n"},
                           {QStringLiteral("b.py"), "b\n"},
                           {QStringLiteral("c.py"), "c\n"}},
                          {QStringLiteral("main.py"), QStringLiteral("b.py")}, 0);
    QByteArray before = ProjectWindow::readFile(project.projectFilePath);
    before.replace("<key>breakpoints</key>",
                   "<key>aFutureKey</key>\n\t<string>kept</string>\n\t<key>breakpoints</key>");
    ASSERT_TRUE(ProjectWindow::writeFile(project.projectFilePath, before));
    ASSERT_TRUE(project.open());
    KVMainWindowController* window = project.controller;
    ASSERT_EQ(window->tabModels().size(), 2);
    EXPECT_EQ(window->selectedTabIndex(), 0u);
    QCoreApplication::processEvents();
    EXPECT_EQ(ProjectWindow::readFile(project.projectFilePath), before);
    EXPECT_FALSE(project.document->isDocumentEdited());

    addTab(window, project.sourcePath(QStringLiteral("c.py")));
    const QVariantMap saved =
        platform::propertyListFromXml(ProjectWindow::readFile(project.projectFilePath)).value().toMap();
    EXPECT_EQ(saved.value(QStringLiteral("aFutureKey")).toString(), QStringLiteral("kept"));
    EXPECT_EQ(saved.value(QStringLiteral("tabs")).toList().size(), 3);
    EXPECT_EQ(saved.value(QStringLiteral("selectedTabIndex")).toLongLong(), 2);
}

// A saved tab whose file is gone is not restored; the user is told which file it was, and no
// encoding is asked for. The project file is left as it was until the user changes something.
TEST(ProjectWindowFiles, ATabWhoseFileIsGoneIsNotRestoredAndTheUserIsToldWhichFile) {
    platform::ScopedRecordingPresenter presenter;
    ProjectWindow project({{QStringLiteral("main.py"), "m\n"}, {QStringLiteral("util.py"), "u\n"}},
                          {QStringLiteral("main.py"), QStringLiteral("util.py")}, 1);
    ASSERT_TRUE(QFile::remove(project.sourcePath(QStringLiteral("util.py"))));
    const QByteArray before = ProjectWindow::readFile(project.projectFilePath);
    ASSERT_TRUE(project.open());
    KVMainWindowController* window = project.controller;
    ASSERT_EQ(window->tabModels().size(), 1);
    EXPECT_EQ(window->tabModels().first()->URLString(), QStringLiteral("main.py"));
    EXPECT_EQ(window->selectedTabIndex(), 0u);
    EXPECT_EQ(textOf(window->selectedSourceViewController()), QStringLiteral("m\n"));
    QTRY_COMPARE_WITH_TIMEOUT(presenter->alerts.size(), 1u, kWait);
    EXPECT_TRUE(presenter->alerts.front().asSheet);
    EXPECT_EQ(presenter->alerts.front().window, window->window());
    EXPECT_TRUE(presenter->alerts.front().alert.messageText.contains(QStringLiteral("util.py")));
    EXPECT_TRUE(presenter->alerts.front().alert.informativeText.contains(QStringLiteral("util.py")));
    EXPECT_FALSE(window->fileEncodingDialogController());
    EXPECT_EQ(presenter->sheetsBegun, 0);
    EXPECT_EQ(ProjectWindow::readFile(project.projectFilePath), before);
    project.close();
    EXPECT_EQ(ProjectWindow::readFile(project.projectFilePath), before);
}

// Opening a file that is gone, or that cannot be read, says so; only text that cannot be
// decoded asks for an encoding. What is no regular file is never read: a named pipe in the
// project would block the window until some program wrote to it, a device would be read
// without end; the window answers at once.
TEST(ProjectWindowFiles, AFileThatCannotBeReadIsReportedInsteadOfAskingForAnEncoding) {
    struct Case {
        const char* name;
        std::function<bool(const QString&)> make; // puts it in place of the file written
        const char* expected;                     // in the alert's message
        const char* reason;                       // in its informative text
    };
    const Case cases[] = {
        {"gone.py", [](const QString& path) { return QFile::remove(path); }, "can’t be found", ""},
        {"locked.py",
         [](const QString& path) {
             return geteuid() != 0 && QFile::setPermissions(path, QFileDevice::WriteOwner);
         },
         "couldn’t be opened", "Permission denied"},
        {"pipe.py",
         [](const QString& path) {
             return QFile::remove(path) && ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
         },
         "couldn’t be opened", "it is a named pipe, not a regular file"},
        {"zero.py",
         [](const QString& path) {
             return QFile::remove(path) && QFile::link(QStringLiteral("/dev/zero"), path);
         },
         "couldn’t be opened", "it is a device, not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::ScopedRecordingPresenter presenter;
        ProjectWindow project({{QStringLiteral("main.py"), "m\n"}, {QString::fromLatin1(c.name), "x = 1\n"}});
        ASSERT_TRUE(project.open());
        KVMainWindowController* window = project.controller;
        const QString path = project.sourcePath(QString::fromLatin1(c.name));
        if (!c.make(path))
            continue; // root reads every file
        window->navigateToFileLocationInCurrentTab(
            KVFileLocation::fileLocationWithURLStringLineNumber(path, 1));
        QTRY_COMPARE_WITH_TIMEOUT(presenter->alerts.size(), 1u, kWait);
        const platform::Alert& alert = presenter->alerts.front().alert;
        EXPECT_TRUE(alert.messageText.contains(QString::fromUtf8(c.expected)))
            << alert.messageText.toStdString();
        EXPECT_TRUE(alert.messageText.contains(QString::fromLatin1(c.name)));
        EXPECT_TRUE(alert.informativeText.contains(QString::fromUtf8(c.reason)))
            << alert.informativeText.toStdString();
        EXPECT_FALSE(window->fileEncodingDialogController());
        LXViewController* editor = window->selectedSourceViewController();
        ASSERT_TRUE(editor);
        // A file that can't be found is only said: the tab stays on the file it showed.
        if (!QFileInfo::exists(path)) {
            EXPECT_EQ(window->absolutePathForTabModel(window->selectedTabModel()),
                      project.sourcePath(QStringLiteral("main.py")));
            EXPECT_EQ(textOf(editor), QStringLiteral("m\n"));
            continue;
        }
        // The tab shows no text it could write over the file, and the window goes on.
        EXPECT_TRUE(editor->isTextUnavailable());
        // The tab says why too: a tab restored with the project shows no alert.
        EXPECT_TRUE(editor->textView()->placeholderText().contains(QString::fromUtf8(c.reason)))
            << editor->textView()->placeholderText().toStdString();
        window->saveAllDirtyFiles();
        QCoreApplication::processEvents();
    }
}

// A file changed by another program: a tab without unsaved changes shows the new text at once
// (its caret kept); a tab with unsaved changes asks, and its answer decides what is saved.
TEST(ProjectWindowFiles, AFileChangedByAnotherProgramIsReloadedOrAskedAboutNeverLostSilently) {
    platform::ScopedRecordingPresenter presenter;
    ProjectWindow project({{QStringLiteral("main.py"), "first = 1\nsecond = 2\n"}});
    ASSERT_TRUE(project.open());
    KVMainWindowController* window = project.controller;
    const QString path = project.sourcePath(QStringLiteral("main.py"));
    LXViewController* editor = window->selectedSourceViewController();
    ASSERT_TRUE(editor);
    editor->textView()->setSelectedRange({4, 0});

    // Unchanged here: the new text comes in.
    ASSERT_TRUE(ProjectWindow::writeFile(path, "first = 10\nsecond = 20\nthird = 30\n"));
    QTRY_COMPARE_WITH_TIMEOUT(textOf(editor), QStringLiteral("first = 10\nsecond = 20\nthird = 30\n"), kWait);
    EXPECT_EQ(editor->textView()->selectedRange().location, 4u);
    EXPECT_FALSE(window->isFileDirtyAtPath(path));
    EXPECT_TRUE(presenter->alerts.empty());

    // Changed here too: "Keep Changes" keeps the user's text, and saving writes it.
    typeAtEnd(editor, QStringLiteral("mine = 1\n"));
    presenter->answers.push_back(platform::AlertFirstButtonReturn);
    ASSERT_TRUE(ProjectWindow::writeFile(path, "theirs = 1\n"));
    QTRY_COMPARE_WITH_TIMEOUT(presenter->alerts.size(), 1u, kWait);
    EXPECT_TRUE(presenter->alerts.back().alert.messageText.contains(QStringLiteral("main.py")));
    // Which of the files of that name (another folder may hold one): its place is said too.
    EXPECT_TRUE(presenter->alerts.back().alert.informativeText.startsWith(path))
        << presenter->alerts.back().alert.informativeText.toStdString();
    QCoreApplication::processEvents();
    EXPECT_EQ(textOf(editor), QStringLiteral("first = 10\nsecond = 20\nthird = 30\nmine = 1\n"));
    EXPECT_EQ(ProjectWindow::readFile(path), QByteArray("theirs = 1\n"));
    window->saveAllDirtyFiles();
    EXPECT_EQ(ProjectWindow::readFile(path), QByteArray("first = 10\nsecond = 20\nthird = 30\nmine = 1\n"));

    // "Reload" drops the user's text for the disk's, and nothing is written over it.
    typeAtEnd(editor, QStringLiteral("dropped = 1\n"));
    presenter->answers.push_back(platform::AlertSecondButtonReturn);
    ASSERT_TRUE(ProjectWindow::writeFile(path, "theirs = 2\n"));
    QTRY_COMPARE_WITH_TIMEOUT(textOf(editor), QStringLiteral("theirs = 2\n"), kWait);
    EXPECT_EQ(presenter->alerts.size(), 2u);
    EXPECT_FALSE(window->isFileDirtyAtPath(path));
    window->saveAllDirtyFiles();
    EXPECT_EQ(ProjectWindow::readFile(path), QByteArray("theirs = 2\n"));
}

// The question about a file changed by another program, answered with Escape or its close
// button as a user who wants it gone does: the text typed here stays, unsaved, and saving
// writes it (Escape pressed Reload, which dropped it).
TEST(ProjectWindowFiles, EscapingTheQuestionAboutAChangedFileKeepsTheUnsavedText) {
    for (const bool escape : {true, false}) {
        SCOPED_TRACE(escape ? "Escape" : "closed");
        ProjectWindow project({{QStringLiteral("main.py"), "first = 1\n"}});
        ASSERT_TRUE(project.open());
        KVMainWindowController* window = project.controller;
        const QString path = project.sourcePath(QStringLiteral("main.py"));
        LXViewController* editor = window->selectedSourceViewController();
        ASSERT_TRUE(editor);
        typeAtEnd(editor, QStringLiteral("mine = 1\n"));
        ASSERT_TRUE(ProjectWindow::writeFile(path, "theirs = 1\n"));
        QMessageBox* box = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((box = window->window()->findChild<QMessageBox*>()) && box->isVisible(),
                                 kWait);
        EXPECT_TRUE(box->text().contains(QStringLiteral("main.py")));
        if (escape)
            QTest::keyClick(box, Qt::Key_Escape);
        else
            box->close();
        QTRY_VERIFY_WITH_TIMEOUT(!window->window()->findChild<QMessageBox*>(), kWait);
        QCoreApplication::processEvents();
        EXPECT_EQ(textOf(editor), QStringLiteral("first = 1\nmine = 1\n"));
        EXPECT_TRUE(window->isFileDirtyAtPath(path));
        EXPECT_EQ(ProjectWindow::readFile(path), QByteArray("theirs = 1\n"));
        window->saveAllDirtyFiles();
        EXPECT_EQ(ProjectWindow::readFile(path), QByteArray("first = 1\nmine = 1\n"));
    }
}

// A file another program writes without pause (a log, a line every few milliseconds): its tab
// shows the new lines while the writes go on, instead of only once they stop.
TEST(ProjectWindowFiles, AFileWrittenWithoutPauseIsShownWhileTheWritesGoOn) {
    platform::ScopedRecordingPresenter presenter;
    ProjectWindow project({{QStringLiteral("main.py"), "m\n"}, {QStringLiteral("run.log"), "start\n"}});
    ASSERT_TRUE(project.open());
    KVMainWindowController* window = project.controller;
    const QString path = project.sourcePath(QStringLiteral("run.log"));
    LXViewController* editor = project.editorAt(addTab(window, path));
    ASSERT_TRUE(editor);
    // Far more writes than the disk's settling takes, each well inside it.
    constexpr int kWrites = 400;
    int written = 0;
    QTimer writer;
    writer.setInterval(20);
    QObject::connect(&writer, &QTimer::timeout, [&] {
        QFile file(path);
        if (written < kWrites && file.open(QIODevice::Append))
            file.write("line " + QByteArray::number(++written) + '\n');
        if (written == kWrites)
            writer.stop();
    });
    writer.start();
    QTRY_VERIFY_WITH_TIMEOUT(textOf(editor).contains(QStringLiteral("line ")), kWait);
    EXPECT_LT(written, kWrites) << "shown only once the writes stopped";
    writer.stop();
    QTRY_COMPARE_WITH_TIMEOUT(textOf(editor).toUtf8(), ProjectWindow::readFile(path), kWait);
    EXPECT_FALSE(window->isFileDirtyAtPath(path));
    EXPECT_TRUE(presenter->alerts.empty());
}

// A file changed by another program while its window is minimised: the question waits for the
// window to be shown again (asked over a window nobody sees, it was answered blind), a clean tab
// beside it is read in meanwhile, and a save before the answer asks instead of writing over it.
TEST(ProjectWindowFiles, AChangeWhileTheWindowIsMinimisedIsAskedAboutWhenItIsShownAgain) {
    for (const bool saveFirst : {false, true}) {
        SCOPED_TRACE(saveFirst ? "saved before shown" : "shown");
        platform::ScopedRecordingPresenter presenter;
        ProjectWindow project(
            {{QStringLiteral("main.py"), "first = 1\n"}, {QStringLiteral("clean.py"), "c\n"}},
            {QStringLiteral("main.py"), QStringLiteral("clean.py")}, 0);
        ASSERT_TRUE(project.open());
        KVMainWindowController* window = project.controller;
        const QString path = project.sourcePath(QStringLiteral("main.py"));
        LXViewController* editor = project.editorAt(0);
        ASSERT_TRUE(editor);
        typeAtEnd(editor, QStringLiteral("mine = 1\n"));
        window->window()->showMinimized();
        QTRY_VERIFY_WITH_TIMEOUT(window->window()->isMinimized(), kWait);

        ASSERT_TRUE(ProjectWindow::writeFile(path, "theirs = 1\n"));
        ASSERT_TRUE(ProjectWindow::writeFile(project.sourcePath(QStringLiteral("clean.py")), "c2\n"));
        QTRY_COMPARE_WITH_TIMEOUT(textOf(project.editorAt(1)), QStringLiteral("c2\n"), kWait);
        EXPECT_TRUE(presenter->alerts.empty()) << "asked while minimised";
        EXPECT_EQ(textOf(editor), QStringLiteral("first = 1\nmine = 1\n"));

        presenter->answers.push_back(platform::AlertFirstButtonReturn); // Keep Changes
        if (saveFirst) {
            window->saveAllDirtyFiles();
            EXPECT_EQ(ProjectWindow::readFile(path), QByteArray("theirs = 1\n"));
        } else {
            window->window()->showNormal();
            window->sourceFiles()->checkFilesOnDisk();
        }
        QTRY_COMPARE_WITH_TIMEOUT(presenter->alerts.size(), 1u, kWait);
        EXPECT_EQ(presenter->alerts.front().alert.messageText,
                  QStringLiteral("“main.py” was changed by another program."));
        QCoreApplication::processEvents();
        EXPECT_TRUE(window->isFileDirtyAtPath(path));
        window->saveAllDirtyFiles();
        EXPECT_EQ(ProjectWindow::readFile(path), QByteArray("first = 1\nmine = 1\n"));
        EXPECT_EQ(presenter->alerts.size(), 1u);
    }
}

// A clean tab's file rewritten by another program in bytes the window cannot read as text (an
// encoding that must be asked for): the tab no longer shows the old text as the file's, so that
// nothing typed there can be saved over the new bytes, and it asks for the encoding; chosen, the
// tab shows the new text.
TEST(ProjectWindowFiles, AFileRewrittenInAnEncodingToAskForShowsNoStaleTextToSaveOverIt) {
    ProjectWindow project(
        {{QStringLiteral("main.py"), "m\n"}, {QStringLiteral("mod.py"), "name = 'cafe'\n"}});
    ASSERT_TRUE(project.open());
    KVMainWindowController* window = project.controller;
    const QString path = project.sourcePath(QStringLiteral("mod.py"));
    LXViewController* editor = project.editorAt(addTab(window, path));
    ASSERT_TRUE(editor);
    const QByteArray latin1("name = 'caf\xe9'\n");
    ASSERT_TRUE(ProjectWindow::writeFile(path, latin1));
    QTRY_VERIFY_WITH_TIMEOUT(window->fileEncodingDialogController(), kWait);
    EXPECT_TRUE(editor->isTextUnavailable());
    window->sourceFiles()->fileEncodingDialogControllerDidCancel(window->fileEncodingDialogController());
    QTRY_VERIFY_WITH_TIMEOUT(!window->fileEncodingDialogController(), kWait);
    EXPECT_TRUE(editor->isTextUnavailable());
    typeAtEnd(editor, QStringLiteral("typed = 1\n"));
    window->saveAllDirtyFiles();
    EXPECT_EQ(ProjectWindow::readFile(path), latin1);

    // Asked again (a click in the tab), the encoding chosen shows the new text.
    window->sourceFiles()->retryLoadingIntoEditor(editor);
    QTRY_VERIFY_WITH_TIMEOUT(window->fileEncodingDialogController(), kWait);
    window->sourceFiles()->fileEncodingDialogControllerDidSelectStringEncoding(
        window->fileEncodingDialogController(), 5);
    QTRY_COMPARE_WITH_TIMEOUT(textOf(editor), QStringLiteral("name = 'café'\n"), kWait);
    EXPECT_FALSE(editor->isTextUnavailable());
    EXPECT_FALSE(window->isFileDirtyAtPath(path));
}

// Another program writes the file a moment before the user saves, before its watch has said
// so: the save does not put the window's text over it in silence, but asks as for any change
// of another program, and the answer decides.
TEST(ProjectWindowFiles, ASaveRightAfterAnotherProgramsWriteAsksInsteadOfWritingOverIt) {
    platform::ScopedRecordingPresenter presenter;
    ProjectWindow project({{QStringLiteral("main.py"), "first = 1\n"}});
    ASSERT_TRUE(project.open());
    KVMainWindowController* window = project.controller;
    const QString path = project.sourcePath(QStringLiteral("main.py"));
    LXViewController* editor = window->selectedSourceViewController();
    ASSERT_TRUE(editor);
    typeAtEnd(editor, QStringLiteral("mine = 1\n"));

    // No event is handled between the other program's write and the Save.
    ASSERT_TRUE(ProjectWindow::writeFile(path, "theirs = 1\n"));
    presenter->answers.push_back(platform::AlertFirstButtonReturn); // Keep Changes
    window->saveSelectedTabModel();
    EXPECT_EQ(ProjectWindow::readFile(path), QByteArray("theirs = 1\n"));
    EXPECT_TRUE(window->isFileDirtyAtPath(path));
    ASSERT_EQ(presenter->alerts.size(), 1u);
    EXPECT_EQ(presenter->alerts.front().alert.messageText,
              QStringLiteral("“main.py” was changed by another program."));

    // Kept (the answer comes on a later turn): the next Save writes the user's text.
    QCoreApplication::processEvents();
    window->saveSelectedTabModel();
    EXPECT_EQ(ProjectWindow::readFile(path), QByteArray("first = 1\nmine = 1\n"));
    EXPECT_FALSE(window->isFileDirtyAtPath(path));
    EXPECT_EQ(presenter->alerts.size(), 1u);
}

// A file deleted by another program while its tab is open: the user is told, and the tab's
// text counts as unsaved, so that it is not lost without a question.
TEST(ProjectWindowFiles, AFileDeletedWhileOpenIsReportedAndItsTextKeptAsUnsaved) {
    platform::ScopedRecordingPresenter presenter;
    ProjectWindow project({{QStringLiteral("main.py"), "m\n"}, {QStringLiteral("gone.py"), "kept = 1\n"}});
    ASSERT_TRUE(project.open());
    KVMainWindowController* window = project.controller;
    const QString path = project.sourcePath(QStringLiteral("gone.py"));
    addTab(window, path);
    ASSERT_TRUE(QFile::remove(path));
    QTRY_COMPARE_WITH_TIMEOUT(presenter->alerts.size(), 1u, kWait);
    EXPECT_TRUE(presenter->alerts.front().alert.messageText.contains(QStringLiteral("gone.py")));
    EXPECT_EQ(textOf(window->selectedSourceViewController()), QStringLiteral("kept = 1\n"));
    EXPECT_TRUE(window->isFileDirtyAtPath(path));
    window->saveAllDirtyFiles();
    EXPECT_EQ(ProjectWindow::readFile(path), QByteArray("kept = 1\n"));
}

// Another program moves away the folder of an open file while the window stays in front: the
// file is reported gone at once, its text kept; the folder moved back, the tab holds the file's
// text again, and a second move is reported as the first was.
TEST(ProjectWindowFiles, AFileWhoseFolderIsMovedAwayIsReportedWhileTheWindowStaysInFront) {
    platform::ScopedRecordingPresenter presenter;
    ProjectWindow project({{QStringLiteral("main.py"), "m\n"}, {QStringLiteral("pkg/mod.py"), "kept = 1\n"}},
                          {QStringLiteral("main.py"), QStringLiteral("pkg/mod.py")}, 1);
    ASSERT_TRUE(project.open());
    KVMainWindowController* window = project.controller;
    QWidget* front = window->window();
    front->activateWindow();
    QApplication::setActiveWindow(front);
    QTRY_VERIFY_WITH_TIMEOUT(front->isActiveWindow(), kWait);
    // The window has looked at the disk since it came to the front: the other file's change is in.
    ASSERT_TRUE(ProjectWindow::writeFile(project.sourcePath(QStringLiteral("main.py")), "m2\n"));
    QTRY_COMPARE_WITH_TIMEOUT(textOf(project.editorAt(0)), QStringLiteral("m2\n"), kWait);
    ASSERT_TRUE(presenter->alerts.empty());

    const QString folder = project.sourcePath(QStringLiteral("pkg"));
    const QString moved = project.root + QStringLiteral("/moved");
    const QString path = project.sourcePath(QStringLiteral("pkg/mod.py"));
    for (const std::size_t alerts : {1u, 2u}) {
        SCOPED_TRACE(alerts);
        ASSERT_TRUE(QDir().rename(folder, moved));
        QTRY_COMPARE_WITH_TIMEOUT(presenter->alerts.size(), alerts, kWait);
        EXPECT_EQ(presenter->alerts.back().alert.messageText,
                  QStringLiteral("“mod.py” was deleted or moved by another program."));
        EXPECT_TRUE(window->isFileDirtyAtPath(path));
        EXPECT_EQ(textOf(project.editorAt(1)), QStringLiteral("kept = 1\n"));
        ASSERT_TRUE(QDir().rename(moved, folder));
        QTRY_VERIFY_WITH_TIMEOUT(!window->isFileDirtyAtPath(path), kWait);
    }
}
