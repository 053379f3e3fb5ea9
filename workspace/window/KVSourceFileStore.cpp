// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "workspace/window/KVSourceFileStore.h"

#include "editor/textview/LXTextView.h"
#include "editor/viewcontroller/LXViewController.h"
#include "model/document/KVDocument.h"
#include "model/encoding/KVChosenFileEncodings.h"
#include "model/encoding/KVFileEncodingDetector.h"
#include "model/encoding/KVTextCoding.h"
#include "model/encoding/KVTextFileWriter.h"
#include "model/support/KVPaths.h"
#include "model/tabs/KVTabModel.h"
#include "platform/ExtendedAttributes.h"
#include "platform/FileReader.h"
#include "platform/MainQueue.h"
#include "platform/Presenter.h"
#include "workspace/web/KVURLStrings.h"
#include "workspace/window/KVVanishedFile.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QPointer>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <utility>

#include <sys/stat.h>

namespace {

Q_LOGGING_CATEGORY(sourceFilesLog, "korvane.workspace.window")

platform::Error openError(const QString& path, const QString& reason) {
    return platform::Error{
        QCoreApplication::applicationName(),
        KVSourceFileStore::CouldNotReadErrorCode,
        QCoreApplication::translate("KVSourceFileStore", "The file “%1” couldn’t be opened: %2")
            .arg(path, reason),
        {},
        {{QStringLiteral("reason"), reason}}};
}

// A name listed with replacement characters for bytes that are not UTF-8 (the navigator shows
// such names): the file is there, but not by that text.
bool isNameNotValidUtf8(const QString& path) {
    return QFileInfo(path).fileName().contains(QChar::ReplacementCharacter) && !QFileInfo::exists(path);
}

QString notValidUtf8Reason() {
    return QCoreApplication::translate("KVSourceFileStore",
                                       "its name is not valid UTF-8, and Korvane opens files by UTF-8 names "
                                       "only; rename it to open it here");
}

} // namespace

KVSourceFileStore::KVSourceFileStore(KVSourceTabsHost& host) : m_host(host) {
    connect(&m_diskMonitor, &KVDiskFileMonitor::fileDidChange, this, &KVSourceFileStore::fileDidChangeOnDisk);
    connect(&m_diskMonitor, &KVDiskFileMonitor::fileDidDisappear, this,
            &KVSourceFileStore::fileDidDisappearFromDisk);
    connect(&m_diskMonitor, &KVDiskFileMonitor::fileDidReturnUnchanged, this,
            &KVSourceFileStore::fileDidReturnToDisk);
}

KVSourceFileStore::~KVSourceFileStore() {
    platform::cancelMainQueueJobs(this);
    if (m_fileEncodingDialogController)
        m_fileEncodingDialogController->setDelegate(nullptr);
}

bool KVSourceFileStore::isAbsoluteOrAddress(const QString& path) {
    return path.startsWith(QLatin1Char('/')) || KVURLStrings::hasSupportedSchemePrefix(path);
}

QString KVSourceFileStore::projectDirPath() const {
    const KVDocument* document = m_host.projectDocument();
    return document && !document->filePath().isEmpty() ? QFileInfo(document->filePath()).absolutePath()
                                                       : QString();
}

bool KVSourceFileStore::isInsideSourceDir(const QString& path) const {
    const QString dir = m_host.sourceDirPath();
    if (dir.isEmpty() || !path.startsWith(QLatin1Char('/')))
        return false;
    // The folder itself is not a file inside it. A path the user reached through a link in the
    // folder is inside, wherever the link leads; so is one that really lies there.
    if (KVPathIsInsideFolder(path, dir) && QDir::cleanPath(path) != QDir::cleanPath(dir))
        return true;
    return KVRealPathIsInsideFolder(path, dir) && KVRealPath(path) != KVRealPath(dir);
}

// ---- Unsaved text --------------------------------------------------------------------------

bool KVSourceFileStore::isFileDirtyAtPath(const QString& path) const {
    if (path == KVProjectSettingsURLString || !isAbsoluteOrAddress(path))
        return false;
    return m_dirtySet.contains(path);
}

void KVSourceFileStore::putDirtySourceForFilePath(const KVDirtySource& source, const QString& path) {
    const bool added = !m_dirtySet.contains(path);
    m_dirtySet.insert(path, source);
    if (added)
        Q_EMIT unsavedFilesChanged();
}

void KVSourceFileStore::removeDirtySourceForFilePath(const QString& path) {
    if (m_dirtySet.remove(path) != 0)
        Q_EMIT unsavedFilesChanged();
}

void KVSourceFileStore::editorTextDidChange(const QString& path) {
    // Back at the text on disk in every tab of the file, with no newer text kept for it: the
    // file is unedited again (the user undid the changes).
    bool asSaved = !dirtySourceForFilePath(path).has_value();
    for (LXViewController* editor : editorsOfFile(path)) {
        if (!asSaved)
            break;
        asSaved = editor->isTextAsSaved();
    }
    if (asSaved)
        removeDirtySourceForFilePath(path);
    else
        putDirtySourceForFilePath(std::nullopt, path);
}

KVDirtySource KVSourceFileStore::dirtySourceForFilePath(const QString& path) const {
    return m_dirtySet.value(path);
}

bool KVSourceFileStore::hasTabOfFile(const QString& path) const {
    const QList<WTTabModel*> tabs = m_host.tabModels();
    return std::any_of(tabs.begin(), tabs.end(), [&](const WTTabModel* tab) {
        return tab->type() == KVTabModelTypeSourceCodeFile && m_host.absolutePathForTabModel(tab) == path;
    });
}

void KVSourceFileStore::removeDirtySourcesAtOrBelowPath(const QString& path) {
    const QStringList kept = m_dirtySet.keys();
    bool removed = false;
    for (const QString& file : kept) {
        if (KVPathIsInsideFolder(file, path))
            removed = m_dirtySet.remove(file) != 0 || removed;
    }
    if (removed)
        Q_EMIT unsavedFilesChanged();
}

void KVSourceFileStore::moveDirtySourcesOfFolder(const QString& from, const QString& to) {
    const QString oldPrefix = from.endsWith(QLatin1Char('/')) ? from : from + QLatin1Char('/');
    const QString newPrefix = to.endsWith(QLatin1Char('/')) ? to : to + QLatin1Char('/');
    const QStringList kept = m_dirtySet.keys();
    bool moved = false;
    for (const QString& path : kept) {
        if (path.startsWith(oldPrefix)) {
            m_dirtySet.insert(newPrefix + path.mid(oldPrefix.size()), m_dirtySet.take(path));
            moved = true;
        }
    }
    if (moved)
        Q_EMIT unsavedFilesChanged();
}

// ---- Where text comes from -----------------------------------------------------------------

std::optional<LXSource> KVSourceFileStore::loadSourceForFileAtPath(const QString& path,
                                                                   platform::Error* error) {
    if (isInsideSourceDir(path)) {
        const auto kept = m_dirtySet.constFind(path);
        if (kept != m_dirtySet.constEnd() && kept.value())
            return *kept.value();
        // A tab that could not read the file holds none of its text: the disk is asked again.
        const KVTabModel* latest = m_host.lastModifiedTabModelForAbsolutePath(path);
        if (LXViewController* editor = KVSourceTabsHost::sourceViewControllerOfTabModel(latest);
            editor && !editor->isTextUnavailable())
            return LXSource(editor->sourceString(), editor->sourceStringEncoding());
    }
    return loadSourceFromDiskForFileAtPath(path, error);
}

std::optional<LXSource> KVSourceFileStore::loadSourceFromDiskForFileAtPath(const QString& path,
                                                                           platform::Error* error) {
    // Only a regular file: a named pipe in the project would block the window.
    const platform::Result<QByteArray> read = platform::readRegularFile(path);
    if (!read) {
        if (error) {
            *error =
                openError(path, isNameNotValidUtf8(path) ? notValidUtf8Reason() : read.error().failureReason);
            qCWarning(sourceFilesLog, "Could not open script file `%s`", qPrintable(path));
            qCWarning(sourceFilesLog, "%s", qPrintable(error->description()));
        }
        return std::nullopt;
    }
    const QByteArray& data = read.value();
    // Find in project reads from its own thread; the watch and the settings are the main thread's.
    const bool onMainThread = QThread::currentThread() == thread();
    if (onMainThread)
        m_diskMonitor.noteContents(path, data);
    const platform::StringEncoding encoding =
        KVFileEncodingDetector::instance().stringEncodingForDataFromPath(data, path);
    // The encoding the user chose for a file whose attribute could not keep it reads the file
    // where its bytes do not say.
    if (const platform::StringEncoding chosen =
            onMainThread ? KVChosenFileEncodings::encodingForPath(path) : 0;
        chosen && chosen != encoding && (encoding == 0 || !KVDecodeText(data, encoding))) {
        const platform::Result<QString> text = KVDecodeText(data, chosen);
        if (text && !KVFileEncodingDetector::isPlainlyNotText(data, chosen, text.value()))
            return LXSource(text.value(), chosen);
        if (text)
            return notTextInKeptEncoding(path, chosen, error);
    }
    if (encoding == 0) {
        const QString abbreviated = KVTildeAbbreviatedPath(path);
        const QString message =
            QCoreApplication::translate("KVSourceFileStore",
                                        "Could not detect text encoding for script file:\n\n «%1»")
                .arg(abbreviated);
        qCWarning(sourceFilesLog, "%s", qPrintable(message));
        if (error)
            *error = platform::Error{QCoreApplication::applicationName(), 0, message, abbreviated, {}};
        return std::nullopt;
    }
    const platform::Result<QString> text = KVDecodeText(data, encoding);
    // The encoding kept in the file's attribute (no byte-order mark named it) may have been a
    // wrong choice: text that is plainly none asks again instead of showing in that encoding.
    if (text && KVFileEncodingDetector::byteOrderMarkEncodingOfData(data) == 0 &&
        KVFileEncodingDetector::instance().stringEncodingFromExtendedAttrsAtPath(path) == encoding &&
        KVFileEncodingDetector::isPlainlyNotText(data, encoding, text.value()))
        return notTextInKeptEncoding(path, encoding, error);
    if (!text) {
        if (error) {
            qCWarning(sourceFilesLog, "Could not open script file `%s`", qPrintable(path));
            qCWarning(sourceFilesLog, "%s", qPrintable(text.error().description()));
            // The detector looks at the first bytes only; bytes further on that do not decode
            // ask for an encoding as an undetected one does, instead of an empty tab.
            *error = text.error();
        }
        return std::nullopt;
    }
    return LXSource(text.value(), encoding);
}

std::optional<LXSource> KVSourceFileStore::notTextInKeptEncoding(const QString& path,
                                                                 platform::StringEncoding encoding,
                                                                 platform::Error* error) {
    const QString name = platform::ianaNameFromStringEncoding(encoding).toUpper();
    const QString message =
        tr("The encoding kept for this file, %1, reads it as something that is plainly not text.").arg(name);
    qCWarning(sourceFilesLog, "%s: %s", qPrintable(path), qPrintable(message));
    platform::setError(error, platform::Error{KVTextCodingErrorDomain,
                                              KVTextCodingNotTextError,
                                              message,
                                              KVTildeAbbreviatedPath(path),
                                              {{QStringLiteral("encoding"), quint64(encoding)},
                                               {QStringLiteral("path"), path}}});
    return std::nullopt;
}

void KVSourceFileStore::storeInMemorySourceForFileAtPath(const LXSource& source, const QString& path) {
    const KVTabModel* latest = m_host.lastModifiedTabModelForAbsolutePath(path);
    if (LXViewController* editor = KVSourceTabsHost::sourceViewControllerOfTabModel(latest)) {
        // Unsaved before the editor takes it, so the editor does not count it as the file's.
        putDirtySourceForFilePath(std::nullopt, path);
        m_host.setEditorSource(editor, source.text(), source.encoding(), true);
        return;
    }
    putDirtySourceForFilePath(source, path);
}

// ---- Saving --------------------------------------------------------------------------------

bool KVSourceFileStore::saveTabModelAskedFor(KVTabModel* tabModel, platform::Error* error) {
    const QString path = m_host.absolutePathForTabModel(tabModel);
    if (KVSourceTabsHost::sourceViewControllerOfTabModel(tabModel) && isFileDirtyAtPath(path) &&
        !isInsideSourceDir(path)) {
        platform::setError(error,
                           platform::Error{QCoreApplication::applicationName(),
                                           0,
                                           tr("“%1” lies outside the project’s source folder “%2”, and only "
                                              "files in that folder are saved.")
                                               .arg(KVTildeAbbreviatedPath(path),
                                                    KVTildeAbbreviatedPath(m_host.sourceDirPath())),
                                           {},
                                           {{QStringLiteral("path"), path}}});
        return false;
    }
    return saveTabModel(tabModel, error);
}

bool KVSourceFileStore::saveTabModel(KVTabModel* tabModel, platform::Error* error) {
    LXViewController* own = KVSourceTabsHost::sourceViewControllerOfTabModel(tabModel);
    // A tab whose file could not be read holds no text of it, and never writes.
    if (!own || own->isTextUnavailable())
        return true;
    const QString path = m_host.absolutePathForTabModel(tabModel);
    // Only changed files are written, so a file whose text could not be read is never
    // replaced by the empty editor that stands for it.
    if (!isInsideSourceDir(path) || !isFileDirtyAtPath(path))
        return true;
    // Text kept for the file is newer than any tab's: the tab it was typed in moved on, and
    // the tabs still on the file hold what came before. Write the kept text and show it in them.
    if (const KVDirtySource kept = dirtySourceForFilePath(path)) {
        const LXSource source = *kept;
        if (!writeAndForget(path, source.text(), source.encoding(), error))
            return false;
        for (WTTabModel* tab : m_host.tabModels()) {
            LXViewController* editor = KVSourceTabsHost::sourceViewControllerOfTabModel(tab);
            if (editor && m_host.absolutePathForTabModel(tab) == path &&
                editor->sourceString() != source.text())
                m_host.setEditorSource(editor, source.text(), source.encoding(), true);
        }
        return true;
    }
    // The latest text of the file is in its most recently changed tab.
    LXViewController* editor =
        KVSourceTabsHost::sourceViewControllerOfTabModel(m_host.lastModifiedTabModelForAbsolutePath(path));
    if (!editor || editor->isTextUnavailable())
        editor = own;
    return writeAndForget(path, editor->sourceString(), editor->sourceStringEncoding(), error);
}

bool KVSourceFileStore::saveFileAtPath(const QString& path, platform::Error* error) {
    if (!isInsideSourceDir(path))
        return true;
    const KVDirtySource source = dirtySourceForFilePath(path);
    if (!source)
        return true;
    return writeAndForget(path, source->text(), source->encoding(), error);
}

bool KVSourceFileStore::writeAndForget(const QString& path, const QString& text,
                                       platform::StringEncoding encoding, platform::Error* error) {
    // A change not asked about yet (the window was minimised) is asked about now.
    const bool notAskedYet = m_askWhenShown.contains(path);
    if (notAskedYet)
        askAboutChange(path, m_askWhenShown.take(path));
    // Another program wrote the file a moment ago, before its watch said so: saving now would
    // put the window's text over that in silence. The user is asked first, as for any change.
    if (notAskedYet || m_diskMonitor.checkBeforeWriting(path)) {
        platform::setError(
            error,
            platform::Error{QCoreApplication::applicationName(),
                            0,
                            tr("“%1” was changed by another program since Korvane read it, "
                               "and was not saved over those changes.")
                                .arg(KVTildeAbbreviatedPath(path)),
                            {},
                            {{QStringLiteral("path"), path}, {QStringLiteral("changedOnDisk"), true}}});
        return false;
    }
    // A file whose folder was removed under it gets the folder again, inside the project.
    platform::Result<void> written = KVVanishedFile::makeMissingFoldersForWriting(path, projectDirPath());
    if (written)
        written = KVWriteTextFile(path, text, encoding);
    if (!written) {
        // The unsaved text stays kept.
        qCWarning(sourceFilesLog, "%s", qPrintable(written.error().description()));
        platform::setError(error, written.error());
        return false;
    }
    // The tabs holding what was written hold the file's text now, until they are edited.
    for (LXViewController* editor : editorsOfFile(path)) {
        if (!editor->isTextUnavailable() && editor->sourceString() == text)
            editor->markTextAsSaved();
    }
    removeDirtySourceForFilePath(path);
    // What is on disk now is the window's own, no change by another program; the project's
    // other windows hear that it came from here.
    m_diskMonitor.noteContentsOnDisk(path);
    Q_EMIT fileWritten(path);
    return true;
}

QList<platform::Error> KVSourceFileStore::saveAllDirtyFiles(const QList<WTTabModel*>& tabs) {
    QList<platform::Error> failures;
    const QStringList paths = m_dirtySet.keys();
    for (WTTabModel* tab : tabs) {
        platform::Error error;
        if (auto* model = qobject_cast<KVTabModel*>(tab); model && !saveTabModel(model, &error))
            failures.append(error);
    }
    for (const QString& path : paths) {
        platform::Error error;
        if (m_dirtySet.contains(path) && !saveFileAtPath(path, &error))
            failures.append(error);
    }
    return failures;
}

void KVSourceFileStore::discardAllDirtyFiles() {
    if (m_dirtySet.isEmpty())
        return;
    m_dirtySet.clear();
    Q_EMIT unsavedFilesChanged();
}

// ---- Telling the user ----------------------------------------------------------------------

void KVSourceFileStore::presentLoadFailureForFileAtPath(const platform::Error& error, const QString& path) {
    if (error.code != CouldNotReadErrorCode) {
        presentFileEncodingDialogForFileAtPath(error, path);
        return;
    }
    if (!QFileInfo::exists(path) && !isNameNotValidUtf8(path)) {
        presentMissingFiles({path});
        return;
    }
    platform::Alert alert;
    alert.style = platform::Alert::Warning;
    alert.messageText = tr("“%1” couldn’t be opened.").arg(QFileInfo(path).fileName());
    alert.informativeText = error.failureReason;
    alert.addButton(tr("OK"));
    platform::Presenter::instance().beginAlertSheet(alert, m_host.sheetWindow(), [](int) {});
}

void KVSourceFileStore::endSaveFailureBatch() {
    if (m_saveFailureBatchDepth == 0 || --m_saveFailureBatchDepth != 0)
        return;
    const QList<platform::Error> failures = std::exchange(m_batchedSaveFailures, {});
    if (!failures.isEmpty())
        presentSaveFailures(failures);
}

void KVSourceFileStore::presentSaveFailures(const QList<platform::Error>& failures) {
    if (m_saveFailureBatchDepth > 0) {
        // A file that failed twice in one command (the Save of the selected tab, then the save
        // of every file before a run) is named once, with its first reason.
        for (const platform::Error& failure : failures) {
            const QString path = failure.userInfo.value(QStringLiteral("path")).toString();
            const bool known =
                std::any_of(m_batchedSaveFailures.cbegin(), m_batchedSaveFailures.cend(),
                            [&](const platform::Error& each) {
                                return path.isEmpty()
                                           ? each.failureReason == failure.failureReason
                                           : each.userInfo.value(QStringLiteral("path")).toString() == path;
                            });
            if (!known)
                m_batchedSaveFailures.append(failure);
        }
        return;
    }
    // One save can fail twice over (the Save of the selected tab, then the save of every
    // file before a run): the alert already up says it.
    if (m_presentingSaveFailures)
        return;
    // A file another program changed is the subject of its own question (keep or reload).
    QList<platform::Error> shown;
    for (const platform::Error& failure : failures) {
        const QString path = failure.userInfo.value(QStringLiteral("path")).toString();
        if (!failure.userInfo.value(QStringLiteral("changedOnDisk")).toBool() ||
            !m_askingAboutChange.contains(path))
            shown.append(failure);
    }
    if (shown.isEmpty())
        return;
    const auto nameOf = [](const platform::Error& error) {
        return QFileInfo(error.userInfo.value(QStringLiteral("path")).toString()).fileName();
    };
    platform::Alert alert;
    alert.style = platform::Alert::Critical;
    QStringList reasons;
    for (const platform::Error& error : shown)
        reasons.append(error.failureReason);
    if (shown.size() == 1)
        alert.messageText = tr("“%1” couldn’t be saved.").arg(nameOf(shown.first()));
    else
        alert.messageText = tr("%1 files couldn’t be saved.").arg(shown.size());
    alert.informativeText =
        reasons.join(QLatin1Char('\n')) + QStringLiteral("\n\n") +
        (shown.size() == 1 ? tr("The changes are kept here, unsaved; the file on disk is as it was.")
                           : tr("The changes are kept here, unsaved; the files on disk are as they were."));
    alert.addButton(tr("OK"));
    m_presentingSaveFailures = true;
    const QPointer<KVSourceFileStore> self(this);
    platform::Presenter::instance().beginAlertSheet(alert, m_host.sheetWindow(), [self](int) {
        if (self)
            self->m_presentingSaveFailures = false;
    });
}

void KVSourceFileStore::showLoadFailureInEditor(LXViewController* editor, const platform::Error& error,
                                                const QString& path) {
    showNoTextInEditor(editor, error, path);
    presentLoadFailureForFileAtPath(error, path);
}

void KVSourceFileStore::showNoTextInEditor(LXViewController* editor, const platform::Error& error,
                                           const QString& path) {
    if (editor) {
        const QString name = QFileInfo(path).fileName();
        // The reason stays in the tab (a tab restored with the project shows no alert).
        const QString reason = error.userInfo.value(QStringLiteral("reason")).toString();
        const QString notice =
            error.code == CouldNotReadErrorCode
                ? (reason.isEmpty()
                       ? tr("“%1” could not be read, so it is not open here.\nClick here to try again.")
                             .arg(name)
                       : tr("“%1” could not be read (%2), so it is not open here.\nClick here to try again.")
                             .arg(name, reason))
                : tr("“%1” is not open here: its text encoding is not known.\nClick here to choose one.")
                      .arg(name);
        m_host.setEditorTextUnavailable(editor, notice);
    }
}

void KVSourceFileStore::retryLoadingIntoEditor(LXViewController* editor) {
    if (!editor || !editor->isTextUnavailable() || m_fileEncodingDialogController)
        return;
    for (WTTabModel* tab : m_host.tabModels()) {
        if (KVSourceTabsHost::sourceViewControllerOfTabModel(tab) != editor)
            continue;
        const QString path = m_host.absolutePathForTabModel(tab);
        platform::Error error;
        if (const std::optional<LXSource> source = loadSourceFromDiskForFileAtPath(path, &error))
            m_host.setEditorSource(editor, source->text(), source->encoding(), true);
        else
            presentLoadFailureForFileAtPath(error, path);
        return;
    }
}

void KVSourceFileStore::presentMissingFiles(const QStringList& paths) {
    if (paths.isEmpty())
        return;
    // A link that leads to no file says where it leads, which is what is missing, or that it
    // goes round in a loop; a name shown with replacement characters says that the file is
    // there by another name.
    const auto deadLink = [](const QString& path) -> QString {
        if (isNameNotValidUtf8(path))
            return tr("a name that is not valid UTF-8, and Korvane opens files by UTF-8 names only: rename "
                      "the file to open it");
        if (!QFileInfo(path).isSymLink())
            return {};
        struct stat info;
        if (::stat(QFile::encodeName(path).constData(), &info) != 0 && errno == ELOOP)
            return tr("a link that leads round in a loop");
        return tr("a link to “%1”, which does not exist")
            .arg(KVTildeAbbreviatedPath(QFileInfo(path).symLinkTarget()));
    };
    QStringList shown;
    for (const QString& path : paths) {
        const QString link = deadLink(path);
        shown.append(link.isEmpty() ? KVTildeAbbreviatedPath(path)
                                    : QStringLiteral("%1 (%2)").arg(KVTildeAbbreviatedPath(path), link));
    }
    platform::Alert alert;
    alert.style = platform::Alert::Warning;
    if (paths.size() == 1) {
        const QString link = deadLink(paths.first());
        alert.messageText =
            isNameNotValidUtf8(paths.first())
                ? tr("“%1” couldn’t be opened.").arg(QFileInfo(paths.first()).fileName())
                : tr("The file “%1” can’t be found.").arg(QFileInfo(paths.first()).fileName());
        alert.informativeText =
            !link.isEmpty()
                ? tr("“%1” is %2.").arg(KVTildeAbbreviatedPath(paths.first()), link)
                : tr("There is no file at “%1” any more: it was deleted or moved outside Korvane.")
                      .arg(shown.first());
    } else {
        alert.messageText = tr("%1 files can’t be found.").arg(paths.size());
        alert.informativeText =
            tr("These files were deleted or moved outside Korvane:\n%1").arg(shown.join(QLatin1Char('\n')));
    }
    alert.addButton(tr("OK"));
    platform::Presenter::instance().beginAlertSheet(alert, m_host.sheetWindow(), [](int) {});
}

// ---- Files changed by other programs -------------------------------------------------------

void KVSourceFileStore::watchFilesOfTabs(const QList<WTTabModel*>& tabs) {
    QStringList paths;
    for (WTTabModel* tab : tabs) {
        const QString path = m_host.absolutePathForTabModel(tab);
        if (KVSourceTabsHost::sourceViewControllerOfTabModel(tab) && path.startsWith(QLatin1Char('/')) &&
            !paths.contains(path))
            paths.append(path);
    }
    m_diskMonitor.setWatchedPaths(paths);
}

QList<LXViewController*> KVSourceFileStore::editorsOfFile(const QString& path) const {
    QList<LXViewController*> editors;
    for (WTTabModel* tab : m_host.tabModels()) {
        LXViewController* editor = KVSourceTabsHost::sourceViewControllerOfTabModel(tab);
        if (editor && m_host.absolutePathForTabModel(tab) == path)
            editors.append(editor);
    }
    return editors;
}

void KVSourceFileStore::checkFilesOnDisk() {
    m_diskMonitor.checkAll();
    const QHash<QString, bool> due = std::exchange(m_askWhenShown, {});
    for (auto it = due.cbegin(); it != due.cend(); ++it)
        askAboutChange(it.key(), it.value());
}

void KVSourceFileStore::fileWasWrittenByAnotherWindow(const QString& path) {
    m_writtenByAnotherWindow.insert(path);
}

void KVSourceFileStore::fileDidChangeOnDisk(const QString& path) {
    const bool fromAnotherWindow = m_writtenByAnotherWindow.remove(path);
    if (editorsOfFile(path).isEmpty())
        return;
    if (!isFileDirtyAtPath(path)) {
        reloadFromDisk(path);
        return;
    }
    if (m_askingAboutChange.contains(path))
        return;
    // Asked over a minimised window, the question would be answered without the text in sight:
    // it waits until the window is shown again (or a save of the file comes first).
    if (const QWidget* shown = m_host.sheetWindow(); shown && (shown->isMinimized() || !shown->isVisible())) {
        m_askWhenShown[path] = m_askWhenShown.value(path) || fromAnotherWindow;
        return;
    }
    askAboutChange(path, fromAnotherWindow);
}

void KVSourceFileStore::askAboutChange(const QString& path, bool fromAnotherWindow) {
    if (m_askingAboutChange.contains(path) || editorsOfFile(path).isEmpty())
        return;
    if (!isFileDirtyAtPath(path)) {
        reloadFromDisk(path);
        return;
    }
    m_askingAboutChange.insert(path);
    platform::Alert alert;
    alert.style = platform::Alert::Warning;
    const QString name = QFileInfo(path).fileName();
    // The file's place first: another folder may hold a file of the same name.
    const QString place = KVTildeAbbreviatedPath(path) + QStringLiteral("\n\n");
    if (fromAnotherWindow) {
        alert.messageText = tr("“%1” was saved from another window of this project.").arg(name);
        alert.informativeText =
            place + tr("Its changes in this window are not saved. Keep them, and saving replaces what "
                       "the other window saved, or reload the file and drop them.");
    } else {
        alert.messageText = tr("“%1” was changed by another program.").arg(name);
        alert.informativeText =
            place + tr("Its changes here are not saved. Keep them, and saving replaces what the other "
                       "program wrote, or reload the file and drop them.");
    }
    alert.addButton(tr("Keep Changes"));
    alert.addButton(tr("Reload"));
    const QPointer<KVSourceFileStore> self(this);
    platform::Presenter::instance().beginAlertSheet(alert, m_host.sheetWindow(), [self, path](int code) {
        if (!self)
            return;
        self->m_askingAboutChange.remove(path);
        if (code == platform::AlertSecondButtonReturn)
            self->reloadFromDisk(path);
    });
}

void KVSourceFileStore::reloadFromDisk(const QString& path) {
    platform::Error error;
    const std::optional<LXSource> source = loadSourceFromDiskForFileAtPath(path, &error);
    if (!source) {
        // Unedited tabs' text is not the file's any more, and a save of it would write over what
        // the other program wrote: they show none, as for a file opened so, and say why. Unsaved
        // text (Reload was chosen) stays until the file can be read.
        if (!isFileDirtyAtPath(path)) {
            for (LXViewController* editor : editorsOfFile(path))
                showNoTextInEditor(editor, error, path);
        }
        presentLoadFailureForFileAtPath(error, path);
        return;
    }
    removeDirtySourceForFilePath(path);
    for (LXViewController* editor : editorsOfFile(path)) {
        // The caret stays where it was, as far as the new text reaches.
        const platform::Range selected = editor->textView()->selectedRange();
        m_host.setEditorSource(editor, source->text(), source->encoding(), true);
        const QPointer<LXTextView> textView(editor->textView());
        editor->afterTextLoaded([textView, selected] {
            if (textView)
                textView->setSelectedRange(
                    {std::min<std::uint64_t>(selected.location, textView->textLength()), 0});
        });
    }
    Q_EMIT fileUnsavedStateChanged(path);
}

void KVSourceFileStore::fileDidDisappearFromDisk(const QString& path) {
    // Tabs that never read the file (a link that leads nowhere, a file that could not be read)
    // lose nothing with it, and already say why they show no text.
    const QList<LXViewController*> editors = editorsOfFile(path);
    if (std::all_of(editors.begin(), editors.end(),
                    [](const LXViewController* editor) { return editor->isTextUnavailable(); }))
        return;
    // The tabs' text is all that is left of the file: it counts as unsaved, so that closing asks.
    if (!isFileDirtyAtPath(path))
        putDirtySourceForFilePath(std::nullopt, path);
    Q_EMIT fileUnsavedStateChanged(path);
    // Said as it is, with what a save can do about it.
    const KVVanishedFile vanished(path, projectDirPath());
    platform::Alert alert;
    alert.style = platform::Alert::Warning;
    alert.messageText = vanished.messageText();
    alert.informativeText = vanished.informativeText();
    alert.addButton(tr("OK"));
    platform::Presenter::instance().beginAlertSheet(alert, m_host.sheetWindow(), [](int) {});
}

void KVSourceFileStore::fileDidReturnToDisk(const QString& path) {
    // Text kept for the file (its tab closed) is not looked at: it is written by the next save.
    if (!isFileDirtyAtPath(path) || dirtySourceForFilePath(path) || editorsOfFile(path).isEmpty())
        return;
    editorTextDidChange(path);
    Q_EMIT fileUnsavedStateChanged(path);
}

// ---- The encoding sheet --------------------------------------------------------------------

void KVSourceFileStore::presentFileEncodingDialogForFileAtPath(const platform::Error& error,
                                                               const QString& path) {
    platform::runOnMainQueueAfter(0, this, [this, error, path] {
        if (m_fileEncodingDialogController)
            m_fileEncodingDialogController->setDelegate(nullptr);
        m_fileEncodingDialogController = std::make_unique<KVFileEncodingDialogController>();
        m_fileEncodingDialogController->setDelegate(this);
        m_fileEncodingDialogController->setFilePath(path);
        // Bytes that the detected encoding could not read: the sheet says where at once.
        if (error.domain == KVTextCodingErrorDomain &&
            (error.code == KVTextCodingInvalidBytesError || error.code == KVTextCodingNotTextError))
            m_fileEncodingDialogController->showDecodingFailure(
                error.userInfo.value(QStringLiteral("encoding")).toULongLong(), error);
        QDialog* sheet = m_fileEncodingDialogController->window();
        connect(sheet, &QDialog::finished, this, [this, path](int code) {
            // The sheet's end goes on after the dialog has finished its own work.
            platform::runOnMainQueueAfter(0, this, [this, code, path] { encodingSheetDidEnd(code, path); });
        });
        m_fileEncodingDialogController->beginSheetModalForWindow(m_host.sheetWindow());
    });
}

void KVSourceFileStore::encodingSheetDidEnd(int returnCode, const QString& path) {
    if (m_fileEncodingDialogController && m_fileEncodingDialogController->filePath() == path) {
        m_fileEncodingDialogController->setDelegate(nullptr);
        m_fileEncodingDialogController.reset();
    }
    // The window takes the keyboard back from the sheet, so its menu shortcuts work again.
    if (QWidget* projectWindow = m_host.sheetWindow()) {
        projectWindow->raise();
        projectWindow->activateWindow();
    }
    // Cancelled: the file's tabs stay without its text, so nothing can be written over it.
    if (returnCode != 1)
        return;
    platform::Error error;
    const std::optional<LXSource> source =
        tryLoadingFileAtPathWithStringEncodingError(path, m_userSelectedStringEncoding, &error);
    if (!source) {
        // The file changed since the choice was made.
        presentFileEncodingDialogForFileAtPath(error, path);
        return;
    }
    rememberEncodingOfFile(path, source->encoding());
    // The text goes to the tabs of that file that have none (the selected one when no tab
    // shows it).
    QList<LXViewController*> editors;
    for (LXViewController* editor : editorsOfFile(path)) {
        if (editor->isTextUnavailable())
            editors.append(editor);
    }
    if (editors.isEmpty()) {
        LXViewController* editor = KVSourceTabsHost::sourceViewControllerOfTabModel(
            m_host.lastModifiedTabModelForAbsolutePath(path));
        if (!editor)
            editor = m_host.selectedSourceViewController();
        editors.append(editor);
    }
    for (LXViewController* editor : editors)
        m_host.setEditorSource(editor, source->text(), source->encoding(), true);
}

void KVSourceFileStore::rememberEncodingOfFile(const QString& path, platform::StringEncoding encoding) {
    const QString name = platform::ianaNameFromStringEncoding(encoding);
    const platform::CFStringEncoding number = platform::cfStringEncodingFromStringEncoding(encoding);
    if (name.isEmpty() || number == platform::CFStringEncodingInvalidId)
        return;
    const platform::Result<void> written = platform::writeExtendedAttribute(
        path, platform::TextEncodingAttributeName, name.toUtf8() + ';' + QByteArray::number(number));
    if (written) {
        KVChosenFileEncodings::forget(path);
        return;
    }
    // A file system without user attributes: the settings keep the choice instead.
    qCInfo(sourceFilesLog,
           "The encoding chosen for %s is kept in the settings: its attribute could not be set: %s",
           qPrintable(path), qPrintable(written.error().failureReason));
    KVChosenFileEncodings::remember(path, encoding);
}

std::optional<LXSource> KVSourceFileStore::tryLoadingFileAtPathWithStringEncodingError(
    const QString& path, platform::StringEncoding encoding, platform::Error* error) {
    const platform::Result<QByteArray> read = platform::readRegularFile(path);
    if (!read) {
        platform::setError(error, openError(path, read.error().failureReason));
        return std::nullopt;
    }
    const platform::Result<QString> text = KVDecodeText(read.value(), encoding);
    if (!text) {
        platform::setError(error, text.error());
        return std::nullopt;
    }
    return LXSource(text.value(), encoding);
}

void KVSourceFileStore::dismissFileEncodingDialog(int returnCode) {
    if (m_fileEncodingDialogController && m_fileEncodingDialogController->window())
        m_fileEncodingDialogController->window()->done(returnCode);
}

void KVSourceFileStore::fileEncodingDialogControllerDidSelectStringEncoding(
    KVFileEncodingDialogController* dialog, platform::StringEncoding encoding) {
    // An encoding that does not read the file keeps the sheet open, saying why.
    platform::Error error;
    if (dialog && !tryLoadingFileAtPathWithStringEncodingError(dialog->filePath(), encoding, &error) &&
        error.domain == KVTextCodingErrorDomain) {
        dialog->showDecodingFailure(encoding, error);
        return;
    }
    m_userSelectedStringEncoding = encoding;
    dismissFileEncodingDialog(1);
}

void KVSourceFileStore::fileEncodingDialogControllerDidCancel(KVFileEncodingDialogController*) {
    m_userSelectedStringEncoding = 0;
    dismissFileEncodingDialog(0);
}
