// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "workspace/filesystem/KVFilesystemViewControllerDelegate.h"

class KVMainWindowController;

// The project window's answers to its file navigator: opening a row, and keeping the tabs,
// the unsaved text and the breakpoints true when the navigator deletes or moves files. The
// window owns it and sets it as the navigator's delegate.
class KVNavigatorAdapter : public KVFilesystemViewControllerDelegate {
public:
    explicit KVNavigatorAdapter(KVMainWindowController& window) : m_window(window) {}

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

private:
    // Points the tabs and unsaved text of the files inside a moved folder at their new paths.
    void moveTabsOfFilesInFolder(const QString& from, const QString& to);

    KVMainWindowController& m_window;
};
