// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "platform/DocumentController.h"

#include "platform/Document.h"
#include "platform/InstanceChannel.h"
#include "platform/MainWindowState.h"
#include "platform/Presenter.h"
#include "platform/SettingsStore.h"
#include "platform/WindowController.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QWidget>

namespace platform {

namespace {
// Keeps the open documents in a list ordered front to back, and opens, finds and forgets them.
// Opening by path, reopening after a quit and arguments from another process all go through
// openDocumentWithContentsOfPath, which compares canonical paths, so a file already open yields
// its existing document. addDocument ties a document to the controller, and the document's closing
// signal later undoes that and deletes it. The recent and reopen lists live in the settings store,
// not in members.
QPointer<DocumentController> shared;
}

DocumentController* DocumentController::instance() {
    return shared.data();
}

DocumentController::DocumentController(QObject* parent) : QObject(parent) {
    // The pointer clears itself when its controller is destroyed; instance() then answers null
    // until another controller is made and takes the place.
    if (!shared)
        shared = this;
    // Window order: the document whose window became main moves to the front.
    m_mainObserver = NotificationCenter::instance().addObserver(
        WindowDidBecomeMainNotification, nullptr, this, [this](const Notification& n) {
            for (Document* doc : documents()) {
                for (WindowController* controller : doc->windowControllers()) {
                    if (controller->isWindowLoaded() && controller->window() == n.object) {
                        bringToFront(doc);
                        return;
                    }
                }
            }
        });
}

DocumentController::~DocumentController() {
    for (const QPointer<Document>& doc : std::as_const(m_documents)) {
        // Ends the documentClosed connections while m_documents still exists, so no removal runs
        // once teardown has begun.
        if (doc)
            disconnect(doc, nullptr, this, nullptr);
    }
}

QString DocumentController::typeForPath(const QString&) const {
    return m_defaultType;
}

Document* DocumentController::makeDocument(const QString&) {
    return new Document;
}

QList<Document*> DocumentController::documents() const {
    QList<Document*> docs;
    for (const QPointer<Document>& doc : m_documents) {
        // Entries of deleted documents read as null, and closing ones may still be listed; both
        // are left out, so lookups and the front document never land on them.
        if (doc && !doc->isClosing())
            docs.append(doc.data());
    }
    return docs;
}

Document* DocumentController::frontDocument() const {
    const QList<Document*> docs = documents();
    return docs.isEmpty() ? nullptr : docs.first();
}

void DocumentController::bringToFront(Document* document) {
    const qsizetype at = m_documents.indexOf(document);
    // An unknown document gives -1 and the front one 0; neither needs a move. With A, B, C in the
    // list, bringing C forward moves index 2 to 0 and gives C, A, B.
    if (at > 0)
        m_documents.move(at, 0);
}

void DocumentController::addDocument(Document* document) {
    // Adding a document twice would connect its closing signal twice and announce it again.
    if (!document || m_documents.contains(document))
        return;
    m_documents.prepend(document);
    // Only a document without a parent is adopted; one that has an owner keeps it.
    if (!document->parent())
        document->setParent(this);
    connect(document, &Document::documentClosed, this, [this](Document* doc) {
        // Removal comes first, so documentRemoved still carries a live document. Deletion is
        // deferred because the document is in the middle of emitting this signal.
        removeDocument(doc);
        doc->deleteLater();
    });
    Q_EMIT documentAdded(document);
}

void DocumentController::removeDocument(Document* document) {
    // Stops when the document was not listed, so a repeated removal emits nothing.
    if (!m_documents.removeAll(document))
        return;
    m_documents.removeAll(nullptr);
    Q_EMIT documentRemoved(document);
}

QString DocumentController::canonicalPath(const QString& path) {
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    // The canonical path is empty when the file does not exist. The fallback then only tidies the
    // text: a missing /tmp/a/../b.txt becomes /tmp/b.txt, with no links resolved.
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

Document* DocumentController::documentForPath(const QString& path) const {
    if (path.isEmpty())
        return nullptr;
    const QString wanted = canonicalPath(path);
    for (Document* doc : documents()) {
        // Untitled documents have no path to compare. The others are resolved anew at each call,
        // so the cost grows with the number of open documents.
        if (!doc->filePath().isEmpty() && canonicalPath(doc->filePath()) == wanted)
            return doc;
    }
    return nullptr;
}

Document* DocumentController::openUntitledDocument(bool display) {
    Document* doc = makeDocument(m_defaultType);
    if (!doc)
        return nullptr;
    doc->setFileType(m_defaultType);
    // The count only rises, so numbers are not reused: after "Untitled" and "Untitled 2" are
    // closed, the next is "Untitled 3". A failed makeDocument uses up no number.
    ++m_untitledCount;
    doc->setUntitledName(
        m_untitledCount == 1
            ? QCoreApplication::translate("DocumentController", "Untitled")
            : QCoreApplication::translate("DocumentController", "Untitled %1").arg(m_untitledCount));
    addDocument(doc);
    doc->makeWindowControllers();
    if (display)
        doc->showWindows();
    return doc;
}

Result<Document*> DocumentController::openDocumentWithContentsOfPath(const QString& path, bool display) {
    // An open document is returned as it stands: it is not read again from disk, and the recent
    // list is not touched.
    if (Document* open = documentForPath(path)) {
        if (display)
            open->showWindows();
        bringToFront(open);
        return open;
    }
    const QString type = typeForPath(path);
    Document* doc = makeDocument(type);
    if (!doc)
        return Error{
            QCoreApplication::applicationName(),
            0,
            QCoreApplication::translate("DocumentController", "Documents of this kind cannot be opened."),
            {},
            {}};
    const Result<void> read = doc->readFromFile(canonicalPath(path), type);
    if (!read.ok()) {
        // A plain delete is enough here, since the document has not been added: no list entry, no
        // connection from this controller and no documentAdded to take back.
        delete doc;
        return read.error();
    }
    addDocument(doc);
    doc->makeWindowControllers();
    if (display)
        doc->showWindows();
    noteNewRecentDocumentPath(doc->filePath());
    return doc;
}

void DocumentController::openDocumentWithContentsOfPath(
    const QString& path, bool display, const std::function<void(Document*, bool, const Error*)>& completion) {
    // Must be asked before opening, because afterwards the path would be found open either way.
    const bool wasOpen = documentForPath(path) != nullptr;
    const Result<Document*> opened = openDocumentWithContentsOfPath(path, display);
    if (!completion)
        return;
    // The completion runs before this call returns. The error pointer refers to a local result, so
    // a completion that needs it later must copy the error.
    if (opened.ok())
        completion(opened.value(), wasOpen, nullptr);
    else
        completion(nullptr, false, &opened.error());
}

QStringList DocumentController::recentDocumentPaths() const {
    return SettingsStore::instance().value(RecentDocumentsKey).toStringList();
}

void DocumentController::noteNewRecentDocumentPath(const QString& path) {
    if (path.isEmpty())
        return;
    const QString canonical = canonicalPath(path);
    QStringList paths = recentDocumentPaths();
    // Removing before prepending moves a known path to the front instead of listing it twice. With
    // ten paths stored, a new one makes eleven and the oldest drops off.
    paths.removeAll(canonical);
    paths.prepend(canonical);
    while (paths.size() > MaximumRecentDocumentCount)
        paths.removeLast();
    SettingsStore::instance().setValue(RecentDocumentsKey, paths);
    Q_EMIT recentDocumentsChanged();
}

void DocumentController::removeRecentDocumentPath(const QString& path) {
    QStringList paths = recentDocumentPaths();
    // Compares the text exactly, without resolving it, so the path must be given as
    // recentDocumentPaths() returns it. That also lets an entry go after its file has vanished.
    if (paths.removeAll(path) == 0)
        return;
    SettingsStore::instance().setValue(RecentDocumentsKey, paths);
    Q_EMIT recentDocumentsChanged();
}

void DocumentController::clearRecentDocuments() {
    SettingsStore::instance().remove(RecentDocumentsKey);
    Q_EMIT recentDocumentsChanged();
}

void DocumentController::rememberDocumentsOpenAtQuit() {
    QStringList paths;
    const QList<Document*> docs = documents();
    // Back to front, so reopening in this order leaves the front document in front.
    for (auto it = docs.rbegin(); it != docs.rend(); ++it) {
        if (!(*it)->filePath().isEmpty())
            paths.append(canonicalPath((*it)->filePath()));
    }
    SettingsStore::instance().setValue(DocumentsOpenAtQuitKey, paths);
}

QStringList DocumentController::documentsToReopen() const {
    // The setting is checked only here; rememberDocumentsOpenAtQuit stores the list whether it is
    // on or off.
    if (!SettingsStore::instance().boolValue(QuitAlwaysKeepsWindowsKey))
        return {};
    return SettingsStore::instance().value(DocumentsOpenAtQuitKey).toStringList();
}

int DocumentController::reopenDocumentsOpenAtLastQuit() {
    int opened = 0;
    for (const QString& path : documentsToReopen()) {
        // Only regular files: reading a FIFO or a device left in the list would block start-up.
        if (!QFileInfo(path).isFile())
            continue;
        // Each opened document goes to the front of the list, so the last path stored ends up in
        // front. One that fails is logged and the rest still open.
        const Result<Document*> doc = openDocumentWithContentsOfPath(path, true);
        if (doc.ok())
            ++opened;
        else
            qWarning("%s", qUtf8Printable(doc.error().failureReason));
    }
    return opened;
}

bool DocumentController::startListeningForOtherInstances(const QString& socketPath) {
    // The channel is made once; a later call with another socketPath keeps the first path and only
    // listens again.
    if (!m_channel) {
        m_channel = new InstanceChannel(
            socketPath.isEmpty() ? InstanceChannel::defaultSocketPath() : socketPath, this);
        connect(m_channel, &InstanceChannel::argumentsReceived, this, [this](const QStringList& arguments) {
            // Listeners get the whole argument list, options included, before any of its files is
            // opened.
            Q_EMIT argumentsReceived(arguments);
            handleArguments(arguments);
        });
    }
    return m_channel->listen();
}

void DocumentController::handleArguments(const QStringList& arguments) {
    for (const QString& argument : arguments) {
        // A leading dash marks an option even if a file has that name. Relative paths resolve
        // against this process's working directory, not the sender's.
        if (argument.startsWith(QLatin1Char('-')) || !QFileInfo(argument).isFile())
            continue;
        const Result<Document*> doc = openDocumentWithContentsOfPath(argument, true);
        if (!doc.ok())
            qWarning("%s", qUtf8Printable(doc.error().failureReason));
    }
}

} // namespace platform
