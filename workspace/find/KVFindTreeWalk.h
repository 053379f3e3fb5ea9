// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "model/settings/KVUserDefaults.h"

#include <QString>
#include <QStringList>

#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <vector>

// The walk of a search's folder tree, depth first, a folder's entries in the order the file
// system gives them: dot-entries and excluded names left out, links to files followed, links to
// folders not (they could lead outside the project or loop). Files go to a queue a folder at a time.
// A name that is not valid UTF-8 cannot be opened by the text path the search goes by: it is
// listed as not searched, with its invalid bytes shown as replacement characters.
// The folders are read ahead of the walk, by whichever thread the queue gives them to, so that the
// walking thread only puts their entries in order.
class KVFindTreeWalk {
public:
    // One entry of a folder, as reading the folder found it.
    struct Entry {
        enum Kind : unsigned char {
            RegularFile, // a file the folder's listing says is regular
            File,        // a file to search that the listing could not tell (or a link to one)
            Folder,
            Unsearched, // never opened, for `reason`
        };
        Kind kind = File;
        QString path;
        QString reason;
        std::size_t ticket = 0; // a folder's: what its listing is taken by (the queue sets it)
    };
    // A folder's entries, in the order the file system gives them.
    struct Listing {
        bool readable = false;
        std::vector<Entry> entries;
    };

    // Where the walk puts what it finds, and who reads its folders.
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
        // Asks for a folder to be read (with `read`) ahead of the walk, on any thread; answers
        // the ticket its listing is taken by. The queue asks for a listing's sub-folders as soon
        // as it is read, and sets their tickets in it.
        virtual std::size_t readAhead(const QString& dirPath) = 0;
        // The listing of a folder asked for, waited for or read here; each ticket is taken once.
        virtual Listing takeListing(std::size_t ticket) = 0;
    };

    // A set `cancelled` flag stops the walk before the next entry.
    KVFindTreeWalk(const KVPatternList& excludePatterns, const std::atomic<bool>* cancelled, Queue& queue);

    void walk(const QString& dirPath);

    // Reads a folder's entries for the walk; safe on any thread. A set `cancelled` flag stops it.
    static Listing read(const QString& dirPath, const KVPatternList& excludePatterns,
                        const std::atomic<bool>* cancelled);

private:
    void walkListing(const QString& dirPath, Listing listing);

    const KVPatternList& m_excludePatterns;
    const std::atomic<bool>* m_cancelled;
    Queue& m_queue;
};
