// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

// The application's documents: opening (an already open file's window is brought forward,
// matched by canonical path), untitled documents, the recent-documents list kept in the
// settings, the documents open at quit for reopening at the next launch, and arguments handed
// over by a second process. Each window reviews its own edited document as it closes.
//
//   class AppDocumentController : public platform::DocumentController {
//       platform::Document* makeDocument(const QString& type) override { return new ProjectDocument; }
//   };
//   auto doc = controller.openDocumentWithContentsOfPath(path, true);
//   if (!doc) presenter.runModalAlert(...doc.error()...);
//
// The first controller made becomes the shared one (instance()).

#include "platform/Error.h"
#include "platform/NotificationCenter.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

namespace platform {

class Document;
class InstanceChannel;

class DocumentController : public QObject {
    Q_OBJECT
public:
    // Settings keys.
    static inline const QString RecentDocumentsKey = QStringLiteral("NSRecentDocumentPaths");
    static inline const QString DocumentsOpenAtQuitKey = QStringLiteral("NSDocumentsOpenAtQuit");
    static inline const QString QuitAlwaysKeepsWindowsKey = QStringLiteral("NSQuitAlwaysKeepsWindows");

    // The shared controller (the first one made), or none.
    static DocumentController* instance();

    explicit DocumentController(QObject* parent = nullptr);
    ~DocumentController() override;

    QString defaultType() const { return m_defaultType; }
    void setDefaultType(const QString& type) { m_defaultType = type; }
    // The type of the file at `path`: the default type here.
    virtual QString typeForPath(const QString& path) const;
    // Makes an empty document of `type`; a plain Document here.
    virtual Document* makeDocument(const QString& type);

    // Open documents, most recently made main (or added) first.
    QList<Document*> documents() const;
    Document* frontDocument() const;
    void addDocument(Document* document);
    void removeDocument(Document* document);
    // The open document whose file is `path` (compared canonically), or none.
    Document* documentForPath(const QString& path) const;

    // A new untitled document ("Untitled", "Untitled 2", …), with its windows made and,
    // when `display`, shown.
    Document* openUntitledDocument(bool display = true);
    void newDocument() { openUntitledDocument(true); }
    // Opens the file, or brings forward the document that has it open already.
    Result<Document*> openDocumentWithContentsOfPath(const QString& path, bool display = true);
    // The same with a completion (document or none, whether it was open already, error).
    void openDocumentWithContentsOfPath(const QString& path, bool display,
                                        const std::function<void(Document*, bool, const Error*)>& completion);

    // Recent documents: most recent first, at most MaximumRecentDocumentCount.
    static constexpr int MaximumRecentDocumentCount = 10;
    QStringList recentDocumentPaths() const;
    void noteNewRecentDocumentPath(const QString& path);
    void clearRecentDocuments();
    // Takes one path (as noted) off the recent documents.
    void removeRecentDocumentPath(const QString& path);

    // Stores the paths of the documents open now, for reopening at the next launch.
    void rememberDocumentsOpenAtQuit();
    // The paths stored at the last quit, when "NSQuitAlwaysKeepsWindows" is on; else none.
    QStringList documentsToReopen() const;
    // Opens documentsToReopen() that still exist; answers how many opened.
    int reopenDocumentsOpenAtLastQuit();

    // Listens for a second process's arguments and opens the files they name.
    bool startListeningForOtherInstances(const QString& socketPath = QString());
    // Opens each argument that names a file; others are ignored.
    virtual void handleArguments(const QStringList& arguments);

Q_SIGNALS:
    void documentAdded(platform::Document* document);
    void documentRemoved(platform::Document* document);
    void recentDocumentsChanged();
    void argumentsReceived(const QStringList& arguments);

protected:
    // The path with links resolved, as the reopen list and the recent list keep it.
    static QString canonicalPath(const QString& path);

private:
    void bringToFront(Document* document);

    QString m_defaultType;
    QList<QPointer<Document>> m_documents;
    int m_untitledCount = 0;
    InstanceChannel* m_channel = nullptr;
    ObserverToken m_mainObserver;
};

} // namespace platform
