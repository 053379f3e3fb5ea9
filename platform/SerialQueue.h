// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

// A named thread that runs its jobs one at a time, in the order they were handed in.
//
//   platform::SerialQueue control(QStringLiteral("CONTROL-THREAD"));
//   control.async([] { ... });                  // returns at once
//   control.sync([] { ... });                   // waits until the job has run
//   platform::runOnMainQueueAfter(0, [] { ... }); // from a job: hand results back
//
// The thread is a plain std::thread (no Qt event loop): it cannot start QTimers or own
// QObjects that need one. Destroying the queue runs the jobs already handed in, then joins.

#include <QString>

#include <functional>
#include <memory>
#include <thread>

namespace platform {

class SerialQueue {
public:
    explicit SerialQueue(QString name);
    ~SerialQueue();
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    const QString& name() const;

    // Hands in a job; ignored once the queue is shutting down.
    void async(std::function<void()> job);
    // Runs `job` on the queue and waits for it; on the queue's own thread it runs at once.
    void sync(const std::function<void()>& job);
    // True when called from a job of this queue.
    bool isCurrent() const;
    // The name of the queue whose job is running on this thread; empty elsewhere.
    static QString currentName();

    struct State;

private:
    // Shared with the thread, so a job may destroy its own queue.
    std::shared_ptr<State> m_state;
    std::thread m_thread;
};

} // namespace platform
