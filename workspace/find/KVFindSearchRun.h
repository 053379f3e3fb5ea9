// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "model/locations/KVFileLocation.h"
#include "model/settings/KVUserDefaults.h"
#include "workspace/find/KVFindEngine.h"
#include "workspace/find/KVFindFileSearcher.h"
#include "workspace/find/KVFindParameters.h"
#include "workspace/find/KVFindTreeWalk.h"

#include <QList>
#include <QString>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

// One search: the calling thread walks the tree and hands the results on in walk order, while
// a pool of workers reads the folders ahead of the walk and reads and searches the files.
class KVFindSearchRun : private KVFindTreeWalk::Queue {
public:
    // `pattern` is the compiled expression of a regex search; everything given must outlive this.
    KVFindSearchRun(const KVFindParameters& parameters, const KVPatternList& excludePatterns,
                    const KVFindEngine::SearchCallbacks& callbacks, const icu::RegexPattern* pattern);

    void run(const QString& root, bool rootIsDir);

private:
    struct File {
        QString path;
        bool regular = false; // the walk saw a regular file
        bool done = false;
        QList<KVFileLocation> hits;
        qsizetype found = 0; // the hits made and those counted only
        QString skipReason;
    };

    bool cancelled() const { return m_callbacks.cancelled && m_callbacks.cancelled->load(); }

    // Queues files, starting more workers while there are more files than idle ones (so that a
    // search of a few files starts few threads).
    void addFiles(const QStringList& paths, bool regular) override;
    // Queues a file that is not searched because it is no regular file, so that it is listed
    // as skipped in its place in the walk.
    void addUnsearchedFile(const QString& path, const QString& reason) override;
    // Delivers the files that are done, in walk order, up to the first that is not.
    void folderDone() override;
    std::size_t readAhead(const QString& dirPath) override;
    KVFindTreeWalk::Listing takeListing(std::size_t ticket) override;
    // Whether a folder waits to be read (moving past those taken).
    bool listingWaiting();
    // Reads the first folder nobody has taken; called and returning with the lock held.
    void readNextListing(std::unique_lock<std::mutex>& lock);
    // Reads a folder, then asks for its sub-folders; called and returning with the lock held.
    KVFindTreeWalk::Listing readListing(std::unique_lock<std::mutex>& lock, const QString& path);
    // Whether a worker reads a folder next rather than searching a file.
    bool readsFolderNext();
    void handOnLocked(std::unique_lock<std::mutex>& lock);
    // Once the walk is done the calling thread searches files too, handing on what is done
    // between them, and waits only for the last files the workers hold: a worker wakes it
    // for those alone, not once a file.
    void finish();
    // Searches the first file nobody has taken, or the first few while many wait; called and
    // returning with the lock held.
    void searchNext(std::unique_lock<std::mutex>& lock, KVFindFileSearcher::Buffers& buffers);
    void work();

    const KVPatternList& m_excludePatterns;
    const KVFindEngine::SearchCallbacks& m_callbacks;
    const KVFindFileSearcher m_searcher;

    // A folder asked for ahead of the walk.
    struct PendingListing {
        QString path;
        enum State : unsigned char { Waiting, Reading, Ready, Taken } state = Waiting;
        KVFindTreeWalk::Listing listing;
    };

    std::mutex m_mutex;
    std::condition_variable m_workAvailable;
    std::condition_variable m_fileDone;
    std::condition_variable m_listingRead;
    std::deque<PendingListing> m_listings;         // in the order asked for; a taken entry is emptied
    std::size_t m_nextListing = 0;                 // no folder before it waits to be read
    std::size_t m_walkerListing = std::size_t(-1); // the listing the calling thread waits for
    std::size_t m_entriesAhead = 0;                // the entries of the listings read and not taken yet
    std::deque<File> m_files;                      // in walk order; a handed-on entry is emptied
    std::size_t m_next = 0;                        // the first file no worker has taken
    std::size_t m_handedOn = 0;                    // the first file not delivered
    bool m_walkDone = false;
    bool m_walkerWaiting = false; // the calling thread waits for the first file not handed on
    int m_idle = 0;               // workers waiting for a file
    int m_threadLimit = 1;
    // With a hit limit: the hits made by the files done, and those handed on. A file is searched
    // for no more hits than the limit less the first; no file before it can have made fewer, so
    // it makes every hit of its own that is shown.
    qsizetype m_hitsMade = 0;
    qsizetype m_hitsHandedOn = 0;
    std::vector<std::thread> m_workers; // started by the walking thread only
};
