// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "debug/interpreter/ZRRunLoopThread.h"

#include "debug/runner/DebugLog.h"
#include "platform/MainQueue.h"

#include <pthread.h>

// Runs queued jobs one after another on a thread of its own. Callers push a Job under m_mutex and
// signal m_wake; threadMain takes jobs from the front and runs each with the mutex released, so a
// job may itself queue more work. The same mutex covers m_running, m_shuttingDown and m_flag,
// which decide whether a job is accepted and when the loop ends. Work handed in before start is
// refused.
ZRRunLoopThread::ZRRunLoopThread(const QString& name) : m_name(name) {}

ZRRunLoopThread::~ZRRunLoopThread() {
    {
        std::lock_guard lock(m_mutex);
        m_shuttingDown = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void ZRRunLoopThread::start() {
    std::lock_guard lock(m_mutex);
    if (m_thread.joinable())
        return;
    m_running = true;
    // The new thread blocks on m_mutex until start returns, so m_threadId is set before the first
    // job can ask isCurrent.
    m_thread = std::thread([this] { threadMain(); });
    m_threadId = m_thread.get_id();
}

void ZRRunLoopThread::stop() {
    setFlag(true);
}

bool ZRRunLoopThread::flag() const {
    std::lock_guard lock(m_mutex);
    return m_flag;
}

void ZRRunLoopThread::setFlag(bool flag) {
    std::lock_guard lock(m_mutex);
    m_flag = flag;
}

bool ZRRunLoopThread::isRunning() const {
    std::lock_guard lock(m_mutex);
    return m_running;
}

bool ZRRunLoopThread::isCurrent() const {
    std::lock_guard lock(m_mutex);
    return m_thread.joinable() && std::this_thread::get_id() == m_threadId;
}

void ZRRunLoopThread::threadMain() {
    // Linux refuses a thread name longer than 15 bytes instead of cutting it, so it is cut here:
    // "COMPLETION-THREAD" becomes "COMPLETION-THRE".
    pthread_setname_np(pthread_self(), threadName().toUtf8().left(15).constData());
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return !m_jobs.empty() || m_shuttingDown; });
        if (m_jobs.empty())
            break; // shutting down with nothing left to do
        Job job = std::move(m_jobs.front());
        m_jobs.pop_front();
        lock.unlock();
        job.run();
        lock.lock();
        if (m_flag) {
            m_flag = false;
            break;
        }
    }
    // Cleared in the same locked stretch that empties the queue, so no job can slip in between and
    // be left with nobody to run or cancel it.
    m_running = false;
    // Work handed in after the last piece is not run; a waiting caller is released.
    std::deque<Job> dropped;
    dropped.swap(m_jobs);
    lock.unlock();
    for (Job& job : dropped)
        if (job.cancel)
            job.cancel();
}

void ZRRunLoopThread::performAsync(Work work) {
    performAsyncCompletion(std::move(work), nullptr);
}

void ZRRunLoopThread::performAsyncCompletion(Work work, Completion completion, QObject* context) {
    QPointer<QObject> guard(context);
    // Tells a caller who gave no context from one whose context has since been destroyed; guard is
    // null in both cases.
    const bool guarded = context != nullptr;
    auto job = [work = std::move(work), completion = std::move(completion), guard, guarded] {
        std::optional<platform::Error> error;
        const QVariant answer = work ? work(error) : QVariant();
        if (!completion)
            return;
        platform::runOnMainQueue([completion, answer, error, guard, guarded] {
            if (guarded && !guard)
                return;
            completion(answer, error);
        });
    };
    {
        std::lock_guard lock(m_mutex);
        if (m_running && !m_shuttingDown) {
            m_jobs.push_back({std::move(job), nullptr});
            m_wake.notify_one();
            return;
        }
    }
    qCWarning(korvaneDebugLog, "%s",
              qUtf8Printable(QStringLiteral("%1 has ended; work not run").arg(threadName())));
}

bool ZRRunLoopThread::finishWith(std::function<void()> last) {
    std::deque<Job> dropped;
    {
        std::lock_guard lock(m_mutex);
        if (!m_running || m_shuttingDown)
            return false;
        // Empties the queue first so that `last` is the next job taken; the dropped ones are
        // cancelled after unlocking, which releases callers waiting in performSync.
        dropped.swap(m_jobs);
        m_jobs.push_back({std::move(last), nullptr});
        m_flag = false; // `last` runs whatever stop asked before
        m_shuttingDown = true;
    }
    m_wake.notify_all();
    for (Job& job : dropped)
        if (job.cancel)
            job.cancel();
    return true;
}

void ZRRunLoopThread::performSync(const std::function<void()>& block) {
    // Queuing from the thread itself would deadlock: it would wait for a job that only it can run.
    if (isCurrent()) {
        block();
        return;
    }
    std::mutex doneMutex;
    std::condition_variable doneSignal;
    bool done = false;
    auto finish = [&] {
        // Notifies with doneMutex held, so the waiter cannot return and destroy these locals
        // before the notification is done.
        std::lock_guard lock(doneMutex);
        done = true;
        doneSignal.notify_one();
    };
    auto job = [&] {
        block();
        finish();
    };
    {
        std::lock_guard lock(m_mutex);
        if (!m_running || m_shuttingDown) {
            qCWarning(korvaneDebugLog, "%s",
                      qUtf8Printable(QStringLiteral("%1 has ended; work not run").arg(threadName())));
            return;
        }
        m_jobs.push_back({job, finish});
        m_wake.notify_one();
    }
    std::unique_lock lock(doneMutex);
    doneSignal.wait(lock, [&] { return done; });
}
