// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// The file navigator's commands and clicks: what opens, what is made, renamed, moved, copied or
// deleted on disk, what the window hears, and which folders stay open.
#include "tests/workspace/filesystem/NavigatorFixture.h"

#include "tests/harness/SmallDisk.h"

#include "workspace/filesystem/KVFilesystemTrash.h"
#include "workspace/filesystem/KVNavigatorOutlineView.h"

#include <QApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

using korvane::testing::FakeWindow;
using korvane::testing::fileText;
using korvane::testing::KVFilesystemViewControllerTest;
using korvane::testing::touch;

// A folder counts as inside itself, and a trailing slash on either side makes no difference.
// /p/src2 begins with the same letters as /p/src but is another component, and /p/src/../x really
// means /p/x, so both are outside.
TEST(KVPathIsInsideFolder, ComparesWholePathComponents) {
    const struct {
        const char* path;
        const char* folder;
        bool inside;
    } cases[] = {
        {"/p/src", "/p/src", true},         {"/p/src/a.py", "/p/src", true},  {"/p/src/", "/p/src", true},
        {"/p/src2/a.py", "/p/src", false},  {"/p/src/../x", "/p/src", false}, {"/p", "/p/src", false},
        {"relative/a.py", "/p/src", false}, {"/p/src/a.py", "/p/src/", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KVPathIsInsideFolder(QString::fromLatin1(c.path), QString::fromLatin1(c.folder)), c.inside)
            << c.path;
}

// The recording window lists what it is told. Comparing the whole list checks the order of the
// reports and also that nothing else was reported.
TEST_F(KVFilesystemViewControllerTest, SelectingAFileOrTheProjectRowActivatesItAndAFolderOnlySelects) {
    EXPECT_EQ(controller.model()->data(controller.model()->indexForItem(controller.sourceDirItem()),
                                       Qt::DisplayRole),
              QStringLiteral("Demo"));
    // The folder is selected between the two rows that do report, so a stray report for it would
    // show up in the middle of the list.
    select(item("util.py"));
    select(item("pkg"));
    select(controller.sourceDirItem());
    EXPECT_EQ(window.calls, (QStringList{QStringLiteral("activate ") + at("util.py"),
                                         QStringLiteral("activate korvane://Project Settings")}));

    // Showing a file from the window selects its row without reporting back.
    window.calls.clear();
    controller.selectItemAtPath(at("pkg/mod.py"));
    EXPECT_EQ(controller.selectedFilesystemItem(), item("pkg/mod.py"));
    EXPECT_TRUE(window.calls.isEmpty());
}

// The steps build on one another: each relies on the selection and the keyboard focus that the
// step before it left. Reordering them changes what a click means, because a click on a selected
// row in a focused outline starts a rename.
TEST_F(KVFilesystemViewControllerTest, ADoubleClickOpensAFileWithoutRenamingItAndASlowClickRenames) {
    auto* outline = qobject_cast<KVNavigatorOutlineView*>(controller.outlineView());
    // The pending state is asked of the navigator's own outline class, so the plain tree view
    // pointer is not enough.
    ASSERT_NE(outline, nullptr);
    QWidget* top = controller.view()->window();
    // A second widget that can hold the keyboard. It is owned by `top` and is not a child of the
    // viewport, so `renaming` does not mistake it for a rename field.
    auto* elsewhere = new QLineEdit(top);
    top->resize(300, 400);
    top->show();
    top->activateWindow();
    // hasFocus() is true only in the active window, so the focus steps mean nothing until the
    // window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(top));
    // Looked up anew on each use, because a reload resets the model and makes earlier indexes
    // invalid.
    const auto indexOf = [&](const char* name) { return controller.model()->indexForItem(item(name)); };
    const auto centre = [&](const char* name) { return outline->visualRect(indexOf(name)).center(); };
    // The rename field is a line edit inside the viewport, so its presence tells whether a rename
    // is under way.
    const auto renaming = [&] { return outline->viewport()->findChild<QLineEdit*>() != nullptr; };
    // As the window system delivers one: a click, then the second press as a double click. The
    // window's opening of a file in between lists the folder again, so the tree view takes the
    // double click for a press of its own; a folder opens nothing.
    const auto doubleClick = [&](const char* name) {
        QTest::mouseClick(outline->viewport(), Qt::LeftButton, {}, centre(name));
        // The reload comes between the two presses for files alone, in line with what opening one
        // does in the window. A folder keeps its model, so its second press arrives as a true
        // double click.
        if (item(name)->isLeaf())
            controller.reloadData();
        QTest::mouseDClick(outline->viewport(), Qt::LeftButton, {}, centre(name));
        QTest::mouseRelease(outline->viewport(), Qt::LeftButton, {}, centre(name));
    };

    // A double click on a row not yet selected opens the file and edits nothing; nor does a
    // double click on the row already selected.
    outline->setFocus(Qt::OtherFocusReason);
    // The first pass leaves util.py selected, which is what makes the second pass the case of a
    // row already selected.
    for (int i = 0; i < 2; ++i) {
        doubleClick("util.py");
        EXPECT_TRUE(window.calls.contains(QStringLiteral("activate ") + at("util.py")));
        EXPECT_FALSE(outline->isRenamePending()) << i;
        EXPECT_FALSE(renaming()) << i;
    }

    // The first click into the navigator, on the row selected for the shown file, only takes
    // the keyboard.
    elsewhere->setFocus(Qt::OtherFocusReason);
    // Without this the next click would not be the first one into the navigator, and the check
    // after it would test something else.
    ASSERT_TRUE(elsewhere->hasFocus());
    QTest::mouseClick(outline->viewport(), Qt::LeftButton, {}, centre("util.py"));
    EXPECT_FALSE(outline->isRenamePending());

    // A further single click on it renames, once the double-click time has passed.
    QTest::mouseClick(outline->viewport(), Qt::LeftButton, {}, centre("util.py"));
    // The pending state is set at once by the click, while the field itself appears later. That is
    // why the next line waits and this one does not.
    EXPECT_TRUE(outline->isRenamePending());
    // Ten seconds is a limit, not a delay: the wait ends as soon as the field is there.
    QTRY_VERIFY_WITH_TIMEOUT(renaming(), 10000);
    auto* editor = outline->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), QStringLiteral("util.py"));
    // Escape gives up the edit, so util.py must still be on disk under its old name.
    QTest::keyClick(editor, Qt::Key_Escape);
    // Removal of the field may need the event loop, so its absence is waited for as well.
    QTRY_VERIFY_WITH_TIMEOUT(!renaming(), 10000);
    EXPECT_TRUE(QFileInfo::exists(at("util.py")));

    // A slow click whose rename has not begun when the keys go elsewhere (Run gives them to
    // the console) renames nothing: the field never comes to take them back.
    outline->setFocus(Qt::OtherFocusReason);
    // The outline already has the keyboard here, so unlike the first click from elsewhere this one
    // does start a rename.
    QTest::mouseClick(outline->viewport(), Qt::LeftButton, {}, centre("util.py"));
    ASSERT_TRUE(outline->isRenamePending());
    elsewhere->setFocus(Qt::OtherFocusReason);
    // Checked without any waiting: the change of focus itself must cancel the rename, before its
    // delay can run out.
    EXPECT_FALSE(outline->isRenamePending());
    EXPECT_TRUE(elsewhere->hasFocus());
    EXPECT_FALSE(renaming());

    // A double click on a folder opens or closes it and renames nothing.
    const bool wasExpanded = outline->isExpanded(indexOf("pkg"));
    doubleClick("pkg");
    EXPECT_NE(outline->isExpanded(indexOf("pkg")), wasExpanded);
    EXPECT_FALSE(outline->isRenamePending());
    EXPECT_FALSE(renaming());
    top->hide();
}

// The press and the move are sent separately so that the button stays down in between. Counting
// model resets shows whether the window's answer to the press disturbed the tree in the middle of
// the drag.
TEST_F(KVFilesystemViewControllerTest, DraggingAFileOpensOnlyThatFileAndStartsADrag) {
    // The window returns the navigator to the source folder whenever it opens a file.
    struct ReturningWindow : FakeWindow {
        // Not owned. It has to be set before this window becomes the delegate, because the
        // callback uses it without a check.
        KVFilesystemViewController* navigator = nullptr;
        QString source;
        void filesystemViewControllerDidActivateItemAtPath(KVFilesystemViewController* c,
                                                           const QString& path) override {
            // The base class records the call first, so the list of calls is complete even though
            // the navigator is changed next.
            FakeWindow::filesystemViewControllerDidActivateItemAtPath(c, path);
            // This asks for the folder that is already shown. It must not list the folder again,
            // since a reset would drop the row being dragged.
            navigator->changeDir(source);
        }
    } returning;
    returning.projectFile = window.projectFile;
    returning.navigator = &controller;
    returning.source = src;
    controller.setDelegate(&returning);
    auto* outline = controller.outlineView();
    QWidget* top = controller.view()->window();
    top->resize(300, 400);
    top->show();
    // Made after the window is shown, so resets from setting up are not counted.
    QSignalSpy resets(controller.model(), &QAbstractItemModel::modelReset);

    const QPoint from = outline->visualRect(controller.model()->indexForItem(item("util.py"))).center();
    const QPoint over = outline->visualRect(controller.model()->indexForItem(item("main.py"))).center();
    // A move shorter than Qt's drag distance is not a drag, and the test would then pass without
    // having started one.
    ASSERT_GT((over - from).manhattanLength(), QApplication::startDragDistance());
    QTest::mousePress(outline->viewport(), Qt::LeftButton, {}, from);
    QTest::mouseMove(outline->viewport(), over);
    // The press opened util.py; moving on with the button down is a drag, not a sweep that
    // opens every file it passes.
    EXPECT_EQ(resets.count(), 0);
    // The pointer is over main.py by now, yet the selection must still be on the row where the
    // press happened.
    EXPECT_EQ(controller.selectedFilesystemItem(), item("util.py"));
    // A sweeping selection would have added an activation of main.py to this list.
    EXPECT_EQ(returning.calls, QStringList{QStringLiteral("activate ") + at("util.py")});
    QTest::mouseRelease(outline->viewport(), Qt::LeftButton, {}, over);

    // Another folder and back lists the source folder again.
    controller.changeDir(at("pkg"));
    controller.changeDir(src);
    // Two changes to a different folder give two resets. The request for the same folder during
    // the press added none.
    EXPECT_EQ(resets.count(), 2);
    // `returning` is a local and is destroyed before the controller, so it must not remain the
    // delegate.
    controller.setDelegate(&window);
    top->hide();
}

// The first folder has no number and the later ones count from 1, so three passes give the three
// names listed below.
TEST_F(KVFilesystemViewControllerTest, NewFoldersAreNumberedAndArePythonPackages) {
    // Each new folder starts selected for renaming; with the selection cleared the next one goes
    // beside it.
    for (int i = 0; i < 3; ++i) {
        controller.outlineView()->clearSelection();
        controller.menuNewFolder();
    }
    for (const char* name : {"Untitled Folder", "Untitled Folder 1", "Untitled Folder 2"}) {
        EXPECT_TRUE(QFileInfo(at(name)).isDir()) << name;
        // The __init__.py file is what makes the folder a regular Python package.
        EXPECT_TRUE(QFileInfo::exists(at(name) + QStringLiteral("/__init__.py"))) << name;
    }
    // With a file selected, the new folder goes beside it.
    controller.selectItemAtPath(at("pkg/mod.py"));
    // Numbering looks at the folder that receives the new one: pkg has no Untitled Folder yet, so
    // the name comes without a number although src already holds three.
    controller.menuNewFolder();
    EXPECT_TRUE(QFileInfo(at("pkg/Untitled Folder")).isDir());
}

// The refused names run first and must leave util.py in place for the one that is accepted. Of all
// of them just the clash with main.py raises an alert.
TEST_F(KVFilesystemViewControllerTest, RenameTakesOnlyPlainNamesInsideTheCurrentFolder) {
    const struct {
        QString name;
        bool accepted;
    } cases[] = {
        {QString(), false},
        {QStringLiteral("a/b.py"), false},
        {QStringLiteral(".."), false},
        {QStringLiteral("."), false},
        {QStringLiteral("main.py"), false}, // name clash
        {QStringLiteral("tools.py"), true},
    };
    for (const auto& c : cases) {
        // The item is fetched anew in each pass, by whichever name is on disk. A case added after
        // the accepted one would therefore still find its target.
        KVFilesystemItemRef target = controller.sourceDirItem()->descendantAtFullPath(
            QFileInfo::exists(at("util.py")) ? at("util.py") : at("tools.py"));
        ASSERT_NE(target, nullptr);
        EXPECT_EQ(controller.renameItem(target.get(), c.name), c.accepted) << c.name.toStdString();
    }
    EXPECT_TRUE(QFileInfo::exists(at("tools.py")));
    EXPECT_FALSE(QFileInfo::exists(at("util.py")));
    EXPECT_TRUE(window.calls.contains(QStringLiteral("didMove ") + at("util.py") + QStringLiteral(" ") +
                                      at("tools.py")));
    // The alert may be shown after renameItem() has returned, so it is waited for. A count of
    // exactly one also means that the empty name, the slash and the dot names were refused without
    // an alert.
    QTRY_VERIFY_WITH_TIMEOUT(presenter->alerts.size() == 1, 10000);
    EXPECT_EQ(presenter->alerts[0].alert.messageText, QStringLiteral("File already exists."));
    EXPECT_EQ(
        presenter->alerts[0].alert.informativeText,
        QStringLiteral("“util.py” couldn’t be renamed to “main.py” because an item with that name already "
                       "exists in “src”."));

    // The project row and the project file are not offered for renaming.
    EXPECT_FALSE(controller.outlineViewShouldEditItem(controller.sourceDirItem().get(), false));
    EXPECT_FALSE(controller.outlineViewShouldEditItem(
        KVFilesystemItem::itemWithFullPath(window.projectFile).get(), false));
    // A double click on a folder toggles it instead.
    EXPECT_FALSE(controller.outlineViewShouldEditItem(item("pkg").get(), true));

    // With the current folder elsewhere, items of the source tree are refused silently.
    controller.changeDir(at("pkg"));
    // main.py lies in src, the parent of the folder now shown, so even a plain and unused name is
    // refused.
    EXPECT_FALSE(controller.renameItem(item("main.py").get(), QStringLiteral("renamed.py")));
    EXPECT_TRUE(QFileInfo::exists(at("main.py")));
}

// The renamed row stays selected under its new name, also when only the case of a letter changes.
TEST_F(KVFilesystemViewControllerTest, TheRenamedRowStaysSelected) {
    // A plain rename, one that changes just the case of a letter, and a folder. Each uses an entry
    // of its own, so the cases do not depend on one another.
    const struct {
        const char* from;
        const char* to;
    } cases[] = {
        {"util.py", "tools.py"},
        {"main.py", "Main.py"},
        {"pkg", "pack"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        const KVFilesystemItemRef target = item(c.from);
        ASSERT_NE(target, nullptr);
        select(target);
        // The tree is read again once the rename's editor is done with it.
        QSignalSpy reread(controller.model(), &QAbstractItemModel::modelReset);
        // The spy has to exist before this call so that it is connected when the tree is read
        // again.
        ASSERT_TRUE(controller.renameItem(target.get(), QString::fromLatin1(c.to)));
        EXPECT_TRUE(QFileInfo::exists(at(c.to)));
        // The listing is searched for the exact spelling. On a disk that ignores case, asking
        // whether main.py exists would still say yes after the rename to Main.py.
        EXPECT_FALSE(QDir(src).entryList().contains(QString::fromLatin1(c.from)));
        // wait() counts signals from the moment it is called, so this also demands that the reset
        // comes after renameItem() has returned.
        ASSERT_TRUE(reread.wait(10000));
        ASSERT_NE(controller.selectedFilesystemItem(), nullptr);
        EXPECT_EQ(QDir::cleanPath(controller.selectedFilesystemItem()->fullPath()), at(c.to));
        // The controller's selected item was checked above; this checks the view as well, namely
        // that the highlighted row shows the new name.
        const QModelIndex row = controller.outlineView()->selectionModel()->selectedRows().value(0);
        EXPECT_EQ(row.data().toString(), QString::fromLatin1(c.to));
    }
}

// Five requests are refused before two are accepted. The list of calls is compared after each
// group, so the refusals are shown to have told the window nothing.
TEST_F(KVFilesystemViewControllerTest, CopyAndMoveNeverLeaveTheCurrentFolder) {
    const QString outside = dir.filePath(QStringLiteral("src2/outside.py"));
    EXPECT_FALSE(controller.moveItem(at("util.py"), dir.filePath(QStringLiteral("src2/util.py"))));
    EXPECT_FALSE(controller.moveItem(outside, at("outside.py")));
    // The path begins with the source folder's own path, but its two steps up lead to util.py
    // beside src. A comparison of the uncleaned text would let it through.
    EXPECT_FALSE(controller.moveItem(at("util.py"), at("pkg/../../util.py")));
    EXPECT_FALSE(controller.moveItem(at("util.py"), at("util.py")));
    // A folder copied into itself would keep finding its own copy among the things still to copy.
    EXPECT_FALSE(controller.copyItem(at("pkg"), at("pkg/inner")));
    EXPECT_TRUE(QFileInfo::exists(at("util.py")));
    EXPECT_TRUE(QFileInfo::exists(outside));
    EXPECT_FALSE(QFileInfo::exists(at("pkg/inner")));
    // Not even a "will" notice may be sent, so the checks must come before the window is told.
    EXPECT_TRUE(window.calls.isEmpty());

    EXPECT_TRUE(controller.copyItem(at("pkg"), at("pkg2")));
    EXPECT_TRUE(QFileInfo::exists(at("pkg2/mod.py")));
    EXPECT_TRUE(controller.moveItem(at("util.py"), at("pkg/util.py")));
    // Each change is announced before it happens and confirmed after, the copy's pair before the
    // move's.
    EXPECT_EQ(
        window.calls,
        (QStringList{QStringLiteral("willCopy ") + at("pkg") + QStringLiteral(" ") + at("pkg2"),
                     QStringLiteral("didCopy ") + at("pkg") + QStringLiteral(" ") + at("pkg2"),
                     QStringLiteral("willMove ") + at("util.py") + QStringLiteral(" ") + at("pkg/util.py"),
                     QStringLiteral("didMove ") + at("util.py") + QStringLiteral(" ") + at("pkg/util.py")}));
}

TEST_F(KVFilesystemViewControllerTest, CopyingAFolderKeepsTheLinksInItAsLinks) {
    touch(at("lib/a.py"), "a");
    // The targets are relative to lib. "self" leads to lib itself, so a copy that followed links
    // would not come to an end, "gone.py" leads to nothing, and "up" leaves the folder.
    const struct {
        const char* name;
        const char* target;
    } links[] = {{"self", "."}, {"alias.py", "a.py"}, {"gone.py", "missing.py"}, {"up", "../pkg"}};
    for (const auto& link : links)
        ASSERT_TRUE(
            QFile::link(QString::fromLatin1(link.target), at("lib/") + QString::fromLatin1(link.name)));

    EXPECT_TRUE(controller.copyItem(at("lib"), at("lib copy")));
    EXPECT_EQ(fileText(at("lib copy/a.py")), QByteArray("a"));
    for (const auto& link : links) {
        const QString copied = at("lib copy/") + QString::fromLatin1(link.name);
        EXPECT_TRUE(QFileInfo(copied).isSymLink()) << link.name;
        // symLinkTarget() gives an absolute path, so the expected target is resolved from the copy
        // too. alias.py in the copy must lead to the copied a.py and not back to the one in lib.
        EXPECT_EQ(QFile::symLinkTarget(copied),
                  QFileInfo(at("lib copy/") + QString::fromLatin1(link.target)).absoluteFilePath())
            << link.name;
    }
    // The link in the original folder must have survived the copying as a link.
    EXPECT_TRUE(QFileInfo(at("lib/self")).isSymLink());
}

// One archive of three items, with a clash at the second, shows what happens before, at and after
// a failure. The later parts use the files that this partial move leaves behind.
TEST_F(KVFilesystemViewControllerTest, DragsWithMainPyAreRefusedAndDropsMoveUntilTheFirstClash) {
    // One main.py is enough to refuse the whole drag, even with util.py beside it.
    EXPECT_FALSE(KVFilesystemOutlineModel::canDragItems({item("util.py"), item("main.py")}));
    // The tree view starts no drag when the model gives it no data.
    EXPECT_EQ(controller.model()->mimeData({controller.model()->indexForItem(item("main.py"))}), nullptr);
    // mimeData() hands its result to the caller, so the pointer is held here to be deleted.
    std::unique_ptr<QMimeData> data(
        controller.model()->mimeData({controller.model()->indexForItem(item("util.py"))}));
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->hasFormat(QStringLiteral("KVFilesystemItem")));

    touch(at("b.py"), "b");
    touch(at("pkg/b.py"), "clash");
    touch(at("c.py"), "c");
    controller.reloadData();
    // b.py and c.py were just made on disk, so their items can be looked up only after the reload
    // above.
    const QByteArray archive = KVFilesystemItem::archiveItems({item("util.py"), item("b.py"), item("c.py")});
    // The result is false although util.py has already moved: the first item is not moved back
    // when the second one clashes, and the third is not tried.
    EXPECT_FALSE(controller.acceptDrop(archive, item("pkg").get(), false));
    EXPECT_TRUE(QFileInfo::exists(at("pkg/util.py")));
    EXPECT_TRUE(QFileInfo::exists(at("b.py")));
    EXPECT_TRUE(QFileInfo::exists(at("c.py")));
    QTRY_VERIFY_WITH_TIMEOUT(presenter->alerts.size() == 1, 10000);
    EXPECT_EQ(presenter->alerts[0].alert.informativeText,
              QStringLiteral(
                  "“b.py” couldn’t be moved to “pkg” because an item with the same name already exists."));

    // A copy that clashes says it was not copied.
    EXPECT_FALSE(
        controller.acceptDrop(KVFilesystemItem::archiveItems({item("b.py")}), item("pkg").get(), true));
    // The alerts are not cleared between the steps, so the count goes on from the first one.
    QTRY_VERIFY_WITH_TIMEOUT(presenter->alerts.size() == 2, 10000);
    EXPECT_EQ(presenter->alerts[1].alert.informativeText,
              QStringLiteral(
                  "“b.py” couldn’t be copied to “pkg” because an item with the same name already exists."));
    // The target still holds its own text, so neither the move nor the copy wrote over it.
    EXPECT_EQ(fileText(at("pkg/b.py")), QByteArray("clash"));

    // An Alt drop copies; a drop on a file is refused by the model.
    EXPECT_TRUE(
        controller.acceptDrop(KVFilesystemItem::archiveItems({item("c.py")}), item("pkg").get(), true));
    // The source is still there, which tells this copy from a move.
    EXPECT_TRUE(QFileInfo::exists(at("c.py")));
    EXPECT_TRUE(QFileInfo::exists(at("pkg/c.py")));
    QMimeData drop;
    drop.setData(QStringLiteral("KVFilesystemItem"), KVFilesystemItem::archiveItems({item("c.py")}));
    // Row and column -1 mean a drop on the given item itself and not between two rows. Here that
    // item is a file, which cannot take anything in.
    EXPECT_FALSE(controller.model()->canDropMimeData(&drop, Qt::MoveAction, -1, -1,
                                                     controller.model()->indexForItem(item("main.py"))));
}

// The question before a file with unsaved text in the window goes says that the text goes too.
TEST_F(KVFilesystemViewControllerTest, DeletingAFileWithUnsavedTextSaysTheTextGoesWithIt) {
    touch(at("pkg/sub/deep.py"));
    touch(at("clean/a.py"));
    controller.reloadData();
    controller.outlineView()->expand(controller.model()->indexForItem(item("pkg")));
    // One unsaved file at the top and one two levels down. The deep one counts for pkg/sub and for
    // pkg above it, but not for its neighbour pkg/mod.py.
    window.unsaved = {at("util.py"), at("pkg/sub/deep.py")};
    const QString fileNote = QStringLiteral("Its unsaved changes in Korvane are lost with it.");
    const QString folderNote =
        QStringLiteral("The unsaved changes in Korvane of files in it are lost with them.");
    // An empty note means that neither sentence may appear in the question.
    const struct {
        const char* name;
        QString note;
    } cases[] = {
        {"util.py", fileNote},   {"pkg/mod.py", QString()}, {"pkg", folderNote},
        {"pkg/sub", folderNote}, {"clean", QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared in each pass, so that the first alert in the list belongs to the current case.
        presenter->alerts.clear();
        ASSERT_NE(item(c.name), nullptr);
        select(item(c.name));
        // The answer is queued before the command because the question is asked and answered while
        // menuDelete() runs. Cancelling keeps the files for the cases that follow.
        presenter->answers.push_back(platform::AlertFirstButtonReturn); // Cancel
        controller.menuDelete();
        ASSERT_EQ(presenter->alerts.size(), 1u);
        const QString& text = presenter->alerts[0].alert.informativeText;
        // Each sentence is checked both ways. For util.py the file's sentence must be there and
        // the folder's must not, so a question that showed both would fail.
        EXPECT_EQ(text.contains(fileNote), c.note == fileNote) << text.toStdString();
        EXPECT_EQ(text.contains(folderNote), c.note == folderNote) << text.toStdString();
        EXPECT_TRUE(QFileInfo::exists(at(c.name)));
    }
}

// The steps delete for real and in sequence, so each works on the tree the one before it left: a
// cancelled question, a folder's last file, a file among others, a folder and a file that is
// already gone.
TEST_F(KVFilesystemViewControllerTest, DeleteAsksFirstMovesToTheTrashAndReportsTheNextFile) {
    touch(at("zz.py"));
    controller.reloadData();
    select(item("pkg/mod.py"));
    presenter->answers.push_back(platform::AlertFirstButtonReturn); // Cancel
    controller.menuDelete();
    ASSERT_EQ(presenter->alerts.size(), 1u);
    EXPECT_EQ(presenter->alerts[0].alert.messageText, QStringLiteral("Delete “mod.py”?"));
    // Cancel is the first button, so the queued first-button answer above is the one that keeps
    // the file.
    EXPECT_EQ(presenter->alerts[0].alert.buttons[0].title, QStringLiteral("Cancel"));
    EXPECT_TRUE(QFileInfo::exists(at("pkg/mod.py")));

    // The last file of a folder: reported with no next file, as nothing else is a file there.
    window.calls.clear();
    // mod.py is still selected after the cancelled question, so the command can be given again
    // without selecting it.
    presenter->answers.push_back(platform::AlertSecondButtonReturn);
    controller.menuDelete();
    EXPECT_FALSE(QFileInfo::exists(at("pkg/mod.py")));
    // The text ends right after the arrow, which is how the record shows an empty next path.
    EXPECT_EQ(window.calls.filter(QStringLiteral("delete ")),
              QStringList{QStringLiteral("delete ") + at("pkg/mod.py") + QStringLiteral(" -> ")});
    // The trash is looked for under the home folder and also where the platform keeps application
    // data, since the environment can move the latter. The pattern mod*.py also accepts a name
    // altered because mod.py was already taken there.
    const QString trash = QDir::homePath() + QStringLiteral("/.local/share/Trash/files/mod.py");
    EXPECT_TRUE(QFileInfo::exists(trash) ||
                !QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                      QStringLiteral("/Trash/files"))
                     .entryList({QStringLiteral("mod*.py")})
                     .isEmpty());

    // A file among others: the row that takes its place is reported.
    const KVFilesystemItemList& children = controller.sourceDirItem()->children();
    // Looks for a file directly followed by another file, so that one can take its place. The loop
    // does not stop at the first pair and so ends with the last one.
    KVFilesystemItemRef victim;
    for (qsizetype i = 0; i + 1 < children.size(); ++i)
        if (children[i]->isLeaf() && children[i + 1]->isLeaf())
            victim = children[i];
    ASSERT_NE(victim, nullptr);
    // The path is kept as text because the checks that need it come after the deletion.
    const QString victimPath = victim->fullPath();
    select(victim);
    window.calls.clear();
    presenter->answers.push_back(platform::AlertSecondButtonReturn);
    controller.menuDelete();
    EXPECT_FALSE(QFileInfo::exists(victimPath));
    // Exactly one report: the deletion must not be told twice.
    ASSERT_EQ(window.calls.filter(QStringLiteral("delete ")).size(), 1);
    EXPECT_TRUE(
        window.calls.filter(QStringLiteral("delete "))[0].startsWith(QStringLiteral("delete ") + victimPath));

    // A folder is reported too.
    select(item("pkg"));
    window.calls.clear();
    presenter->answers.push_back(platform::AlertSecondButtonReturn);
    controller.menuDelete();
    EXPECT_FALSE(QFileInfo::exists(at("pkg")));
    ASSERT_EQ(window.calls.filter(QStringLiteral("delete ")).size(), 1);
    EXPECT_TRUE(window.calls.filter(QStringLiteral("delete "))[0].startsWith(
        QStringLiteral("delete ") + at("pkg") + QStringLiteral(" -> ")));

    // A file that cannot go to the trash (it vanished behind the navigator's back) is not
    // reported: an alert says so.
    touch(at("keep.py"));
    controller.reloadData();
    select(item("keep.py"));
    // Removed from disk with no reload, so the row is still there and selected when the command
    // runs.
    ASSERT_TRUE(QFile::remove(at("keep.py")));
    window.calls.clear();
    const std::size_t alertsBefore = presenter->alerts.size();
    presenter->answers.push_back(platform::AlertSecondButtonReturn);
    controller.menuDelete();
    EXPECT_TRUE(window.calls.filter(QStringLiteral("delete ")).isEmpty());
    // Two more alerts: the question comes first and then the notice that the file could not be
    // moved.
    ASSERT_EQ(presenter->alerts.size(), alertsBefore + 2);
    EXPECT_EQ(presenter->alerts.back().alert.messageText,
              QStringLiteral("“keep.py” couldn’t be moved to the trash."));
    // The system's own reason closes the message, here the one for a missing file.
    EXPECT_TRUE(
        presenter->alerts.back().alert.informativeText.endsWith(QStringLiteral("No such file or directory")))
        << presenter->alerts.back().alert.informativeText.toStdString();
}

// On a read-only disk every change the navigator offers is refused aloud: an alert names the
// item and what was not done, with the system's reason; nothing changes on disk and the window
// hears of no change.
TEST_F(KVFilesystemViewControllerTest, EveryChangeOnAReadOnlyDiskIsRefusedAloud) {
    const QString disk = dir.filePath(QStringLiteral("disk"));
    korvane::testing::SmallDisk small(disk, 1 << 20);
    // The machine may not allow a disk to be mounted. The test is then skipped with the reason
    // given, instead of failing.
    if (!small.isMounted())
        GTEST_SKIP() << small.refusal().toStdString();
    const QString project = disk + QStringLiteral("/src");
    touch(project + QStringLiteral("/main.py"));
    touch(project + QStringLiteral("/util.py"), "util");
    touch(project + QStringLiteral("/pkg/mod.py"), "mod");
    // The files have to be written before this, as nothing can be added to the disk afterwards.
    ASSERT_TRUE(small.setReadOnly(true));
    KVFilesystemItem::clearCache();
    // A navigator of its own, rooted on the small disk, that reports to the fixture's window. It
    // is declared after `small` and is therefore destroyed before the disk.
    KVFilesystemViewController navigator;
    navigator.setDelegate(&window);
    navigator.changeDir(project);
    navigator.view();
    // Searches this navigator's own tree by a path below `project`, so the rows belong to the disk
    // under test and not to the fixture's source folder.
    const auto itemAt = [&](const char* name) {
        return navigator.sourceDirItem()->descendantAtFullPath(project + QLatin1Char('/') +
                                                               QLatin1String(name));
    };
    window.calls.clear();

    // `count` is the total since the start of the test and must match exactly, so an extra alert
    // from any step fails as a missing one does.
    const auto lastAlert = [&](std::size_t count) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return presenter->alerts.size() == count; }, 10000))
            << presenter->messageTexts().join(QLatin1Char('|')).toStdString();
        // After a failed wait there may be no alert at all, and back() on an empty list is
        // undefined. An empty alert lets the remaining checks fail in an ordinary way.
        return presenter->alerts.empty() ? platform::Alert{} : presenter->alerts.back().alert;
    };
    const QString reason = QStringLiteral("Read-only file system");

    EXPECT_FALSE(navigator.renameItem(itemAt("util.py").get(), QStringLiteral("tools.py")));
    platform::Alert alert = lastAlert(1);
    EXPECT_EQ(alert.messageText, QStringLiteral("“util.py” couldn’t be renamed."));
    EXPECT_TRUE(alert.informativeText.endsWith(reason)) << alert.informativeText.toStdString();

    EXPECT_FALSE(navigator.acceptDrop(KVFilesystemItem::archiveItems({itemAt("util.py")}),
                                      itemAt("pkg").get(), false));
    alert = lastAlert(2);
    EXPECT_EQ(alert.messageText, QStringLiteral("“util.py” couldn’t be moved."));
    EXPECT_TRUE(alert.informativeText.endsWith(reason)) << alert.informativeText.toStdString();

    EXPECT_FALSE(
        navigator.acceptDrop(KVFilesystemItem::archiveItems({itemAt("util.py")}), itemAt("pkg").get(), true));
    alert = lastAlert(3);
    EXPECT_EQ(alert.messageText, QStringLiteral("“util.py” couldn’t be copied."));
    EXPECT_TRUE(alert.informativeText.endsWith(reason)) << alert.informativeText.toStdString();

    // With nothing selected, the new folder would go into the source folder itself.
    navigator.outlineView()->clearSelection();
    navigator.menuNewFolder();
    alert = lastAlert(4);
    EXPECT_EQ(alert.messageText, QStringLiteral("The new folder couldn’t be made."));
    EXPECT_TRUE(alert.informativeText.endsWith(reason)) << alert.informativeText.toStdString();

    navigator.outlineView()->selectionModel()->setCurrentIndex(
        navigator.model()->indexForItem(itemAt("util.py")), QItemSelectionModel::ClearAndSelect);
    presenter->answers.push_back(platform::AlertSecondButtonReturn); // Delete
    navigator.menuDelete();
    // The total goes from 4 to 6 because the question before the deletion is the fifth alert and
    // the failure is the sixth.
    alert = lastAlert(6);
    EXPECT_EQ(alert.messageText, QStringLiteral("“util.py” couldn’t be moved to the trash."));
    EXPECT_TRUE(alert.informativeText.endsWith(reason)) << alert.informativeText.toStdString();

    EXPECT_EQ(fileText(project + QStringLiteral("/util.py")), QByteArray("util"));
    // The exact listing shows that nothing is missing and also that nothing was added, such as a
    // half-made copy or an untitled folder.
    EXPECT_EQ(QDir(project).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("main.py"), QStringLiteral("pkg"), QStringLiteral("util.py")}));
    EXPECT_EQ(QDir(project + QStringLiteral("/pkg")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("mod.py")});
    // Just the notices of finished changes are looked for. A "will" notice may well be sent before
    // the disk refuses.
    EXPECT_TRUE(window.calls.filter(QStringLiteral("did")).isEmpty())
        << window.calls.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(window.calls.filter(QStringLiteral("delete")).isEmpty());
}

// The first navigator opens folders and a second one, made while the first still exists, must show
// them open. What passes between the two is the saved state, so one of the folders is removed
// before the second starts.
TEST_F(KVFilesystemViewControllerTest, ExpandedFoldersComeBackInTheNextNavigatorAndVanishedOnesAreSkipped) {
    touch(at("pkg/sub/deep.py"));
    touch(at("gone/x.py"));
    controller.reloadData();
    // Showing a file two levels down opens the folders above it, which is how pkg and pkg/sub come
    // to be expanded without being named here.
    controller.selectItemAtPath(at("pkg/sub/deep.py"));
    const QModelIndex gone = controller.model()->indexForItem(item("gone"));
    controller.outlineView()->expand(gone);
    // Removed only after it was expanded, so the saved state names a folder that no longer exists.
    QDir(at("gone")).removeRecursively();

    KVFilesystemItem::clearCache();
    KVFilesystemViewController next;
    next.setDelegate(&window);
    next.changeDir(src);
    next.view();
    auto isExpanded = [&](const char* relative) {
        // A vanished folder has no item, and the lambda then answers false without asking the view
        // about it.
        const KVFilesystemItemRef target = next.sourceDirItem()->descendantAtFullPath(at(relative));
        return target && next.outlineView()->isExpanded(next.model()->indexForItem(target));
    };
    EXPECT_TRUE(isExpanded("pkg"));
    EXPECT_TRUE(isExpanded("pkg/sub"));
    EXPECT_FALSE(isExpanded("gone"));
    // A saved entry holds the full path under "fullPath". For a path that is gone the answer is
    // null, so such an entry can be passed over.
    EXPECT_EQ(next.itemForPersistentObject(QVariantMap{{QStringLiteral("fullPath"), at("gone")}}), nullptr);
}
