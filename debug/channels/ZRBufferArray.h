// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

// A fixed ring of slots. It never checks fullness or emptiness itself: the bounded buffer's
// permits guarantee that an insert meets a free slot and an extract a filled one, so items
// leave in the order they came.
template <typename T> class ZRBufferArray {
public:
    explicit ZRBufferArray(std::uint64_t size) : m_array(size), m_size(size) {}

    void insert(T object) {
        std::lock_guard guard(m_lock);
        m_array[m_putIndex] = std::move(object);
        m_putIndex = (m_putIndex + 1) % m_size;
    }

    T extract() {
        std::lock_guard guard(m_lock);
        std::optional<T>& slot = m_array[m_takeIndex];
        T object = std::move(*slot);
        slot.reset();
        m_takeIndex = (m_takeIndex + 1) % m_size;
        return object;
    }

    std::uint64_t size() const { return m_size; }
    std::uint64_t putIndex() {
        std::lock_guard guard(m_lock);
        return m_putIndex;
    }
    std::uint64_t takeIndex() {
        std::lock_guard guard(m_lock);
        return m_takeIndex;
    }

private:
    std::recursive_mutex m_lock;
    std::vector<std::optional<T>> m_array;
    const std::uint64_t m_size;
    std::uint64_t m_putIndex = 0;
    std::uint64_t m_takeIndex = 0;
};
