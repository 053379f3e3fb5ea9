// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// What typing into a source tab leaves in its file: exactly the keys typed.
#include "tests/workspace/window/ProjectWindowFixture.h"

#include "editor/textview/LXTextView.h"
#include "editor/viewcontroller/LXViewController.h"

#include <QTest>

#include <gtest/gtest.h>

using korvane::testing::ProjectWindow;

// Brackets typed in a comment and in code, each closed by hand: the closers inserted after the
// openers are stepped over in code and never inserted in a comment, so nothing is left behind
// at the line's end or carried to the next line by Return.
TEST(KVMainWindowControllerTyping, BracketsTypedInACommentOrInCodeLeaveExactlyWhatWasTyped) {
    ProjectWindow project({{QStringLiteral("main.py"), "x = 1\n"}}, {QStringLiteral("main.py")});
    ASSERT_TRUE(project.open());
    LXTextView* view = project.editorAt(0)->textView();
    view->setFocus();
    view->setSelectedRange({std::uint64_t(view->string().size()), 0});
    const char* lines[] = {
        "# call f(x) and [y] and {z} here",
        "    # nested (a [b {c}]) and 'quoted (d)'",
        "y = g(f(x), [y], {z})  # and (w)",
    };
    QString expected = QStringLiteral("x = 1\n");
    for (const char* line : lines) {
        QTest::keyClicks(view, QString::fromUtf8(line));
        QCoreApplication::processEvents();
        QTest::keyClick(view, Qt::Key_Return);
        // Return keeps an indented line's indentation on the next one: the next line is typed
        // from its start.
        const std::uint64_t caret = view->selectedRange().location;
        const std::uint64_t lineStart = view->lineStartOfIndex(caret);
        if (caret > lineStart) {
            view->setSelectedRange({lineStart, caret - lineStart});
            QTest::keyClick(view, Qt::Key_Backspace);
        }
        expected += QString::fromUtf8(line) + u'\n';
        ASSERT_EQ(view->string(), expected) << line;
    }
    project.document->saveDocument([](const platform::Result<void>&) {});
    EXPECT_EQ(ProjectWindow::readFile(project.sourcePath(QStringLiteral("main.py"))), expected.toUtf8());
}
