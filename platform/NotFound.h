// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include <cstdint>

namespace platform {

// "No index": the largest signed 64-bit value, as the original platform's not-found marker.
inline constexpr std::int64_t NotFound = INT64_MAX;

// A character range {location, length}; location NotFound means none.
struct Range {
    std::uint64_t location = static_cast<std::uint64_t>(NotFound);
    std::uint64_t length = 0;

    constexpr bool isNotFound() const { return location == static_cast<std::uint64_t>(NotFound); }
    constexpr std::uint64_t end() const { return location + length; }
    friend constexpr bool operator==(const Range&, const Range&) = default;
};

} // namespace platform
