// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "workspace/window/KVVanishedFile.h"

#include "model/support/KVPaths.h"
#include "platform/FileReader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The helpers here are free functions, so they name the translation context themselves.
QString tr(const char* text) {
    return QCoreApplication::translate("KVVanishedFile", text);
}

// The nearest folder of `path` that is missing, or empty when its folder is there.
QString topMissingFolder(const QString& path) {
    // Each missing folder on the way up replaces the one before, so the outermost wins: for
    // "/a/b/c/f.py" with only "/a" there, the answer is "/a/b".
    QString missing;
    for (QString folder = QFileInfo(path).absolutePath(); !folder.isEmpty() && !QFileInfo::exists(folder);
         folder = QFileInfo(folder).absolutePath()) {
        missing = folder;
        // The root is its own parent, so the walk would not end without this.
        if (folder == QLatin1String("/"))
            break;
    }
    return missing;
}

// Whether a save may make the missing folders of `target`: they lie inside the project's folder,
// which is there.
bool mayMakeFoldersFor(const QString& target, const QString& projectDir) {
    // The project's folder itself is never made again: when it is gone, isDir() is false and
    // nothing below it may be made either.
    return !projectDir.isEmpty() && QFileInfo(projectDir).isDir() &&
           KVRealPathIsInsideFolder(QFileInfo(target).absolutePath(), projectDir);
}

} // namespace

// Follows the links one at a time, because the last one may lead to a file that does not exist and
// still has to be named. A path that is no link comes back unchanged. Up to 39 links in a row are
// followed; a longer chain or a loop uses up the 40 rounds and gives an empty path, which callers
// must check for. Only the file itself is looked at, not links among its folders.
QString KVVanishedFile::writeTarget(const QString& path) {
    QString current = path;
    for (int hops = 0; hops < 40; ++hops) {
        const QFileInfo info(current);
        if (!info.isSymLink())
            return current;
        current = info.symLinkTarget();
    }
    return {};
}

platform::Result<void> KVVanishedFile::makeMissingFoldersForWriting(const QString& path,
                                                                    const QString& projectDir) {
    const QString target = writeTarget(path);
    // Success here does not mean that the folder exists: a loop of links, and a folder that may
    // not be made, are also passed over without an error.
    if (target.isEmpty() || topMissingFolder(target).isEmpty() || !mayMakeFoldersFor(target, projectDir))
        return {};
    const QString folder = QFileInfo(target).absolutePath();
    if (QDir().mkpath(folder))
        return {};
    // Taken before anything else runs, since the calls that build the message could change errno.
    const int code = errno;
    return platform::Error{
        QCoreApplication::applicationName(),
        code,
        tr("The folder “%1” couldn’t be made again: %2")
            .arg(KVTildeAbbreviatedPath(folder), QString::fromLocal8Bit(std::strerror(code))),
        {},
        {{QStringLiteral("path"), path}}};
}

// Picks the texts by what is found where the file was, and the order matters: a loop, something
// that is not a regular file, an unreadable file, a link to nothing, then a file that is simply
// gone. Each case returns, so the later ones rely on the earlier ones being ruled out.
KVVanishedFile::KVVanishedFile(const QString& path, const QString& projectDir) {
    const QString name = QFileInfo(path).fileName();
    const QString shown = KVTildeAbbreviatedPath(path);
    const QString target = writeTarget(path);
    struct stat link;
    // lstat looks at the link itself, so a link that leads nowhere still counts as one; stat below
    // looks at what lies at its end.
    const bool linked = ::lstat(QFile::encodeName(path).constData(), &link) == 0 && S_ISLNK(link.st_mode);
    struct stat info;
    // info is filled in only when this is true, so its mode may be read only after testing it.
    const bool there = !target.isEmpty() && ::stat(QFile::encodeName(target).constData(), &info) == 0;

    if (target.isEmpty()) {
        m_messageText = tr("“%1” was replaced by a link that leads round in a loop.").arg(name);
        m_informativeText = tr("Its tab keeps the text, unsaved: it can’t be saved while that link is in "
                               "its place. Remove the link, then save.");
        return;
    }
    if (there && !S_ISREG(info.st_mode)) {
        // The mask leaves the type bits and drops the permissions.
        const QString kind = platform::specialFileKind(info.st_mode & S_IFMT);
        m_messageText = kind.isEmpty()
                            ? tr("“%1” was replaced by something that is not a regular file.").arg(name)
                            : tr("“%1” was replaced by %2.").arg(name, kind);
        // Dropping the first word turns a kind such as "a folder" into "the folder"; later words
        // are kept. An empty kind becomes "it".
        m_informativeText =
            tr("Its tab keeps the text, unsaved: it can’t be saved while %1 is in its place. Remove or "
               "rename that, then save.")
                .arg(kind.isEmpty() ? tr("it") : tr("the %1").arg(kind.section(QLatin1Char(' '), 1)));
        return;
    }
    if (there) {
        // A regular file that the window may no longer read.
        m_messageText = tr("“%1” can no longer be read.").arg(name);
        // Reading and writing are separate permissions: with mode 0200 an ordinary owner can't
        // read the file but can still save over it, while with 0000 neither works. The target is
        // tested, as that is where the text would go.
        m_informativeText =
            ::access(QFile::encodeName(target).constData(), W_OK) == 0
                ? tr("Its tab keeps the text, unsaved; saving writes it over the file at “%1”.").arg(shown)
                : tr("Its tab keeps the text, unsaved: the file at “%1” may not be written either. Give back "
                     "the permission to write it, then save.")
                      .arg(shown);
        return;
    }
    // From here on nothing could be found at the target. An empty missingFolder means that only
    // the file is gone and its folder still stands.
    const QString missingFolder = topMissingFolder(target);
    const QString targetShown = KVTildeAbbreviatedPath(target);
    if (linked) {
        // The texts name the link's target, because the file and any missing folders would be made
        // there and not beside the link.
        m_messageText =
            tr("“%1” was replaced by a link to “%2”, which does not exist.").arg(name, targetShown);
        if (missingFolder.isEmpty())
            m_informativeText =
                tr("Its tab keeps the text, unsaved; saving writes the file at “%1”, where the link leads.")
                    .arg(targetShown);
        else if (mayMakeFoldersFor(target, projectDir))
            m_informativeText = tr("Its tab keeps the text, unsaved; saving makes the folder “%1” again and "
                                   "writes the file at “%2”, where the link leads.")
                                    .arg(KVTildeAbbreviatedPath(missingFolder), targetShown);
        else
            m_informativeText = tr("Its tab keeps the text, unsaved: the link leads into the folder “%1”, "
                                   "which does not exist, so it can’t be saved. Remove the link or make "
                                   "that folder, then save.")
                                    .arg(KVTildeAbbreviatedPath(missingFolder));
        return;
    }
    // The path is no link here, so target is the path itself and the texts can show the path the
    // user knows.
    m_messageText = tr("“%1” was deleted or moved by another program.").arg(name);
    // mayMakeFoldersFor also decides in makeMissingFoldersForWriting, which keeps the promise made
    // here in step with what a save does. With the project in "/p" and the file "/p/src/sub/a.py",
    // a missing "/p/src/sub" is made again; if "/p" is gone too, the next test tells that case
    // from a folder outside the project.
    if (missingFolder.isEmpty())
        m_informativeText = tr("Its tab keeps the text; saving writes the file at “%1” again.").arg(shown);
    else if (mayMakeFoldersFor(target, projectDir))
        m_informativeText = tr("Its folder “%1” is gone too. Its tab keeps the text; saving makes the folder "
                               "again and writes the file at “%2”.")
                                .arg(KVTildeAbbreviatedPath(missingFolder), shown);
    else if (!projectDir.isEmpty() && !QFileInfo(projectDir).isDir())
        m_informativeText =
            tr("The project’s folder “%1” is gone too, so it can’t be saved. Its tab keeps "
               "the text, unsaved: make the folder “%2” again, then save.")
                .arg(KVTildeAbbreviatedPath(projectDir), KVTildeAbbreviatedPath(missingFolder));
    else
        m_informativeText = tr("Its folder “%1” is gone too, and it lies outside the project’s folder, so "
                               "Korvane does not make it again. Its tab keeps the text, unsaved: make the "
                               "folder again, then save.")
                                .arg(KVTildeAbbreviatedPath(missingFolder));
}
