// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

// The one table of the platform's string-encoding numbers (4 UTF-8, 1 ASCII, 5 ISO Latin-1,
// 30 Mac Roman, 10 UTF-16, …), the matching core-foundation numbers that files carry in
// their "com.apple.TextEncoding" attribute ("utf-8;134217984"), IANA names and ICU
// converter names.
//
//   platform::ianaNameFromStringEncoding(4)                  // "utf-8"
//   platform::stringEncodingFromIANAName("ISO-8859-1")       // 5 (ICU aliases count: "latin1")
//   platform::stringEncodingFromCFStringEncoding(134217984)  // 4; 0 → 30 (Mac Roman)
//   platform::icuConverterName(platform::UTF16LittleEndianStringEncoding) // "UTF-16LE"
//
// 0 stands for "no encoding" (unknown, or not in the table). Add rows to the table in
// StringEncodings.cpp to support more encodings; everything else follows.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <span>

namespace platform {

using StringEncoding = std::uint64_t;
using CFStringEncoding = std::uint32_t;

inline constexpr StringEncoding NoStringEncoding = 0;
inline constexpr StringEncoding ASCIIStringEncoding = 1;
inline constexpr StringEncoding JapaneseEUCStringEncoding = 3;
inline constexpr StringEncoding UTF8StringEncoding = 4;
inline constexpr StringEncoding ISOLatin1StringEncoding = 5;
inline constexpr StringEncoding ShiftJISStringEncoding = 8;
inline constexpr StringEncoding ISOLatin2StringEncoding = 9;
inline constexpr StringEncoding UnicodeStringEncoding = 10; // UTF-16 with a byte-order mark
inline constexpr StringEncoding UTF16StringEncoding = UnicodeStringEncoding;
inline constexpr StringEncoding WindowsCP1251StringEncoding = 11;
inline constexpr StringEncoding WindowsCP1252StringEncoding = 12;
inline constexpr StringEncoding WindowsCP1253StringEncoding = 13;
inline constexpr StringEncoding WindowsCP1254StringEncoding = 14;
inline constexpr StringEncoding WindowsCP1250StringEncoding = 15;
inline constexpr StringEncoding ISO2022JPStringEncoding = 21;
inline constexpr StringEncoding MacOSRomanStringEncoding = 30;
inline constexpr StringEncoding UTF16BigEndianStringEncoding = 0x90000100;
inline constexpr StringEncoding UTF16LittleEndianStringEncoding = 0x94000100;
inline constexpr StringEncoding UTF32StringEncoding = 0x8c000100;
inline constexpr StringEncoding UTF32BigEndianStringEncoding = 0x98000100;
inline constexpr StringEncoding UTF32LittleEndianStringEncoding = 0x9c000100;

inline constexpr CFStringEncoding CFStringEncodingInvalidId = 0xffffffffu;

struct StringEncodingInfo {
    StringEncoding encoding;     // the platform's string-encoding number
    CFStringEncoding cfEncoding; // the core-foundation number
    const char* ianaName;        // lower case, as the platform reports it
    const char* icuName;         // an ICU converter name or alias
};

// Every row, the ten of the encoding dialog first.
std::span<const StringEncodingInfo> stringEncodingTable();
// The row of `encoding`, or none.
const StringEncodingInfo* stringEncodingInfo(StringEncoding encoding);

// Empty when the encoding has no row.
QString ianaNameFromStringEncoding(StringEncoding encoding);
// Case-insensitive; names ICU knows as aliases of a row's converter count too. 0 when none.
StringEncoding stringEncodingFromIANAName(const QString& name);
// CFStringEncodingInvalidId when none.
CFStringEncoding cfStringEncodingFromIANAName(const QString& name);
// 0 when the number names no row.
StringEncoding stringEncodingFromCFStringEncoding(CFStringEncoding cfEncoding);
// CFStringEncodingInvalidId when none.
CFStringEncoding cfStringEncodingFromStringEncoding(StringEncoding encoding);
// Empty when none; pass to ucnv_open().
QByteArray icuConverterName(StringEncoding encoding);

// The bytes as UTF-8 text; none when they are not strict UTF-8 (a stray or cut sequence).
std::optional<QString> decodeStrictUtf8(QByteArrayView bytes);

} // namespace platform
