// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "workspace/find/KVFindTreeWalk.h"

#include "workspace/find/KVFindEngine.h"
#include "workspace/find/KVFindFileReader.h"
#include "workspace/find/KVFindLog.h"

#include <QFile>

#include <dirent.h>
#include <sys/stat.h>

KVFindTreeWalk::KVFindTreeWalk(const KVPatternList& excludePatterns, const std::atomic<bool>* cancelled,
                               Queue& queue)
    : m_excludePatterns(excludePatterns), m_cancelled(cancelled), m_queue(queue) {}

void KVFindTreeWalk::walk(const QString& dirPath) {
    walkListing(dirPath, m_queue.takeListing(m_queue.readAhead(dirPath)));
}

KVFindTreeWalk::Listing KVFindTreeWalk::read(const QString& dirPath, const KVPatternList& excludePatterns,
                                             const std::atomic<bool>* cancelled) {
    Listing listing;
    if (cancelled && cancelled->load())
        return listing;
    struct Name {
        QString name;
        unsigned char type;
        bool textName; // the name is valid UTF-8 (as text it names the same file)
    };
    std::vector<Name> names;
    {
        DIR* dir = opendir(QFile::encodeName(dirPath).constData());
        if (!dir)
            return listing;
        // Read whole before looking at the entries, so that a deep tree does not hold a folder
        // open per level.
        while (const dirent* entry = readdir(dir)) {
            const char* name = entry->d_name;
            if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
                continue;
            const QString decoded = QFile::decodeName(name);
            names.push_back(Name{decoded, entry->d_type, QFile::encodeName(decoded) == name});
        }
        closedir(dir);
    }
    listing.readable = true;
    listing.entries.reserve(names.size());
    const QString prefix = dirPath.endsWith(QLatin1Char('/')) ? dirPath : dirPath + QLatin1Char('/');
    for (const Name& name : names) {
        if (cancelled && cancelled->load())
            return listing;
        if (KVFindEngine::shouldExclude(name.name, excludePatterns))
            continue;
        QString path = prefix + name.name;
        if (!name.textName) {
            QString reason = QStringLiteral("“%1” was not searched: its name is not valid UTF-8, "
                                            "so it cannot be opened by it.")
                                 .arg(path);
            listing.entries.push_back(Entry{Entry::Unsearched, std::move(path), std::move(reason)});
            continue;
        }
        mode_t type = DTTOIF(name.type);
        if (name.type == DT_UNKNOWN) {
            struct stat info;
            if (lstat(QFile::encodeName(path).constData(), &info) == 0)
                type = info.st_mode & S_IFMT;
        }
        if (S_ISLNK(type)) {
            // A link to a folder is not followed: it could lead outside the project or loop.
            // A link to a file is searched as the file; a broken one fails when it is read.
            struct stat target;
            type =
                stat(QFile::encodeName(path).constData(), &target) == 0 ? target.st_mode & S_IFMT : S_IFREG;
            if (S_ISDIR(type))
                continue;
        }
        if (S_ISDIR(type)) {
            listing.entries.push_back(Entry{Entry::Folder, std::move(path), {}});
        } else if (!S_ISREG(type) && type != 0) {
            // Never opened: a named pipe would wait for a writer, a device could act on it.
            QString reason = KVFindFileReader::specialFileReason(path, type);
            listing.entries.push_back(Entry{Entry::Unsearched, std::move(path), std::move(reason)});
        } else {
            listing.entries.push_back(
                Entry{name.type == DT_REG ? Entry::RegularFile : Entry::File, std::move(path), {}});
        }
    }
    return listing;
}

void KVFindTreeWalk::walkListing(const QString& dirPath, Listing listing) {
    if (!listing.readable) {
        if (!(m_cancelled && m_cancelled->load()))
            qCWarning(korvaneFindLog, "%s",
                      qPrintable(QStringLiteral("The folder “%1” couldn’t be read.").arg(dirPath)));
        return;
    }
    // The folder's files go to the workers together, before each sub-folder's and after
    // the folder is read, so that the workers are woken once a folder and not once a file.
    QStringList files; // regular files, then those the walk could not tell
    qsizetype regularFiles = 0;
    const auto handOver = [&] {
        if (regularFiles > 0)
            m_queue.addFiles(regularFiles == files.size() ? files : files.mid(0, regularFiles), true);
        if (regularFiles < files.size())
            m_queue.addFiles(files.mid(regularFiles), false);
        files.clear();
        regularFiles = 0;
    };
    for (Entry& entry : listing.entries) {
        if (m_cancelled && m_cancelled->load())
            return;
        switch (entry.kind) {
        case Entry::Folder:
            handOver();
            walkListing(entry.path, m_queue.takeListing(entry.ticket));
            break;
        case Entry::Unsearched:
            handOver();
            m_queue.addUnsearchedFile(entry.path, entry.reason);
            break;
        case Entry::RegularFile:
        case Entry::File:
            if (entry.kind == Entry::RegularFile && regularFiles == files.size())
                ++regularFiles;
            files.append(std::move(entry.path));
            break;
        }
    }
    handOver();
    m_queue.folderDone();
}
