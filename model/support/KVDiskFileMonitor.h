// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QFileSystemWatcher>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

// Notices when a file the window shows is changed or removed by another program: it keeps a
// digest of the bytes the window last read from or wrote to each watched file, and reports a
// file whose bytes on disk differ from them, or that is gone (or is no regular file it can
// read any more: a named pipe or a folder in its place, its read permission taken away). Reports come a
// moment after the disk settles (a program that deletes and writes a file anew is seen once, changed), and
// once per change; a file written without pause is looked at about once a second meanwhile.
class KVDiskFileMonitor : public QObject {
    Q_OBJECT

public:
    explicit KVDiskFileMonitor(QObject* parent = nullptr);
    ~KVDiskFileMonitor() override;

    // The files to watch (absolute paths); the others are forgotten.
    void setWatchedPaths(const QStringList& paths);
    QStringList watchedPaths() const { return m_noted.keys(); }
    // The window read or wrote these bytes: they are what the file holds now.
    void noteContents(const QString& path, const QByteArray& bytes);
    // The same, reading the file as it is now (after the window wrote it).
    void noteContentsOnDisk(const QString& path);
    // Looks at every watched file now (the window came to the front).
    void checkAll();
    // Looks at one watched file now, before the window writes it: true when another program
    // changed its bytes since they were noted, which is then reported as any change is.
    bool checkBeforeWriting(const QString& path);
    // The same for a file that another program removed since it was noted: true when it is
    // gone now, which is then reported as any disappearance is.
    bool checkGoneBeforeWriting(const QString& path);

Q_SIGNALS:
    void fileDidChange(const QString& path);
    void fileDidDisappear(const QString& path);
    // A file reported gone is back, holding the bytes noted before it went.
    void fileDidReturnUnchanged(const QString& path);

private:
    // What was noted of a file: its bytes' digest, and its size and time of change then.
    struct Noted {
        QByteArray digest; // empty while nothing is noted
        qint64 size = -1;
        qint64 modified = -1;
    };

    void scheduleCheck(const QString& path);
    // (Re)starts the settling before the due files are looked at.
    void settleThenCheck();
    // `reread`: read the bytes even when size and time are as noted (the watch saw a write).
    void check(const QString& path, bool reread);

    QFileSystemWatcher m_watcher;
    QHash<QString, Noted> m_noted;
    QSet<QString> m_gone;
    QSet<QString> m_pending;      // seen changing by the watch
    QSet<QString> m_pendingLooks; // their folder seen moving by the watch of the folder above
    bool m_lookAtAll = false;     // the window came to the front
    QTimer m_settle;
    QElapsedTimer m_waiting; // since the first change the settling waits for
};
