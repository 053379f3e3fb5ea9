// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "platform/MainQueue.h"

#include <QCoreApplication>
#include <QHash>
#include <QPointer>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <cmath>
#include <limits>
#include <mutex>
#include <vector>

namespace platform {

namespace detail {
// Turns a job and a delay into a shared state that a queued call or a precise timer later runs on
// the application's thread. The main-queue functions build the state with makeState() and hand it
// to schedule(), which leads through startOnMainThread() to runState(). Running and cancelling
// both flip `done` first, and whichever flips it decides the job's fate. Cancellable jobs with a
// target are also listed, by weak pointer, in a registry behind one mutex, so a target's jobs can
// be cancelled without their handles.
struct MainQueueJobState {
    Job job;
    // Tells "no context was given" from "the context has died"; in both cases the QPointer below
    // is null.
    bool hasContext = false;
    QPointer<QObject> context;
    const QObject* target = nullptr; // key of the per-target registry; never dereferenced
    std::atomic<bool> done{false};   // ran or cancelled
};
} // namespace detail

namespace {

using StatePtr = std::shared_ptr<detail::MainQueueJobState>;

// Pending cancellable jobs per target.
std::mutex& registryMutex() {
    static std::mutex mutex;
    return mutex;
}

// Callers hold registryMutex(). The map is never deleted, so a job unregistered during exit still
// finds it. Weak pointers keep the registry from prolonging a job's life.
QHash<const QObject*, std::vector<std::weak_ptr<detail::MainQueueJobState>>>& registry() {
    static auto* jobs = new QHash<const QObject*, std::vector<std::weak_ptr<detail::MainQueueJobState>>>;
    return *jobs;
}

void unregister(const StatePtr& state) {
    if (!state->target)
        return;
    std::lock_guard lock(registryMutex());
    auto it = registry().find(state->target);
    if (it == registry().end())
        return;
    // Entries whose state is already gone are swept out along with this one.
    std::erase_if(*it, [&](const auto& weak) {
        const auto s = weak.lock();
        return !s || s == state;
    });
    if (it->empty())
        registry().erase(it);
}

// The exchange lets a state through once, so a job cancelled earlier, or already run, stops here.
// A job whose context died is marked done and unregistered but not called.
void runState(const StatePtr& state) {
    if (state->done.exchange(true))
        return;
    unregister(state);
    if (state->hasContext && !state->context)
        return;
    // Handles may keep the state alive long after the run. Moving the job into a local frees its
    // captures when this function returns.
    Job job = std::move(state->job);
    state->job = nullptr;
    if (job)
        job();
}

// On the main thread: start the timer (or queue the zero-delay job).
void startOnMainThread(int ms, const StatePtr& state) {
    // Without an application object there is no event loop to run the job, so it is dropped.
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    if (ms <= 0) {
        QMetaObject::invokeMethod(
            app, [state] { runState(state); }, Qt::QueuedConnection);
        return;
    }
    QTimer::singleShot(ms, Qt::PreciseTimer, app, [state] { runState(state); });
}

// From another thread the delay starts counting only when the main thread handles the hop, so the
// job may run later than asked but not earlier.
void schedule(double seconds, const StatePtr& state) {
    const int ms = delayMilliseconds(seconds);
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    if (isMainThread()) {
        startOnMainThread(ms, state);
        return;
    }
    // A QTimer cannot start on a plain thread: hop to the main thread first.
    QMetaObject::invokeMethod(
        app, [ms, state] { startOnMainThread(ms, state); }, Qt::QueuedConnection);
}

StatePtr makeState(Job job, QObject* context) {
    auto state = std::make_shared<detail::MainQueueJobState>();
    state->job = std::move(job);
    state->hasContext = context != nullptr;
    state->context = context;
    return state;
}

} // namespace

int delayMilliseconds(double seconds) {
    // The negated test also catches NaN, for which every comparison is false. Otherwise 0.0012 s
    // gives 1.2 and rounds up to 2 ms, and a delay too long for an int is capped at its maximum,
    // since converting it would be undefined.
    if (!(seconds > 0)) // also NaN
        return 0;
    const double ms = std::ceil(seconds * 1000.0);
    if (ms >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return static_cast<int>(ms);
}

bool isMainThread() {
    QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// Does nothing on an empty handle or on a job that has started, run or been cancelled. Clearing
// the job releases its captures at once, although the timer still holds the state until it fires.
void MainQueueJob::cancel() {
    if (!m_state)
        return;
    if (!m_state->done.exchange(true)) {
        unregister(m_state);
        m_state->job = nullptr;
    }
}

bool MainQueueJob::isPending() const {
    return m_state && !m_state->done.load() && (!m_state->hasContext || m_state->context);
}

void runOnMainQueue(Job job) {
    schedule(0, makeState(std::move(job), nullptr));
}

void runOnMainQueueAfter(double seconds, Job job) {
    schedule(seconds, makeState(std::move(job), nullptr));
}

void runOnMainQueueAfter(double seconds, QObject* context, Job job) {
    schedule(seconds, makeState(std::move(job), context));
}

MainQueueJob runOnMainQueueAfterCancellable(double seconds, QObject* target, Job job) {
    StatePtr state = makeState(std::move(job), target);
    // The target and the registry entry must be in place before schedule(): called from another
    // thread, the job may run on the main thread before schedule() returns, and runState() needs
    // the target to unregister it.
    state->target = target;
    if (target) {
        std::lock_guard lock(registryMutex());
        auto& list = registry()[target];
        std::erase_if(list, [](const auto& weak) { return weak.expired(); });
        list.push_back(state);
    }
    schedule(seconds, state);
    return MainQueueJob(state);
}

void cancelMainQueueJobs(const QObject* target) {
    if (!target)
        return;
    std::vector<std::weak_ptr<detail::MainQueueJobState>> jobs;
    {
        std::lock_guard lock(registryMutex());
        // Taking the list out keeps the lock short. Jobs are cleared after it is released, because
        // destroying their captures may run code that calls back into these functions, and the
        // mutex is not recursive.
        jobs = registry().take(target);
    }
    for (const auto& weak : jobs) {
        if (const auto state = weak.lock()) {
            if (!state->done.exchange(true))
                state->job = nullptr;
        }
    }
}

int pendingMainQueueJobs(const QObject* target) {
    std::lock_guard lock(registryMutex());
    const auto it = registry().constFind(target);
    if (it == registry().constEnd())
        return 0;
    int count = 0;
    for (const auto& weak : *it) {
        const auto state = weak.lock();
        // A job is marked done just before it is unregistered, so a listed state may already be
        // finished.
        if (state && !state->done.load())
            ++count;
    }
    return count;
}

void runOnGlobalQueue(Job job) {
    QThreadPool::globalInstance()->start(std::move(job));
}

// The wait is a main-queue job that passes the work to the pool when it fires. A zero, negative or
// NaN delay goes straight to the pool.
void runOnGlobalQueueAfter(double seconds, Job job) {
    if (!(seconds > 0)) {
        runOnGlobalQueue(std::move(job));
        return;
    }
    runOnMainQueueAfter(seconds, [job = std::move(job)]() mutable { runOnGlobalQueue(std::move(job)); });
}

} // namespace platform
