// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include <cstddef>
#include <cstdint>

#include <sys/mman.h>
#include <unistd.h>

// Large texts and the records made from them are written front to back into room reserved at
// once. Taking a fault for every small page of that room costs more than the work that fills
// it, so such room asks for large pages; room written and no longer needed goes back whole.
namespace platform {

// Asks that the room from `begin` to `end` be given in large pages as it is first written. Room
// never written is still never made resident; a stretch shorter than a large page is left alone.
inline void adviseLargePages(const void* begin, const void* end) {
    constexpr std::uintptr_t large = std::uintptr_t(2) << 20;
    const std::uintptr_t from = (reinterpret_cast<std::uintptr_t>(begin) + large - 1) & ~(large - 1);
    const std::uintptr_t to = reinterpret_cast<std::uintptr_t>(end) & ~(large - 1);
    if (to > from)
        madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

// Hands the whole pages between `begin` and `end` back to the system, when there are more than
// a few. The room stays the caller's; a page written again is given anew.
inline void releasePages(const void* begin, const void* end) {
    static const std::uintptr_t page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    const std::uintptr_t from = (reinterpret_cast<std::uintptr_t>(begin) + page - 1) & ~(page - 1);
    const std::uintptr_t to = reinterpret_cast<std::uintptr_t>(end) & ~(page - 1);
    if (to > from + 16 * page)
        madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
}

} // namespace platform
