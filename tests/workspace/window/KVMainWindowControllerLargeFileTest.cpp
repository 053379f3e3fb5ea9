// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// A large file in the project window: it shows at once while the rest of its text comes in, and
// neither a save, a close nor a key in that time loses or changes a byte.
#include "tests/workspace/window/ProjectWindowFixture.h"

#include "editor/textview/LXTextView.h"
#include "editor/viewcontroller/LXContainerView.h"
#include "model/locations/KVFileLocation.h"

#include <QTest>
#include <QTextBlock>

#include <gtest/gtest.h>

using korvane::testing::addTab;
using korvane::testing::ProjectWindow;
using korvane::testing::typeAtEnd;

namespace {

// An upper bound in milliseconds. QTRY_VERIFY_WITH_TIMEOUT runs the event loop while it polls and
// moves on as soon as its condition holds, so a quick load doesn't wait this long.
constexpr int kWait = 60000;
constexpr int kLines = 100000;

// 100,000 lines, most ending in a line feed (the first one too, so new lines get one) and every
// seventh in CR LF.
QByteArray largeFile() {
    QByteArray bytes;
    // The CR LF lines are those with i = 3, 10, 17 and so on. The last line, i = 99999, leaves 4
    // when divided by 7, so the file ends in a plain line feed and the editor shows one more,
    // empty line after it.
    for (int i = 0; i < kLines; ++i)
        bytes += "value_" + QByteArray::number(i) + " = (" + QByteArray::number(i) + ")" +
                 (i % 7 == 3 ? "\r\n" : "\n");
    return bytes;
}

// Opens the file in the selected tab as a click in the navigator does: at the text's start.
LXViewController* openAtTheStart(ProjectWindow& project, const QString& name) {
    // With both ranges at {0, 0} the caret starts before the first character, which the tests that
    // move it by keys count on.
    project.controller->navigateToFileLocationInCurrentTabAndSelectStoreInHistory(
        KVFileLocation::fileLocationWithURLStringSelectedRangeVisibleRange(project.sourcePath(name), {0, 0},
                                                                           {0, 0}),
        true, true);
    return project.controller->selectedSourceViewController();
}

} // namespace

// Checks the editor twice: straight after the tab is added, while the text is still coming in, and
// again once it is whole. The edit and save come last, so the dirty checks before them see only
// what loading does.
TEST(ProjectWindowLargeFile, ShowsItsFirstLinesAtOnceAndAnEditAtTheEndChangesOnlyThoseBytes) {
    const QByteArray bytes = largeFile();
    ProjectWindow project({{QStringLiteral("main.py"), "m\n"}, {QStringLiteral("big.py"), bytes}});
    ASSERT_TRUE(project.open());
    KVMainWindowController* window = project.controller;
    const QString path = project.sourcePath(QStringLiteral("big.py"));
    LXViewController* editor = project.editorAt(addTab(window, path));
    ASSERT_TRUE(editor);

    EXPECT_TRUE(editor->isLoadingText());
    EXPECT_EQ(editor->textView()->document()->firstBlock().text(), QStringLiteral("value_0 = (0)"));
    // The gutter is sized for every line of the file from the start: six digits.
    EXPECT_EQ(editor->view()->numberOfLines(), std::uint64_t(kLines + 1));
    EXPECT_FALSE(window->isFileDirtyAtPath(path)) << "the pieces coming in are no edit";

    QTRY_VERIFY_WITH_TIMEOUT(!editor->isLoadingText(), kWait);
    EXPECT_FALSE(window->isFileDirtyAtPath(path));
    // 100,000 line ends make 100,001 blocks, the last one empty. This counts what is really in the
    // document, while numberOfLines() above gave the same total before the text was in.
    EXPECT_EQ(editor->textView()->document()->blockCount(), kLines + 1);
    typeAtEnd(editor, QStringLiteral("tail = 1\n"));
    window->saveAllDirtyFiles();
    // The comparison is on raw bytes, so a save that turned the CR LF lines into LF, or the other
    // way round, would fail here.
    EXPECT_EQ(ProjectWindow::readFile(path), bytes + "tail = 1\n");
}

// Each case builds its own project, so it starts from an unedited big.py and no unsaved text
// carries over from the case before.
TEST(ProjectWindowLargeFile, ASaveOrCloseRightAfterOpeningLosesNothing) {
    const QByteArray bytes = largeFile();
    {
        SCOPED_TRACE("a key typed and a save asked for at once");
        ProjectWindow project({{QStringLiteral("main.py"), "m\n"}, {QStringLiteral("big.py"), bytes}});
        ASSERT_TRUE(project.open());
        KVMainWindowController* window = project.controller;
        const QString path = project.sourcePath(QStringLiteral("big.py"));
        LXViewController* editor = project.editorAt(addTab(window, path));
        // The case means something only while the text is still coming in, so it stops here if
        // loading has already ended.
        ASSERT_TRUE(editor && editor->isLoadingText());
        QTest::keyClick(editor->textView(), Qt::Key_X);
        window->saveAllDirtyFiles();
        // The typed key is still held back, so this early save must leave the file as it was:
        // neither cut off at the part that has come in, nor with the x in it.
        EXPECT_EQ(ProjectWindow::readFile(path), bytes);
        // The key is typed once the whole text is in, and the save after it writes it.
        QTRY_VERIFY_WITH_TIMEOUT(window->isFileDirtyAtPath(path), kWait);
        window->saveAllDirtyFiles();
        EXPECT_EQ(ProjectWindow::readFile(path), "x" + bytes);
    }
    {
        SCOPED_TRACE("unsaved text reopened and saved at once");
        ProjectWindow project({{QStringLiteral("main.py"), "m\n"}, {QStringLiteral("big.py"), bytes}});
        ASSERT_TRUE(project.open());
        KVMainWindowController* window = project.controller;
        const QString path = project.sourcePath(QStringLiteral("big.py"));
        std::uint64_t index = addTab(window, path);
        // The editor is looked up by index at each poll, and the text must be whole before the
        // tail is typed, so that it lands at the file's real end.
        QTRY_VERIFY_WITH_TIMEOUT(!project.editorAt(index)->isLoadingText(), kWait);
        typeAtEnd(project.editorAt(index), QStringLiteral("tail = 1\n"));
        window->closeTabAtIndex(index);
        ASSERT_TRUE(window->isFileDirtyAtPath(path)) << "the closed tab's text is kept";
        index = addTab(window, path);
        ASSERT_TRUE(project.editorAt(index)->isLoadingText());
        // The unsaved text is now only partly back in the editor. The save must still write all of
        // it, the tail included, and not just the part shown so far.
        window->saveAllDirtyFiles();
        EXPECT_EQ(ProjectWindow::readFile(path), bytes + "tail = 1\n");
    }
    {
        SCOPED_TRACE("the window closed at once");
        ProjectWindow project({{QStringLiteral("main.py"), "m\n"}, {QStringLiteral("big.py"), bytes}});
        ASSERT_TRUE(project.open());
        const QString path = project.sourcePath(QStringLiteral("big.py"));
        LXViewController* editor = project.editorAt(addTab(project.controller, path));
        ASSERT_TRUE(editor && editor->isLoadingText());
        project.close();
        // Gives events still pending after the close a chance to run before the file is read, so a
        // late write from the interrupted load would show up.
        QCoreApplication::processEvents();
        EXPECT_EQ(ProjectWindow::readFile(path), bytes);
    }
}

// Goes to a line near the end as soon as the file is opened, and checks the caret after loading
// has finished.
TEST(ProjectWindowLargeFile, ALocationPastWhatHasComeInIsShownOnceItIs) {
    ProjectWindow project({{QStringLiteral("main.py"), "m\n"}, {QStringLiteral("big.py"), largeFile()}});
    ASSERT_TRUE(project.open());
    KVMainWindowController* window = project.controller;
    const QString path = project.sourcePath(QStringLiteral("big.py"));
    window->navigateToFileLocationInCurrentTab(
        KVFileLocation::fileLocationWithURLStringLineNumber(path, 90000));
    LXViewController* editor = window->selectedSourceViewController();
    ASSERT_TRUE(editor);
    QTRY_VERIFY_WITH_TIMEOUT(!editor->isLoadingText(), kWait);
    const QTextCursor caret = editor->textView()->textCursor();
    EXPECT_EQ(caret.blockNumber(), 89999);
    EXPECT_EQ(caret.block().text(), QStringLiteral("value_89999 = (89999)"));
    EXPECT_TRUE(caret.atBlockEnd());
}

// Two Downs and an End take the caret from block 0 to the end of block 2 during loading. The #
// must go in there, even though it is inserted later.
TEST(ProjectWindowLargeFile, KeysTypedWhileItComesInGoWhereTheUserPutTheCaret) {
    const QByteArray bytes = largeFile();
    ProjectWindow project({{QStringLiteral("main.py"), "m\n"}, {QStringLiteral("big.py"), bytes}});
    ASSERT_TRUE(project.open());
    LXViewController* editor = openAtTheStart(project, QStringLiteral("big.py"));
    ASSERT_TRUE(editor && editor->isLoadingText());
    LXTextView* textView = editor->textView();
    // The caret moves at once; the typed text waits for the whole file.
    QTest::keyClick(textView, Qt::Key_Down);
    QTest::keyClick(textView, Qt::Key_Down);
    QTest::keyClick(textView, Qt::Key_End);
    QTest::keyClicks(textView, QStringLiteral("#"));
    QTRY_VERIFY_WITH_TIMEOUT(!editor->isLoadingText(), kWait);
    // The first line must be unchanged: a key put in at the caret's opening position would give
    // "#value_0 = (0)".
    EXPECT_EQ(textView->document()->findBlockByNumber(0).text(), QStringLiteral("value_0 = (0)"));
    EXPECT_EQ(textView->document()->findBlockByNumber(2).text(), QStringLiteral("value_2 = (2)#"));
    EXPECT_EQ(textView->textCursor().blockNumber(), 2);
}

TEST(ProjectWindowLargeFile, KeysThatReachForTheEndWaitForTheWholeText) {
    const QByteArray bytes = largeFile();
    // Each key sequence that needs a file still loading gets a file of its own, since waiting for
    // one case to finish leaves its file fully loaded.
    ProjectWindow project({{QStringLiteral("main.py"), "m\n"},
                           {QStringLiteral("big.py"), bytes},
                           {QStringLiteral("big2.py"), bytes},
                           {QStringLiteral("big3.py"), bytes}});
    ASSERT_TRUE(project.open());
    KVMainWindowController* window = project.controller;
    LXViewController* editor = openAtTheStart(project, QStringLiteral("big.py"));
    ASSERT_TRUE(editor && editor->isLoadingText());
    LXTextView* textView = editor->textView();
    {
        SCOPED_TRACE("Ctrl+End, then a key typed there");
        QTest::keyClick(textView, Qt::Key_End, Qt::ControlModifier);
        EXPECT_EQ(textView->selectedRange().location, 0u) << "not at the end of what has come in";
        QTest::keyClicks(textView, QStringLiteral("# end"));
        QTRY_VERIFY_WITH_TIMEOUT(!editor->isLoadingText(), kWait);
        // The caret is on the file's last line, in view, after what was typed there.
        const QTextCursor caret = textView->textCursor();
        // Blocks count from 0, so number kLines is the empty line after the final line feed, and
        // the typed text is all it holds.
        EXPECT_EQ(caret.blockNumber(), kLines);
        EXPECT_EQ(caret.block().text(), QStringLiteral("# end"));
        EXPECT_TRUE(caret.atEnd());
        EXPECT_TRUE(textView->isRangeInView(textView->selectedRange()));
        EXPECT_EQ(editor->sourceString(), QString::fromUtf8(bytes) + QStringLiteral("# end"));
    }
    {
        SCOPED_TRACE("Ctrl+Shift+End and Select All");
        LXViewController* again =
            project.editorAt(addTab(window, project.sourcePath(QStringLiteral("big2.py"))));
        ASSERT_TRUE(again && again->isLoadingText());
        // Moves off the first line so that the selection's start differs from 0. Otherwise the
        // result would look the same as Select All.
        QTest::keyClick(again->textView(), Qt::Key_Down);
        QTest::keyClick(again->textView(), Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_VERIFY_WITH_TIMEOUT(!again->isLoadingText(), kWait);
        const platform::Range toEnd = again->textView()->selectedRange();
        const std::uint64_t length = again->textView()->textLength();
        EXPECT_EQ(toEnd.location + toEnd.length, length) << "the selection reaches the whole text's end";
        // The start must stay where Down left it. "value_0 = (0)" is 13 characters and its line
        // feed is at index 13, so the second line begins at 14.
        EXPECT_EQ(toEnd.location, std::uint64_t(QString::fromUtf8(bytes).indexOf(u'\n') + 1));

        LXViewController* third =
            project.editorAt(addTab(window, project.sourcePath(QStringLiteral("big3.py"))));
        ASSERT_TRUE(third && third->isLoadingText());
        QTest::keyClick(third->textView(), Qt::Key_A, Qt::ControlModifier);
        QTRY_VERIFY_WITH_TIMEOUT(!third->isLoadingText(), kWait);
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments. The length is read after loading, so a selection of only the first part would
        // not match.
        EXPECT_EQ(third->textView()->selectedRange(), (platform::Range{0, third->textView()->textLength()}));
    }
}
