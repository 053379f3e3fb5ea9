// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include <QString>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

// A counting semaphore over a condition variable. The two queues of a code run block on it
// while they wait for each other. `close()` releases every waiter for good, so that the
// threads of a run can always be joined at tear-down.
class ZRSemaphore {
public:
    using Clock = std::chrono::steady_clock;
    using Date = Clock::time_point;

    explicit ZRSemaphore(std::int64_t value = 0) : m_value(value) {}
    ZRSemaphore(const ZRSemaphore&) = delete;
    ZRSemaphore& operator=(const ZRSemaphore&) = delete;

    // "<ZRSemaphore 0x… 2>": the class, the address and the free permits.
    QString description();

    // Takes a permit if one is free; never waits.
    bool attempt();
    // Takes a permit, waiting at most until `date`; a date already past behaves as attempt().
    bool attemptBeforeDate(Date date);
    // Takes a permit, waiting as long as it takes. Answers false only when the semaphore was
    // closed while no permit was free.
    bool acquire();
    // Returns a permit and wakes one waiter.
    void relinquish();

    // Wakes every waiter; from now on waits end at once (free permits can still be taken).
    void close();
    bool isClosed();

    // The monitor's own operations; decrement(), increment() and available() expect the lock held.
    void decrement() { --m_value; }
    void increment() { ++m_value; }
    bool available() const { return m_value > 0; }
    void lock() { m_mutex.lock(); }
    void unlock() { m_mutex.unlock(); }
    void wait() { m_monitor.wait(m_mutex); }
    void waitUntilDate(Date date) { m_monitor.wait_until(m_mutex, date); }
    void signal() { m_monitor.notify_one(); }
    static bool isValidDate(Date date) { return date - Clock::now() > Clock::duration::zero(); }

    std::int64_t value();

private:
    std::int64_t m_value = 0;
    bool m_closed = false;
    std::mutex m_mutex;
    std::condition_variable_any m_monitor;
};
