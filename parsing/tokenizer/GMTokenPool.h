// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include <cstddef>
#include <new>

// Memory for the tokens the tokenizers make. A parse makes and drops a token for every few
// characters of text, often tens of thousands in a burst; the general allocator handles such
// bursts of equal small blocks poorly. Each thread keeps the blocks of its dropped tokens on a
// free list (up to maxKeptBlocks of them) and hands them out again. A block may be dropped on
// another thread than the one that made it; it then joins that thread's list.
class GMTokenPool {
public:
    // Large enough for a token with its shared-pointer bookkeeping.
    static constexpr std::size_t blockSize = 192;
    static constexpr std::size_t maxKeptBlocks = std::size_t(1) << 16;

    static void* allocateBlock();
    static void deallocateBlock(void* block) noexcept;
    // False in sanitizer builds, where every block goes straight back.
    static bool isPooling();
    // The blocks on this thread's free list.
    static std::size_t keptBlocks();
};

// The allocator std::allocate_shared uses for tokens: objects that fit a block come from the
// pool, anything else from the general allocator.
template <typename T> struct GMTokenPoolAllocator {
    using value_type = T;
    GMTokenPoolAllocator() = default;
    template <typename U> GMTokenPoolAllocator(const GMTokenPoolAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        if constexpr (sizeof(T) <= GMTokenPool::blockSize && alignof(T) <= alignof(std::max_align_t)) {
            if (n == 1)
                return static_cast<T*>(GMTokenPool::allocateBlock());
        }
        return static_cast<T*>(::operator new(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept {
        if constexpr (sizeof(T) <= GMTokenPool::blockSize && alignof(T) <= alignof(std::max_align_t)) {
            if (n == 1) {
                GMTokenPool::deallocateBlock(p);
                return;
            }
        }
        ::operator delete(p);
    }
    template <typename U> bool operator==(const GMTokenPoolAllocator<U>&) const noexcept { return true; }
};
