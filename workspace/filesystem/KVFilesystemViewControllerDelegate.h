// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include <QString>

class KVFilesystemViewController;

// What the file navigator asks of and tells the workspace window controller. The controller
// argument is none where the row cell asks on its own.
class KVFilesystemViewControllerDelegate {
public:
    virtual ~KVFilesystemViewControllerDelegate() = default;

    virtual QString projectFilePathForFilesystemViewController(KVFilesystemViewController* controller) = 0;
    virtual void filesystemViewControllerWantsNewFileInDirPath(KVFilesystemViewController* controller,
                                                               const QString& dirPath) = 0;
    // A file row, the project row ("korvane://Project Settings") or Open on a file.
    virtual void filesystemViewControllerDidActivateItemAtPath(KVFilesystemViewController* controller,
                                                               const QString& path) = 0;
    virtual void filesystemViewControllerDidDeleteItemAtPathAndActivateItemAtPath(
        KVFilesystemViewController* controller, const QString& deletedPath, const QString& activatedPath) = 0;
    virtual void filesystemViewControllerWillCopyItemFromPathToPath(KVFilesystemViewController* controller,
                                                                    const QString& from,
                                                                    const QString& to) = 0;
    virtual void filesystemViewControllerDidCopyItemFromPathToPath(KVFilesystemViewController* controller,
                                                                   const QString& from,
                                                                   const QString& to) = 0;
    // Before a move or a rename: unsaved work of the source is saved.
    virtual void filesystemViewControllerWillMoveItemFromPathToPath(KVFilesystemViewController* controller,
                                                                    const QString& from,
                                                                    const QString& to) = 0;
    virtual void filesystemViewControllerDidMoveItemFromPathToPath(KVFilesystemViewController* controller,
                                                                   const QString& from,
                                                                   const QString& to) = 0;
    // Whether the file has unsaved changes (its icon is darkened).
    virtual bool filesystemViewControllerIsItemDirtyAtPath(KVFilesystemViewController* controller,
                                                           const QString& path) = 0;
    // Whether a file anywhere below the folder has unsaved changes.
    virtual bool filesystemViewControllerHasDirtyItemsInFolderAtPath(KVFilesystemViewController* controller,
                                                                     const QString& path) = 0;
};
