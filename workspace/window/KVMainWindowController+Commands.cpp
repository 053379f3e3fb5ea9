// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// The project window's commands, notifications, menu validation and its answers to the file
// navigator, the find pane and the interpreter tabs.
#include "workspace/window/KVMainWindowController.h"

#include "model/project/KVEnvironmentVariable.h"

#include <QAction>

void KVMainWindowController::goBack(QObject*) {}
void KVMainWindowController::goForward(QObject*) {}
void KVMainWindowController::editProjectSettings(QObject*) {}
void KVMainWindowController::newREPLTab(QObject*) {}
void KVMainWindowController::newTab(QObject*) {}
void KVMainWindowController::newFile(QObject*) {}
void KVMainWindowController::activateConsole(QObject*) {}
void KVMainWindowController::hideFindView(QObject*) {}
void KVMainWindowController::findInFile(QObject*) {}
void KVMainWindowController::findAndReplaceInFile(QObject*) {}
void KVMainWindowController::findInProject(QObject*) {}
void KVMainWindowController::findAndReplaceInProject(QObject*) {}
void KVMainWindowController::myFindPanelAction(QObject*) {}
void KVMainWindowController::performFindPanelAction(QObject*) {}
void KVMainWindowController::showReference(QObject*) {}
void KVMainWindowController::showFilesystemNavigator(QObject*) {}
void KVMainWindowController::showStackTraceNavigator(QObject*) {}
void KVMainWindowController::showBreakpointListNavigator(QObject*) {}

bool KVMainWindowController::validateMenuItem(QAction*)
{
    return true;
}

bool KVMainWindowController::isTypingInFindPanel() const
{
    return false;
}

void KVMainWindowController::registerForNotifications()
{
    WTMainWindowController::registerForNotifications();
}

void KVMainWindowController::navigatorViewVisibleDidChange(const platform::Notification&) {}
void KVMainWindowController::canvasViewVisibleDidChange(const platform::Notification&) {}
void KVMainWindowController::consoleViewVisibleDidChange(const platform::Notification&) {}
void KVMainWindowController::statusBarVisibleDidChange(const platform::Notification&) {}
void KVMainWindowController::selectedThemeDidChange(const platform::Notification&) {}
void KVMainWindowController::webViewControllerTitleDidChange(const platform::Notification&) {}
void KVMainWindowController::replViewControllerTitleDidChange(const platform::Notification&) {}

QString KVMainWindowController::workingDirectoryPathForRepl(KVReplViewController*)
{
    return sourceDirPath();
}

QString KVMainWindowController::pythonExePathForRepl(KVReplViewController*)
{
    return {};
}

QMap<QString, QString> KVMainWindowController::environmentVariablesPathForRepl(KVReplViewController*)
{
    return {};
}

QMap<QString, QString>
KVMainWindowController::envVarsDictFromArray(const QList<std::shared_ptr<KVEnvironmentVariable>>&)
{
    return {};
}

QString KVMainWindowController::projectFilePathForFilesystemViewController(KVFilesystemViewController*)
{
    return {};
}

void KVMainWindowController::filesystemViewControllerWantsNewFileInDirPath(KVFilesystemViewController*,
                                                                           const QString&)
{
}

void KVMainWindowController::filesystemViewControllerDidActivateItemAtPath(KVFilesystemViewController*,
                                                                           const QString&)
{
}

void KVMainWindowController::filesystemViewControllerDidDeleteItemAtPathAndActivateItemAtPath(
    KVFilesystemViewController*, const QString&, const QString&)
{
}

void KVMainWindowController::filesystemViewControllerWillCopyItemFromPathToPath(KVFilesystemViewController*,
                                                                                const QString&, const QString&)
{
}

void KVMainWindowController::filesystemViewControllerDidCopyItemFromPathToPath(KVFilesystemViewController*,
                                                                               const QString&, const QString&)
{
}

void KVMainWindowController::filesystemViewControllerWillMoveItemFromPathToPath(KVFilesystemViewController*,
                                                                                const QString&, const QString&)
{
}

void KVMainWindowController::filesystemViewControllerDidMoveItemFromPathToPath(KVFilesystemViewController*,
                                                                               const QString&, const QString&)
{
}

bool KVMainWindowController::filesystemViewControllerIsItemDirtyAtPath(KVFilesystemViewController*,
                                                                       const QString& path)
{
    return isFileDirtyAtPath(path);
}

QString KVMainWindowController::searchDirPathForFindViewController(KVFindViewController&)
{
    return sourceDirPath();
}

QString KVMainWindowController::searchFilePathForFindViewController(KVFindViewController&)
{
    return {};
}

void KVMainWindowController::findViewControllerWillSearch(KVFindViewController&) {}
void KVMainWindowController::findViewControllerDidSearch(KVFindViewController&) {}
void KVMainWindowController::findViewControllerWillStartReplacingInFiles(KVFindViewController&, const QStringList&) {}
void KVMainWindowController::findViewControllerDidFinishReplacingInFiles(KVFindViewController&, const QStringList&) {}

std::optional<LXSource> KVMainWindowController::findViewControllerSourceForFileAtPath(KVFindViewController&,
                                                                                      const QString& path,
                                                                                      platform::Error* error)
{
    return loadSourceFromDiskForFileAtPathError(path, error);
}

void KVMainWindowController::findViewControllerDidUpdateSourceForFileAtPath(KVFindViewController&,
                                                                            const LXSource& source,
                                                                            const QString& path)
{
    storeInMemorySourceForFileAtPath(source, path);
}

void KVMainWindowController::findViewControllerDidActivateFileLocation(KVFindViewController&, const KVFileLocation&)
{
}

void KVMainWindowController::findViewControllerDidDismiss(KVFindViewController&) {}
