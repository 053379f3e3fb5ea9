// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "workspace/filesystem/KVFileManager.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QUrl>

namespace {

// Hands an item to the desktop's file manager over D-Bus and keeps a second route for when that
// does not work. The enclosing folder is opened at once if the bus is not connected, or later from
// the reply handler if the call ends in an error. Both routes use the same cleaned absolute path,
// and the caller's callback runs only when the second route fails too.
Q_LOGGING_CATEGORY(fileManagerLog, "korvane.workspace.filemanager")

const QString kService = QStringLiteral("org.freedesktop.FileManager1");
const QString kObjectPath = QStringLiteral("/org/freedesktop/FileManager1");
const QString kInterface = QStringLiteral("org.freedesktop.FileManager1");

// Opens the folder that holds `path` with the desktop's default application.
void openEnclosingFolder(const QString& path, const std::function<void()>& failed) {
    // Cleaning comes first because a trailing slash would change the answer: for "/a/b/" the
    // folder would be "/a/b" itself, not "/a".
    const QString folder = QFileInfo(QDir::cleanPath(path)).absolutePath();
    if (QDesktopServices::openUrl(QUrl::fromLocalFile(folder)))
        return;
    qCWarning(fileManagerLog, "No application opened the folder %s.", qUtf8Printable(folder));
    if (failed)
        failed();
}

} // namespace

void KVShowItemInFileManager(const QString& path, const QDBusConnection& bus, std::function<void()> failed) {
    const QString item = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (!bus.isConnected()) {
        openEnclosingFolder(item, failed);
        return;
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kObjectPath, kInterface, QStringLiteral("ShowItems"));
    // The URIs to select, and the start-up notification id (none: the desktop picks one).
    call << QStringList{QUrl::fromLocalFile(item).toString(QUrl::FullyEncoded)} << QString();
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
    // The reply arrives after this function has returned, so the handler holds its own copies of
    // the path and the callback.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [item, failed](QDBusPendingCallWatcher* done) {
                         // The watcher has no parent and must dispose of itself; deletion is
                         // deferred because it is still emitting this signal and is read just
                         // below.
                         done->deleteLater();
                         const QDBusPendingReply<> reply = *done;
                         if (!reply.isError())
                             return;
                         qCInfo(fileManagerLog, "The file manager did not show %s (%s); opening its folder.",
                                qUtf8Printable(item), qUtf8Printable(reply.error().message()));
                         openEnclosingFolder(item, failed);
                     });
}
