// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// The project window's source files: the unsaved text kept per file, where a file's text comes
// from, saving, and the sheet that asks for an encoding that could not be detected.
#include "workspace/window/KVMainWindowController.h"

#include "editor/completion/LXCompletionTextView.h"
#include "editor/viewcontroller/LXViewController.h"
#include "model/encoding/KVFileEncodingDetector.h"
#include "model/encoding/KVTextCoding.h"
#include "model/tabs/KVTabModel.h"
#include "platform/ExtendedAttributes.h"
#include "platform/MainQueue.h"
#include "workspace/filesystem/KVFilesystemViewController.h"
#include "workspace/find/KVFindViewController.h"
#include "workspace/web/KVURLStrings.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QSaveFile>

namespace {

Q_LOGGING_CATEGORY(windowSourcesLog, "korvane.workspace.window")

constexpr platform::StringEncoding kUTF8 = 4;

QString tildeAbbreviated(const QString& path)
{
    const QString home = QDir::homePath();
    if (!home.isEmpty() && (path == home || path.startsWith(home + QLatin1Char('/'))))
        return QLatin1Char('~') + path.mid(home.size());
    return path;
}

bool isAbsoluteOrAddress(const QString& path)
{
    return path.startsWith(QLatin1Char('/')) || KVURLStrings::hasSupportedSchemePrefix(path);
}

} // namespace

// ---- Unsaved text --------------------------------------------------------------------------

bool KVMainWindowController::isFileDirtyAtPath(const QString& path) const
{
    if (path == KVProjectSettingsURLString || !isAbsoluteOrAddress(path))
        return false;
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

void KVMainWindowController::textDidChange()
{
    KVTabModel* tab = selectedKVTabModel();
    if (!tab)
        return;
    const QString path = absolutePathForTabModel(tab);
    putDirtySourceForFilePath(std::nullopt, path);
    tab->modified();
    if (m_filesystemViewController)
        m_filesystemViewController->reloadItemAtPath(path);
    if (m_findViewController)
        m_findViewController->setCanReplace(false);
}

void KVMainWindowController::storeInMemorySourceForFileAtPath(const LXSource& source, const QString& path)
{
    if (LXViewController* editor = sourceViewControllerOfTabModel(lastModifiedTabModelForAbsolutePath(path))) {
        setEditorSource(editor, source.text(), source.encoding(), true);
        putDirtySourceForFilePath(std::nullopt, path);
        return;
    }
    putDirtySourceForFilePath(source, path);
}

// ---- Where text comes from -----------------------------------------------------------------

std::optional<LXSource> KVMainWindowController::loadSourceForFileAtPathError(const QString& path,
                                                                             platform::Error* error)
{
    if (isInsideSourceDir(path)) {
        const auto kept = m_dirtySet.constFind(path);
        if (kept != m_dirtySet.constEnd() && kept.value())
            return *kept.value();
        if (LXViewController* editor = sourceViewControllerOfTabModel(lastModifiedTabModelForAbsolutePath(path)))
            return LXSource(editor->sourceString(), editor->sourceStringEncoding());
    }
    return loadSourceFromDiskForFileAtPathError(path, error);
}

std::optional<LXSource> KVMainWindowController::loadSourceFromDiskForFileAtPathError(const QString& path,
                                                                                     platform::Error* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error) {
            *error = platform::Error{QCoreApplication::applicationName(), 0,
                                     tr("The file “%1” couldn’t be opened: %2").arg(path, file.errorString()),
                                     {}, {}};
            qCWarning(windowSourcesLog, "Could not open script file `%s`", qPrintable(path));
            qCWarning(windowSourcesLog, "%s", qPrintable(error->description()));
        }
        return std::nullopt;
    }
    const QByteArray data = file.readAll();
    const platform::StringEncoding encoding = KVFileEncodingDetector::instance().stringEncodingForDataFromPath(data, path);
    if (encoding == 0) {
        const QString message =
            tr("Could not detect text encoding for script file:\n\n «%1»").arg(tildeAbbreviated(path));
        qCWarning(windowSourcesLog, "%s", qPrintable(message));
        if (error)
            *error = platform::Error{QCoreApplication::applicationName(), 0, message, tildeAbbreviated(path), {}};
        return std::nullopt;
    }
    const platform::Result<QString> text = KVDecodeText(data, encoding);
    if (!text) {
        if (error) {
            qCWarning(windowSourcesLog, "Could not open script file `%s`", qPrintable(path));
            qCWarning(windowSourcesLog, "%s", qPrintable(text.error().description()));
            // The detector looks at the first bytes only; bytes further on that do not decode
            // ask for an encoding as an undetected one does, instead of an empty tab.
            *error = text.error();
        }
        return std::nullopt;
    }
    return LXSource(text.value(), encoding);
}

// ---- Saving --------------------------------------------------------------------------------

bool KVMainWindowController::writeSource(const QString& path, const QString& text, platform::StringEncoding encoding)
{
    const platform::Result<QByteArray> encoded = KVEncodeText(text, encoding == 0 ? kUTF8 : encoding);
    if (!encoded) {
        qCWarning(windowSourcesLog, "%s", qPrintable(encoded.error().description()));
        return false;
    }
    // The attribute that names the encoding goes with the old file when it is replaced.
    const platform::Result<QByteArray> attribute =
        platform::readExtendedAttribute(path, platform::TextEncodingAttributeName);
    QSaveFile save(path);
    if (!save.open(QIODevice::WriteOnly) || save.write(encoded.value()) != encoded.value().size()) {
        save.cancelWriting();
        qCWarning(windowSourcesLog, "%s", qPrintable(tr("The file “%1” couldn’t be written: %2").arg(path, save.errorString())));
        return false;
    }
    if (!save.commit()) {
        qCWarning(windowSourcesLog, "%s", qPrintable(tr("The file “%1” couldn’t be written: %2").arg(path, save.errorString())));
        return false;
    }
    if (attribute) {
        const platform::Result<void> copied =
            platform::writeExtendedAttribute(path, platform::TextEncodingAttributeName, attribute.value());
        if (!copied)
            qCWarning(windowSourcesLog, "%s", qPrintable(copied.error().description()));
    }
    return true;
}

void KVMainWindowController::saveTabModel(KVTabModel* tabModel)
{
    if (!sourceViewControllerOfTabModel(tabModel))
        return;
    const QString path = absolutePathForTabModel(tabModel);
    // Only changed files are written, so a file whose text could not be read is never
    // replaced by the empty editor that stands for it.
    if (!isInsideSourceDir(path) || !isFileDirtyAtPath(path))
        return;
    // The latest text of the file is in its most recently changed tab.
    LXViewController* editor = sourceViewControllerOfTabModel(lastModifiedTabModelForAbsolutePath(path));
    if (!editor)
        editor = sourceViewControllerOfTabModel(tabModel);
    // The unsaved text stays kept when it cannot be written.
    if (writeSource(path, editor->sourceString(), editor->sourceStringEncoding()))
        removeDirtySourceForFilePath(path);
}

void KVMainWindowController::saveFileAtPath(const QString& path)
{
    if (!isInsideSourceDir(path))
        return;
    const KVDirtySource source = dirtySourceForFilePath(path);
    if (!source)
        return;
    if (writeSource(path, source->text(), source->encoding()))
        removeDirtySourceForFilePath(path);
}

void KVMainWindowController::saveSelectedTabModel()
{
    if (numberOfTabs() == 0)
        return;
    LXViewController* editor = selectedSourceViewController();
    if (!editor)
        return;
    editor->textView()->closeList();
    KVTabModel* tab = selectedKVTabModel();
    saveTabModel(tab);
    if (m_filesystemViewController)
        m_filesystemViewController->reloadItemAtPath(absolutePathForTabModel(tab));
}

void KVMainWindowController::saveAllDirtyFiles()
{
    if (numberOfTabs() != 0) {
        if (LXViewController* editor = selectedSourceViewController())
            editor->textView()->closeList();
    }
    const QStringList paths = m_dirtySet.keys();
    for (WTTabModel* tab : WTMainWindowController::tabModels()) {
        if (auto* model = qobject_cast<KVTabModel*>(tab))
            saveTabModel(model);
    }
    for (const QString& path : paths) {
        if (m_dirtySet.contains(path))
            saveFileAtPath(path);
    }
    const QString dir = sourceDirPath();
    if (m_filesystemViewController && !dir.isEmpty())
        m_filesystemViewController->reloadItemAtPath(dir.chopped(1));
}

// ---- The encoding sheet --------------------------------------------------------------------

void KVMainWindowController::presentFileEncodingDialogForFileAtPath(const platform::Error& error, const QString& path)
{
    Q_UNUSED(error);
    platform::runOnMainQueueAfter(0, this, [this, path] {
        if (m_fileEncodingDialogController)
            m_fileEncodingDialogController->setDelegate(nullptr);
        m_fileEncodingDialogController = std::make_unique<KVFileEncodingDialogController>();
        m_fileEncodingDialogController->setDelegate(this);
        m_fileEncodingDialogController->setFilePath(path);
        QDialog* sheet = m_fileEncodingDialogController->window();
        connect(sheet, &QDialog::finished, this, [this, path](int code) {
            // The sheet's end goes on after the dialog has finished its own work.
            platform::runOnMainQueueAfter(0, this, [this, code, path] { encodingSheetDidEnd(code, path); });
        });
        m_fileEncodingDialogController->beginSheetModalForWindow(window());
    });
}

void KVMainWindowController::encodingSheetDidEnd(int returnCode, const QString& path)
{
    if (m_fileEncodingDialogController && m_fileEncodingDialogController->filePath() == path) {
        m_fileEncodingDialogController->setDelegate(nullptr);
        m_fileEncodingDialogController.reset();
    }
    // The window takes the keyboard back from the sheet, so its menu shortcuts work again.
    if (QWidget* projectWindow = window()) {
        projectWindow->raise();
        projectWindow->activateWindow();
    }
    if (returnCode != 1)
        return;
    platform::Error error;
    const std::optional<LXSource> source =
        tryLoadingFileAtPathWithStringEncodingError(path, m_userSelectedStringEncoding, &error);
    if (!source) {
        presentFileEncodingDialogForFileAtPath(error, path);
        return;
    }
    // The text goes to the tab of that file (the selected one when no tab shows it).
    LXViewController* editor = sourceViewControllerOfTabModel(lastModifiedTabModelForAbsolutePath(path));
    if (!editor)
        editor = selectedSourceViewController();
    setEditorSource(editor, source->text(), source->encoding(), true);
}

std::optional<LXSource> KVMainWindowController::tryLoadingFileAtPathWithStringEncodingError(
    const QString& path, platform::StringEncoding encoding, platform::Error* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        platform::setError(error, platform::Error{QCoreApplication::applicationName(), 0,
                                                  tr("The file “%1” couldn’t be opened: %2").arg(path, file.errorString()),
                                                  {}, {}});
        return std::nullopt;
    }
    const platform::Result<QString> text = KVDecodeText(file.readAll(), encoding);
    if (!text) {
        platform::setError(error, text.error());
        return std::nullopt;
    }
    return LXSource(text.value(), encoding);
}

void KVMainWindowController::dismissFileEncodingDialog(int returnCode)
{
    if (m_fileEncodingDialogController && m_fileEncodingDialogController->window())
        m_fileEncodingDialogController->window()->done(returnCode);
}

void KVMainWindowController::fileEncodingDialogControllerDidSelectStringEncoding(KVFileEncodingDialogController*,
                                                                                platform::StringEncoding encoding)
{
    m_userSelectedStringEncoding = encoding;
    dismissFileEncodingDialog(1);
}

void KVMainWindowController::fileEncodingDialogControllerDidCancel(KVFileEncodingDialogController*)
{
    m_userSelectedStringEncoding = 0;
    dismissFileEncodingDialog(0);
}
