// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "debug/channels/ZRBufferArray.h"
#include "debug/channels/ZRChannel.h"
#include "debug/channels/ZRSemaphore.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <utility>

// A blocking channel of fixed size: one ring and two semaphores, one counting the free slots
// and one the filled ones. It adds no lock of its own; the permits bound how many inserts and
// extracts can be under way.
template <typename T> class ZRBoundedBuffer final : public ZRChannel<T> {
public:
    explicit ZRBoundedBuffer(std::uint64_t size)
        : m_buffer(size), m_putPermits(static_cast<std::int64_t>(size)), m_takePermits(0) {}

    bool put(T object) override {
        if (m_closed.load() || !m_putPermits.acquire())
            return false;
        m_buffer.insert(std::move(object));
        m_takePermits.relinquish();
        return true;
    }

    std::optional<T> take() override {
        if (!m_takePermits.acquire())
            return std::nullopt;
        T object = m_buffer.extract();
        m_putPermits.relinquish();
        return object;
    }

    // Stores the object only when room appears before `date`.
    bool putBeforeDate(T object, ZRSemaphore::Date date) {
        if (m_closed.load() || !m_putPermits.attemptBeforeDate(date))
            return false;
        m_buffer.insert(std::move(object));
        m_takePermits.relinquish();
        return true;
    }

    // Nothing when no object arrives before `date`; the counts stay as they were.
    std::optional<T> takeBeforeDate(ZRSemaphore::Date date) {
        if (!m_takePermits.attemptBeforeDate(date))
            return std::nullopt;
        T object = m_buffer.extract();
        m_putPermits.relinquish();
        return object;
    }

    void close() override {
        m_closed.store(true);
        m_putPermits.close();
        m_takePermits.close();
    }
    bool isClosed() const { return m_closed.load(); }

    ZRBufferArray<T>& buffer() { return m_buffer; }
    ZRSemaphore& putPermits() { return m_putPermits; }
    ZRSemaphore& takePermits() { return m_takePermits; }

private:
    ZRBufferArray<T> m_buffer;
    ZRSemaphore m_putPermits;
    ZRSemaphore m_takePermits;
    std::atomic<bool> m_closed = false;
};
