// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "workspace/window/KVFindPaneAdapter.h"

#include "editor/textview/LXTextView.h"
#include "editor/viewcontroller/LXViewController.h"
#include "model/document/KVDocument.h"
#include "model/tabs/KVTabModel.h"
#include "workspace/find/KVFindViewController.h"
#include "workspace/window/KVMainWindowController.h"

#include <QFileInfo>
#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(findPaneLog, "korvane.workspace.window")

} // namespace

QString KVFindPaneAdapter::searchDirPathForFindViewController(KVFindViewController&)
{
    return m_window.sourceDirPath();
}

QString KVFindPaneAdapter::searchFilePathForFindViewController(KVFindViewController&)
{
    const WTTabModel* selected = m_window.selectedTabModel();
    return selected ? m_window.absolutePathForTabModel(selected) : QString();
}

void KVFindPaneAdapter::findViewControllerWillSearch(KVFindViewController&)
{
    // The search reads the files from the disk.
    if (KVDocument* document = m_window.projectDocument())
        document->saveDocument();
    m_window.saveAllDirtyFiles();
}

void KVFindPaneAdapter::findViewControllerDidSearch(KVFindViewController& controller)
{
    if (controller.searchEntireProject())
        return;
    if (!m_window.selectedSourceViewController())
        return;
    const QList<KVFileLocation> results =
        controller.searchResults().value(m_window.absolutePathForTabModel(m_window.selectedTabModel()));
    if (results.isEmpty())
        return;
    KVFileLocation location = results.first();
    if (m_findNextFileLocation) {
        location = *m_findNextFileLocation;
        m_findNextFileLocation.reset();
    }
    controller.selectResultFileLocation(location);
    findViewControllerDidActivateFileLocation(controller, location);
    if (LXViewController* shown = m_window.selectedSourceViewController())
        m_window.makeFirstResponder(shown->textView());
}

void KVFindPaneAdapter::findViewControllerWillStartReplacingInFiles(KVFindViewController&, const QStringList&)
{
}

void KVFindPaneAdapter::findViewControllerDidFinishReplacingInFiles(KVFindViewController&, const QStringList& paths)
{
    for (const QString& path : paths) {
        if (!m_window.lastModifiedTabModelForAbsolutePath(path))
            continue;
        platform::Error error;
        const std::optional<LXSource> source = m_window.loadSourceFromDiskForFileAtPathError(path, &error);
        if (!source) {
            qCWarning(findPaneLog, "%s", qUtf8Printable(error.description()));
            continue;
        }
        // Every tab of the file takes the new text, so none writes the old one back later.
        for (WTTabModel* model : m_window.tabModels()) {
            auto* tab = qobject_cast<KVTabModel*>(model);
            if (!tab || tab->type() != KVTabModelTypeSourceCodeFile || m_window.absolutePathForTabModel(tab) != path)
                continue;
            // Text from the disk is no edit of the user's: the tab stays unmarked.
            m_window.setEditorSource(KVMainWindowController::sourceViewControllerOfTabModel(tab), source->text(),
                                     source->encoding(), true);
        }
    }
}

std::optional<LXSource> KVFindPaneAdapter::findViewControllerSourceForFileAtPath(KVFindViewController&,
                                                                                 const QString& path,
                                                                                 platform::Error* error)
{
    return m_window.loadSourceFromDiskForFileAtPathError(path, error);
}

void KVFindPaneAdapter::findViewControllerDidUpdateSourceForFileAtPath(KVFindViewController&,
                                                                       const LXSource& source, const QString& path)
{
    m_window.storeInMemorySourceForFileAtPath(source, path);
}

void KVFindPaneAdapter::findViewControllerDidActivateFileLocation(KVFindViewController&,
                                                                  const KVFileLocation& location)
{
    if (!m_window.selectedSourceViewController()) {
        const QString& path = location.URLString();
        m_window.selectTabWithPath(QFileInfo(path).isAbsolute() ? path : m_window.absoluteSourceFilePath(path));
    }
    if (!m_window.selectedSourceViewController())
        return;
    m_window.navigateToFileLocationInCurrentTabAndSelectStoreInHistory(location, true, false);
    if (LXViewController* editor = m_window.selectedSourceViewController())
        editor->textView()->showFindIndicatorForRange(editor->textView()->selectedRange());
}

void KVFindPaneAdapter::findViewControllerDidDismiss(KVFindViewController&)
{
    m_window.hideFindView(nullptr);
}
