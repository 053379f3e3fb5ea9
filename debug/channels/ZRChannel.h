// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include <optional>

// A channel between two threads: put() stores one object, waiting for room; take() removes
// one, waiting for it to arrive. After close() neither waits: put() refuses, take() hands out
// what is still stored and then nothing.
template <typename T> class ZRChannel {
public:
    virtual ~ZRChannel() = default;
    virtual bool put(T object) = 0;
    virtual std::optional<T> take() = 0;
    virtual void close() = 0;
};
