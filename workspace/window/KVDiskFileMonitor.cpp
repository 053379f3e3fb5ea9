// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "workspace/window/KVDiskFileMonitor.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

namespace {

// Time for the disk to settle after a change is noticed.
constexpr int kSettleMs = 150;

// Even an empty file has a 32-byte digest, so an empty value in m_digests can only mean that the
// file has not been read yet.
QByteArray digestOf(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

} // namespace

KVDiskFileMonitor::KVDiskFileMonitor(QObject* parent)
    : QObject(parent)
{
    m_settle.setSingleShot(true);
    m_settle.setInterval(kSettleMs);
    connect(&m_settle, &QTimer::timeout, this, [this] {
        // The set is emptied before the checks run, so a path queued by a receiver of the signals
        // waits for its own timeout instead of changing the set being walked.
        const QSet<QString> due = std::exchange(m_pending, {});
        for (const QString& path : due)
            check(path);
    });
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &KVDiskFileMonitor::scheduleCheck);
    // A file replaced by a rename leaves the watch; its folder says when it is back.
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, [this](const QString& folder) {
        for (auto it = m_digests.cbegin(); it != m_digests.cend(); ++it) {
            if (QFileInfo(it.key()).absolutePath() == folder)
                scheduleCheck(it.key());
        }
    });
}

KVDiskFileMonitor::~KVDiskFileMonitor() = default;

void KVDiskFileMonitor::setWatchedPaths(const QStringList& paths)
{
    const QSet<QString> wanted(paths.cbegin(), paths.cend());
    // A path that stays keeps its digest, so a change not yet reported is still found by the next
    // check; keys() is a copy, so the loop can remove entries.
    for (const QString& path : m_digests.keys()) {
        if (!wanted.contains(path)) {
            m_digests.remove(path);
            m_gone.remove(path);
            m_pending.remove(path);
        }
    }
    for (const QString& path : wanted) {
        if (!m_digests.contains(path)) {
            // The entry has to exist first, since noteContentsOnDisk ignores unknown paths; it
            // stays empty when the file cannot be opened.
            m_digests.insert(path, QByteArray());
            noteContentsOnDisk(path);
        }
    }
    QStringList files;
    QSet<QString> folders;
    for (auto it = m_digests.cbegin(); it != m_digests.cend(); ++it) {
        files.append(it.key());
        folders.insert(QFileInfo(it.key()).absolutePath());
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

// Records the bytes as already known, so that a later check finding the same ones on disk emits
// nothing.
void KVDiskFileMonitor::noteContents(const QString& path, const QByteArray& bytes)
{
    if (!m_digests.contains(path))
        return;
    m_digests.insert(path, digestOf(bytes));
    m_gone.remove(path);
}

void KVDiskFileMonitor::noteContentsOnDisk(const QString& path)
{
    if (!m_digests.contains(path))
        return;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        noteContents(path, file.readAll());
        if (!m_watcher.files().contains(path))
            m_watcher.addPath(path);
    }
}

void KVDiskFileMonitor::checkAll()
{
    for (auto it = m_digests.cbegin(); it != m_digests.cend(); ++it)
        m_pending.insert(it.key());
    m_settle.start();
}

void KVDiskFileMonitor::scheduleCheck(const QString& path)
{
    if (!m_digests.contains(path))
        return;
    m_pending.insert(path);
    // Starting a running timer begins its 150 ms again: notices at 0 and 100 ms give one check at
    // 250 ms.
    m_settle.start();
}

void KVDiskFileMonitor::check(const QString& path)
{
    // A receiver told about an earlier path of the same batch may have dropped this one through
    // setWatchedPaths.
    if (!m_digests.contains(path))
        return;
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        if (QFileInfo::exists(path) || m_gone.contains(path))
            return; // there but unreadable for now, or reported already
        m_gone.insert(path);
        Q_EMIT fileDidDisappear(path);
        return;
    }
    if (!m_watcher.files().contains(path))
        m_watcher.addPath(path);
    const QByteArray digest = digestOf(file.readAll());
    const bool wasGone = m_gone.remove(path);
    QByteArray& noted = m_digests[path];
    if (noted == digest)
        return;
    // A first successful read just fills the empty digest, unless the file was reported gone: one
    // missing from the start gives fileDidDisappear at its check and fileDidChange once it is
    // created.
    const bool firstLook = noted.isEmpty() && !wasGone;
    // Stored before the signal, because a receiver may change m_digests and leave the reference
    // dangling.
    noted = digest;
    if (!firstLook)
        Q_EMIT fileDidChange(path);
}
