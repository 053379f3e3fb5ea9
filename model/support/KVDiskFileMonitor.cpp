// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "model/support/KVDiskFileMonitor.h"

#include "platform/FileReader.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFileInfo>

#include <algorithm>
#include <utility>

namespace {

// Time for the disk to settle after a change is noticed.
constexpr int kSettleMs = 150;
// The longest a change waits for the disk to settle: a file written without pause (a log) is
// looked at this often while the writes go on.
constexpr int kLongestWaitMs = 1000;

QByteArray digestOf(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

qint64 modifiedTime(const QFileInfo& info) {
    return info.lastModified().toMSecsSinceEpoch();
}

} // namespace

KVDiskFileMonitor::KVDiskFileMonitor(QObject* parent) : QObject(parent) {
    m_settle.setSingleShot(true);
    connect(&m_settle, &QTimer::timeout, this, [this] {
        const QSet<QString> due = std::exchange(m_pending, {});
        const QSet<QString> looked = std::exchange(m_pendingLooks, {});
        const bool all = std::exchange(m_lookAtAll, false);
        const QStringList paths = m_noted.keys();
        for (const QString& path : paths) {
            if (due.contains(path) || looked.contains(path) || all)
                check(path, due.contains(path));
        }
    });
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &KVDiskFileMonitor::scheduleCheck);
    // A file replaced by a rename leaves the watch; its folder says when it is back. The folder
    // above says when the file's folder is moved away or back, which the folder's own watch does
    // not tell: the files in it are looked at (their size and time, their bytes if those moved).
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, [this](const QString& folder) {
        for (auto it = m_noted.cbegin(); it != m_noted.cend(); ++it) {
            const QString fileFolder = QFileInfo(it.key()).absolutePath();
            if (fileFolder == folder) {
                scheduleCheck(it.key());
            } else if (fileFolder != QLatin1String("/") && QFileInfo(fileFolder).absolutePath() == folder) {
                m_pendingLooks.insert(it.key());
                settleThenCheck();
            }
        }
    });
}

KVDiskFileMonitor::~KVDiskFileMonitor() = default;

void KVDiskFileMonitor::setWatchedPaths(const QStringList& paths) {
    const QSet<QString> wanted(paths.cbegin(), paths.cend());
    for (const QString& path : m_noted.keys()) {
        // A file known to be gone stays known: a tab that leaves it and comes back to it (its
        // text kept) is not told again of what it was told.
        if (!wanted.contains(path)) {
            m_noted.remove(path);
            m_pending.remove(path);
            m_pendingLooks.remove(path);
        }
    }
    for (const QString& path : wanted) {
        if (!m_noted.contains(path)) {
            m_noted.insert(path, Noted{});
            noteContentsOnDisk(path);
        }
    }
    QStringList files;
    QSet<QString> folders;
    for (auto it = m_noted.cbegin(); it != m_noted.cend(); ++it) {
        files.append(it.key());
        const QString folder = QFileInfo(it.key()).absolutePath();
        folders.insert(folder);
        if (folder != QLatin1String("/"))
            folders.insert(QFileInfo(folder).absolutePath());
    }
    const QStringList watchedNow = m_watcher.files() + m_watcher.directories();
    if (!watchedNow.isEmpty())
        m_watcher.removePaths(watchedNow);
    for (const QString& file : files) {
        if (QFileInfo::exists(file))
            m_watcher.addPath(file);
    }
    for (const QString& folder : folders) {
        if (QFileInfo(folder).isDir())
            m_watcher.addPath(folder);
    }
}

void KVDiskFileMonitor::noteContents(const QString& path, const QByteArray& bytes) {
    if (!m_noted.contains(path))
        return;
    const QFileInfo info(path);
    m_noted.insert(path, Noted{digestOf(bytes), info.size(), modifiedTime(info)});
    m_gone.remove(path);
}

void KVDiskFileMonitor::noteContentsOnDisk(const QString& path) {
    if (!m_noted.contains(path))
        return;
    if (const platform::Result<QByteArray> read = platform::readRegularFile(path)) {
        noteContents(path, read.value());
        if (!m_watcher.files().contains(path))
            m_watcher.addPath(path);
    }
}

void KVDiskFileMonitor::checkAll() {
    m_lookAtAll = true;
    settleThenCheck();
}

bool KVDiskFileMonitor::checkBeforeWriting(const QString& path) {
    const auto noted = m_noted.constFind(path);
    if (noted == m_noted.constEnd() || noted->digest.isEmpty() || m_gone.contains(path))
        return false;
    // The bytes, not the size and time: a change in the same millisecond keeps both.
    const platform::Result<QByteArray> read = platform::readRegularFile(path);
    if (!read || digestOf(read.value()) == noted->digest)
        return false;
    m_pending.remove(path);
    check(path, true);
    return true;
}

bool KVDiskFileMonitor::checkGoneBeforeWriting(const QString& path) {
    const auto noted = m_noted.constFind(path);
    if (noted == m_noted.constEnd() || noted->digest.isEmpty() || m_gone.contains(path) ||
        QFileInfo::exists(path))
        return false;
    m_pending.remove(path);
    check(path, false);
    return true;
}

void KVDiskFileMonitor::scheduleCheck(const QString& path) {
    if (!m_noted.contains(path))
        return;
    m_pending.insert(path);
    settleThenCheck();
}

void KVDiskFileMonitor::settleThenCheck() {
    // Each change waits for the disk to settle again, but never past the longest wait since the
    // first change the look is due for.
    if (!m_settle.isActive())
        m_waiting.start();
    const qint64 left = kLongestWaitMs - m_waiting.elapsed();
    m_settle.start(int(std::clamp<qint64>(left, 0, kSettleMs)));
}

void KVDiskFileMonitor::check(const QString& path, bool reread) {
    if (!m_noted.contains(path))
        return;
    const QFileInfo info(path);
    if (!info.exists()) {
        if (!m_gone.contains(path)) {
            m_gone.insert(path);
            Q_EMIT fileDidDisappear(path);
        }
        return;
    }
    if (info.isFile() && !m_watcher.files().contains(path))
        m_watcher.addPath(path);
    Noted& noted = m_noted[path];
    // Looking at every file as the window comes forward reads only those whose size or time moved.
    if (!reread && !m_gone.contains(path) && !noted.digest.isEmpty() && info.isFile() &&
        noted.size == info.size() && noted.modified == modifiedTime(info))
        return;
    // Only a regular file is read: a named pipe put in its place would block the window.
    const platform::Result<QByteArray> read = platform::readRegularFile(path);
    if (!read) {
        // Something the window cannot read in its place (a named pipe, a folder, a file it
        // may not read) leaves the window with the tabs' text alone, as a deleted file does.
        if (!m_gone.contains(path)) {
            m_gone.insert(path);
            Q_EMIT fileDidDisappear(path);
        }
        return;
    }
    const bool wasGone = m_gone.remove(path);
    const QByteArray digest = digestOf(read.value());
    const bool firstLook = noted.digest.isEmpty() && !wasGone;
    const bool changed = noted.digest != digest;
    noted = Noted{digest, info.size(), modifiedTime(info)};
    if (changed && !firstLook)
        Q_EMIT fileDidChange(path);
    else if (wasGone && !changed)
        Q_EMIT fileDidReturnUnchanged(path);
}
