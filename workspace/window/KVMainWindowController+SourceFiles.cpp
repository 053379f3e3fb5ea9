// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// The project window's side of its source files: what the window does when the selected editor's
// text changes or files are saved, and the operations of the source-file store it owns.
#include "workspace/window/KVMainWindowController.h"

#include "editor/completion/LXCompletionTextView.h"
#include "editor/viewcontroller/LXViewController.h"
#include "model/document/KVDocument.h"
#include "model/tabs/KVTabModel.h"
#include "platform/Document.h"
#include "platform/MainQueue.h"
#include "platform/WindowController.h"
#include "workspace/filesystem/KVFilesystemViewController.h"
#include "workspace/find/KVFindViewController.h"

#include <QFileInfo>

// ---- Unsaved text --------------------------------------------------------------------------

bool KVMainWindowController::isFileDirtyAtPath(const QString& path) const {
    return m_sourceFiles->isFileDirtyAtPath(path);
}

void KVMainWindowController::putDirtySourceForFilePath(const KVDirtySource& source, const QString& path) {
    m_sourceFiles->putDirtySourceForFilePath(source, path);
}

KVDirtySource KVMainWindowController::dirtySourceForFilePath(const QString& path) const {
    return m_sourceFiles->dirtySourceForFilePath(path);
}

const QMap<QString, KVDirtySource>& KVMainWindowController::dirtySet() const {
    return m_sourceFiles->dirtySet();
}

void KVMainWindowController::textDidChange() {
    KVTabModel* tab = selectedKVTabModel();
    if (!tab)
        return;
    // A tab without its file's text has no change of it to keep.
    if (LXViewController* editor = selectedSourceViewController(); editor && editor->isTextUnavailable())
        return;
    const QString path = absolutePathForTabModel(tab);
    m_sourceFiles->editorTextDidChange(path);
    tab->modified();
    if (m_filesystemViewController)
        m_filesystemViewController->reloadItemAtPath(path);
    if (m_findViewController)
        m_findViewController->setCanReplace(false);
}

void KVMainWindowController::watchFilesOfTabs() {
    m_sourceFiles->watchFilesOfTabs(tabModels());
}

// ---- Where text comes from -----------------------------------------------------------------

std::optional<LXSource> KVMainWindowController::loadSourceForFileAtPathError(const QString& path,
                                                                             platform::Error* error) {
    return m_sourceFiles->loadSourceForFileAtPath(path, error);
}

void KVMainWindowController::storeInMemorySourceForFileAtPath(const LXSource& source, const QString& path) {
    m_sourceFiles->storeInMemorySourceForFileAtPath(source, path);
}

// ---- Saving --------------------------------------------------------------------------------

void KVMainWindowController::saveSelectedTabModel() {
    // A window of the project keeping its tab list is no Save of the user's, in whichever
    // window the project's save then lands.
    if (numberOfTabs() == 0 || m_savingTabList)
        return;
    if (const platform::Document* doc = document()) {
        for (const platform::WindowController* controller : doc->windowControllers()) {
            const auto* window = qobject_cast<const KVMainWindowController*>(controller);
            if (window && window->m_savingTabList)
                return;
        }
    }
    LXViewController* editor = selectedSourceViewController();
    if (!editor)
        return;
    editor->textView()->closeList();
    KVTabModel* tab = selectedKVTabModel();
    platform::Error error;
    if (!m_sourceFiles->saveTabModelAskedFor(tab, &error))
        m_sourceFiles->presentSaveFailures({error});
    if (m_filesystemViewController)
        m_filesystemViewController->reloadItemAtPath(absolutePathForTabModel(tab));
}

void KVMainWindowController::saveAllDirtyFiles() {
    m_sourceFiles->presentSaveFailures(writeAllDirtyFiles());
}

void KVMainWindowController::saveProjectAndSelectedFile() {
    saveProjectAndFiles(false);
}

bool KVMainWindowController::saveProjectAndUnsavedFiles() {
    return saveProjectAndFiles(true);
}

bool KVMainWindowController::saveProjectAndFiles(bool everyUnsavedFile) {
    // The project's write and the files' writes fail together on a full disk: one alert says
    // all of it, once the command's last write is done.
    m_sourceFiles->beginSaveFailureBatch();
    // The project's save writes the selected tab's file after it (its failures come back here).
    if (KVDocument* doc = projectDocument(); doc && !doc->filePath().isEmpty())
        doc->saveDocument();
    bool written = true;
    if (everyUnsavedFile) {
        const QList<platform::Error> failures = writeAllDirtyFiles();
        m_sourceFiles->presentSaveFailures(failures);
        written = failures.isEmpty();
    }
    m_sourceFiles->endSaveFailureBatch();
    return written;
}

void KVMainWindowController::projectFileWasNotSaved(const platform::Error& error) {
    m_sourceFiles->presentSaveFailures({error});
}

QList<platform::Error> KVMainWindowController::writeAllDirtyFiles() {
    if (numberOfTabs() != 0) {
        if (LXViewController* editor = selectedSourceViewController())
            editor->textView()->closeList();
    }
    const QList<platform::Error> failures =
        m_sourceFiles->saveAllDirtyFiles(WTMainWindowController::tabModels());
    const QString dir = sourceDirPath();
    if (m_filesystemViewController && !dir.isEmpty())
        m_filesystemViewController->reloadItemAtPath(dir.chopped(1));
    return failures;
}

// ---- The close question -------------------------------------------------------------------

QStringList KVMainWindowController::unsavedItemNames() const {
    QStringList names;
    for (auto it = dirtySet().cbegin(); it != dirtySet().cend(); ++it) {
        // Files outside the source folder are never written, so saving cannot keep them.
        if (isFileDirtyAtPath(it.key()) && isInsideSourceDir(it.key()))
            names.append(relativeSourceFilePathForAbsoluteSourceFilePath(it.key()));
    }
    return names;
}

platform::Result<void> KVMainWindowController::saveUnsavedItems() {
    const QList<platform::Error> failures = writeAllDirtyFiles();
    if (failures.isEmpty())
        return {};
    // Every file that was not written is named, each with its reason.
    platform::Error error = failures.first();
    QStringList reasons;
    for (const platform::Error& failure : failures)
        reasons.append(failure.failureReason);
    error.failureReason = reasons.join(QLatin1Char('\n'));
    error.userInfo.insert(QStringLiteral("reasons"), reasons);
    return error;
}

void KVMainWindowController::discardUnsavedItems() {
    m_unsavedItemsDiscarded = true;
    m_sourceFiles->discardAllDirtyFiles();
    if (m_filesystemViewController && !sourceDirPath().isEmpty())
        m_filesystemViewController->reloadItemAtPath(sourceDirPath().chopped(1));
}

// ---- The encoding sheet --------------------------------------------------------------------

void KVMainWindowController::presentFileEncodingDialogForFileAtPath(const platform::Error& error,
                                                                    const QString& path) {
    m_sourceFiles->presentFileEncodingDialogForFileAtPath(error, path);
}

bool KVMainWindowController::isFileOfTabModelMissing(const WTTabModel* tabModel) const {
    if (!tabModel || tabModel->type() != KVTabModelTypeSourceCodeFile)
        return false;
    const QString path = absolutePathForTabModel(tabModel);
    return path.startsWith(QLatin1Char('/')) && !QFileInfo::exists(path);
}

void KVMainWindowController::didSkipTabsOfMissingFiles(const QStringList& paths) {
    // Once the window is up, so that the alert is a sheet on it.
    platform::runOnMainQueueAfter(0, this, [this, paths] { m_sourceFiles->presentMissingFiles(paths); });
}

KVFileEncodingDialogController* KVMainWindowController::fileEncodingDialogController() const {
    return m_sourceFiles->fileEncodingDialogController();
}

quint64 KVMainWindowController::userSelectedStringEncoding() const {
    return m_sourceFiles->userSelectedStringEncoding();
}
