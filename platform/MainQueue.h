// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

// Deferred work on the main (interface) thread and on the shared background pool.
// Every function may be called from any thread, including a SerialQueue's plain thread;
// the job always runs later, never inside the call, even with a delay of 0.
// Delays are rounded up to whole milliseconds, so a job never runs early.
//
//   platform::runOnMainQueueAfter(0.3, [] { ... });            // cannot be cancelled
//   platform::runOnMainQueueAfter(0.3, this, [this] { ... });  // dropped when `this` dies
//   auto job = platform::runOnMainQueueAfterCancellable(0, this, [this] { layout(); });
//   job.cancel();                       // or, in tear-down:
//   platform::cancelMainQueueJobs(this);
//   platform::runOnGlobalQueue([] { ... });                    // QThreadPool worker
//
// A job must not capture a raw pointer to an object that may be gone when it runs: pass
// that object as the context, or capture a QPointer and check it.

#include <QObject>

#include <functional>
#include <memory>

namespace platform {

using Job = std::function<void()>;

namespace detail {
struct MainQueueJobState;
}

// A pending job started with runOnMainQueueAfterCancellable(). Copies share the job.
class MainQueueJob {
public:
    MainQueueJob() = default;
    explicit MainQueueJob(std::shared_ptr<detail::MainQueueJobState> state) : m_state(std::move(state)) {}

    // After cancel() returns on the main thread, the job does not run.
    void cancel();
    // True until the job has run or was cancelled (or its target died).
    bool isPending() const;

private:
    std::shared_ptr<detail::MainQueueJobState> m_state;
};

// Runs `job` on the main thread's next event-loop turn.
void runOnMainQueue(Job job);
// Runs `job` on the main thread no earlier than `seconds` from now.
void runOnMainQueueAfter(double seconds, Job job);
// As above; the job is dropped when `context` is destroyed before it runs.
void runOnMainQueueAfter(double seconds, QObject* context, Job job);
// As above, cancellable through the handle or per target with cancelMainQueueJobs().
MainQueueJob runOnMainQueueAfterCancellable(double seconds, QObject* target, Job job);
// Cancels every pending cancellable job of `target` (for tear-down).
void cancelMainQueueJobs(const QObject* target);
// Number of pending cancellable jobs of `target`.
int pendingMainQueueJobs(const QObject* target);

// Runs `job` on a worker of the shared background pool (QThreadPool::globalInstance()).
void runOnGlobalQueue(Job job);
// Runs `job` on the background pool no earlier than `seconds` from now.
void runOnGlobalQueueAfter(double seconds, Job job);

// True on the thread that runs the interface.
bool isMainThread();

// The delay in whole milliseconds, rounded up, never negative.
int delayMilliseconds(double seconds);

} // namespace platform
