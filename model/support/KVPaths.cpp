// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "model/support/KVPaths.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>

// Joins, compares and resolves "/"-separated paths. The comparing helpers work on the text alone,
// after QDir::cleanPath where "." or doubled slashes could mislead them; KVRealPath is the one
// that asks the file system about a given path. KVRealPathIsInsideFolder puts both of its paths
// through KVRealPath and then leaves the decision to the textual KVPathIsInsideFolder.
QString KVJoinedPath(const QString& folder, const QString& name) {
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

QString KVParentFolder(const QString& path) {
    return QFileInfo(QDir::cleanPath(path)).path();
}

QString KVDistinguishingFolders(const QString& path, const QStringList& others) {
    if (others.isEmpty())
        return {};
    const auto foldersOf = [](const QString& file) {
        return KVParentFolder(file).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    };
    const auto lastOf = [](const QStringList& folders, qsizetype count) {
        return folders.mid(std::max<qsizetype>(0, folders.size() - count));
    };
    const QStringList own = foldersOf(path);
    QList<QStringList> theirs;
    for (const QString& other : others)
        theirs.append(foldersOf(other));
    // Tries one trailing folder, then two, and so on, until no other file's folder ends the same
    // way. A folder list shorter than `count` is compared whole, because lastOf holds its start at
    // 0.
    for (qsizetype count = 1; count <= own.size(); ++count) {
        const QStringList last = lastOf(own, count);
        if (std::none_of(theirs.cbegin(), theirs.cend(),
                         [&](const QStringList& folders) { return lastOf(folders, count) == last; }))
            return last.join(QLatin1Char('/'));
    }
    // Reached when every trailing part of this folder also ends some other one, as with "/x"
    // beside "/p/x". The leading "/" then shows that this is the whole path.
    return QLatin1Char('/') + own.join(QLatin1Char('/'));
}

QString KVTildeAbbreviatedPath(const QString& path) {
    const QString home = QDir::homePath();
    if (home.isEmpty() || home == QLatin1String("/"))
        return path;
    if (path == home)
        return QStringLiteral("~");
    // The "/" keeps "/home/ann2" from matching the home folder "/home/ann". Cutting at home.size()
    // leaves that slash in the result: "~/a.py".
    if (path.startsWith(home + QLatin1Char('/')))
        return QLatin1Char('~') + path.mid(home.size());
    return path;
}

bool KVPathIsInsideFolder(const QString& path, const QString& folder) {
    if (path.isEmpty() || folder.isEmpty() || !QDir::isAbsolutePath(path) || !QDir::isAbsolutePath(folder))
        return false;
    const QString cleanPath = QDir::cleanPath(path);
    const QString cleanFolder = QDir::cleanPath(folder);
    if (cleanPath == cleanFolder)
        return true;
    // cleanPath strips a trailing "/" except from the root itself. Adding one to "/" would give
    // "//", which no cleaned path starts with.
    const QString prefix =
        cleanFolder.endsWith(QLatin1Char('/')) ? cleanFolder : cleanFolder + QLatin1Char('/');
    return cleanPath.startsWith(prefix);
}

QString KVRealPath(const QString& path) {
    if (path.isEmpty() || !QDir::isAbsolutePath(path))
        return {};
    // ".." is taken after the links before it are resolved, as the system does, so the
    // components are resolved one existing prefix at a time.
    QString existing = QDir::cleanPath(path);
    QStringList rest;
    // exists() follows links, so a dangling link answers false; the isSymLink test stops the walk
    // there instead of stepping past it. For "/p/new/a.txt" with only "/p" present, the walk ends
    // at "/p" with `rest` holding "new" and "a.txt".
    while (!QFileInfo::exists(existing) && !QFileInfo(existing).isSymLink()) {
        const qsizetype slash = existing.lastIndexOf(QLatin1Char('/'));
        if (slash <= 0) {
            existing = QStringLiteral("/");
            break;
        }
        // Components come off the end of the path, so prepending keeps them in path order.
        rest.prepend(existing.mid(slash + 1));
        existing = existing.left(slash);
    }
    QString real = QFileInfo(existing).canonicalFilePath();
    if (real.isEmpty()) // a dangling link: where it points is not known, so it stays as written
        real = existing;
    for (const QString& component : rest)
        real = KVJoinedPath(real, component);
    return QDir::cleanPath(real);
}

bool KVRealPathIsInsideFolder(const QString& path, const QString& folder) {
    const QString realFolder = KVRealPath(folder);
    const QString realPath = KVRealPath(path);
    return !realFolder.isEmpty() && !realPath.isEmpty() && KVPathIsInsideFolder(realPath, realFolder);
}
