// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "workspace/filesystem/KVFileOperations.h"

#include "model/support/KVPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <climits>
#include <unistd.h>

namespace {

platform::Error operationError(KVFileOperations::ErrorCode code, const QString& reason) {
    return platform::Error{QStringLiteral("KVFileOperations"), code, reason, {}, {}};
}

// The target of a link exactly as stored in it (a relative target stays relative).
QString storedLinkTarget(const QString& path) {
    const QByteArray local = QFile::encodeName(path);
    QByteArray target(PATH_MAX, '\0');
    const ssize_t length = ::readlink(local.constData(), target.data(), size_t(target.size()));
    if (length < 0 || length >= target.size())
        return QString();
    target.truncate(length);
    return QFile::decodeName(target);
}

bool copyRecursively(const QString& from, const QString& to) {
    const QFileInfo info(from);
    if (info.isSymLink()) {
        const QString target = storedLinkTarget(from);
        return !target.isEmpty() && QFile::link(target, to);
    }
    if (!info.isDir())
        return QFile::copy(from, to);
    if (!QDir().mkdir(to))
        return false;
    const QStringList names =
        QDir(from).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names)
        if (!copyRecursively(KVJoinedPath(from, name), KVJoinedPath(to, name)))
            return false;
    return true;
}

} // namespace

platform::Result<void> KVFileOperations::checkCopyOrMove(const QString& from, const QString& to) {
    const QString source = QDir::cleanPath(from);
    const QString destination = QDir::cleanPath(to);
    if (source == destination)
        return operationError(SamePlace, QStringLiteral("“%1” is already there.").arg(source));
    if (KVPathIsInsideFolder(destination, source))
        return operationError(IntoItself, QStringLiteral("“%1” can’t go inside itself.").arg(source));
    const QFileInfo existing(destination);
    if (existing.exists() || existing.isSymLink())
        return operationError(existing.isDir() ? FolderExists : FileExists,
                              QStringLiteral("An item named “%1” already exists in “%2”.")
                                  .arg(existing.fileName(), existing.path()));
    return {};
}

platform::Result<void> KVFileOperations::copyItem(const QString& from, const QString& to) {
    if (const platform::Result<void> allowed = checkCopyOrMove(from, to); !allowed)
        return allowed;
    const QString source = QDir::cleanPath(from);
    const QString destination = QDir::cleanPath(to);
    if (!copyRecursively(source, destination))
        return operationError(Failed,
                              QStringLiteral("“%1” couldn’t be copied to “%2”.").arg(source, destination));
    return {};
}

platform::Result<void> KVFileOperations::moveItem(const QString& from, const QString& to) {
    if (const platform::Result<void> allowed = checkCopyOrMove(from, to); !allowed)
        return allowed;
    const QString source = QDir::cleanPath(from);
    const QString destination = QDir::cleanPath(to);
    if (!QDir().rename(source, destination))
        return operationError(Failed,
                              QStringLiteral("“%1” couldn’t be moved to “%2”.").arg(source, destination));
    return {};
}

bool KVFileOperations::isValidFilename(const QString& name) {
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && name != QLatin1String(".") &&
           name != QLatin1String("..");
}

QString KVFileOperations::untitledFolderPath(const QString& folder) {
    // The navigator's words: they are translated where it shows them.
    const char* context = "KVFilesystemViewController";
    QString name = QCoreApplication::translate(context, "Untitled Folder");
    for (unsigned long n = 1;
         QFileInfo::exists(KVJoinedPath(folder, name)) || QFileInfo(KVJoinedPath(folder, name)).isSymLink();
         ++n)
        name = QCoreApplication::translate(context, "Untitled Folder %lu")
                   .replace(QStringLiteral("%lu"), QString::number(n));
    return KVJoinedPath(folder, name);
}

platform::Result<void> KVFileOperations::newFolder(const QString& path) {
    if (!QDir().mkdir(path))
        return operationError(Failed, QStringLiteral("The folder “%1” couldn’t be made.").arg(path));
    QFile init(KVJoinedPath(path, QStringLiteral("__init__.py")));
    if (init.open(QIODevice::WriteOnly))
        init.close();
    return {};
}
