// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "workspace/find/KVFindTreeWalk.h"

#include "workspace/find/KVFindEngine.h"
#include "workspace/find/KVFindFileReader.h"
#include "workspace/find/KVFindLog.h"

#include <QFile>

#include <dirent.h>
#include <sys/stat.h>

#include <vector>

KVFindTreeWalk::KVFindTreeWalk(const KVPatternList& excludePatterns, const std::atomic<bool>* cancelled,
                               Queue& queue)
    : m_excludePatterns(excludePatterns), m_cancelled(cancelled), m_queue(queue) {}

void KVFindTreeWalk::walk(const QString& dirPath) {
    if (m_cancelled && m_cancelled->load())
        return;
    struct Entry {
        QString name;
        unsigned char type;
        bool textName; // the name is valid UTF-8 (as text it names the same file)
    };
    std::vector<Entry> entries;
    {
        DIR* dir = opendir(QFile::encodeName(dirPath).constData());
        if (!dir) {
            qCWarning(korvaneFindLog, "%s",
                      qPrintable(QStringLiteral("The folder “%1” couldn’t be read.").arg(dirPath)));
            return;
        }
        // Read whole before going deeper, so that a deep tree does not hold a folder open per level.
        while (const dirent* entry = readdir(dir)) {
            const char* name = entry->d_name;
            if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
                continue;
            const QString decoded = QFile::decodeName(name);
            entries.push_back(Entry{decoded, entry->d_type, QFile::encodeName(decoded) == name});
        }
        closedir(dir);
    }
    const QString prefix = dirPath.endsWith(QLatin1Char('/')) ? dirPath : dirPath + QLatin1Char('/');
    // The folder's files go to the workers together, before each sub-folder's and after
    // the folder is read, so that the workers are woken once a folder and not once a file.
    QStringList files; // regular files, then those the walk could not tell
    qsizetype regularFiles = 0;
    const auto handOver = [&] {
        m_queue.addFiles(files.mid(0, regularFiles), true);
        m_queue.addFiles(files.mid(regularFiles), false);
        files.clear();
        regularFiles = 0;
    };
    for (const Entry& entry : entries) {
        if (m_cancelled && m_cancelled->load())
            return;
        if (KVFindEngine::shouldExclude(entry.name, m_excludePatterns))
            continue;
        const QString path = prefix + entry.name;
        if (!entry.textName) {
            handOver();
            m_queue.addUnsearchedFile(path,
                                      QStringLiteral("“%1” was not searched: its name is not valid UTF-8, "
                                                     "so it cannot be opened by it.")
                                          .arg(path));
            continue;
        }
        mode_t type = DTTOIF(entry.type);
        if (entry.type == DT_UNKNOWN) {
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
            handOver();
            walk(path);
            continue;
        }
        if (!S_ISREG(type) && type != 0) {
            // Never opened: a named pipe would wait for a writer, a device could act on it.
            handOver();
            m_queue.addUnsearchedFile(path, KVFindFileReader::specialFileReason(path, type));
            continue;
        }
        if (entry.type == DT_REG && regularFiles == files.size()) {
            files.append(path);
            ++regularFiles;
        } else {
            files.append(path);
        }
    }
    handOver();
    m_queue.folderDone();
}
