// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "platform/Error.h"

#include <QPointer>
#include <QString>
#include <QVariant>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

class QObject;

// A dedicated, named thread that runs the work handed to it one piece at a time, in order,
// and parks when there is none. `stop` only raises a flag: the thread leaves after it has
// next handled a piece of work. Work handed in after the thread has left is not run (a
// synchronous hand-in then returns at once), so nobody ever waits for a thread that is gone.
// Destroying the object finishes the work already handed in, then joins the thread.
class ZRRunLoopThread {
public:
    // Answers an object (an invalid QVariant for none) and may fill in the error slot.
    using Work = std::function<QVariant(std::optional<platform::Error>& error)>;
    // Receives the work's answer and error, on the main queue.
    using Completion =
        std::function<void(const QVariant& answer, const std::optional<platform::Error>& error)>;

    explicit ZRRunLoopThread(const QString& name);
    ~ZRRunLoopThread();
    ZRRunLoopThread(const ZRRunLoopThread&) = delete;
    ZRRunLoopThread& operator=(const ZRRunLoopThread&) = delete;

    // Creates and starts the thread, named "%@-THREAD" from `name` (the system keeps the
    // first 15 bytes of it). Does nothing when already started.
    void start();
    // Asks the thread to leave after its next piece of work.
    void stop();

    // Runs `work` on the thread without waiting.
    void performAsync(Work work);
    // The same; then `completion` runs on the main queue with the answer and the error,
    // unless `context` (when given) is gone by then.
    void performAsyncCompletion(Work work, Completion completion, QObject* context = nullptr);
    // Runs `block` on the thread and waits until it is done (at once on the thread itself).
    void performSync(const std::function<void()>& block);
    // Ends without waiting: the work not started yet is dropped, `last` runs once the piece
    // now running is done, and then the thread leaves; no more work is taken. False, and
    // `last` not run, when the thread is not running.
    bool finishWith(std::function<void()> last);

    bool flag() const;
    void setFlag(bool flag);
    const QString& name() const { return m_name; }
    // "COMPLETION-THREAD" for the name "COMPLETION".
    QString threadName() const { return QStringLiteral("%1-THREAD").arg(m_name); }
    // Whether the thread has started and not left yet.
    bool isRunning() const;
    // True when called on this object's thread.
    bool isCurrent() const;

private:
    void threadMain();

    const QString m_name;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    // A piece of work, and what to do instead when the thread leaves before running it.
    struct Job {
        std::function<void()> run;
        std::function<void()> cancel;
    };
    std::deque<Job> m_jobs;
    bool m_flag = false;
    bool m_running = false;
    bool m_shuttingDown = false;
    std::thread m_thread;
    std::thread::id m_threadId;
};
