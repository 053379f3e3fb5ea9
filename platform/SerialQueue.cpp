// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "platform/SerialQueue.h"

#include <condition_variable>
#include <deque>
#include <mutex>

#include <pthread.h>

namespace platform {

// What the queue object and its thread share. `mutex` guards `jobs` and `stopping`; `name` is set
// before the thread starts and not changed afterwards, so it is read without the lock.
struct SerialQueue::State {
    QString name;
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> jobs;
    bool stopping = false;
};

namespace {
// Set for as long as runQueue() runs on this thread; isCurrent() and currentName() rest on it.
thread_local const SerialQueue::State* currentQueue = nullptr;

void runQueue(const std::shared_ptr<SerialQueue::State>& state) {
    // Thread names are limited to 15 bytes; the full name stays available through name().
    pthread_setname_np(pthread_self(), state->name.toUtf8().left(15).constData());
    currentQueue = state.get();
    for (;;) {
        // Declared outside the locked block: the job runs, and its captures are destroyed, with
        // the mutex free, so both may call async() on this queue.
        std::function<void()> job;
        {
            std::unique_lock lock(state->mutex);
            state->wake.wait(lock, [&] { return state->stopping || !state->jobs.empty(); });
            if (state->jobs.empty())
                break; // stopping, and every job handed in has run
            job = std::move(state->jobs.front());
            state->jobs.pop_front();
        }
        job();
    }
    currentQueue = nullptr;
}
} // namespace

SerialQueue::SerialQueue(QString name) : m_state(std::make_shared<State>()) {
    // The name has to be in place before the thread starts, since runQueue() reads it at once.
    m_state->name = std::move(name);
    m_thread = std::thread([state = m_state] { runQueue(state); });
}

SerialQueue::~SerialQueue() {
    {
        std::lock_guard lock(m_state->mutex);
        m_state->stopping = true;
    }
    m_state->wake.notify_all();
    if (m_thread.get_id() == std::this_thread::get_id())
        m_thread.detach(); // destroyed by one of its own jobs: the thread ends after it
    else if (m_thread.joinable())
        m_thread.join();
}

const QString& SerialQueue::name() const {
    return m_state->name;
}

void SerialQueue::async(std::function<void()> job) {
    {
        std::lock_guard lock(m_state->mutex);
        if (m_state->stopping)
            return;
        m_state->jobs.push_back(std::move(job));
    }
    m_state->wake.notify_one();
}

void SerialQueue::sync(const std::function<void()>& job) {
    if (isCurrent()) {
        job();
        return;
    }
    // Held by shared pointers because the waiting caller may return while the queue's thread is
    // still inside notify_all() or releasing the lock.
    auto doneMutex = std::make_shared<std::mutex>();
    auto doneWake = std::make_shared<std::condition_variable>();
    auto done = std::make_shared<bool>(false);
    {
        std::lock_guard lock(m_state->mutex);
        if (m_state->stopping)
            return;
        // `job` is captured by reference, which holds because the caller stays blocked below until
        // it has run. On a queue that is stopping, sync() returns without running it.
        m_state->jobs.push_back([&job, doneMutex, doneWake, done] {
            job();
            std::lock_guard doneLock(*doneMutex);
            *done = true;
            doneWake->notify_all();
        });
    }
    m_state->wake.notify_one();
    std::unique_lock doneLock(*doneMutex);
    doneWake->wait(doneLock, [&] { return *done; });
}

bool SerialQueue::isCurrent() const {
    // On a thread that belongs to no queue currentQueue is null, and m_state is not, so the answer
    // is false.
    return currentQueue == m_state.get();
}

QString SerialQueue::currentName() {
    return currentQueue ? currentQueue->name : QString();
}

} // namespace platform
