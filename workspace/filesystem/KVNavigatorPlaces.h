// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include <QIcon>
#include <QList>
#include <QString>

// The folders the navigator's folder pop-up offers, as a Linux desktop names them: the
// computer (the file-system root) and the disks mounted for the user under it, the home
// folder, and the user's desktop and documents folders where the XDG user directories set
// them up (their names in the user's own language).
class KVNavigatorPlaces {
public:
    struct Place {
        int tag;
        QString title;
        QIcon icon;
        QString path;
    };
    // Tags of the entries below the current folder (1) and the source folder (5).
    enum Tag { Computer = 10, Volume = 15, Home = 20, Desktop = 30, Documents = 40 };

    // The entries after the source folder's.
    static QList<Place> places();
    // A user's own folder of the XDG user directories; empty when it is not set up (it does
    // not exist, or is the home folder itself, which the directories use for "none").
    static QString userFolder(Tag tag);
    // Whether a mounted file system is a disk of the user's (a removable or extra disk
    // mounted under /media, /run/media or /mnt), not the system's own or a pseudo file system.
    static bool isUserVolume(const QString& rootPath, const QByteArray& device);
    // The small icon of a folder or file ("~" stands for the home folder).
    static QIcon smallIconForPath(const QString& path);
    static QIcon computerIcon();
};
