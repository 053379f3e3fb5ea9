// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "workspace/filesystem/KVFilesystemViewController.h"

#include "tests/harness/SmallDisk.h"
#include "tests/workspace/filesystem/DesktopFolders.h"

#include "model/settings/KVUserDefaults.h"
#include "platform/Presenter.h"
#include "toolkit/tabbar/ZRTabBarItem.h"
#include "toolkit/utils/KVUtilities.h"
#include "toolkit/utils/ZRUtilities.h"
#include "workspace/filesystem/KVFilesystemContainerView.h"
#include "workspace/filesystem/KVFilesystemItemCell.h"
#include "workspace/filesystem/KVFilesystemNavBar.h"
#include "workspace/filesystem/KVFilesystemTrash.h"
#include "workspace/filesystem/KVFilesystemViewControllerDelegate.h"
#include "workspace/filesystem/KVNavigatorOutlineView.h"

#include "OpenedUrls.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

class FakeWindow : public KVFilesystemViewControllerDelegate {
public:
    QString projectFile;
    QStringList calls;

    QString projectFilePathForFilesystemViewController(KVFilesystemViewController*) override {
        return projectFile;
    }
    void filesystemViewControllerWantsNewFileInDirPath(KVFilesystemViewController*,
                                                       const QString& dir) override {
        calls.append(QStringLiteral("newFile ") + dir);
    }
    void filesystemViewControllerDidActivateItemAtPath(KVFilesystemViewController*,
                                                       const QString& path) override {
        calls.append(QStringLiteral("activate ") + path);
    }
    void filesystemViewControllerDidDeleteItemAtPathAndActivateItemAtPath(KVFilesystemViewController*,
                                                                          const QString& deleted,
                                                                          const QString& activated) override {
        calls.append(QStringLiteral("delete ") + deleted + QStringLiteral(" -> ") + activated);
    }
    void filesystemViewControllerWillCopyItemFromPathToPath(KVFilesystemViewController*, const QString& from,
                                                            const QString& to) override {
        calls.append(QStringLiteral("willCopy ") + from + QStringLiteral(" ") + to);
    }
    void filesystemViewControllerDidCopyItemFromPathToPath(KVFilesystemViewController*, const QString& from,
                                                           const QString& to) override {
        calls.append(QStringLiteral("didCopy ") + from + QStringLiteral(" ") + to);
    }
    void filesystemViewControllerWillMoveItemFromPathToPath(KVFilesystemViewController*, const QString& from,
                                                            const QString& to) override {
        calls.append(QStringLiteral("willMove ") + from + QStringLiteral(" ") + to);
    }
    void filesystemViewControllerDidMoveItemFromPathToPath(KVFilesystemViewController*, const QString& from,
                                                           const QString& to) override {
        calls.append(QStringLiteral("didMove ") + from + QStringLiteral(" ") + to);
    }
    bool filesystemViewControllerIsItemDirtyAtPath(KVFilesystemViewController*, const QString&) override {
        return false;
    }
};

void touch(const QString& path, const QByteArray& bytes = QByteArray()) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray fileText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class KVFilesystemViewControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        KVFilesystemItem::clearCache();
        src = dir.filePath(QStringLiteral("src"));
        touch(src + QStringLiteral("/main.py"));
        touch(src + QStringLiteral("/util.py"), "util");
        touch(src + QStringLiteral("/pkg/mod.py"), "mod");
        touch(dir.filePath(QStringLiteral("src2/outside.py")), "outside");
        touch(dir.filePath(QStringLiteral("Demo.korvane")));
        window.projectFile = dir.filePath(QStringLiteral("Demo.korvane"));
        controller.setDelegate(&window);
        controller.changeDir(src);
        controller.view();
    }

    QString at(const char* relative) const { return src + QLatin1Char('/') + QString::fromLatin1(relative); }
    KVFilesystemItemRef item(const char* relative) {
        return controller.sourceDirItem()->descendantAtFullPath(at(relative));
    }
    void select(const KVFilesystemItemRef& target) {
        const QModelIndex index = controller.model()->indexForItem(target);
        ASSERT_TRUE(index.isValid());
        controller.outlineView()->selectionModel()->setCurrentIndex(index,
                                                                    QItemSelectionModel::ClearAndSelect);
    }

    platform::ScopedRecordingPresenter presenter;
    QTemporaryDir dir;
    QString src;
    FakeWindow window;
    KVFilesystemViewController controller;
};

} // namespace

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

TEST_F(KVFilesystemViewControllerTest, SelectingAFileOrTheProjectRowActivatesItAndAFolderOnlySelects) {
    EXPECT_EQ(controller.model()->data(controller.model()->indexForItem(controller.sourceDirItem()),
                                       Qt::DisplayRole),
              QStringLiteral("Demo"));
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

TEST_F(KVFilesystemViewControllerTest, ADoubleClickOpensAFileWithoutRenamingItAndASlowClickRenames) {
    auto* outline = qobject_cast<KVNavigatorOutlineView*>(controller.outlineView());
    ASSERT_NE(outline, nullptr);
    QWidget* top = controller.view()->window();
    auto* elsewhere = new QLineEdit(top);
    top->resize(300, 400);
    top->show();
    top->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(top));
    const auto indexOf = [&](const char* name) { return controller.model()->indexForItem(item(name)); };
    const auto centre = [&](const char* name) { return outline->visualRect(indexOf(name)).center(); };
    const auto renaming = [&] { return outline->viewport()->findChild<QLineEdit*>() != nullptr; };
    // As the window system delivers one: a click, then the second press as a double click. The
    // window's opening of a file in between lists the folder again, so the tree view takes the
    // double click for a press of its own; a folder opens nothing.
    const auto doubleClick = [&](const char* name) {
        QTest::mouseClick(outline->viewport(), Qt::LeftButton, {}, centre(name));
        if (item(name)->isLeaf())
            controller.reloadData();
        QTest::mouseDClick(outline->viewport(), Qt::LeftButton, {}, centre(name));
        QTest::mouseRelease(outline->viewport(), Qt::LeftButton, {}, centre(name));
    };

    // A double click on a row not yet selected opens the file and edits nothing; nor does a
    // double click on the row already selected.
    outline->setFocus(Qt::OtherFocusReason);
    for (int i = 0; i < 2; ++i) {
        doubleClick("util.py");
        EXPECT_TRUE(window.calls.contains(QStringLiteral("activate ") + at("util.py")));
        EXPECT_FALSE(outline->isRenamePending()) << i;
        EXPECT_FALSE(renaming()) << i;
    }

    // The first click into the navigator, on the row selected for the shown file, only takes
    // the keyboard.
    elsewhere->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(elsewhere->hasFocus());
    QTest::mouseClick(outline->viewport(), Qt::LeftButton, {}, centre("util.py"));
    EXPECT_FALSE(outline->isRenamePending());

    // A further single click on it renames, once the double-click time has passed.
    QTest::mouseClick(outline->viewport(), Qt::LeftButton, {}, centre("util.py"));
    EXPECT_TRUE(outline->isRenamePending());
    QTRY_VERIFY_WITH_TIMEOUT(renaming(), 10000);
    auto* editor = outline->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), QStringLiteral("util.py"));
    QTest::keyClick(editor, Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(!renaming(), 10000);
    EXPECT_TRUE(QFileInfo::exists(at("util.py")));

    // A slow click whose rename has not begun when the keys go elsewhere (Run gives them to
    // the console) renames nothing: the field never comes to take them back.
    outline->setFocus(Qt::OtherFocusReason);
    QTest::mouseClick(outline->viewport(), Qt::LeftButton, {}, centre("util.py"));
    ASSERT_TRUE(outline->isRenamePending());
    elsewhere->setFocus(Qt::OtherFocusReason);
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

TEST_F(KVFilesystemViewControllerTest, DraggingAFileOpensOnlyThatFileAndStartsADrag) {
    // The window returns the navigator to the source folder whenever it opens a file.
    struct ReturningWindow : FakeWindow {
        KVFilesystemViewController* navigator = nullptr;
        QString source;
        void filesystemViewControllerDidActivateItemAtPath(KVFilesystemViewController* c,
                                                           const QString& path) override {
            FakeWindow::filesystemViewControllerDidActivateItemAtPath(c, path);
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
    QSignalSpy resets(controller.model(), &QAbstractItemModel::modelReset);

    const QPoint from = outline->visualRect(controller.model()->indexForItem(item("util.py"))).center();
    const QPoint over = outline->visualRect(controller.model()->indexForItem(item("main.py"))).center();
    ASSERT_GT((over - from).manhattanLength(), QApplication::startDragDistance());
    QTest::mousePress(outline->viewport(), Qt::LeftButton, {}, from);
    QTest::mouseMove(outline->viewport(), over);
    // The press opened util.py; moving on with the button down is a drag, not a sweep that
    // opens every file it passes.
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(controller.selectedFilesystemItem(), item("util.py"));
    EXPECT_EQ(returning.calls, QStringList{QStringLiteral("activate ") + at("util.py")});
    QTest::mouseRelease(outline->viewport(), Qt::LeftButton, {}, over);

    // Another folder and back lists the source folder again.
    controller.changeDir(at("pkg"));
    controller.changeDir(src);
    EXPECT_EQ(resets.count(), 2);
    controller.setDelegate(&window);
    top->hide();
}

TEST_F(KVFilesystemViewControllerTest, NewFoldersAreNumberedAndArePythonPackages) {
    // Each new folder starts selected for renaming; with the selection cleared the next one goes
    // beside it.
    for (int i = 0; i < 3; ++i) {
        controller.outlineView()->clearSelection();
        controller.menuNewFolder();
    }
    for (const char* name : {"Untitled Folder", "Untitled Folder 1", "Untitled Folder 2"}) {
        EXPECT_TRUE(QFileInfo(at(name)).isDir()) << name;
        EXPECT_TRUE(QFileInfo::exists(at(name) + QStringLiteral("/__init__.py"))) << name;
    }
    // With a file selected, the new folder goes beside it.
    controller.selectItemAtPath(at("pkg/mod.py"));
    controller.menuNewFolder();
    EXPECT_TRUE(QFileInfo(at("pkg/Untitled Folder")).isDir());
}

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
        KVFilesystemItemRef target = controller.sourceDirItem()->descendantAtFullPath(
            QFileInfo::exists(at("util.py")) ? at("util.py") : at("tools.py"));
        ASSERT_NE(target, nullptr);
        EXPECT_EQ(controller.renameItem(target.get(), c.name), c.accepted) << c.name.toStdString();
    }
    EXPECT_TRUE(QFileInfo::exists(at("tools.py")));
    EXPECT_FALSE(QFileInfo::exists(at("util.py")));
    EXPECT_TRUE(window.calls.contains(QStringLiteral("didMove ") + at("util.py") + QStringLiteral(" ") +
                                      at("tools.py")));
    QTRY_VERIFY_WITH_TIMEOUT(presenter->alerts.size() == 1, 10000);
    EXPECT_EQ(presenter->alerts[0].alert.messageText, QStringLiteral("File already exists."));
    EXPECT_EQ(presenter->alerts[0].alert.informativeText,
              QStringLiteral(
                  "“util.py” couldn’t be moved to “src” because an item with the same name already exists."));

    // The project row and the project file are not offered for renaming.
    EXPECT_FALSE(controller.outlineViewShouldEditItem(controller.sourceDirItem().get(), false));
    EXPECT_FALSE(controller.outlineViewShouldEditItem(
        KVFilesystemItem::itemWithFullPath(window.projectFile).get(), false));
    // A double click on a folder toggles it instead.
    EXPECT_FALSE(controller.outlineViewShouldEditItem(item("pkg").get(), true));

    // With the current folder elsewhere, items of the source tree are refused silently.
    controller.changeDir(at("pkg"));
    EXPECT_FALSE(controller.renameItem(item("main.py").get(), QStringLiteral("renamed.py")));
    EXPECT_TRUE(QFileInfo::exists(at("main.py")));
}

TEST_F(KVFilesystemViewControllerTest, CopyAndMoveNeverLeaveTheCurrentFolder) {
    const QString outside = dir.filePath(QStringLiteral("src2/outside.py"));
    EXPECT_FALSE(controller.moveItem(at("util.py"), dir.filePath(QStringLiteral("src2/util.py"))));
    EXPECT_FALSE(controller.moveItem(outside, at("outside.py")));
    EXPECT_FALSE(controller.moveItem(at("util.py"), at("pkg/../../util.py")));
    EXPECT_FALSE(controller.moveItem(at("util.py"), at("util.py")));
    EXPECT_FALSE(controller.copyItem(at("pkg"), at("pkg/inner")));
    EXPECT_TRUE(QFileInfo::exists(at("util.py")));
    EXPECT_TRUE(QFileInfo::exists(outside));
    EXPECT_FALSE(QFileInfo::exists(at("pkg/inner")));
    EXPECT_TRUE(window.calls.isEmpty());

    EXPECT_TRUE(controller.copyItem(at("pkg"), at("pkg2")));
    EXPECT_TRUE(QFileInfo::exists(at("pkg2/mod.py")));
    EXPECT_TRUE(controller.moveItem(at("util.py"), at("pkg/util.py")));
    EXPECT_EQ(
        window.calls,
        (QStringList{QStringLiteral("willCopy ") + at("pkg") + QStringLiteral(" ") + at("pkg2"),
                     QStringLiteral("didCopy ") + at("pkg") + QStringLiteral(" ") + at("pkg2"),
                     QStringLiteral("willMove ") + at("util.py") + QStringLiteral(" ") + at("pkg/util.py"),
                     QStringLiteral("didMove ") + at("util.py") + QStringLiteral(" ") + at("pkg/util.py")}));
}

TEST_F(KVFilesystemViewControllerTest, CopyingAFolderKeepsTheLinksInItAsLinks) {
    touch(at("lib/a.py"), "a");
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
        EXPECT_EQ(QFile::symLinkTarget(copied),
                  QFileInfo(at("lib copy/") + QString::fromLatin1(link.target)).absoluteFilePath())
            << link.name;
    }
    EXPECT_TRUE(QFileInfo(at("lib/self")).isSymLink());
}

TEST_F(KVFilesystemViewControllerTest, DragsWithMainPyAreRefusedAndDropsMoveUntilTheFirstClash) {
    EXPECT_FALSE(KVFilesystemOutlineModel::canDragItems({item("util.py"), item("main.py")}));
    EXPECT_EQ(controller.model()->mimeData({controller.model()->indexForItem(item("main.py"))}), nullptr);
    std::unique_ptr<QMimeData> data(
        controller.model()->mimeData({controller.model()->indexForItem(item("util.py"))}));
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->hasFormat(QStringLiteral("KVFilesystemItem")));

    touch(at("b.py"), "b");
    touch(at("pkg/b.py"), "clash");
    touch(at("c.py"), "c");
    controller.reloadData();
    const QByteArray archive = KVFilesystemItem::archiveItems({item("util.py"), item("b.py"), item("c.py")});
    EXPECT_FALSE(controller.acceptDrop(archive, item("pkg").get(), false));
    EXPECT_TRUE(QFileInfo::exists(at("pkg/util.py")));
    EXPECT_TRUE(QFileInfo::exists(at("b.py")));
    EXPECT_TRUE(QFileInfo::exists(at("c.py")));
    QTRY_VERIFY_WITH_TIMEOUT(presenter->alerts.size() == 1, 10000);

    // An Alt drop copies; a drop on a file is refused by the model.
    EXPECT_TRUE(
        controller.acceptDrop(KVFilesystemItem::archiveItems({item("c.py")}), item("pkg").get(), true));
    EXPECT_TRUE(QFileInfo::exists(at("c.py")));
    EXPECT_TRUE(QFileInfo::exists(at("pkg/c.py")));
    QMimeData drop;
    drop.setData(QStringLiteral("KVFilesystemItem"), KVFilesystemItem::archiveItems({item("c.py")}));
    EXPECT_FALSE(controller.model()->canDropMimeData(&drop, Qt::MoveAction, -1, -1,
                                                     controller.model()->indexForItem(item("main.py"))));
}

TEST_F(KVFilesystemViewControllerTest, DeleteAsksFirstMovesToTheTrashAndReportsTheNextFile) {
    touch(at("zz.py"));
    controller.reloadData();
    select(item("pkg/mod.py"));
    presenter->answers.push_back(platform::AlertFirstButtonReturn); // Cancel
    controller.menuDelete();
    ASSERT_EQ(presenter->alerts.size(), 1u);
    EXPECT_EQ(presenter->alerts[0].alert.messageText, QStringLiteral("Delete “mod.py”?"));
    EXPECT_EQ(presenter->alerts[0].alert.buttons[0].title, QStringLiteral("Cancel"));
    EXPECT_TRUE(QFileInfo::exists(at("pkg/mod.py")));

    // The last file of a folder: reported with no next file, as nothing else is a file there.
    window.calls.clear();
    presenter->answers.push_back(platform::AlertSecondButtonReturn);
    controller.menuDelete();
    EXPECT_FALSE(QFileInfo::exists(at("pkg/mod.py")));
    EXPECT_EQ(window.calls.filter(QStringLiteral("delete ")),
              QStringList{QStringLiteral("delete ") + at("pkg/mod.py") + QStringLiteral(" -> ")});
    const QString trash = QDir::homePath() + QStringLiteral("/.local/share/Trash/files/mod.py");
    EXPECT_TRUE(QFileInfo::exists(trash) ||
                !QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                      QStringLiteral("/Trash/files"))
                     .entryList({QStringLiteral("mod*.py")})
                     .isEmpty());

    // A file among others: the row that takes its place is reported.
    const KVFilesystemItemList& children = controller.sourceDirItem()->children();
    KVFilesystemItemRef victim;
    for (qsizetype i = 0; i + 1 < children.size(); ++i)
        if (children[i]->isLeaf() && children[i + 1]->isLeaf())
            victim = children[i];
    ASSERT_NE(victim, nullptr);
    const QString victimPath = victim->fullPath();
    select(victim);
    window.calls.clear();
    presenter->answers.push_back(platform::AlertSecondButtonReturn);
    controller.menuDelete();
    EXPECT_FALSE(QFileInfo::exists(victimPath));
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
    ASSERT_TRUE(QFile::remove(at("keep.py")));
    window.calls.clear();
    const std::size_t alertsBefore = presenter->alerts.size();
    presenter->answers.push_back(platform::AlertSecondButtonReturn);
    controller.menuDelete();
    EXPECT_TRUE(window.calls.filter(QStringLiteral("delete ")).isEmpty());
    ASSERT_EQ(presenter->alerts.size(), alertsBefore + 2);
    EXPECT_EQ(presenter->alerts.back().alert.messageText,
              QStringLiteral("“keep.py” couldn’t be moved to the trash."));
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
    if (!small.isMounted())
        GTEST_SKIP() << small.refusal().toStdString();
    const QString project = disk + QStringLiteral("/src");
    touch(project + QStringLiteral("/main.py"));
    touch(project + QStringLiteral("/util.py"), "util");
    touch(project + QStringLiteral("/pkg/mod.py"), "mod");
    ASSERT_TRUE(small.setReadOnly(true));
    KVFilesystemItem::clearCache();
    KVFilesystemViewController navigator;
    navigator.setDelegate(&window);
    navigator.changeDir(project);
    navigator.view();
    const auto itemAt = [&](const char* name) {
        return navigator.sourceDirItem()->descendantAtFullPath(project + QLatin1Char('/') +
                                                               QLatin1String(name));
    };
    window.calls.clear();

    const auto lastAlert = [&](std::size_t count) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return presenter->alerts.size() == count; }, 10000))
            << presenter->messageTexts().join(QLatin1Char('|')).toStdString();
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

    navigator.outlineView()->clearSelection();
    navigator.menuNewFolder();
    alert = lastAlert(4);
    EXPECT_EQ(alert.messageText, QStringLiteral("The new folder couldn’t be made."));
    EXPECT_TRUE(alert.informativeText.endsWith(reason)) << alert.informativeText.toStdString();

    navigator.outlineView()->selectionModel()->setCurrentIndex(
        navigator.model()->indexForItem(itemAt("util.py")), QItemSelectionModel::ClearAndSelect);
    presenter->answers.push_back(platform::AlertSecondButtonReturn); // Delete
    navigator.menuDelete();
    alert = lastAlert(6);
    EXPECT_EQ(alert.messageText, QStringLiteral("“util.py” couldn’t be moved to the trash."));
    EXPECT_TRUE(alert.informativeText.endsWith(reason)) << alert.informativeText.toStdString();

    EXPECT_EQ(fileText(project + QStringLiteral("/util.py")), QByteArray("util"));
    EXPECT_EQ(QDir(project).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("main.py"), QStringLiteral("pkg"), QStringLiteral("util.py")}));
    EXPECT_EQ(QDir(project + QStringLiteral("/pkg")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("mod.py")});
    EXPECT_TRUE(window.calls.filter(QStringLiteral("did")).isEmpty())
        << window.calls.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(window.calls.filter(QStringLiteral("delete")).isEmpty());
}

TEST_F(KVFilesystemViewControllerTest, TheActionMenuShowsWhatFitsTheSelection) {
    auto visible = [&] {
        controller.actionPopUpButtonMenuNeedsUpdate(controller.actionPopUpButtonMenu());
        QStringList titles;
        for (QAction* action : controller.actionPopUpButtonMenu()->actions())
            if (action->isVisible() && !action->isSeparator())
                titles.append(action->text());
        return titles;
    };
    controller.outlineView()->clearSelection();
    EXPECT_EQ(visible(), (QStringList{QStringLiteral("New File…"), QStringLiteral("New Folder")}));
    select(controller.sourceDirItem());
    EXPECT_EQ(visible(), (QStringList{QStringLiteral("New File…"), QStringLiteral("New Folder"),
                                      QStringLiteral("Open"), QStringLiteral("Show in File Manager")}));
    select(item("pkg"));
    EXPECT_FALSE(visible().contains(QStringLiteral("Open With")));
    EXPECT_TRUE(visible().contains(QStringLiteral("Delete")));
    select(item("util.py"));
    EXPECT_TRUE(visible().contains(QStringLiteral("Open With")));
    EXPECT_TRUE(visible().contains(QStringLiteral("Rename")));
}

TEST_F(KVFilesystemViewControllerTest,
       OpenWithListsTheDesktopsApplicationsDefaultFirstAndOpensWithTheChosenOne) {
    korvane::testing::DesktopFolders desktop;
    const QString record = desktop.recorder();
    const QByteArray exec = "Exec=\"" + record.toUtf8() + "\" ";
    desktop.entry(korvane::testing::DesktopFolders::System, "alpha.desktop",
                  "Name=Alpha\nMimeType=text/plain;\n" + exec + "--alpha %f\n");
    desktop.entry(korvane::testing::DesktopFolders::System, "beta.desktop",
                  "Name=Beta\nMimeType=text/x-python;\n" + exec + "--beta %u\n");
    desktop.mimeapps(korvane::testing::DesktopFolders::Config,
                     "[Default Applications]\ntext/plain=alpha.desktop;\n");
    desktop.useAsEnvironment();

    select(item("util.py"));
    controller.actionPopUpButtonMenuNeedsUpdate(controller.actionPopUpButtonMenu());
    QMenu* openWith = controller.openWithMenu();
    ASSERT_NE(openWith, nullptr);
    EXPECT_TRUE(openWith->menuAction()->isVisible());
    Q_EMIT openWith->aboutToShow();
    QStringList shown;
    for (QAction* action : openWith->actions()) {
        if (!action->isSeparator())
            shown << action->text();
    }
    // The Python type's own default is none, so the default for text files comes first.
    EXPECT_EQ(shown, (QStringList{"Alpha (default)", "Beta"}));

    openWith->actions().last()->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(desktop.recordedLines().value(0), QStringLiteral("--beta"), 20000);
    EXPECT_EQ(desktop.recordedLines().value(1),
              QUrl::fromLocalFile(at("util.py")).toString(QUrl::FullyEncoded));
    EXPECT_TRUE(presenter->alerts.empty());
}

TEST_F(KVFilesystemViewControllerTest, ARightClickOnAFileOpensItAndBelowTheRowsDeselects) {
    controller.view()->resize(300, 400);
    controller.view()->show();
    QTreeView* outline = controller.outlineView();
    controller.selectItemAtPath(at("util.py"));
    const QRect row = outline->visualRect(controller.model()->indexForItem(item("util.py")));
    window.calls.clear();
    controller.displayContextMenu(row.center());
    EXPECT_EQ(window.calls, QStringList{QStringLiteral("activate ") + at("util.py")});
    controller.actionPopUpButtonMenu()->hide();

    controller.displayContextMenu(QPoint(5, outline->viewport()->height() - 3));
    EXPECT_EQ(controller.selectedFilesystemItem(), nullptr);
    EXPECT_TRUE(controller.actionPopUpButtonMenu()->isVisible());
    controller.actionPopUpButtonMenu()->hide();
}

TEST_F(KVFilesystemViewControllerTest, TheOutlineFillsThePaneWhileTheStatusBarIsHidden) {
    auto* container = qobject_cast<KVFilesystemContainerView*>(controller.view());
    ASSERT_NE(container, nullptr);
    container->resize(200, 300);
    for (bool visible : {true, false}) {
        KVUserDefaults::instance().setStatusBarVisible(visible);
        container->layoutSubviews();
        EXPECT_EQ(container->scrollView()->geometry(), QRect(0, 0, 200, visible ? 282 : 300)) << visible;
        EXPECT_EQ(container->statusBarRectForBounds(container->rect()),
                  QRect(0, visible ? 282 : 300, 200, visible ? 18 : 0));
    }
    EXPECT_EQ(controller.tabBarItem()->button()->toolTip(), QStringLiteral("Project"));
}

TEST_F(KVFilesystemViewControllerTest, TheFolderMenuMovesTheCurrentFolderAndShowingAFileReturnsToTheSource) {
    auto entryWithTag = [&](int tag) -> QAction* {
        for (QAction* action : controller.navPopUpButtonMenu()->actions())
            if (action->property("tag").toInt() == tag)
                return action;
        return nullptr;
    };
    ASSERT_NE(entryWithTag(5), nullptr);
    EXPECT_EQ(entryWithTag(5)->data().toString(), src);
    ASSERT_NE(entryWithTag(20), nullptr);
    controller.menuNavigate(entryWithTag(20));
    EXPECT_EQ(controller.pwdItem()->fullPath(), QDir::homePath());
    EXPECT_EQ(entryWithTag(1)->data().toString(), QDir::homePath());
    // The tree still shows the source folder, and the current folder returns with a shown file.
    controller.selectItemAtPath(at("util.py"));
    EXPECT_EQ(controller.pwdItem(), controller.sourceDirItem());
    EXPECT_EQ(controller.selectedFilesystemItem(), item("util.py"));

    // At the root the pop-up names the computer, as its Computer entry does, not nothing.
    ASSERT_NE(entryWithTag(10), nullptr);
    controller.menuNavigate(entryWithTag(10));
    EXPECT_EQ(controller.pwdItem()->fullPath(), QStringLiteral("/"));
    EXPECT_EQ(entryWithTag(1)->text(), QStringLiteral("Computer"));
    EXPECT_EQ(controller.navPopUpButton()->text(), QStringLiteral("Computer"));
}

TEST_F(KVFilesystemViewControllerTest, ShowInFileManagerWithoutAFileManagerOpensTheItemsFolder) {
    // The tests have no session bus, as a desktop without one: the folder that holds the item
    // opens instead (the selection through the file manager is KVFileManagerTest's).
    OpenedUrls opened;
    select(item("pkg/mod.py"));
    controller.menuRevealInFinder();
    QTRY_COMPARE_WITH_TIMEOUT(opened.urls.size(), 1, 60000);
    EXPECT_EQ(opened.urls.front(), QUrl::fromLocalFile(at("pkg")));

    // The project row stands for the source folder, shown in the folder that holds it.
    opened.urls.clear();
    select(controller.sourceDirItem());
    controller.menuRevealInFinder();
    QTRY_COMPARE_WITH_TIMEOUT(opened.urls.size(), 1, 60000);
    EXPECT_EQ(opened.urls.front(), QUrl::fromLocalFile(dir.path()));
}

// Where the desktop has nothing to open an item with (no file manager, no application for
// the file), the user is told so instead of nothing happening.
TEST_F(KVFilesystemViewControllerTest, OpenAndShowSayWhyWhenTheDesktopHasNothingForTheItem) {
    struct Case {
        const char* item;
        void (KVFilesystemViewController::*command)();
        const char* message;
    };
    const Case cases[] = {
        {"pkg/mod.py", &KVFilesystemViewController::menuOpenWith,
         "“mod.py” can’t be opened in another application."},
        {"pkg/mod.py", &KVFilesystemViewController::menuRevealInFinder,
         "“mod.py” can’t be shown in a file manager."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        platform::ScopedRecordingPresenter presenter;
        select(item(c.item));
        (controller.*c.command)();
        QTRY_COMPARE_WITH_TIMEOUT(presenter->alerts.size(), 1u, 60000);
        EXPECT_EQ(presenter->alerts.front().alert.messageText, QString::fromUtf8(c.message));
        EXPECT_FALSE(presenter->alerts.front().alert.informativeText.isEmpty());
    }
}

TEST_F(KVFilesystemViewControllerTest, ExpandedFoldersComeBackInTheNextNavigatorAndVanishedOnesAreSkipped) {
    touch(at("pkg/sub/deep.py"));
    touch(at("gone/x.py"));
    controller.reloadData();
    controller.selectItemAtPath(at("pkg/sub/deep.py"));
    const QModelIndex gone = controller.model()->indexForItem(item("gone"));
    controller.outlineView()->expand(gone);
    QDir(at("gone")).removeRecursively();

    KVFilesystemItem::clearCache();
    KVFilesystemViewController next;
    next.setDelegate(&window);
    next.changeDir(src);
    next.view();
    auto isExpanded = [&](const char* relative) {
        const KVFilesystemItemRef target = next.sourceDirItem()->descendantAtFullPath(at(relative));
        return target && next.outlineView()->isExpanded(next.model()->indexForItem(target));
    };
    EXPECT_TRUE(isExpanded("pkg"));
    EXPECT_TRUE(isExpanded("pkg/sub"));
    EXPECT_FALSE(isExpanded("gone"));
    EXPECT_EQ(next.itemForPersistentObject(QVariantMap{{QStringLiteral("fullPath"), at("gone")}}), nullptr);
}

TEST(KVNavigatorOutlineView, SelectionColoursFollowTheWindowAndTheFocus) {
    const struct {
        bool key, focus;
        QRgb top, bottom, line;
    } cases[] = {
        {true, true, 0x9BB4CE, 0x708AB4, 0x94AEC3},
        {true, false, 0xAFBED8, 0x8296B9, 0xA2AFCC},
        {false, true, 0xC2C2C2, 0x9C9C9C, 0xA8A8A8},
        {false, false, 0xC2C2C2, 0x9C9C9C, 0xA8A8A8},
    };
    for (const auto& c : cases) {
        const KVNavigatorOutlineView::SelectionColors colors =
            KVNavigatorOutlineView::selectionColors(c.key, c.focus);
        EXPECT_EQ(colors.top.rgb() & 0xFFFFFF, c.top);
        EXPECT_EQ(colors.bottom.rgb() & 0xFFFFFF, c.bottom);
        EXPECT_EQ(colors.line.rgb() & 0xFFFFFF, c.line);
    }
}

TEST_F(KVFilesystemViewControllerTest, ASelectedRowIsPaintedWithTheSelectionGradient) {
    controller.view()->resize(300, 400);
    controller.view()->show();
    controller.selectItemAtPath(at("util.py"));
    QTreeView* outline = controller.outlineView();
    const QRect row = outline->visualRect(controller.model()->indexForItem(item("util.py")));
    const QImage image = outline->viewport()->grab().toImage();
    // Near the right edge, away from the text: the gradient's colours (inactive window here).
    const QColor colour = image.pixelColor(outline->viewport()->width() - 3, row.center().y());
    const KVNavigatorOutlineView::SelectionColors colors =
        KVNavigatorOutlineView::selectionColors(false, false);
    EXPECT_LE(colour.red(), colors.top.red());
    EXPECT_GE(colour.red(), colors.bottom.red());
    EXPECT_EQ(colour.red(), colour.green()); // grey, not the style's own highlight
}

namespace {
class DirtyWindow : public FakeWindow {
public:
    QString dirtyPath;
    bool filesystemViewControllerIsItemDirtyAtPath(KVFilesystemViewController* controller,
                                                   const QString& path) override {
        EXPECT_EQ(controller, nullptr); // the row asks on its own
        return path == dirtyPath;
    }
};
} // namespace

TEST_F(KVFilesystemViewControllerTest, RowsEditOnlyTheNameAndDarkenTheIconOfUnsavedFiles) {
    DirtyWindow dirty;
    dirty.projectFile = window.projectFile;
    dirty.dirtyPath = at("util.py");
    controller.setDelegate(&dirty);
    KVFilesystemOutlineModel* model = controller.model();
    const QModelIndex util = model->indexForItem(item("util.py"));
    EXPECT_EQ(model->data(util, Qt::EditRole), QStringLiteral("util.py"));
    EXPECT_EQ(model->data(util, Qt::ToolTipRole), at("util.py"));
    const QImage plain = KVIconForFilePath(at("util.py")).pixmap(16).toImage();
    const QImage shown = model->data(util, Qt::DecorationRole).value<QIcon>().pixmap(16).toImage();
    EXPECT_NE(plain, shown);
    const QImage other = model->data(model->indexForItem(item("main.py")), Qt::DecorationRole)
                             .value<QIcon>()
                             .pixmap(16)
                             .toImage();
    EXPECT_EQ(KVIconForFilePath(at("main.py")).pixmap(16).toImage(), other);

    // An edit through the model renames on disk.
    EXPECT_TRUE(model->setData(util, QStringLiteral("helpers.py"), Qt::EditRole));
    EXPECT_TRUE(QFileInfo::exists(at("helpers.py")));
    EXPECT_FALSE(model->flags(model->indexForItem(controller.sourceDirItem())) & Qt::ItemIsEditable);
    controller.setDelegate(&window);
}

TEST(KVFilesystemItemCell, PlacesIconsAndNamesForFileAndProjectRows) {
    const QRect row(10, 20, 200, 28);
    struct Case {
        const char* name;
        QRect (*rectFor)(const QRect&);
        QRect expected;
    };
    const Case cases[] = {
        {"icon", &KVFilesystemItemCell::imageRectForBounds, QRect(15, 20, 16, 16)},
        {"project icon", &KVFilesystemItemCell::projectImageRectForBounds, QRect(15, 23, 22, 22)},
        {"name", &KVFilesystemItemCell::titleRectForBounds, QRect(35, 22, 175, 25)},
        {"project name", &KVFilesystemItemCell::projectTitleRectForBounds, QRect(41, 27, 169, 25)},
        {"edited name", &KVFilesystemItemCell::editRectForBounds, QRect(33, 22, 177, 25)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.rectFor(row), c.expected) << c.name;
    EXPECT_EQ(KVFilesystemItemCell::projectItemCellHeight(), 28);
    EXPECT_TRUE(KVFilesystemItemCell::textStyle(QPalette(), true, false).font.bold());
    EXPECT_FALSE(KVFilesystemItemCell::textStyle(QPalette(), false, true).font.bold());
    EXPECT_EQ(KVFilesystemItemCell::textStyle(QPalette(), false, false).font.pixelSize(), 11);
}

namespace {

// The row of `index` drawn by the navigator's cell on white, `width` wide.
QImage drawnRow(const QModelIndex& index, int height) {
    QImage image(240, height, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 240, height);
    option.state = QStyle::State_Enabled;
    KVFilesystemItemCell().paint(&painter, option, index);
    return image;
}

// The columns of `image` within [from, to) that hold anything but white.
int inkedColumns(const QImage& image, int from, int to) {
    int count = 0;
    for (int x = from; x < to; ++x)
        for (int y = 0; y < image.height(); ++y)
            if (image.pixel(x, y) != qRgb(255, 255, 255)) {
                ++count;
                break;
            }
    return count;
}

} // namespace

TEST_F(KVFilesystemViewControllerTest, RowsDrawTheirIconBeforeTheirNameAndTheProjectRowTheProjectsIcon) {
    KVFilesystemOutlineModel* model = controller.model();
    const QModelIndex project = model->indexForItem(controller.sourceDirItem());
    EXPECT_EQ(model->data(project, KVFilesystemItemCell::ObjectValueRole), QStringLiteral("Demo"));
    const QModelIndex file = model->indexForItem(item("util.py"));
    EXPECT_EQ(model->data(file, KVFilesystemItemCell::ObjectValueRole), at("util.py"));

    const QImage projectRow = drawnRow(project, 28);
    EXPECT_EQ(inkedColumns(projectRow, 0, 5), 0);
    EXPECT_GT(inkedColumns(projectRow, 5, 27), 10) << "the 22-point project icon";
    EXPECT_GT(inkedColumns(projectRow, 31, 60), 5) << "the project's name";
    EXPECT_EQ(inkedColumns(projectRow, 27, 31), 0);

    const QImage fileRow = drawnRow(file, 18);
    EXPECT_EQ(inkedColumns(fileRow, 0, 5), 0);
    EXPECT_GT(inkedColumns(fileRow, 5, 21), 6) << "the 16-point file icon";
    EXPECT_EQ(inkedColumns(fileRow, 21, 25), 0);
    EXPECT_GT(inkedColumns(fileRow, 25, 60), 5) << "the file's name";

    // The project row stands taller; a rename edits the name where it is drawn.
    controller.view()->resize(300, 400);
    controller.view()->show();
    QTreeView* outline = controller.outlineView();
    EXPECT_EQ(outline->visualRect(project).height(), 28);
    const QRect rect = outline->visualRect(file);
    outline->setCurrentIndex(file);
    outline->edit(file);
    auto* editor = outline->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), QStringLiteral("util.py"));
    EXPECT_EQ(editor->geometry().left(), rect.left() + 23);
}

TEST_F(KVFilesystemViewControllerTest, TheTopBarShowsTheCurrentFolderAndOffersTheActionMenu) {
    KVFilesystemNavBar* bar = controller.navBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->mainBgGradient(), ZRGradientFromRGBValues(0xEEEEEE, 0xCCCCCC));
    EXPECT_EQ(bar->nonMainBgGradient(), ZRGradientFromRGBValues(0xEFEFEF, 0xDDDDDD));
    EXPECT_EQ(bar->mainBottomBevelColor(), ZRColorFromRGBValue(0x999999));
    EXPECT_EQ(bar->nonMainBottomBevelColor(), ZRColorFromRGBValue(0xAAAAAA));
    EXPECT_FALSE(bar->mainTopBorderColor().isValid());
    EXPECT_FALSE(bar->hiBgGradient().has_value());

    controller.view()->resize(240, 300);
    controller.view()->show();
    EXPECT_EQ(bar->geometry().top(), 0);
    EXPECT_EQ(controller.outlineView()->geometry().top(), bar->geometry().bottom() + 1);
    EXPECT_EQ(controller.navPopUpButton()->text(), QStringLiteral("src"));
    EXPECT_EQ(controller.actionPopUpButton()->menu(), controller.actionPopUpButtonMenu());
    controller.changeDir(dir.filePath(QStringLiteral("src2")));
    EXPECT_EQ(controller.navPopUpButton()->text(), QStringLiteral("src2"));
}
