// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// What the user sees of a file's unsaved changes: the mark in its tab and in the window title,
// through typing, undo, redo and saving, and the close question that follows from it.
#include "tests/workspace/window/ProjectWindowFixture.h"

#include "editor/gutter/LXGutterView.h"
#include "platform/Presenter.h"
#include "toolkit/tabs/WTTabListItem.h"
#include "toolkit/tabs/WTTabsListView.h"
#include "toolkit/tabs/WTTabsListViewController.h"

#include <QTest>

#include <gtest/gtest.h>

using korvane::testing::ProjectWindow;

namespace {

// The window title as the window manager shows it.
QString shownWindowTitle(KVMainWindowController* controller) {
    const QWidget* window = controller->window();
    return window->windowTitle().replace(QStringLiteral("[*]"),
                                         window->isWindowModified() ? QStringLiteral("*") : QString());
}

// The title the strip draws for the tab at `index`.
QString shownTabTitle(KVMainWindowController* controller, std::uint64_t index) {
    WTTabsListViewController* strip = controller->tabsListViewController();
    auto* item = strip && strip->listView()
                     ? qobject_cast<WTTabListItem*>(strip->listView()->itemAtIndex(index))
                     : nullptr;
    return item ? item->shownTitle() : QStringLiteral("<no tab>");
}

class EditedMark : public ::testing::Test {
protected:
    ProjectWindow project{{{QStringLiteral("main.py"), "m = 1\n"}, {QStringLiteral("lib.py"), "l = 2\n"}},
                          {QStringLiteral("main.py"), QStringLiteral("lib.py")}};

    void SetUp() override { ASSERT_TRUE(project.open()); }

    QString shownTitle() const { return shownWindowTitle(project.controller); }
    QString tabTitle(std::uint64_t index) const { return shownTabTitle(project.controller, index); }
    LXTextView* mainView() const { return project.editorAt(0)->textView(); }
    // Keys as the user presses them, each in a turn of its own (an undo step each).
    void type(const QString& text) {
        LXTextView* view = mainView();
        view->setSelectedRange({std::uint64_t(view->string().size()), 0});
        QTest::keyClicks(view, text);
        QCoreApplication::processEvents();
    }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers) {
        QTest::keyClick(mainView(), key, modifiers);
        QCoreApplication::processEvents();
    }
    void undo() { press(Qt::Key_Z, Qt::ControlModifier); }
    void redo() { press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier); }
    void expectEdited(bool edited) {
        EXPECT_EQ(shownTitle(), edited ? QStringLiteral("Project.korvane — main.py*")
                                       : QStringLiteral("Project.korvane — main.py"));
        EXPECT_EQ(tabTitle(0), edited ? QStringLiteral("*main.py") : QStringLiteral("main.py"));
        EXPECT_EQ(tabTitle(1), QStringLiteral("lib.py"));
        EXPECT_EQ(project.controller->unsavedItemNames(),
                  edited ? QStringList{QStringLiteral("main.py")} : QStringList());
    }
};

} // namespace

TEST_F(EditedMark, TypingMarksTheTabAndTheTitleAndUndoingBackToTheTextOnDiskClearsThem) {
    expectEdited(false);
    type(QStringLiteral("x"));
    expectEdited(true);
    undo();
    EXPECT_EQ(mainView()->string(), QStringLiteral("m = 1\n"));
    expectEdited(false);
    redo();
    expectEdited(true);

    // Saved: the mark goes, and undo and redo come back to the saved text, not the first one.
    project.document->saveDocument([](const platform::Result<void>&) {});
    ASSERT_EQ(ProjectWindow::readFile(project.sourcePath(QStringLiteral("main.py"))), QByteArray("m = 1\nx"));
    expectEdited(false);
    type(QStringLiteral("y"));
    expectEdited(true);
    undo();
    expectEdited(false);
    undo();
    EXPECT_EQ(mainView()->string(), QStringLiteral("m = 1\n"));
    expectEdited(true);
    redo();
    expectEdited(false);

    // Typed after undoing past the saved text: that text cannot come back by redo, and a text
    // of the same length in its place is no saved one.
    undo();
    type(QStringLiteral("z"));
    EXPECT_EQ(mainView()->string(), QStringLiteral("m = 1\nz"));
    expectEdited(true);
    undo();
    expectEdited(true);
    redo();
    expectEdited(true);

    // Another tab selected: the title names it without a mark; the edited file's tab keeps it.
    project.controller->setSelectedTabIndex(1);
    EXPECT_EQ(shownTitle(), QStringLiteral("Project.korvane — lib.py"));
    EXPECT_EQ(tabTitle(0), QStringLiteral("*main.py"));
    EXPECT_EQ(tabTitle(1), QStringLiteral("lib.py"));
}

// The close question follows the mark: a file undone back to its text on disk is not asked about.
TEST_F(EditedMark, AFileUndoneBackToItsTextClosesWithoutAQuestion) {
    type(QStringLiteral("print('more')"));
    undo();
    expectEdited(false);
    platform::ScopedRecordingPresenter presenter;
    project.controller->performClose();
    QCoreApplication::processEvents();
    EXPECT_TRUE(presenter->alerts.empty()) << presenter->messageTexts().join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(project.controller->window()->isVisible());
    EXPECT_EQ(ProjectWindow::readFile(project.sourcePath(QStringLiteral("main.py"))), QByteArray("m = 1\n"));
}

// The mark means that a tab's text differs from its file: another tab's edit and a change of the
// project alone (a breakpoint set or taken away) leave the selected tab's title clear.
TEST_F(EditedMark, TheMarkNamesOnlyATabWhoseOwnTextDiffersFromItsFile) {
    const auto clickGutterLine = [this](std::uint64_t tab, quint64 line) {
        LXViewController* editor = project.editorAt(tab);
        editor->renderGutterNow();
        const std::optional<QRectF> rect = editor->gutterView()->rectForLineNumber(line);
        ASSERT_TRUE(rect);
        QTest::mouseClick(editor->gutterView(), Qt::LeftButton, {}, rect->center().toPoint());
        QCoreApplication::processEvents();
    };
    type(QStringLiteral("x"));
    project.controller->setSelectedTabIndex(1);
    QCoreApplication::processEvents();
    EXPECT_EQ(shownTitle(), QStringLiteral("Project.korvane — lib.py"));
    EXPECT_EQ(tabTitle(0), QStringLiteral("*main.py"));
    EXPECT_EQ(tabTitle(1), QStringLiteral("lib.py"));

    // A breakpoint set in the clean file, and taken away again.
    clickGutterLine(1, 1);
    ASSERT_TRUE(project.document->isDocumentEdited()) << "the project changed";
    EXPECT_EQ(shownTitle(), QStringLiteral("Project.korvane — lib.py"));
    EXPECT_EQ(tabTitle(1), QStringLiteral("lib.py"));
    clickGutterLine(1, 1);
    EXPECT_EQ(shownTitle(), QStringLiteral("Project.korvane — lib.py"));

    // Back in the edited file the mark is there; once it is saved a breakpoint brings none.
    project.controller->setSelectedTabIndex(0);
    QCoreApplication::processEvents();
    EXPECT_EQ(shownTitle(), QStringLiteral("Project.korvane — main.py*"));
    project.document->saveDocument([](const platform::Result<void>&) {});
    expectEdited(false);
    clickGutterLine(0, 1);
    expectEdited(false);
}

// Files of one name in different folders: their tabs and the window title say which folder each
// is in, with as many of its last folders as tell it from the others; the tab of a file whose
// name no other tab shares stays its name alone, and so does one left alone by a close.
TEST(TabTitles, TabsOfFilesOfOneNameSayTheirFolders) {
    ProjectWindow project({{QStringLiteral("main.py"), "m\n"},
                           {QStringLiteral("pkg1/util.py"), "1\n"},
                           {QStringLiteral("pkg2/util.py"), "2\n"},
                           {QStringLiteral("a/x/util.py"), "3\n"}});
    ASSERT_TRUE(project.open());
    KVMainWindowController* window = project.controller;
    const std::uint64_t one =
        korvane::testing::addTab(window, project.sourcePath(QStringLiteral("pkg1/util.py")));
    QCoreApplication::processEvents();
    EXPECT_EQ(shownTabTitle(window, one), QStringLiteral("util.py"));
    const std::uint64_t two =
        korvane::testing::addTab(window, project.sourcePath(QStringLiteral("pkg2/util.py")));
    QCoreApplication::processEvents();
    EXPECT_EQ(shownTabTitle(window, 0), QStringLiteral("main.py"));
    EXPECT_EQ(shownTabTitle(window, one), QStringLiteral("util.py — pkg1"));
    EXPECT_EQ(shownTabTitle(window, two), QStringLiteral("util.py — pkg2"));
    EXPECT_EQ(shownWindowTitle(window), QStringLiteral("Project.korvane — util.py — pkg2"));
    // The saved tab keeps the file's name.
    EXPECT_EQ(window->tabModelAtIndex(two)->title(), QStringLiteral("util.py"));

    // Two tabs of one file are one file: nothing to tell apart.
    const std::uint64_t again =
        korvane::testing::addTab(window, project.sourcePath(QStringLiteral("pkg2/util.py")));
    EXPECT_EQ(shownTabTitle(window, again), QStringLiteral("util.py — pkg2"));
    const std::uint64_t deep =
        korvane::testing::addTab(window, project.sourcePath(QStringLiteral("a/x/util.py")));
    QCoreApplication::processEvents();
    EXPECT_EQ(shownTabTitle(window, deep), QStringLiteral("util.py — x"));

    // Edited: the mark stands before the title as before.
    window->setSelectedTabIndex(one);
    korvane::testing::typeAtEnd(project.editorAt(one), QStringLiteral("#\n"));
    QCoreApplication::processEvents();
    EXPECT_EQ(shownTabTitle(window, one), QStringLiteral("*util.py — pkg1"));
    EXPECT_EQ(shownWindowTitle(window), QStringLiteral("Project.korvane — util.py — pkg1*"));

    // Left alone, a tab is its name again.
    for (std::uint64_t index = window->numberOfTabs(); index-- > 0;) {
        if (index != 0 && index != one)
            window->removeTabModelAtIndex(index);
    }
    QCoreApplication::processEvents();
    ASSERT_EQ(window->numberOfTabs(), 2u);
    EXPECT_EQ(shownTabTitle(window, 1), QStringLiteral("*util.py"));
    EXPECT_EQ(shownWindowTitle(window), QStringLiteral("Project.korvane — util.py*"));
}
