// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// The file navigator's menus: the action menu for the selection, Open With, the context menu,
// the folder pop-up, and Show in File Manager.
#include "tests/workspace/filesystem/NavigatorFixture.h"

#include "tests/workspace/filesystem/DesktopFolders.h"

#include "workspace/filesystem/KVApplicationChooser.h"
#include "workspace/filesystem/KVNavigatorPlaces.h"
#include "workspace/filesystem/KVOpenWithMenu.h"

#include "OpenedUrls.h"

#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>
#include <QToolButton>
#include <QUrl>

using korvane::testing::FakeWindow;
using korvane::testing::fileText;
using korvane::testing::KVFilesystemViewControllerTest;
using korvane::testing::touch;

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
    // The Python type's own default is none, so the default for text files comes first; any
    // other application can be picked below them.
    EXPECT_EQ(shown, (QStringList{"Alpha (default)", "Beta", "Other Application…"}));

    for (QAction* action : openWith->actions()) {
        if (action->text() == QLatin1String("Beta"))
            action->trigger();
    }
    QTRY_COMPARE_WITH_TIMEOUT(desktop.recordedLines().value(0), QStringLiteral("--beta"), 20000);
    EXPECT_EQ(desktop.recordedLines().value(1),
              QUrl::fromLocalFile(at("util.py")).toString(QUrl::FullyEncoded));
    EXPECT_TRUE(presenter->alerts.empty());
}

TEST(KVNavigatorPlaces, TheUsersDisksAreTheOnesMountedForTheUser) {
    const struct {
        const char* root;
        const char* device;
        bool shown;
    } cases[] = {
        {"/media/ann/USB STICK", "/dev/sdb1", true}, {"/run/media/ann/backup", "/dev/sdc1", true},
        {"/mnt/data", "/dev/nvme0n1p3", true},       {"/", "/dev/vda", false},
        {"/boot/efi", "/dev/sda1", false},           {"/home", "/dev/sda3", false},
        {"/mnt/sandbox/tools", "tmpfs", false},      {"/media/ann/share", "//server/share", false},
        {"/mediaevil", "/dev/sdb1", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KVNavigatorPlaces::isUserVolume(QString::fromUtf8(c.root), QByteArray(c.device)), c.shown)
            << c.root;
}

// Other Application… lists every application of the desktop's entries, whatever types it
// registers, by name and with its icon; typing narrows the list, and the picked one opens the
// file as its desktop entry's command line says, by argv.
TEST_F(KVFilesystemViewControllerTest, OtherApplicationListsEveryApplicationAndOpensTheFileWithThePickedOne) {
    using korvane::testing::DesktopFolders;
    DesktopFolders desktop;
    const QString record = desktop.recorder();
    const QByteArray exec = "Exec=\"" + record.toUtf8() + "\" ";
    QImage red(16, 16, QImage::Format_ARGB32);
    red.fill(Qt::red);
    const QString redIcon = dir.filePath(QStringLiteral("viewer.png"));
    ASSERT_TRUE(red.save(redIcon));
    desktop.entry(DesktopFolders::User, "viewer.desktop",
                  "Name=Image Viewer\nMimeType=image/png;\nIcon=" + redIcon.toUtf8() + "\n" + exec +
                      "--viewer %f\n");
    desktop.entry(DesktopFolders::System, "tools/archiver.desktop",
                  "Name=Archiver\nIcon=no-such-icon\n" + exec + "--archiver %F\n");
    desktop.entry(DesktopFolders::System, "notes.desktop",
                  "Name=Notes\nMimeType=text/plain;\n" + exec + "--notes %u\n");
    desktop.entry(DesktopFolders::System, "hidden.desktop", "Name=Hidden\nHidden=true\n" + exec + "%f\n");
    desktop.entry(DesktopFolders::System, "helper.desktop", "Name=Helper\nNoDisplay=true\n" + exec + "%f\n");
    desktop.entry(DesktopFolders::System, "site.desktop", "Name=Site\nURL=http://example.org\n", "Link");
    desktop.useAsEnvironment();

    controller.view()->show();
    select(item("util.py"));
    KVOpenWithMenu* openWith = controller.openWithMenu();
    Q_EMIT openWith->aboutToShow();
    QAction* other = openWith->findChild<QAction*>(QStringLiteral("otherApplication"));
    ASSERT_NE(other, nullptr);
    other->trigger();
    QPointer<KVApplicationChooser> chooser = openWith->chooser();
    ASSERT_NE(chooser, nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(chooser->isVisible(), 20000);
    EXPECT_EQ(chooser->windowModality(), Qt::WindowModal);
    EXPECT_EQ(chooser->shownNames(), (QStringList{"Archiver", "Image Viewer", "Notes"}));
    for (int row = 0; row < chooser->list()->count(); ++row)
        EXPECT_FALSE(chooser->list()->item(row)->icon().isNull()) << row;
    const QImage viewerIcon = chooser->list()->item(1)->icon().pixmap(16).toImage();
    EXPECT_EQ(viewerIcon.pixelColor(8, 8), QColor(Qt::red));

    // Typing narrows the list; Return opens the file with the one left.
    QTest::keyClicks(chooser->searchField(), QStringLiteral("zzz"));
    EXPECT_TRUE(chooser->shownNames().isEmpty());
    EXPECT_FALSE(chooser->chosenApplication().has_value());
    chooser->searchField()->clear();
    QTest::keyClicks(chooser->searchField(), QStringLiteral("VIEW"));
    EXPECT_EQ(chooser->shownNames(), QStringList{"Image Viewer"});
    QTest::keyClick(chooser->searchField(), Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(desktop.recordedLines(),
                              (QStringList{"--viewer", at("util.py"), QFileInfo(src).canonicalFilePath()}),
                              20000);
    QTRY_VERIFY_WITH_TIMEOUT(chooser.isNull(), 20000);
    EXPECT_TRUE(presenter->alerts.empty());

    // Escape picks nothing; a file that is not selected has no chooser.
    QFile::remove(desktop.recorded());
    controller.menuOpenWith();
    chooser = openWith->chooser();
    ASSERT_NE(chooser, nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(chooser->isVisible(), 20000);
    QTest::keyClick(chooser->searchField(), Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(chooser.isNull(), 20000);
    select(item("pkg"));
    controller.menuOpenWith();
    EXPECT_EQ(openWith->chooser(), nullptr);
    EXPECT_FALSE(QFile::exists(desktop.recorded()));
    controller.view()->hide();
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

namespace {

// The tree as the user reads it: the top row's text, then the names of the rows below it.
QStringList shownTree(KVFilesystemViewController& controller) {
    KVFilesystemOutlineModel* model = controller.model();
    const QModelIndex top = model->index(0, 0);
    QStringList rows{model->data(top, Qt::DisplayRole).toString()};
    for (int row = 0; row < model->rowCount(top); ++row)
        rows.append(model->data(model->index(row, 0, top), Qt::DisplayRole).toString());
    return rows;
}

} // namespace

// Each entry of the folder pop-up makes its folder the tree's: the folder is the top row, its
// entries are listed below it as the project's are (a file opens, a folder expands), and the
// pop-up shows its name, until the window shows a file: the project comes back then, with the
// folders that were open in it.
TEST_F(KVFilesystemViewControllerTest, TheFolderMenuListsTheChosenFolderUntilAFileIsShown) {
    // The user's own folders as the XDG user directories name them, in the user's language.
    const QString home = QDir::homePath();
    const QString userDirs = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                             QStringLiteral("/user-dirs.dirs");
    touch(home + QStringLiteral("/Schreibtisch/notiz.py"));
    touch(home + QStringLiteral("/Schreibtisch/ablage/alt.py"));
    touch(home + QStringLiteral("/Dokumente/brief.txt"));
    touch(userDirs, "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
    const auto cleanUp = qScopeGuard([&] {
        QFile::remove(userDirs);
        QDir(home + QStringLiteral("/Schreibtisch")).removeRecursively();
        QDir(home + QStringLiteral("/Dokumente")).removeRecursively();
    });
    auto entryWithTag = [&](int tag) -> QAction* {
        controller.navPopUpButtonMenuNeedsUpdate(controller.navPopUpButtonMenu());
        for (QAction* action : controller.navPopUpButtonMenu()->actions())
            if (action->property("tag").toInt() == tag)
                return action;
        return nullptr;
    };
    controller.selectItemAtPath(at("pkg/mod.py"));
    const QStringList project = shownTree(controller);
    EXPECT_EQ(project.first(), QStringLiteral("Demo"));

    const struct {
        int tag;
        QString title;
        QString folder;
        QStringList listed; // among the rows below the top row
    } cases[] = {
        {30,
         QStringLiteral("Schreibtisch"),
         home + QStringLiteral("/Schreibtisch"),
         {QStringLiteral("ablage"), QStringLiteral("notiz.py")}},
        {40, QStringLiteral("Dokumente"), home + QStringLiteral("/Dokumente"), {QStringLiteral("brief.txt")}},
        {20, QFileInfo(home).fileName(), home, {QStringLiteral("Dokumente"), QStringLiteral("Schreibtisch")}},
        {10, QStringLiteral("Computer"), QStringLiteral("/"), {QStringLiteral("tmp"), QStringLiteral("usr")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder.toStdString());
        QAction* entry = entryWithTag(c.tag);
        ASSERT_NE(entry, nullptr);
        if (c.tag != 20) // the login name
            EXPECT_EQ(entry->text(), c.title);
        controller.menuNavigate(entry);
        EXPECT_EQ(QDir::cleanPath(controller.pwdItem()->fullPath()), c.folder);
        const QStringList shown = shownTree(controller);
        EXPECT_EQ(shown.first(),
                  QFileInfo(c.folder).fileName().isEmpty() ? c.folder : QFileInfo(c.folder).fileName());
        for (const QString& name : c.listed)
            EXPECT_TRUE(shown.mid(1).contains(name)) << name.toStdString();
        EXPECT_FALSE(shown.contains(QStringLiteral("main.py")));
        EXPECT_EQ(controller.navPopUpButton()->text(),
                  c.tag == 10 ? QStringLiteral("Computer") : shown.first());
        // The top row is no project: it is neither renamed nor deleted.
        select(controller.pwdItem());
        controller.actionPopUpButtonMenuNeedsUpdate(controller.actionPopUpButtonMenu());
        for (QAction* action : controller.actionPopUpButtonMenu()->actions()) {
            if (action->text() == QStringLiteral("Rename") || action->text() == QStringLiteral("Delete"))
                EXPECT_FALSE(action->isVisible()) << action->text().toStdString();
        }
    }

    // A file of the chosen folder opens, a folder of it expands.
    controller.menuNavigate(entryWithTag(30));
    window.calls.clear();
    const QString desktop = home + QStringLiteral("/Schreibtisch");
    select(controller.pwdItem()->descendantAtFullPath(desktop + QStringLiteral("/notiz.py")));
    EXPECT_EQ(window.calls, QStringList{QStringLiteral("activate ") + desktop + QStringLiteral("/notiz.py")});
    const KVFilesystemItemRef folder =
        controller.pwdItem()->descendantAtFullPath(desktop + QStringLiteral("/ablage"));
    ASSERT_NE(folder, nullptr);
    const QModelIndex folderRow = controller.model()->indexForItem(folder);
    controller.outlineView()->expand(folderRow);
    ASSERT_EQ(controller.model()->rowCount(folderRow), 1);
    EXPECT_EQ(controller.model()->data(controller.model()->index(0, 0, folderRow), Qt::DisplayRole),
              QStringLiteral("alt.py"));

    // Showing a file of the project brings the project back, with its folders open as they were.
    controller.selectItemAtPath(at("util.py"));
    EXPECT_EQ(controller.pwdItem(), controller.sourceDirItem());
    EXPECT_EQ(shownTree(controller), project);
    EXPECT_EQ(controller.selectedFilesystemItem(), item("util.py"));
    EXPECT_TRUE(controller.outlineView()->isExpanded(controller.model()->indexForItem(item("pkg"))));
    EXPECT_EQ(controller.navPopUpButton()->text(), QStringLiteral("src"));

    // Where the user has no such folders, the pop-up offers none.
    QFile::remove(userDirs);
    QDir(desktop).removeRecursively();
    QDir(home + QStringLiteral("/Dokumente")).removeRecursively();
    EXPECT_EQ(entryWithTag(30), nullptr);
    EXPECT_EQ(entryWithTag(40), nullptr);
    EXPECT_NE(entryWithTag(20), nullptr);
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
        std::function<void()> command;
        const char* message;
    };
    const Case cases[] = {
        {"pkg/mod.py", [&] { controller.openWithMenu()->openWithDefaultApplication(at("pkg/mod.py")); },
         "“mod.py” can’t be opened in another application."},
        {"pkg/mod.py", [&] { controller.menuRevealInFinder(); },
         "“mod.py” can’t be shown in a file manager."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        platform::ScopedRecordingPresenter presenter;
        select(item(c.item));
        c.command();
        QTRY_COMPARE_WITH_TIMEOUT(presenter->alerts.size(), 1u, 60000);
        EXPECT_EQ(presenter->alerts.front().alert.messageText, QString::fromUtf8(c.message));
        EXPECT_FALSE(presenter->alerts.front().alert.informativeText.isEmpty());
    }
}
