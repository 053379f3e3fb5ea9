// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "workspace/find/KVFindSearchRun.h"

#include "workspace/find/KVFindFileReader.h"
#include "workspace/find/KVFindTreeWalk.h"

#include <algorithm>
#include <array>
#include <limits>

namespace {

// Workers read folders ahead of the walk before they search files, while fewer files than this
// wait to be taken and fewer entries than this are read and not walked yet: the walk finds the
// folders it comes to read, without the whole tree read into memory first.
constexpr std::size_t filesAhead = 4096;
constexpr std::size_t entriesAhead = 16384;
// The most files a thread takes at once.
constexpr std::size_t filesTaken = 8;

} // namespace

KVFindSearchRun::KVFindSearchRun(const KVFindParameters& parameters, const KVPatternList& excludePatterns,
                                 const KVFindEngine::SearchCallbacks& callbacks,
                                 const icu::RegexPattern* pattern)
    : m_excludePatterns(excludePatterns), m_callbacks(callbacks),
      m_searcher(parameters, pattern, callbacks.unsavedText) {}

void KVFindSearchRun::run(const QString& root, bool rootIsDir) {
    m_threadLimit = m_callbacks.threads > 0 ? m_callbacks.threads : KVFindEngine::defaultThreads();
    m_workers.reserve(std::size_t(m_threadLimit));
    if (rootIsDir)
        KVFindTreeWalk(m_excludePatterns, m_callbacks.cancelled, *this).walk(root);
    else
        addFiles({root}, false);
    {
        std::lock_guard lock(m_mutex);
        m_walkDone = true;
    }
    m_workAvailable.notify_all();
    finish();
    for (std::thread& worker : m_workers)
        worker.join();
}

void KVFindSearchRun::addUnsearchedFile(const QString& path, const QString& reason) {
    std::lock_guard lock(m_mutex);
    m_files.push_back(File{path, false, false, {}, 0, reason});
}

void KVFindSearchRun::addFiles(const QStringList& paths, bool regular) {
    if (paths.isEmpty())
        return;
    int start = 0;
    int wake = 0;
    {
        std::lock_guard lock(m_mutex);
        for (const QString& path : paths)
            m_files.push_back(File{path, regular, false, {}, 0, {}});
        start = std::clamp(int(m_files.size() - m_next) - m_idle, 0, m_threadLimit - int(m_workers.size()));
        // As many idle workers as there are new files, not all of them: a worker woken for
        // nothing costs a switch of processor and a turn at the lock.
        wake = int(std::min<qsizetype>(paths.size(), m_idle));
    }
    for (int i = 0; i < start; ++i)
        m_workers.emplace_back([this] { work(); });
    for (int i = 0; i < wake; ++i)
        m_workAvailable.notify_one();
}

std::size_t KVFindSearchRun::readAhead(const QString& dirPath) {
    std::lock_guard lock(m_mutex);
    m_listings.push_back(PendingListing{dirPath, PendingListing::Waiting, {}});
    if (m_idle > 0)
        m_workAvailable.notify_one();
    return m_listings.size() - 1;
}

KVFindTreeWalk::Listing KVFindSearchRun::takeListing(std::size_t ticket) {
    std::unique_lock lock(m_mutex);
    PendingListing& pending = m_listings[ticket];
    if (pending.state == PendingListing::Waiting) {
        // Nobody has taken it yet: the walk needs it now, so it reads it itself.
        pending.state = PendingListing::Reading;
        const QString path = pending.path;
        KVFindTreeWalk::Listing listing = readListing(lock, path);
        m_listings[ticket] = PendingListing{{}, PendingListing::Taken, {}};
        return listing;
    }
    m_walkerListing = ticket;
    m_listingRead.wait(lock, [&] { return m_listings[ticket].state == PendingListing::Ready; });
    m_walkerListing = std::size_t(-1);
    KVFindTreeWalk::Listing listing = std::move(m_listings[ticket].listing);
    m_listings[ticket] = PendingListing{{}, PendingListing::Taken, {}};
    m_entriesAhead -= listing.entries.size();
    return listing;
}

KVFindTreeWalk::Listing KVFindSearchRun::readListing(std::unique_lock<std::mutex>& lock,
                                                     const QString& path) {
    lock.unlock();
    KVFindTreeWalk::Listing listing = KVFindTreeWalk::read(path, m_excludePatterns, m_callbacks.cancelled);
    lock.lock();
    int folders = 0;
    for (KVFindTreeWalk::Entry& entry : listing.entries)
        if (entry.kind == KVFindTreeWalk::Entry::Folder) {
            m_listings.push_back(PendingListing{entry.path, PendingListing::Waiting, {}});
            entry.ticket = m_listings.size() - 1;
            ++folders;
        }
    for (int i = std::min(folders, m_idle); i > 0; --i)
        m_workAvailable.notify_one();
    return listing;
}

bool KVFindSearchRun::listingWaiting() {
    while (m_nextListing < m_listings.size() && m_listings[m_nextListing].state != PendingListing::Waiting)
        ++m_nextListing;
    return m_nextListing < m_listings.size();
}

bool KVFindSearchRun::readsFolderNext() {
    return !m_walkDone && m_files.size() - m_next < filesAhead && m_entriesAhead < entriesAhead &&
           listingWaiting();
}

void KVFindSearchRun::readNextListing(std::unique_lock<std::mutex>& lock) {
    const std::size_t ticket = m_nextListing++;
    m_listings[ticket].state = PendingListing::Reading;
    const QString path = m_listings[ticket].path;
    KVFindTreeWalk::Listing listing = readListing(lock, path);
    m_entriesAhead += listing.entries.size();
    PendingListing& pending = m_listings[ticket];
    pending.listing = std::move(listing);
    pending.state = PendingListing::Ready;
    if (m_walkerListing == ticket)
        m_listingRead.notify_one();
}

void KVFindSearchRun::folderDone() {
    std::unique_lock lock(m_mutex);
    handOnLocked(lock);
}

void KVFindSearchRun::handOnLocked(std::unique_lock<std::mutex>& lock) {
    // The files done are taken out together and handed on outside the lock, so that the threads
    // meet the walking thread at the lock once for all of them.
    std::vector<File> ready;
    while (m_handedOn < m_files.size() && m_files[m_handedOn].done) {
        ready.clear();
        for (; m_handedOn < m_files.size() && m_files[m_handedOn].done; ++m_handedOn) {
            File& file = m_files[m_handedOn];
            // The hits past the limit of the whole search are counted only.
            if (m_callbacks.hitLimit > 0) {
                const qsizetype shown =
                    std::min(file.found, std::max<qsizetype>(m_callbacks.hitLimit - m_hitsHandedOn, 0));
                if (file.hits.size() > shown)
                    file.hits.resize(shown);
                m_hitsHandedOn += shown;
            }
            if (!file.hits.isEmpty() || !file.skipReason.isEmpty() || file.found > 0)
                ready.push_back(std::move(file));
            file = File();
        }
        if (ready.empty())
            continue; // nothing to hand on
        lock.unlock();
        for (const File& file : ready) {
            if (!file.hits.isEmpty() && !cancelled())
                m_callbacks.deliver(file.path, file.hits);
            // A file searched in part (a match gave up) has hits and a reason.
            if (!file.skipReason.isEmpty() && m_callbacks.skipped && !cancelled())
                m_callbacks.skipped(file.path, file.skipReason);
            if (file.found > file.hits.size() && m_callbacks.notShown && !cancelled())
                m_callbacks.notShown(file.path, file.found - file.hits.size());
        }
        lock.lock();
    }
}

void KVFindSearchRun::finish() {
    KVFindFileSearcher::Buffers buffers;
    std::unique_lock lock(m_mutex);
    for (;;) {
        handOnLocked(lock);
        if (m_handedOn == m_files.size())
            return;
        if (m_next < m_files.size()) {
            searchNext(lock, buffers);
            continue;
        }
        m_walkerWaiting = true;
        m_fileDone.wait(lock, [this] { return m_files[m_handedOn].done; });
        m_walkerWaiting = false;
    }
}

void KVFindSearchRun::searchNext(std::unique_lock<std::mutex>& lock, KVFindFileSearcher::Buffers& buffers) {
    // While many files wait, a thread takes a few of them at once, so that the threads meet at
    // the lock once for several files; while few wait it takes one, so that the last files of a
    // search are shared out among the threads.
    const std::size_t waiting = m_files.size() - m_next;
    const std::size_t taken =
        std::clamp<std::size_t>(waiting / (2 * std::size_t(m_threadLimit + 1)), 1, filesTaken);
    const std::size_t first = m_next;
    m_next += taken;
    struct Search {
        QString path;
        QString reason; // set for a file that is not to be opened
        bool regular = false;
        QList<KVFileLocation> hits;
        qsizetype found = 0;
    };
    std::array<Search, filesTaken> searches;
    for (std::size_t i = 0; i < taken; ++i) {
        const File& file = m_files[first + i];
        searches[i].path = file.path;
        searches[i].reason = file.skipReason;
        searches[i].regular = file.regular;
    }
    // The files before these that are done have made m_hitsMade hits: each of these is searched
    // for the limit less those and less the hits that the ones before it here make.
    qsizetype limit = m_callbacks.hitLimit > 0 ? std::max<qsizetype>(m_callbacks.hitLimit - m_hitsMade, 0)
                                               : std::numeric_limits<qsizetype>::max();
    lock.unlock();
    qsizetype made = 0;
    for (std::size_t i = 0; i < taken; ++i) {
        Search& search = searches[i];
        KVFindTextSearch::HitCount count;
        count.limit = limit;
        if (!cancelled() && search.reason.isEmpty())
            search.hits = m_searcher.searchFile(search.path, search.regular, buffers, &search.reason, count);
        search.found = std::max(count.found, search.hits.size());
        made += search.hits.size();
        if (m_callbacks.hitLimit > 0)
            limit = std::max<qsizetype>(limit - search.hits.size(), 0);
    }
    lock.lock();
    m_hitsMade += made;
    for (std::size_t i = 0; i < taken; ++i) {
        File& file = m_files[first + i];
        file.found = searches[i].found;
        file.hits = std::move(searches[i].hits);
        file.skipReason = std::move(searches[i].reason);
        file.done = true;
    }
    if (m_handedOn >= first && m_handedOn < first + taken && m_walkerWaiting)
        m_fileDone.notify_one();
}

void KVFindSearchRun::work() {
    KVFindFileSearcher::Buffers buffers;
    std::unique_lock lock(m_mutex);
    for (;;) {
        ++m_idle;
        m_workAvailable.wait(lock,
                             [this] { return m_next < m_files.size() || m_walkDone || readsFolderNext(); });
        --m_idle;
        if (readsFolderNext())
            readNextListing(lock);
        else if (m_next < m_files.size())
            searchNext(lock, buffers);
        else if (m_walkDone)
            return;
    }
}
