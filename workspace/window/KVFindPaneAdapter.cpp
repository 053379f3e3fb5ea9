// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "workspace/window/KVFindPaneAdapter.h"

#include "editor/textview/LXTextView.h"
#include "editor/viewcontroller/LXViewController.h"
#include "model/document/KVDocument.h"
#include "model/tabs/KVTabModel.h"
#include "platform/Presenter.h"
#include "workspace/find/KVFindPreview.h"
#include "workspace/find/KVFindViewController.h"
#include "workspace/window/KVNavigatorHost.h"
#include "workspace/window/KVSourceFileStore.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QPointer>

namespace {

Q_LOGGING_CATEGORY(findPaneLog, "korvane.workspace.window")

} // namespace

QString KVFindPaneAdapter::searchDirPathForFindViewController(KVFindViewController&) {
    return m_host.sourceDirPath();
}

QString KVFindPaneAdapter::searchFilePathForFindViewController(KVFindViewController&) {
    const WTTabModel* selected = m_host.selectedTabModel();
    return selected ? m_host.absolutePathForTabModel(selected) : QString();
}

void KVFindPaneAdapter::findViewControllerWillSearch(KVFindViewController&) {
    // The search reads the files from the disk.
    m_host.saveProjectAndUnsavedFiles();
}

void KVFindPaneAdapter::findViewControllerDidSearch(KVFindViewController& controller) {
    if (controller.searchEntireProject())
        return;
    if (!m_host.selectedSourceViewController())
        return;
    const QList<KVFileLocation> results =
        controller.searchResults().value(m_host.absolutePathForTabModel(m_host.selectedTabModel()));
    if (results.isEmpty())
        return;
    KVFileLocation location = results.first();
    if (m_findNextFileLocation) {
        location = *m_findNextFileLocation;
        m_findNextFileLocation.reset();
    }
    controller.selectResultFileLocation(location);
    findViewControllerDidActivateFileLocation(controller, location);
    if (LXViewController* shown = m_host.selectedSourceViewController())
        m_host.makeFirstResponder(shown->textView());
}

bool KVFindPaneAdapter::findViewControllerWillStartReplacingInFiles(KVFindViewController&,
                                                                    const QStringList& paths) {
    // The replace reads the files from disk and the tabs then take what it wrote: a file whose
    // unsaved text did not reach the disk when the search saved it would lose that text.
    QStringList unsaved;
    for (const QString& path : paths) {
        if (m_sourceFiles.isFileDirtyAtPath(path))
            unsaved.append(QFileInfo(path).fileName());
    }
    if (unsaved.isEmpty())
        return true;
    platform::Alert alert;
    alert.style = platform::Alert::Warning;
    alert.messageText = unsaved.size() == 1
                            ? tr("“%1” has changes that are not saved.").arg(unsaved.first())
                            : tr("%1 files have changes that are not saved.").arg(unsaved.size());
    alert.informativeText =
        tr("Replacing works on the files as they are on disk, so nothing was replaced. Save "
           "your changes, search again, and replace then.") +
        (unsaved.size() == 1 ? QString() : QStringLiteral("\n\n") + unsaved.join(QLatin1Char('\n')));
    alert.addButton(tr("OK"));
    platform::Presenter::instance().beginAlertSheet(alert, m_host.sheetWindow(), [](int) {});
    return false;
}

void KVFindPaneAdapter::findViewControllerDidFinishReplacingInFiles(KVFindViewController&,
                                                                    const QStringList& paths) {
    m_replacedFileCount = paths.size();
    for (const QString& path : paths) {
        if (!m_host.lastModifiedTabModelForAbsolutePath(path))
            continue;
        // Typed while the replace ran: the tab keeps the text, and the window asks about the
        // file that changed on disk under it, as for any other program's change.
        if (m_sourceFiles.isFileDirtyAtPath(path))
            continue;
        platform::Error error;
        const std::optional<LXSource> source = m_sourceFiles.loadSourceFromDiskForFileAtPath(path, &error);
        if (!source) {
            qCWarning(findPaneLog, "%s", qUtf8Printable(error.description()));
            continue;
        }
        // Every tab of the file takes the new text, so none writes the old one back later.
        for (WTTabModel* model : m_host.tabModels()) {
            auto* tab = qobject_cast<KVTabModel*>(model);
            if (!tab || tab->type() != KVTabModelTypeSourceCodeFile ||
                m_host.absolutePathForTabModel(tab) != path)
                continue;
            // One undo step in the tab, which undoes the whole replace in the file (the tab is then
            // marked unsaved, and saving it writes the text back); the text is the disk's, so the
            // tab stays unmarked.
            m_host.setEditorSource(KVSourceTabsHost::sourceViewControllerOfTabModel(tab), source->text(),
                                   source->encoding(), false);
        }
    }
}

void KVFindPaneAdapter::findViewControllerDidSkipFiles(KVFindViewController&, const QStringList& reasons) {
    if (reasons.isEmpty())
        return;
    platform::Alert alert;
    alert.style = platform::Alert::Warning;
    alert.messageText = reasons.size() == 1 ? tr("1 file was left unchanged.")
                                            : tr("%1 files were left unchanged.").arg(reasons.size());
    const QString others = m_replacedFileCount == 0 ? tr("No file was changed.")
                           : m_replacedFileCount == 1
                               ? tr("The replacement was made in 1 other file.")
                               : tr("The replacement was made in %1 other files.").arg(m_replacedFileCount);
    alert.informativeText = reasons.join(QLatin1Char('\n')) + QStringLiteral("\n\n") + others;
    alert.addButton(tr("OK"));
    platform::Presenter::instance().beginAlertSheet(alert, m_host.sheetWindow(), [](int) {});
}

QStringList KVFindPaneAdapter::unsavedFilePathsForFindViewController(KVFindViewController&) {
    // What the save that began the search could not write (or what was typed since).
    QStringList paths;
    for (auto it = m_sourceFiles.dirtySet().cbegin(); it != m_sourceFiles.dirtySet().cend(); ++it) {
        if (m_sourceFiles.isFileDirtyAtPath(it.key()))
            paths.append(it.key());
    }
    return paths;
}

std::optional<LXSource> KVFindPaneAdapter::findViewControllerSourceForFileAtPath(KVFindViewController&,
                                                                                 const QString& path,
                                                                                 platform::Error* error) {
    return m_sourceFiles.loadSourceForFileAtPath(path, error);
}

void KVFindPaneAdapter::findViewControllerDidUpdateSourceForFileAtPath(KVFindViewController&,
                                                                       const LXSource& source,
                                                                       const QString& path) {
    m_sourceFiles.storeInMemorySourceForFileAtPath(source, path);
}

void KVFindPaneAdapter::findViewControllerDidActivateFileLocation(KVFindViewController& controller,
                                                                  const KVFileLocation& location) {
    if (!m_host.selectedSourceViewController()) {
        const QString& path = location.URLString();
        m_host.selectTabWithPath(QFileInfo(path).isAbsolute() ? path : m_host.absoluteSourceFilePath(path));
    }
    if (!m_host.selectedSourceViewController())
        return;
    m_host.navigateToFileLocationInCurrentTabAndSelectStoreInHistory(location, true, false);
    LXViewController* editor = m_host.selectedSourceViewController();
    if (!editor)
        return;
    // Once the text is in and the hit's range selected: an edit since the search may have moved
    // the hit, which is then found again in the text (read whole only then).
    const QPointer<LXTextView> view(editor->textView());
    const QPointer<KVFindViewController> pane(&controller);
    editor->afterTextLoaded([view, pane, location] {
        if (!view)
            return;
        const platform::Range range = location.selectedRange();
        const bool pastTheEnd = range.location + range.length > view->textLength();
        if (location.hasSelectedRange() && (view->selectedRange() == range || pastTheEnd) &&
            (pastTheEnd || !view->textInRange(range).startsWith(KVFindPreview::matchOf(location)))) {
            const platform::Range moved = KVFindPreview::rangeInText(view->string(), location);
            if (moved.isNotFound()) {
                // An edit changed the match's line: what the row shows is gone, so the caret
                // goes where it was and nothing is selected or marked as if it were the match.
                view->setSelectedRange({std::min<std::uint64_t>(range.location, view->textLength()), 0});
                view->ensureCursorVisible();
                platform::Presenter::instance().beep();
                if (pane)
                    pane->noteHitNoLongerInText(location);
                return;
            }
            if (moved != location.selectedRange())
                view->selectAndShowRange(moved);
        }
        if (pane)
            pane->clearHitNote();
        view->showFindIndicatorForRange(view->selectedRange());
    });
}

void KVFindPaneAdapter::findViewControllerDidDismiss(KVFindViewController&) {
    m_host.hideFindView(nullptr);
}
