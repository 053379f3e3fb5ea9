// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "debug/channels/ZRSemaphore.h"

// Hands out counted permits under one mutex and one condition variable. The waiting calls test the
// count again once their loop ends, so a free permit wins over a close or a passed date.
QString ZRSemaphore::description() {
    return QString::asprintf("<%s %p %lld>", "ZRSemaphore", static_cast<const void*>(this),
                             static_cast<long long>(value()));
}

bool ZRSemaphore::attempt() {
    std::lock_guard guard(m_mutex);
    if (!available())
        return false;
    decrement();
    return true;
}

bool ZRSemaphore::attemptBeforeDate(Date date) {
    std::lock_guard guard(m_mutex);
    while (!available() && !m_closed && isValidDate(date))
        waitUntilDate(date);
    if (!available())
        return false;
    decrement();
    return true;
}

bool ZRSemaphore::acquire() {
    std::lock_guard guard(m_mutex);
    // The wait gives up the mutex and holds it again on return; another thread may have taken the
    // permit meanwhile, hence the loop.
    while (!available() && !m_closed)
        wait();
    if (!available())
        return false;
    decrement();
    return true;
}

void ZRSemaphore::relinquish() {
    std::lock_guard guard(m_mutex);
    increment();
    // After a start at -1 the first call only reaches 0 and wakes nobody.
    if (available())
        signal();
}

void ZRSemaphore::close() {
    std::lock_guard guard(m_mutex);
    m_closed = true;
    m_monitor.notify_all();
}

bool ZRSemaphore::isClosed() {
    std::lock_guard guard(m_mutex);
    return m_closed;
}

std::int64_t ZRSemaphore::value() {
    std::lock_guard guard(m_mutex);
    return m_value;
}
