// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "platform/Error.h"
#include "platform/StringEncodings.h"

#include <QByteArray>
#include <QString>

// Strict conversions between a source file's bytes and its text in one of the platform's string
// encodings: the first byte sequence that does not decode (or character that cannot be written)
// is an error, never a silently shortened or substituted text. A byte-order mark stays in the
// text as U+FEFF for the encodings whose byte order is explicit (UTF-8, UTF-16BE/LE,
// UTF-32BE/LE), so reading and saving gives the same bytes; UTF-16 and UTF-32 (encodings 10 and
// 0x8c000100) take the mark as their byte order and write one again.
inline const QString KVTextCodingErrorDomain = QStringLiteral("KVTextCodingErrorDomain");

enum KVTextCodingErrorCode : qint64 {
    KVTextCodingUnknownEncodingError = 1,
    KVTextCodingInvalidBytesError = 2,
    KVTextCodingUnencodableTextError = 3,
    // Bytes that decode, to something plainly not text (the encoding kept for a file was wrong).
    KVTextCodingNotTextError = 4,
};

// Bytes that do not decode give a KVTextCodingInvalidBytesError whose user info holds "offset"
// (of the first byte that does not decode), "line" (the 1-based line it is on) and "byte" (its
// value), with "encoding" the encoding tried.
platform::Result<QString> KVDecodeText(const QByteArray& bytes, platform::StringEncoding encoding);
platform::Result<QByteArray> KVEncodeText(const QString& text, platform::StringEncoding encoding);
