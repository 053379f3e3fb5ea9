// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "workspace/window/KVNavigatorAdapter.h"

#include "editor/viewcontroller/LXViewController.h"
#include "model/breakpoints/KVBreakpointCollection.h"
#include "model/breakpoints/LXBreakpoint.h"
#include "model/document/KVDocument.h"
#include "model/notifications/KVNotifications.h"
#include "model/support/KVPaths.h"
#include "model/tabs/KVTabModel.h"
#include "workspace/window/KVNavigatorHost.h"
#include "workspace/window/KVSourceFileStore.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMap>
#include <QSet>

#include <algorithm>

namespace {

Q_LOGGING_CATEGORY(navigatorLog, "korvane.workspace.window")

void logError(const platform::Error& error) {
    qCWarning(navigatorLog, "%s", qUtf8Printable(error.description()));
}

} // namespace

QString KVNavigatorAdapter::projectFilePathForFilesystemViewController(KVFilesystemViewController*) {
    const KVDocument* document = m_host.projectDocument();
    return document ? document->filePath() : QString();
}

void KVNavigatorAdapter::filesystemViewControllerWantsNewFileInDirPath(KVFilesystemViewController*,
                                                                       const QString& dirPath) {
    m_host.runNewFileSheetWithDirPath(dirPath);
}

void KVNavigatorAdapter::filesystemViewControllerDidActivateItemAtPath(KVFilesystemViewController*,
                                                                       const QString& path) {
    if (path == KVProjectSettingsURLString) {
        m_host.navigateToProjectSettings();
        return;
    }
    // A link that leads nowhere or round in a loop: said, and no tab changes.
    if (m_host.refuseMissingFile(path))
        return;
    // Only a source tab can show the file: from the settings page (and from a REPL or web tab)
    // the first source tab takes over, or a new one is made for the file.
    if (!m_host.selectedSourceViewController()) {
        const QList<WTTabModel*> models = m_host.tabModels();
        const auto source = std::find_if(models.begin(), models.end(), [](const WTTabModel* model) {
            return model->type() == KVTabModelTypeSourceCodeFile;
        });
        if (source != models.end()) {
            m_host.setSelectedTabIndex(std::uint64_t(source - models.begin()));
        } else {
            platform::Error error;
            if (!m_host.addSourceTabOfFile(path, &error))
                logError(error);
        }
        if (!m_host.selectedSourceViewController())
            return;
    }
    // The file the tab already shows stays where it is: its place is remembered first.
    const bool store = path != m_host.absolutePathForTabModel(m_host.selectedTabModel());
    if (!store)
        m_host.updateCurrentFileLocationInHistory();
    const QMap<QString, KVFileLocation>& remembered = m_host.lastFileLocByAbsPath();
    const KVFileLocation location =
        remembered.contains(path)
            ? remembered.value(path)
            : KVFileLocation::fileLocationWithURLStringSelectedRangeVisibleRange(path, {0, 0}, {0, 0});
    m_host.navigateToFileLocationInCurrentTabAndSelectStoreInHistory(location, true, store);
}

void KVNavigatorAdapter::filesystemViewControllerDidDeleteItemAtPathAndActivateItemAtPath(
    KVFilesystemViewController*, const QString& deletedPath, const QString& activatedPath) {
    // What was deleted may be a folder: everything at or below it went.
    const auto isGone = [&deletedPath](const QString& path) {
        return KVPathIsInsideFolder(path, deletedPath);
    };
    if (KVDocument* document = m_host.projectDocument()) {
        QSet<QString> files;
        for (const LXBreakpoint& breakpoint : document->breakpoints()->allBreakpoints()) {
            const QString& file = breakpoint.file();
            if (isGone(QFileInfo(file).isAbsolute() ? file : m_host.absoluteSourceFilePath(file)))
                files.insert(file);
        }
        if (!files.isEmpty()) {
            auto breakpoints = std::make_shared<KVBreakpointCollection>(document->breakpoints()->copy());
            for (const QString& file : files)
                breakpoints->removeBreakpointsForFile(file);
            document->setBreakpoints(breakpoints);
            platform::NotificationCenter::instance().post(KVBreakpointsDidChangeNotification, document);
        }
    }
    // The unsaved text of the deleted files goes first, so that no tab keeps it when it moves
    // on or closes, and no later save brings a file back.
    KVSourceFileStore& sourceFiles = m_sourceFiles;
    sourceFiles.removeDirtySourcesAtOrBelowPath(deletedPath);

    const auto showsGoneFile = [&](const WTTabModel* model) {
        return model && model->type() == KVTabModelTypeSourceCodeFile &&
               isGone(m_host.absolutePathForTabModel(model));
    };
    // The current tab moves on to the file the navigator shows next (the main file without one),
    // or closes when that file does not exist either.
    if (m_host.selectedSourceViewController() &&
        (showsGoneFile(m_host.selectedTabModel()) || !activatedPath.isEmpty())) {
        const QString next = activatedPath.isEmpty() ? m_host.mainSourceFilePath() : activatedPath;
        if (QFileInfo(next).isFile())
            m_host.navigateToFileLocationInCurrentTabAndSelectStoreInHistory(
                KVFileLocation::fileLocationWithURLStringLineNumber(next, 1), true, true);
        else if (showsGoneFile(m_host.selectedTabModel()))
            m_host.closeTabModel(m_host.selectedTabModel());
    }
    for (const WTTabModel* model : m_host.tabModels()) {
        if (showsGoneFile(model))
            m_host.closeTabModel(model);
    }
    sourceFiles.removeDirtySourcesAtOrBelowPath(deletedPath);
}

void KVNavigatorAdapter::filesystemViewControllerWillCopyItemFromPathToPath(KVFilesystemViewController*,
                                                                            const QString&, const QString&) {}

void KVNavigatorAdapter::filesystemViewControllerDidCopyItemFromPathToPath(KVFilesystemViewController*,
                                                                           const QString&, const QString&) {}

void KVNavigatorAdapter::filesystemViewControllerWillMoveItemFromPathToPath(KVFilesystemViewController*,
                                                                            const QString& from,
                                                                            const QString&) {
    if (QFileInfo(from).isDir())
        m_host.saveProjectAndUnsavedFiles();
    // A file's unsaved text follows it only once the move has happened (a failed rename leaves
    // it under the old path).
}

void KVNavigatorAdapter::filesystemViewControllerDidMoveItemFromPathToPath(KVFilesystemViewController*,
                                                                           const QString& from,
                                                                           const QString& to) {
    followMovedItem(from, to);
    // The project's other windows would take it for a file another program took away, and
    // write it again under its old name.
    m_host.itemWasMovedInNavigator(from, to);
}

void KVNavigatorAdapter::followMovedItem(const QString& from, const QString& to) {
    followBreakpointsOfMovedItem(from, to);
    if (QFileInfo(to).isDir()) {
        moveTabsOfFilesInFolder(from, to);
        return;
    }
    // The unsaved text, still in memory under the old path, goes to the new one.
    if (m_sourceFiles.isFileDirtyAtPath(from)) {
        if (const std::optional<LXSource> kept = m_sourceFiles.loadSourceForFileAtPath(from, nullptr))
            m_sourceFiles.storeInMemorySourceForFileAtPath(*kept, to);
    }

    const std::optional<LXSource> source = m_sourceFiles.loadSourceForFileAtPath(to, nullptr);
    if (KVTabModel* shown = m_host.lastModifiedTabModelForAbsolutePath(from)) {
        // The file's other tabs follow it first, with its latest text: left on the old path
        // they would write the moved file back there (removing the tab below saves already).
        const QString stored = m_sourceFiles.isInsideSourceDir(to)
                                   ? m_host.relativeSourceFilePathForAbsoluteSourceFilePath(to)
                                   : to;
        for (WTTabModel* model : m_host.tabModels()) {
            auto* tab = qobject_cast<KVTabModel*>(model);
            if (!tab || tab == shown || tab->type() != KVTabModelTypeSourceCodeFile ||
                m_host.absolutePathForTabModel(tab) != from)
                continue;
            tab->setURLStringStoreInHistory(stored, false);
            if (source)
                m_host.setEditorSource(KVSourceTabsHost::sourceViewControllerOfTabModel(tab), source->text(),
                                       source->encoding(), true);
        }
        m_host.reloadTabTitles();
        if (WTTabModel* added = m_host.replaceTabWithTabOfFile(shown, to)) {
            if (LXViewController* editor = KVSourceTabsHost::sourceViewControllerOfTabModel(added);
                editor && source) {
                m_host.setEditorSource(editor, source->text(), source->encoding(), true);
                if (auto* tab = qobject_cast<KVTabModel*>(added))
                    tab->modified();
                // The new tab holds the moved file's unsaved text from now on.
                if (m_sourceFiles.dirtySourceForFilePath(to))
                    m_sourceFiles.putDirtySourceForFilePath(std::nullopt, to);
            }
        }
    }
    // The old path is gone: text kept for it must not write it again at the next save.
    if (!m_host.lastModifiedTabModelForAbsolutePath(from))
        m_sourceFiles.removeDirtySourceForFilePath(from);
}

void KVNavigatorAdapter::followBreakpointsOfMovedItem(const QString& from, const QString& to) {
    KVDocument* document = m_host.projectDocument();
    if (!document)
        return;
    // The breakpoints of the moved file, or of every file below a moved folder, go with it.
    const QString oldPrefix = from.endsWith(QLatin1Char('/')) ? from : from + QLatin1Char('/');
    const QString newPrefix = to.endsWith(QLatin1Char('/')) ? to : to + QLatin1Char('/');
    QMap<QString, QString> movedFiles; // stored file before, after
    for (const LXBreakpoint& breakpoint : document->breakpoints()->allBreakpoints()) {
        const QString& file = breakpoint.file();
        const QString path = QFileInfo(file).isAbsolute() ? file : m_host.absoluteSourceFilePath(file);
        QString moved;
        if (path == from)
            moved = to;
        else if (path.startsWith(oldPrefix))
            moved = newPrefix + path.mid(oldPrefix.size());
        if (!moved.isEmpty())
            movedFiles.insert(file, LXBreakpoint::fileForPath(moved, m_host.sourceDirPath()));
    }
    if (movedFiles.isEmpty())
        return;
    auto breakpoints = std::make_shared<KVBreakpointCollection>(document->breakpoints()->copy());
    for (auto it = movedFiles.cbegin(); it != movedFiles.cend(); ++it) {
        const QSet<LXBreakpoint> moved = breakpoints->breakpointsForFile(it.key());
        breakpoints->removeBreakpointsForFile(it.key());
        for (LXBreakpoint breakpoint : moved) {
            breakpoint.setFile(it.value());
            breakpoints->addBreakpoint(breakpoint);
        }
    }
    document->setBreakpoints(breakpoints);
    platform::NotificationCenter::instance().post(KVBreakpointsDidChangeNotification, document);
}

void KVNavigatorAdapter::moveTabsOfFilesInFolder(const QString& from, const QString& to) {
    // The tabs of the files inside go with the folder, and so does text not yet written, so
    // that later saves write the files where they are now.
    const QString oldPrefix = from.endsWith(QLatin1Char('/')) ? from : from + QLatin1Char('/');
    const QString newPrefix = to.endsWith(QLatin1Char('/')) ? to : to + QLatin1Char('/');
    bool retitled = false;
    for (WTTabModel* model : m_host.tabModels()) {
        auto* tab = qobject_cast<KVTabModel*>(model);
        if (!tab || tab->type() != KVTabModelTypeSourceCodeFile)
            continue;
        const QString path = m_host.absolutePathForTabModel(tab);
        if (!path.startsWith(oldPrefix))
            continue;
        const QString moved = newPrefix + path.mid(oldPrefix.size());
        tab->setURLStringStoreInHistory(m_sourceFiles.isInsideSourceDir(moved)
                                            ? m_host.relativeSourceFilePathForAbsoluteSourceFilePath(moved)
                                            : moved,
                                        false);
        retitled = true;
    }
    m_sourceFiles.moveDirtySourcesOfFolder(from, to);
    if (retitled)
        m_host.reloadTabTitles();
}

bool KVNavigatorAdapter::filesystemViewControllerIsItemDirtyAtPath(KVFilesystemViewController*,
                                                                   const QString& path) {
    return m_sourceFiles.isFileDirtyAtPath(path);
}

bool KVNavigatorAdapter::filesystemViewControllerHasDirtyItemsInFolderAtPath(KVFilesystemViewController*,
                                                                             const QString& path) {
    const QList<QString> dirty = m_sourceFiles.dirtySet().keys();
    return std::any_of(dirty.begin(), dirty.end(), [&path](const QString& file) {
        return KVPathIsInsideFolder(file, path) && QDir::cleanPath(file) != QDir::cleanPath(path);
    });
}
