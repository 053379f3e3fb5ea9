// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

// A document: the contents of one file (or of none yet), its edited state and undo manager,
// and the window controllers that show it. Subclasses supply the file format:
//
//   class ProjectDocument : public platform::Document {
//       platform::Result<QByteArray> dataOfType(const QString& type) override;
//       platform::Result<void> readFromData(const QByteArray& data, const QString& type) override;
//       void makeWindowControllers() override { addWindowController(new MyWindowController); }
//   };
//   doc->saveDocument([](const platform::Result<void>& saved) { ... });
//
// Saving writes through the program's one writer (FileWriter.h), so a failed save leaves the
// old file as it was; the document then stays edited and the completion receives the error. The
// file's permissions and attributes are carried over to the new file. Completions run before
// the save call returns.

#include "platform/Error.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

namespace platform {

class UndoManager;
class WindowController;

class Document : public QObject {
    Q_OBJECT
public:
    enum ChangeType { ChangeDone, ChangeUndone, ChangeRedone, ChangeCleared };
    enum SaveOperation { SaveOperationSave, SaveOperationSaveAs, SaveOperationSaveTo };
    using SaveCompletion = std::function<void(const Result<void>&)>;

    explicit Document(QObject* parent = nullptr);
    ~Document() override;

    QString filePath() const { return m_filePath; }
    void setFilePath(const QString& path);
    QString fileType() const { return m_fileType; }
    void setFileType(const QString& type) { m_fileType = type; }

    // The window's title for the document; by default its file name.
    virtual QString displayName() const;
    // The last component of the file path; for an untitled document "Untitled", "Untitled 2", …
    // The questions and errors about the document's file name it by this.
    QString fileDisplayName() const;
    // The name an untitled document shows (set by the document controller).
    void setUntitledName(const QString& name);

    UndoManager* undoManager() const { return m_undoManager; }

    int changeCount() const { return m_changeCount; }
    bool isDocumentEdited() const { return m_changeCount != 0; }
    void updateChangeCount(ChangeType change);

    // Whether closing would lose anything: the document's own edits or what its windows hold
    // unsaved (WindowController::unsavedItemNames).
    bool hasUnsavedChanges() const;
    enum class ReviewAnswer { Saved, DontSave, Cancel };
    // Asks about the unsaved changes (Save / Don't Save / Cancel), naming the windows' unsaved
    // items. Save writes the document when it is edited (asking where when it is untitled) and
    // the windows' items; what could not be written is named in one alert (every file, each with
    // its reason), and the answer is Cancel. Nothing unsaved answers Saved without asking.
    // Don't Save changes nothing yet: the caller discards.
    ReviewAnswer reviewUnsavedChanges(QWidget* window);
    // The windows forget their unsaved items (after Don't Save).
    void discardUnsavedChanges();
    // True while the close question's Save writes the document and the windows' items.
    bool isReviewingUnsavedChanges() const { return m_reviewingUnsavedChanges; }

    // The file format; the defaults give no data and read nothing.
    virtual Result<QByteArray> dataOfType(const QString& type);
    virtual Result<void> readFromData(const QByteArray& data, const QString& type);

    // Reads the file; on success the document takes its path and is unedited.
    Result<void> readFromFile(const QString& path, const QString& type);
    // Writes the document to `path`; on success (for Save and Save As) the document takes the
    // path and is unedited. A failed write leaves any old file untouched.
    virtual void saveToPath(const QString& path, const QString& type, SaveOperation operation,
                            SaveCompletion completion);
    // Saves to the document's own path (an error for an untitled document).
    void saveDocument(SaveCompletion completion = {});
    // Saves an untitled document at `path` (or moves a saved one there) and keeps that path.
    void moveToPath(const QString& path, SaveCompletion completion = {});
    // Reads the file again, replacing the contents; the undo stacks are cleared.
    virtual Result<void> revertToContentsOfFile(const QString& path, const QString& type);

    // Window controllers, owned by the document.
    QList<WindowController*> windowControllers() const;
    void addWindowController(WindowController* controller);
    void removeWindowController(WindowController* controller);
    // Makes the document's window controllers; none here.
    virtual void makeWindowControllers();
    // Shows and brings forward every window of the document.
    void showWindows();
    // Closes the windows; the document controller then forgets the document and deletes it.
    void close();
    bool isClosing() const { return m_closing; }

    // The platform's version-browsing mode does not exist here: always false.
    virtual bool isInViewingMode() const { return false; }

    // Called by a window controller when its window loaded.
    virtual void windowControllerDidLoadWindow(WindowController* controller);

Q_SIGNALS:
    void editedChanged(bool edited);
    void changeCountChanged(int count);
    void filePathChanged(const QString& path);
    void displayNameChanged();
    void documentClosed(platform::Document* document);

private:
    void setChangeCount(int count);

    QString m_filePath;
    bool m_reviewingUnsavedChanges = false;
    QString m_fileType;
    QString m_untitledName;
    int m_changeCount = 0;
    bool m_closing = false;
    UndoManager* m_undoManager = nullptr;
    QList<QPointer<WindowController>> m_windowControllers;
};

} // namespace platform
