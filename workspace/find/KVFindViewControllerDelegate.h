// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "model/encoding/LXSource.h"
#include "model/locations/KVFileLocation.h"
#include "platform/Error.h"

#include <QString>
#include <QStringList>

#include <optional>

class KVFindViewController;

// What the find pane asks of and tells the workspace window controller. Every operation runs
// on the main thread: the background search asks nothing of the window.
class KVFindViewControllerDelegate {
public:
    virtual ~KVFindViewControllerDelegate() = default;

    // The project's source folder, for a whole-project search.
    virtual QString searchDirPathForFindViewController(KVFindViewController& controller) = 0;
    // The absolute path of the selected tab's file, for a current-file search.
    virtual QString searchFilePathForFindViewController(KVFindViewController& controller) = 0;
    // A search starts: the files on disk must hold what the editors show.
    virtual void findViewControllerWillSearch(KVFindViewController& controller) = 0;
    virtual void findViewControllerDidSearch(KVFindViewController& controller) = 0;
    // A replace in these files (those with a ticked hit) is about to start; the answer says
    // whether it may. The replace reads and writes the files on disk, so the window refuses
    // (and says why) while one of them has changes of its own that are not on disk.
    virtual bool findViewControllerWillStartReplacingInFiles(KVFindViewController& controller,
                                                             const QStringList& paths) = 0;
    // The files that were rewritten; open tabs of them reload from disk.
    virtual void findViewControllerDidFinishReplacingInFiles(KVFindViewController& controller,
                                                             const QStringList& paths) = 0;
    // Files the replace left unchanged because they could not be read, converted or written,
    // each with the reason; the window tells the user.
    virtual void findViewControllerDidSkipFiles(KVFindViewController& controller,
                                                const QStringList& reasons) {
        Q_UNUSED(controller);
        Q_UNUSED(reasons);
    }
    // The files whose text in the window is not what they hold on disk (unsaved after the save
    // that begins a search): they are searched in that text, the others in their bytes.
    virtual QStringList unsavedFilePathsForFindViewController(KVFindViewController& controller) {
        Q_UNUSED(controller);
        return {};
    }
    // A file's text as the window holds it: its unsaved text, else the file on disk in its
    // detected encoding. Asked when a search starts, for the unsaved files.
    virtual std::optional<LXSource> findViewControllerSourceForFileAtPath(KVFindViewController& controller,
                                                                          const QString& path,
                                                                          platform::Error* error) = 0;
    // Declared for the window; the pane does not send it.
    virtual void findViewControllerDidUpdateSourceForFileAtPath(KVFindViewController& controller,
                                                                const LXSource& source, const QString& path) {
        Q_UNUSED(controller);
        Q_UNUSED(source);
        Q_UNUSED(path);
    }
    virtual void findViewControllerDidActivateFileLocation(KVFindViewController& controller,
                                                           const KVFileLocation& location) = 0;
    virtual void findViewControllerDidDismiss(KVFindViewController& controller) = 0;
};
