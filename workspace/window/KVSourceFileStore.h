// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "model/encoding/KVFileEncodingDialogController.h"
#include "model/encoding/LXSource.h"
#include "model/support/KVDiskFileMonitor.h"
#include "platform/Error.h"
#include "workspace/window/KVSourceTabsHost.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class LXViewController;
class KVTabModel;
class WTTabModel;

// A file's unsaved text in the window's dirty set: the text itself when no open tab holds it
// any more, or none while an open tab of the file holds the changes.
using KVDirtySource = std::optional<LXSource>;

// The source files of one project window: the unsaved text kept per file (absolute path), where
// a file's current text comes from (kept text, then its most recently changed tab, then the
// disk), writing files back in their own encoding (only files whose path lies in the project's
// source folder; one reached through a link there is written where it really is), telling the
// user of every write that failed, and the sheet that asks for an encoding that could not be
// detected. A tab whose file could not be read shows no text and can write nothing.
// The window owns it and lends it its tabs and editors through KVSourceTabsHost.
class KVSourceFileStore : public QObject, public KVFileEncodingDialogControllerDelegate {
    Q_OBJECT

public:
    explicit KVSourceFileStore(KVSourceTabsHost& host);
    ~KVSourceFileStore() override;

    // An absolute path or an address with a scheme the window opens ("http://…").
    static bool isAbsoluteOrAddress(const QString& path);
    // Whether the path lies inside the source folder (as the user reached it: a file through a
    // link in the folder counts, and is written where the link leads).
    bool isInsideSourceDir(const QString& path) const;
    // The folder of the project file; empty while the document has no file.
    QString projectDirPath() const;

    // ---- Unsaved text ----
    // The project settings page and paths that are neither absolute nor addresses are never
    // dirty.
    bool isFileDirtyAtPath(const QString& path) const;
    void putDirtySourceForFilePath(const KVDirtySource& source, const QString& path);
    void removeDirtySourceForFilePath(const QString& path);
    KVDirtySource dirtySourceForFilePath(const QString& path) const;
    const QMap<QString, KVDirtySource>& dirtySet() const { return m_dirtySet; }
    // Whether one of the window's source tabs shows the file (an absolute path).
    bool hasTabOfFile(const QString& path) const;
    // The text of an editor of `path` changed (typed, undone, redone): the file is unsaved, or
    // unedited again when every tab of it is back at the text it holds on disk.
    void editorTextDidChange(const QString& path);
    // The unsaved text of `path` and of every file below it is dropped (it was deleted).
    void removeDirtySourcesAtOrBelowPath(const QString& path);
    // The unsaved text of the files below folder `from` goes to the same places below `to`.
    void moveDirtySourcesOfFolder(const QString& from, const QString& to);

    // ---- Where text comes from ----
    std::optional<LXSource> loadSourceForFileAtPath(const QString& path, platform::Error* error);
    std::optional<LXSource> loadSourceFromDiskForFileAtPath(const QString& path, platform::Error* error);
    // Text handed in from elsewhere: the file's most recently changed tab takes it, or it is kept.
    void storeInMemorySourceForFileAtPath(const LXSource& source, const QString& path);

    // ---- Saving ----
    // Only changed files inside the source folder are written; a write that fails keeps the
    // text unsaved and answers false with the error.
    bool saveTabModel(KVTabModel* tabModel, platform::Error* error = nullptr);
    bool saveFileAtPath(const QString& path, platform::Error* error = nullptr);
    // The user's Save of one tab: as saveTabModel, and a changed file outside the source
    // folder, which saving never writes, is refused with an error instead of passed over.
    bool saveTabModelAskedFor(KVTabModel* tabModel, platform::Error* error);
    // Every source tab, then the text kept for files no tab holds (from a snapshot taken
    // first); the errors of the writes that failed.
    QList<platform::Error> saveAllDirtyFiles(const QList<WTTabModel*>& tabs);
    // Forgets every unsaved text: the user chose not to save it.
    void discardAllDirtyFiles();

    // The code of a failure to read a file (missing, unreadable), as against one to decode it.
    static constexpr qint64 CouldNotReadErrorCode = 1;

    // ---- Telling the user ----
    // A file that could not be read (gone, or not readable) is reported in an alert on the
    // window; one whose text could not be decoded brings the encoding sheet.
    void presentLoadFailureForFileAtPath(const platform::Error& error, const QString& path);
    // One alert naming the files of tabs that were not restored because they are gone.
    void presentMissingFiles(const QStringList& paths);
    // One alert on the window naming each file that could not be saved and why; their text
    // stays unsaved.
    void presentSaveFailures(const QList<platform::Error>& failures);
    // Whether the alert of failed saves is up.
    bool isPresentingSaveFailures() const { return m_presentingSaveFailures; }
    // One command's saves (Save, Run, a search: the project file, then its source files): while
    // a batch is open the failures handed to presentSaveFailures are gathered, each file once,
    // and the last batch to end tells them in one alert.
    void beginSaveFailureBatch() { ++m_saveFailureBatchDepth; }
    void endSaveFailureBatch();
    // A file whose text could not be read: `editor` shows none (it cannot be edited, so
    // nothing typed can be written over the file) and the user is told or asked for an
    // encoding. A click in the editor tries again.
    void showLoadFailureInEditor(LXViewController* editor, const platform::Error& error, const QString& path);
    // Reads the file of the tab `editor` belongs to again (after it could not be read).
    void retryLoadingIntoEditor(LXViewController* editor);

    // ---- Files changed by other programs ----
    // Watches the files of these tabs (the window's, each time they change).
    void watchFilesOfTabs(const QList<WTTabModel*>& tabs);
    // Looks at the watched files now (the window came to the front), and asks about the files
    // changed while it was minimised.
    void checkFilesOnDisk();
    // Another window of the project saved the file: a change seen next is said to come from it.
    void fileWasWrittenByAnotherWindow(const QString& path);

    // ---- The encoding sheet ----
    void presentFileEncodingDialogForFileAtPath(const platform::Error& error, const QString& path);
    std::optional<LXSource> tryLoadingFileAtPathWithStringEncodingError(const QString& path,
                                                                        platform::StringEncoding encoding,
                                                                        platform::Error* error);
    void dismissFileEncodingDialog(int returnCode);
    void fileEncodingDialogControllerDidSelectStringEncoding(KVFileEncodingDialogController* dialog,
                                                             platform::StringEncoding encoding) override;
    void fileEncodingDialogControllerDidCancel(KVFileEncodingDialogController* dialog) override;
    KVFileEncodingDialogController* fileEncodingDialogController() const {
        return m_fileEncodingDialogController.get();
    }
    quint64 userSelectedStringEncoding() const { return m_userSelectedStringEncoding; }

Q_SIGNALS:
    // A file became unsaved, or saved (or unedited) again.
    void unsavedFilesChanged();
    // The file's unsaved state changed outside the editor (read again from disk, gone).
    void fileUnsavedStateChanged(const QString& path);
    // The window wrote the file (the project's other windows learn that the change is its own).
    void fileWritten(const QString& path);

private:
    // A file without unsaved changes here is read again into its tabs; one with unsaved
    // changes asks whether to keep them or reload.
    void fileDidChangeOnDisk(const QString& path);
    // The tabs keep the text, which counts as unsaved from now on, and the user is told.
    void fileDidDisappearFromDisk(const QString& path);
    // The file is back as the window last read or wrote it: unsaved only where a tab of it was
    // edited since.
    void fileDidReturnToDisk(const QString& path);
    // The question: keep the unsaved text, or reload the file and drop it.
    void askAboutChange(const QString& path, bool fromAnotherWindow);
    void reloadFromDisk(const QString& path);
    // `editor` shows no text, saying why (`error`) and what a click does.
    void showNoTextInEditor(LXViewController* editor, const platform::Error& error, const QString& path);
    // The encoding kept for the file reads it as no text: no text, and the error that brings
    // the encoding sheet.
    std::optional<LXSource> notTextInKeptEncoding(const QString& path, platform::StringEncoding encoding,
                                                  platform::Error* error);
    QList<LXViewController*> editorsOfFile(const QString& path) const;
    void encodingSheetDidEnd(int returnCode, const QString& path);
    // The encoding chosen for a file is kept in its encoding attribute, or in the settings where
    // the attribute cannot be set, so that it opens in it again without asking.
    void rememberEncodingOfFile(const QString& path, platform::StringEncoding encoding);
    // Writes `text` to `path`; once it is on disk the unsaved text is forgotten, else it stays
    // and the failure is logged and given in `error`.
    bool writeAndForget(const QString& path, const QString& text, platform::StringEncoding encoding,
                        platform::Error* error);

    KVSourceTabsHost& m_host;
    QMap<QString, KVDirtySource> m_dirtySet;
    quint64 m_userSelectedStringEncoding = 0;
    std::unique_ptr<KVFileEncodingDialogController> m_fileEncodingDialogController;
    KVDiskFileMonitor m_diskMonitor;
    QSet<QString> m_askingAboutChange;
    // Changed with unsaved text here while the window was not shown: whether another window of
    // the project wrote it.
    QHash<QString, bool> m_askWhenShown;
    QSet<QString> m_writtenByAnotherWindow;
    bool m_presentingSaveFailures = false;
    int m_saveFailureBatchDepth = 0;
    QList<platform::Error> m_batchedSaveFailures;
};
