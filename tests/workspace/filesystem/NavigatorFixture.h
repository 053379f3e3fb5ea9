// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

// A file navigator on a small project in a temporary folder (src with main.py, util.py and
// pkg/mod.py, a folder src2 beside it and the project file Demo.korvane), its delegate a stand-in
// window that records what it is told.

#include "workspace/filesystem/KVFilesystemViewController.h"

#include "platform/Presenter.h"
#include "workspace/filesystem/KVFilesystemViewControllerDelegate.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <QTreeView>

#include <gtest/gtest.h>

#include <algorithm>

namespace korvane::testing {

// Turns each notification from the navigator into one line of text in calls, so a test can check
// both what was reported and in which order. Questions leave no entry: they are answered from
// projectFile and unsaved, which a test may change at any time. The fixture below hands this
// object to a real controller and drives it through the model and the tree view's selection.
class FakeWindow : public KVFilesystemViewControllerDelegate {
public:
    QString projectFile;
    // Oldest first. An entry is a verb and its full paths parted by spaces, such as "didMove
    // /p/a.py /p/b.py", and nothing clears the list between steps of a test.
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
    // Uses an arrow between the paths instead of a space. With an empty second path the entry
    // still ends in " -> ".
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
    bool filesystemViewControllerIsItemDirtyAtPath(KVFilesystemViewController*,
                                                   const QString& path) override {
        // Compares whole strings, so entries of unsaved must be spelled exactly as the controller
        // passes the path.
        return unsaved.contains(path);
    }
    bool filesystemViewControllerHasDirtyItemsInFolderAtPath(KVFilesystemViewController*,
                                                             const QString& path) override {
        // The closing slash keeps the match to whole folder names: ".../src" becomes ".../src/",
        // which does not match ".../src2/outside.py". cleanPath first drops a trailing slash, so
        // the prefix does not end in two.
        const QString prefix = QDir::cleanPath(path) + QLatin1Char('/');
        return std::any_of(unsaved.begin(), unsaved.end(),
                           [&prefix](const QString& file) { return file.startsWith(prefix); });
    }
    // The files with unsaved text in the window.
    QStringList unsaved;
};

// Makes the parent folders as needed and replaces the content of an existing file; without bytes
// the file ends up empty.
inline void touch(const QString& path, const QByteArray& bytes = QByteArray()) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // A failure here leaves only this function, so the caller carries on with its next statement.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A file that cannot be opened gives the same empty result as an empty file, so an empty answer
// does not prove that the file exists.
inline QByteArray fileText(const QString& path) {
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
        // The folder's name begins with "src" though it lies outside src, which shows up path
        // checks that compare bare prefixes.
        touch(dir.filePath(QStringLiteral("src2/outside.py")), "outside");
        touch(dir.filePath(QStringLiteral("Demo.korvane")));
        window.projectFile = dir.filePath(QStringLiteral("Demo.korvane"));
        // The delegate and its project file are set before changeDir and view, so whatever the
        // controller asks or reports during those calls reaches the window.
        controller.setDelegate(&window);
        controller.changeDir(src);
        controller.view();
    }

    QString at(const char* relative) const { return src + QLatin1Char('/') + QString::fromLatin1(relative); }
    // Searches down from the controller's source folder, so it depends on the changeDir in SetUp.
    KVFilesystemItemRef item(const char* relative) {
        return controller.sourceDirItem()->descendantAtFullPath(at(relative));
    }
    void select(const KVFilesystemItemRef& target) {
        const QModelIndex index = controller.model()->indexForItem(target);
        ASSERT_TRUE(index.isValid());
        // Replaces any earlier selection, leaving the target both current and selected.
        controller.outlineView()->selectionModel()->setCurrentIndex(index,
                                                                    QItemSelectionModel::ClearAndSelect);
    }

    platform::ScopedRecordingPresenter presenter;
    QTemporaryDir dir;
    QString src;
    FakeWindow window;
    // Declared last, so it is destroyed first, while its delegate, the temporary folder and the
    // presenter still exist.
    KVFilesystemViewController controller;
};

} // namespace korvane::testing
