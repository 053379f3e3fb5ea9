// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// The project window's tabs: what each kind of tab shows, how the panes are laid out for it,
// where a source file's text comes from, the unsaved text kept per file, and saving.
#include "workspace/window/KVMainWindowController.h"

#include "editor/viewcontroller/LXViewController.h"
#include "model/tabs/KVTabModel.h"

QString KVMainWindowController::sourceDirPath() const
{
    return {};
}

QString KVMainWindowController::mainSourceFilePath() const
{
    return {};
}

LXViewController* KVMainWindowController::selectedSourceViewController() const
{
    return sourceViewControllerOfTabModel(selectedTabModel());
}

KVTabModel* KVMainWindowController::selectedKVTabModel() const
{
    return qobject_cast<KVTabModel*>(selectedTabModel());
}

KVHistory<KVFileLocation>* KVMainWindowController::currentHistory() const
{
    return nullptr;
}

LXViewController* KVMainWindowController::sourceViewControllerOfTabModel(const WTTabModel* tabModel)
{
    if (!tabModel || tabModel->type() != KVTabModelTypeSourceCodeFile)
        return nullptr;
    return qobject_cast<LXViewController*>(tabModel->representedObject());
}

QString KVMainWindowController::absolutePathForTabModel(const WTTabModel*) const
{
    return {};
}

QString KVMainWindowController::absoluteSourceFilePathForRelativeSourceFilePath(const QString& path)
{
    return absoluteSourceFilePath(path);
}

QString KVMainWindowController::absoluteSourceFilePath(const QString& path) const
{
    return path;
}

QString KVMainWindowController::relativeSourceFilePathForAbsoluteSourceFilePath(const QString& path) const
{
    return path;
}

std::unique_ptr<QObject> KVMainWindowController::newRepresentedObjectWithContentsOfURLStringTypeError(
    const QString& URLString, const QString& type, platform::Error* error)
{
    return newRepresentedObjectWithContentsOfURLString(URLString, type, error);
}

void KVMainWindowController::updateThemeInViewController(LXViewController*) {}

void KVMainWindowController::navigateToFileLocationInCurrentTab(const KVFileLocation& location)
{
    navigateToFileLocationInCurrentTabAndSelectStoreInHistory(location, true, true);
}

void KVMainWindowController::navigateToFileLocationInCurrentTabAndSelect(const KVFileLocation& location, bool select)
{
    navigateToFileLocationInCurrentTabAndSelectStoreInHistory(location, select, true);
}

void KVMainWindowController::navigateToFileLocationInCurrentTabAndSelectStoreInHistory(const KVFileLocation&, bool,
                                                                                       bool)
{
}

void KVMainWindowController::navigateToProjectSettings() {}
void KVMainWindowController::selectTabWithPath(const QString&) {}
void KVMainWindowController::showFindIndicatorForLineNumber(quint64) {}
void KVMainWindowController::updateCurrentFileLocationInHistory() {}

bool KVMainWindowController::isFileDirtyAtPath(const QString& path) const
{
    return m_dirtySet.contains(path);
}

void KVMainWindowController::putDirtySourceForFilePath(const KVDirtySource& source, const QString& path)
{
    m_dirtySet.insert(path, source);
}

void KVMainWindowController::removeDirtySourceForFilePath(const QString& path)
{
    m_dirtySet.remove(path);
}

KVDirtySource KVMainWindowController::dirtySourceForFilePath(const QString& path) const
{
    return m_dirtySet.value(path);
}

KVTabModel* KVMainWindowController::lastModifiedTabModelForAbsolutePath(const QString&) const
{
    return nullptr;
}

std::optional<LXSource> KVMainWindowController::loadSourceForFileAtPathError(const QString& path,
                                                                             platform::Error* error)
{
    return loadSourceFromDiskForFileAtPathError(path, error);
}

std::optional<LXSource> KVMainWindowController::loadSourceFromDiskForFileAtPathError(const QString&,
                                                                                     platform::Error*)
{
    return std::nullopt;
}

void KVMainWindowController::storeInMemorySourceForFileAtPath(const LXSource&, const QString&) {}
void KVMainWindowController::saveTabModel(KVTabModel*) {}
void KVMainWindowController::saveFileAtPath(const QString&) {}
void KVMainWindowController::saveSelectedTabModel() {}
void KVMainWindowController::saveAllDirtyFiles() {}
void KVMainWindowController::textDidChange() {}

void KVMainWindowController::presentFileEncodingDialogForFileAtPath(const platform::Error&, const QString&) {}

std::optional<LXSource> KVMainWindowController::tryLoadingFileAtPathWithStringEncodingError(const QString&,
                                                                                            platform::StringEncoding,
                                                                                            platform::Error*)
{
    return std::nullopt;
}

void KVMainWindowController::dismissFileEncodingDialog(int) {}
void KVMainWindowController::fileEncodingDialogControllerDidSelectStringEncoding(KVFileEncodingDialogController*,
                                                                                platform::StringEncoding)
{
}
void KVMainWindowController::fileEncodingDialogControllerDidCancel(KVFileEncodingDialogController*) {}

std::unique_ptr<WTTabModel> KVMainWindowController::newTabModelWithContentsOfURLString(const QString& URLString,
                                                                                      const QString& type,
                                                                                      platform::Error* error)
{
    return WTMainWindowController::newTabModelWithContentsOfURLString(URLString, type, error);
}

std::unique_ptr<QObject> KVMainWindowController::newRepresentedObjectWithContentsOfURLString(const QString&,
                                                                                             const QString&,
                                                                                             platform::Error*)
{
    return {};
}

void KVMainWindowController::didAddTabModelAtIndex(std::uint64_t) {}
void KVMainWindowController::willRemoveTabModelAtIndex(std::uint64_t) {}
void KVMainWindowController::didRemoveTabModel() {}
void KVMainWindowController::didSwapTabModelsAtIndexAndIndex(std::uint64_t, std::uint64_t) {}
void KVMainWindowController::selectedTabIndexWillChange() {}
void KVMainWindowController::selectedTabIndexDidChange() {}
void KVMainWindowController::layOutForSelectedTab() {}
void KVMainWindowController::observeTextViewOfSelectedTab() {}
void KVMainWindowController::flashVerticalScroller(LXViewController*) {}

bool KVMainWindowController::writeSource(const QString&, const QString&, platform::StringEncoding)
{
    return false;
}
