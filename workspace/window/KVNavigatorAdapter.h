// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "workspace/filesystem/KVFilesystemViewControllerDelegate.h"

class KVNavigatorHost;
class KVSourceFileStore;

// The project window's answers to its file navigator: opening a row, and keeping the tabs,
// the unsaved text and the breakpoints true when the navigator deletes or moves files. The
// window owns it, sets it as the navigator's delegate and lends it its tabs through
// KVNavigatorHost; the unsaved text is the source-file store's.
class KVNavigatorAdapter : public KVFilesystemViewControllerDelegate {
public:
    KVNavigatorAdapter(KVNavigatorHost& host, KVSourceFileStore& sourceFiles)
        : m_host(host), m_sourceFiles(sourceFiles) {}

    QString projectFilePathForFilesystemViewController(KVFilesystemViewController* controller) override;
    void filesystemViewControllerWantsNewFileInDirPath(KVFilesystemViewController* controller,
                                                       const QString& dirPath) override;
    void filesystemViewControllerDidActivateItemAtPath(KVFilesystemViewController* controller,
                                                       const QString& path) override;
    void
    filesystemViewControllerDidDeleteItemAtPathAndActivateItemAtPath(KVFilesystemViewController* controller,
                                                                     const QString& deletedPath,
                                                                     const QString& activatedPath) override;
    void filesystemViewControllerWillCopyItemFromPathToPath(KVFilesystemViewController* controller,
                                                            const QString& from, const QString& to) override;
    void filesystemViewControllerDidCopyItemFromPathToPath(KVFilesystemViewController* controller,
                                                           const QString& from, const QString& to) override;
    void filesystemViewControllerWillMoveItemFromPathToPath(KVFilesystemViewController* controller,
                                                            const QString& from, const QString& to) override;
    void filesystemViewControllerDidMoveItemFromPathToPath(KVFilesystemViewController* controller,
                                                           const QString& from, const QString& to) override;
    bool filesystemViewControllerIsItemDirtyAtPath(KVFilesystemViewController* controller,
                                                   const QString& path) override;
    bool filesystemViewControllerHasDirtyItemsInFolderAtPath(KVFilesystemViewController* controller,
                                                             const QString& path) override;

    // The item moved (in this window's navigator or another's of the project): the tabs, the
    // unsaved text and the breakpoints of it follow it to its new path.
    void followMovedItem(const QString& from, const QString& to);

private:
    // Points the tabs and unsaved text of the files inside a moved folder at their new paths.
    void moveTabsOfFilesInFolder(const QString& from, const QString& to);
    // Points the breakpoints of a moved file, or of the files inside a moved folder, at their
    // new paths, as one replacement of the project's collection.
    void followBreakpointsOfMovedItem(const QString& from, const QString& to);

    KVNavigatorHost& m_host;
    KVSourceFileStore& m_sourceFiles;
};
