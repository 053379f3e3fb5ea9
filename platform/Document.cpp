// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "platform/Document.h"

#include "platform/Assert.h"
#include "platform/FileReader.h"
#include "platform/FileWriter.h"
#include "platform/Presenter.h"
#include "platform/UndoManager.h"
#include "platform/WindowController.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QScopedValueRollback>

namespace platform {

namespace {

// Ties a document's file, change count and windows together. Reading goes from readFromFile() to
// readFromData(), writing from dataOfType() to saveToPath(); the versions of readFromData() and
// dataOfType() here only return errors. A successful read or save sets the type and path and
// clears the change count, which the undo manager's signals otherwise move up and down. Before
// closing, reviewUnsavedChanges() asks the user and saves the document as well as the items its
// windows hold; close() itself asks nothing.
Error fileError(const QString& reason, const QString& path) {
    const QString domain = QCoreApplication::applicationName().isEmpty()
                               ? QStringLiteral("Korvane")
                               : QCoreApplication::applicationName();
    return Error{domain, 0, reason, {}, {{QStringLiteral("path"), path}}};
}

} // namespace

Document::Document(QObject* parent) : QObject(parent), m_undoManager(new UndoManager(this)) {
    connect(m_undoManager, &UndoManager::didCloseUndoGroup, this, [this] { updateChangeCount(ChangeDone); });
    connect(m_undoManager, &UndoManager::didUndoChange, this, [this] { updateChangeCount(ChangeUndone); });
    connect(m_undoManager, &UndoManager::didRedoChange, this, [this] { updateChangeCount(ChangeRedone); });
}

// The controllers are children of the document, so QObject's destructor deletes them only after
// this body has run. Clearing their document first keeps them from reaching a half-destroyed one.
// Controllers that are already gone read as null in their QPointer.
Document::~Document() {
    for (const QPointer<WindowController>& controller : std::as_const(m_windowControllers)) {
        if (controller)
            controller->setDocument(nullptr);
    }
}

void Document::setFilePath(const QString& path) {
    if (path == m_filePath)
        return;
    // The path is stored before the signals, so a slot that asks for filePath() or displayName()
    // gets the new value. The display name comes from the path, hence the second signal.
    m_filePath = path;
    Q_EMIT filePathChanged(path);
    Q_EMIT displayNameChanged();
}

QString Document::displayName() const {
    return fileDisplayName();
}

QString Document::fileDisplayName() const {
    // A file path takes precedence, so the untitled name shows only until the document has a file.
    if (!m_filePath.isEmpty())
        return QFileInfo(m_filePath).fileName();
    return m_untitledName.isEmpty() ? QCoreApplication::translate("Document", "Untitled") : m_untitledName;
}

void Document::setUntitledName(const QString& name) {
    m_untitledName = name;
    Q_EMIT displayNameChanged();
}

void Document::setChangeCount(int count) {
    // The edited state must be read before the count changes, since editedChanged is sent only
    // when the answer differs afterwards; a step that leaves it the same sends changeCountChanged
    // alone.
    const bool wasEdited = isDocumentEdited();
    if (count == m_changeCount)
        return;
    m_changeCount = count;
    Q_EMIT changeCountChanged(count);
    if (wasEdited != isDocumentEdited())
        Q_EMIT editedChanged(isDocumentEdited());
}

void Document::updateChangeCount(ChangeType change) {
    switch (change) {
    case ChangeDone:
    case ChangeRedone:
        setChangeCount(m_changeCount + 1);
        break;
    case ChangeUndone:
        // The count can fall below zero: a save sets it to 0, undoing an earlier change gives -1,
        // and redoing that change brings it back to 0.
        setChangeCount(m_changeCount - 1);
        break;
    case ChangeCleared:
        setChangeCount(0);
        break;
    }
}

Result<QByteArray> Document::dataOfType(const QString& type) {
    return fileError(
        QCoreApplication::translate("Document", "Documents of type %1 cannot be written.").arg(type),
        m_filePath);
}

Result<void> Document::readFromData(const QByteArray&, const QString& type) {
    return fileError(
        QCoreApplication::translate("Document", "Documents of type %1 cannot be read.").arg(type),
        m_filePath);
}

Result<void> Document::readFromFile(const QString& path, const QString& type) {
    // Only a regular file: a named pipe named in the recent list or chosen in the open panel
    // would block the window, a device would be read without end.
    const Result<QByteArray> data = readRegularFile(path);
    if (!data.ok()) {
        return fileError(QCoreApplication::translate("Document", "The file “%1” could not be opened: %2")
                             .arg(QFileInfo(path).fileName(), data.error().failureReason),
                         path);
    }
    Result<void> read = readFromData(data.value(), type);
    if (!read.ok())
        return read;
    // These follow only a successful read, so after a failure the document keeps its type, path
    // and change count. The type is set first, so it is already in place when filePathChanged is
    // sent.
    setFileType(type);
    setFilePath(path);
    updateChangeCount(ChangeCleared);
    return {};
}

void Document::saveToPath(const QString& path, const QString& type, SaveOperation operation,
                          SaveCompletion completion) {
    // The completion may be empty. It is called once on each way out and before saveToPath()
    // returns, which reviewUnsavedChanges() relies on: its callback holds a local list by
    // reference.
    const auto finish = [&](const Result<void>& result) {
        if (completion)
            completion(result);
    };
    if (path.isEmpty()) {
        finish(
            fileError(QCoreApplication::translate("Document", "The document “%1” has no file to be saved to.")
                          .arg(fileDisplayName()),
                      path));
        return;
    }
    // The contents are produced before the file is touched, so a document that cannot give its
    // data leaves the file as it was.
    const Result<QByteArray> data = dataOfType(type);
    if (!data.ok()) {
        finish(data.error());
        return;
    }
    // The writer keeps the old file whole on any failure, and its attributes on the new one.
    const Result<void> written = writeFileAtomically(path, data.value());
    if (!written.ok()) {
        const QString reason =
            QCoreApplication::translate("Document", "The document “%1” could not be saved: %2")
                .arg(QFileInfo(path).fileName(), written.error().failureReason);
        qCWarning(korvanePlatformLog, "%s", qUtf8Printable(reason));
        finish(fileError(reason, path));
        return;
    }
    // SaveOperationSaveTo writes a copy: the document keeps its own path and type and still counts
    // its changes. The other operations make the written file the document's own.
    if (operation != SaveOperationSaveTo) {
        setFileType(type);
        setFilePath(path);
        updateChangeCount(ChangeCleared);
    }
    // The completion comes last, so it sees the new path and the cleared change count.
    finish({});
}

void Document::saveDocument(SaveCompletion completion) {
    // A document that has no path yet gets the "no file" error through the completion; no save
    // panel is shown here.
    saveToPath(m_filePath, m_fileType, SaveOperationSave, std::move(completion));
}

void Document::moveToPath(const QString& path, SaveCompletion completion) {
    const QString oldPath = m_filePath;
    // The move is skipped for a document without a file, for one whose file is gone, and for a
    // path that names the same file, which the check for an existing target would otherwise
    // refuse.
    if (!oldPath.isEmpty() && QFile::exists(oldPath) && QFileInfo(oldPath) != QFileInfo(path)) {
        // A saved document moves its file first, then saves there; nothing is overwritten.
        if (QFile::exists(path) || !QFile::rename(oldPath, path)) {
            const Result<void> failed = fileError(
                QCoreApplication::translate("Document", "The document “%1” could not be moved to “%2”.")
                    .arg(fileDisplayName(), path),
                path);
            if (completion)
                completion(failed);
            return;
        }
        // The file is already at the new place, so the path is set at once. If the save below
        // fails, the document still names a file that exists.
        setFilePath(path);
    }
    saveToPath(path, m_fileType, SaveOperationSaveAs, std::move(completion));
}

Result<void> Document::revertToContentsOfFile(const QString& path, const QString& type) {
    Result<void> read = readFromFile(path, type);
    // The recorded actions belong to the contents just replaced. After a failed read they are
    // kept, along with the history.
    if (read.ok())
        m_undoManager->removeAllActions();
    return read;
}

// Gives a copy without the deleted controllers, so a loop over it goes on undisturbed when a
// controller is removed from the document meanwhile. The copy holds plain pointers, which do not
// turn null when a controller is deleted, so it should not be kept.
QList<WindowController*> Document::windowControllers() const {
    QList<WindowController*> controllers;
    for (const QPointer<WindowController>& controller : m_windowControllers) {
        if (controller)
            controllers.append(controller.data());
    }
    return controllers;
}

void Document::addWindowController(WindowController* controller) {
    if (!controller || m_windowControllers.contains(controller))
        return;
    m_windowControllers.append(controller);
    // As parent, the document owns the controller and deletes it along with itself.
    controller->setParent(this);
    controller->setDocument(this);
}

void Document::removeWindowController(WindowController* controller) {
    m_windowControllers.removeAll(controller);
    // Entries whose controllers were deleted have turned null and go at the same time. Removing a
    // controller does not delete it, and it stays a child of the document.
    m_windowControllers.removeAll(nullptr);
}

void Document::makeWindowControllers() {}

void Document::showWindows() {
    for (WindowController* controller : windowControllers())
        controller->showWindow();
}

void Document::close() {
    if (m_closing)
        return;
    // Set before the windows close, so that a call coming back here from a closing window returns
    // at once and documentClosed is sent only once.
    m_closing = true;
    for (WindowController* controller : windowControllers())
        controller->close();
    Q_EMIT documentClosed(this);
}

void Document::windowControllerDidLoadWindow(WindowController*) {}

bool Document::hasUnsavedChanges() const {
    if (isDocumentEdited())
        return true;
    // Windows can hold unsaved items of their own, so a document whose own contents are unchanged
    // may still have something to lose.
    for (const WindowController* controller : windowControllers()) {
        if (!controller->unsavedItemNames().isEmpty())
            return true;
    }
    return false;
}

namespace {

// "a.py, b.py and c.py"; long lists end with the number of the others.
QString listedNames(const QStringList& names) {
    constexpr qsizetype shown = 8;
    if (names.size() == 1)
        return names.first();
    // The list must not be empty, because last() needs an element; reviewUnsavedChanges() checks
    // this before calling.
    if (names.size() <= shown)
        return QCoreApplication::translate("Document", "%1 and %2")
            .arg(names.mid(0, names.size() - 1).join(QStringLiteral(", ")), names.last());
    // Ten names give the first eight and "2 others"; %n lets a translation choose the plural form
    // for that number.
    return QCoreApplication::translate("Document", "%1 and %n others", nullptr, int(names.size() - shown))
        .arg(names.mid(0, shown).join(QStringLiteral(", ")));
}

// One alert for every file a Save at the close question could not write, each with its reason.
void showSaveFailures(const QStringList& reasons) {
    Alert failed;
    failed.style = Alert::Critical;
    // A single reason is the headline itself; three reasons give "3 files couldn’t be saved." with
    // one reason to a line below.
    if (reasons.size() == 1) {
        failed.messageText = reasons.first();
    } else {
        failed.messageText =
            QCoreApplication::translate("Document", "%1 files couldn’t be saved.").arg(reasons.size());
        failed.informativeText = reasons.join(QLatin1Char('\n'));
    }
    failed.addButton(QCoreApplication::translate("Document", "OK"));
    Presenter::instance().runModalAlert(failed);
}

} // namespace

Document::ReviewAnswer Document::reviewUnsavedChanges(QWidget* window) {
    QStringList items;
    for (const WindowController* controller : windowControllers())
        items += controller->unsavedItemNames();
    // With nothing to save no alert appears, and the answer is the same as after a successful
    // save.
    if (!isDocumentEdited() && items.isEmpty())
        return ReviewAnswer::Saved;

    Alert alert;
    alert.messageText =
        QCoreApplication::translate("Document", "Do you want to save the changes made to the document “%1”?")
            .arg(fileDisplayName());
    const QString lost =
        QCoreApplication::translate("Document", "Your changes will be lost if you don't save them.");
    alert.informativeText = items.isEmpty()
                                ? lost
                                : QCoreApplication::translate("Document", "Unsaved changes in %1.\n\n%2")
                                      .arg(listedNames(items), lost);
    // The answer is told by position: the first button added means Save and the second Don't Save,
    // so changing the order here means changing the checks below. Any other answer counts as
    // Cancel.
    alert.addButton(QCoreApplication::translate("Document", "Save"));
    alert.addButton(QCoreApplication::translate("Document", "Don't Save"));
    alert.addCancelButton(QCoreApplication::translate("Document", "Cancel"));
    const int answer = Presenter::instance().runModalAlert(alert);
    // Nothing is thrown away here; dropping the windows' items is left to discardUnsavedChanges().
    if (answer == AlertSecondButtonReturn)
        return ReviewAnswer::DontSave;
    if (answer != AlertFirstButtonReturn)
        return ReviewAnswer::Cancel;

    // Everything is written that can be; what could not is said in one alert, and nothing closes.
    const QScopedValueRollback reviewing(m_reviewingUnsavedChanges, true);
    QStringList failures;
    if (isDocumentEdited()) {
        QString path = filePath();
        if (path.isEmpty())
            path = Presenter::instance().runSavePanel(window, fileDisplayName(), QString());
        // Still empty after the panel means that no file was chosen. Returning here also leaves
        // the windows' items unwritten, as the document comes before them.
        if (path.isEmpty())
            return ReviewAnswer::Cancel;
        saveToPath(path, fileType(), SaveOperationSave, [&](const Result<void>& result) {
            if (!result.ok())
                failures.append(result.error().failureReason);
        });
    }
    for (WindowController* controller : windowControllers()) {
        const Result<void> written = controller->saveUnsavedItems();
        if (written)
            continue;
        // A window that could not write several items gives each one's reason.
        const QStringList each = written.error().userInfo.value(QStringLiteral("reasons")).toStringList();
        // An error with three entries under "reasons" adds three lines to the alert; one without
        // that list adds its own failureReason.
        failures += each.isEmpty() ? QStringList{written.error().failureReason} : each;
    }
    // One failure is enough to answer Cancel, although the items written before or after it stay
    // written.
    if (!failures.isEmpty()) {
        showSaveFailures(failures);
        return ReviewAnswer::Cancel;
    }
    return ReviewAnswer::Saved;
}

// Only the windows' items are dropped; the document's own contents and change count stay as they
// are.
void Document::discardUnsavedChanges() {
    for (WindowController* controller : windowControllers())
        controller->discardUnsavedItems();
}

} // namespace platform
