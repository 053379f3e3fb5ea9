// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "workspace/find/KVFindViewControllerDelegate.h"

#include <QCoreApplication>

#include <optional>

class KVNavigatorHost;
class KVSourceFileStore;

// The project window's answers to its find pane: where to search, the files whose text in the
// window is unsaved and that text (the others are searched on disk), showing a hit in the current tab, and
// the open tabs of files a replace rewrote, and what the user is told when a replace cannot go on or leaves
// files unchanged. The window owns it, sets it as the pane's delegate and lends it its tabs through
// KVNavigatorHost; the files' text comes from the source-file store.
class KVFindPaneAdapter : public KVFindViewControllerDelegate {
    Q_DECLARE_TR_FUNCTIONS(KVFindPaneAdapter)

public:
    KVFindPaneAdapter(KVNavigatorHost& host, KVSourceFileStore& sourceFiles)
        : m_host(host), m_sourceFiles(sourceFiles) {}

    QString searchDirPathForFindViewController(KVFindViewController& controller) override;
    QString searchFilePathForFindViewController(KVFindViewController& controller) override;
    void findViewControllerWillSearch(KVFindViewController& controller) override;
    void findViewControllerDidSearch(KVFindViewController& controller) override;
    bool findViewControllerWillStartReplacingInFiles(KVFindViewController& controller,
                                                     const QStringList& paths) override;
    void findViewControllerDidFinishReplacingInFiles(KVFindViewController& controller,
                                                     const QStringList& paths) override;
    void findViewControllerDidSkipFiles(KVFindViewController& controller,
                                        const QStringList& reasons) override;
    QStringList unsavedFilePathsForFindViewController(KVFindViewController& controller) override;
    std::optional<LXSource> findViewControllerSourceForFileAtPath(KVFindViewController& controller,
                                                                  const QString& path,
                                                                  platform::Error* error) override;
    void findViewControllerDidUpdateSourceForFileAtPath(KVFindViewController& controller,
                                                        const LXSource& source, const QString& path) override;
    void findViewControllerDidActivateFileLocation(KVFindViewController& controller,
                                                   const KVFileLocation& location) override;
    void findViewControllerDidDismiss(KVFindViewController& controller) override;

    // The hit a search in the current file shows instead of its first; used once.
    const std::optional<KVFileLocation>& findNextFileLocation() const { return m_findNextFileLocation; }
    void setFindNextFileLocation(const std::optional<KVFileLocation>& location) {
        m_findNextFileLocation = location;
    }

private:
    KVNavigatorHost& m_host;
    KVSourceFileStore& m_sourceFiles;
    std::optional<KVFileLocation> m_findNextFileLocation;
    qsizetype m_replacedFileCount = 0; // by the replace that ended last
};
