// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include <QChar>

#include <cstdint>

// A character of the parsing kit: one UTF-16 unit (0 to 65535), or -1 at the end of input.
using GMChar = std::int32_t;

// Character classes used by the tokenizer states. Up to 127 they are the fixed ASCII classes;
// above they are Unicode's, so every machine tokenizes the same text the same way whatever its
// locale (the C library's tables are undefined past 255 and locale-dependent past 127).
namespace gmchar {

inline constexpr bool isAsciiDigit(GMChar c) {
    return c >= '0' && c <= '9';
}
inline constexpr bool isAsciiAlpha(GMChar c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
inline constexpr bool isAsciiHexLetter(GMChar c) {
    return (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

inline bool isLetterOrDigit(GMChar c) {
    if (c < 0)
        return false;
    if (c < 128)
        return isAsciiAlpha(c) || isAsciiDigit(c);
    return QChar(char16_t(c)).isLetterOrNumber();
}

inline bool isLetter(GMChar c) {
    if (c < 0)
        return false;
    if (c < 128)
        return isAsciiAlpha(c);
    return QChar(char16_t(c)).isLetter();
}

inline bool isSpace(GMChar c) {
    if (c < 0)
        return false;
    if (c < 128)
        return c == ' ' || (c >= '\t' && c <= '\r');
    return QChar(char16_t(c)).isSpace();
}

// Hexadecimal digits are ASCII only: a letter's digit value is its upper-case code minus 55,
// which means nothing for other scripts.
inline constexpr bool isHexDigit(GMChar c) {
    return isAsciiDigit(c) || isAsciiHexLetter(c);
}

} // namespace gmchar
