// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "platform/StringEncodings.h"

#include <QByteArray>
#include <QString>

// Decides the text encoding of a source file from its first 15 bytes: a byte-order mark, then
// the file's "com.apple.TextEncoding" attribute, then whether the bytes are UTF-8. Answers the
// platform's string-encoding number, 0 when it cannot tell (the caller then asks the user).
class KVFileEncodingDetector {
public:
    static KVFileEncodingDetector& instance();

    // How many leading bytes the decision looks at.
    static constexpr qsizetype prefixLength = 15;

    platform::StringEncoding stringEncodingForDataFromPath(const QByteArray& data, const QString& path) const;
    // The same for a file open for reading as `fd`, its attribute read through it: the cheap
    // form for a search that opens every file of a folder.
    platform::StringEncoding stringEncodingForDataFromOpenFile(const QByteArray& data, int fd) const;
    // The encoding the attribute names ("utf-8;134217984", "iso-8859-1"); 0 when none.
    platform::StringEncoding stringEncodingFromExtendedAttrsAtPath(const QString& path) const;

    // Whether the bytes are made only of printable ASCII (with tab, line feed and carriage
    // return) and well-formed UTF-8 sequences (no overlongs, surrogates or values past
    // U+10FFFF). With `mayEndInsideSequence`, one multi-byte sequence cut short at the end is
    // accepted: the bytes are a prefix of a longer file. An empty buffer fails.
    // The encoding a Python file declares in a "coding:" or "coding=" comment on its first or
    // second line (PEP 263), with the name as written; NoStringEncoding when there is none or
    // the name is unknown.
    static platform::StringEncoding stringEncodingFromCodingDeclaration(const QByteArray& data,
                                                                        QString* declaredName = nullptr);
    static bool isBufferProbablyValidUTF8(const char* bytes, qsizetype length,
                                          bool mayEndInsideSequence = false);

    // The encoding of the byte-order mark the data begins with; 0 when none.
    static platform::StringEncoding byteOrderMarkEncodingOfData(const QByteArray& data);
    // The byte order of UTF-16 text without a byte-order mark, told by where its NUL bytes are:
    // the ASCII characters of little-endian text have theirs at odd places, those of big-endian
    // text at even places. UTF-16LE or UTF-16BE; 0 when the first bytes do not look like UTF-16.
    static platform::StringEncoding utf16ByteOrderFromNuls(const QByteArray& data);
    // Whether `text`, decoded from `data` in `encoding`, is plainly not text: UTF-16 read in the
    // byte order its NUL bytes contradict, or mostly unassigned or control characters (Latin 1
    // reading UTF-16). An encoding kept for the file (its attribute, an earlier choice) that reads
    // it so is not to be trusted.
    static bool isPlainlyNotText(const QByteArray& data, platform::StringEncoding encoding,
                                 const QString& text);

private:
    KVFileEncodingDetector() = default;
};
