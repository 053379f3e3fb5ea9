// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "model/settings/KVUserDefaults.h"

#include <QString>
#include <QStringList>

#include <sys/types.h>

#include <atomic>

// The walk of a search's folder tree, depth first, a folder's entries in the order the file
// system gives them: dot-entries and excluded names left out, links to files followed, links to
// folders not (they could lead outside the project or loop). Files go to a queue a folder at a time.
// A name that is not valid UTF-8 cannot be opened by the text path the search goes by: it is
// listed as not searched, with its invalid bytes shown as replacement characters.
class KVFindTreeWalk {
public:
    // Where the walk puts what it finds.
    class Queue {
    public:
        virtual ~Queue() = default;
        // Files to search, in walk order; `regular`: the walk saw regular files.
        virtual void addFiles(const QStringList& paths, bool regular) = 0;
        // A file that is not searched (never opened: no regular file, or a name it cannot be
        // opened by), listed as skipped in its place with the reason.
        virtual void addUnsearchedFile(const QString& path, const QString& reason) = 0;
        // A folder and its sub-folders are walked.
        virtual void folderDone() = 0;
    };

    // A set `cancelled` flag stops the walk before the next entry.
    KVFindTreeWalk(const KVPatternList& excludePatterns, const std::atomic<bool>* cancelled, Queue& queue);

    void walk(const QString& dirPath);

private:
    const KVPatternList& m_excludePatterns;
    const std::atomic<bool>* m_cancelled;
    Queue& m_queue;
};
