// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

// What every fuzz target shares: a Qt application made once (with the offscreen platform for
// the targets that need fonts), a private home so no target reads or writes the user's
// settings, and an assertion that aborts, so libFuzzer records the input as a finding.

#include <QByteArray>
#include <QString>
#include <QStringDecoder>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace korvane::fuzz {

enum class Application { Core, Gui };

// Makes the application and the private home on the first call.
void setUp(Application kind);

// The bytes as text, as the program decodes files and output (invalid UTF-8 becomes U+FFFD).
inline QString utf8Text(const std::uint8_t* data, std::size_t size) {
    QStringDecoder decode(QStringDecoder::Utf8);
    return decode(QByteArrayView(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
}

inline QByteArray bytes(const std::uint8_t* data, std::size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

// The input's last byte picks how long the pieces are (1 to 64 characters) that a reader of
// terminal output gets the rest in, so sequences cut between two reads are tried too.
inline qsizetype pieceLength(const std::uint8_t* data, std::size_t size) {
    return size == 0 ? 1 : 1 + data[size - 1] % 64;
}

[[noreturn]] inline void violated(const char* what, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: expectation failed: %s\n", file, line, what);
    std::abort();
}

} // namespace korvane::fuzz

#define KORVANE_FUZZ_EXPECT(condition)                                                                       \
    ((condition) ? void(0) : ::korvane::fuzz::violated(#condition, __FILE__, __LINE__))
