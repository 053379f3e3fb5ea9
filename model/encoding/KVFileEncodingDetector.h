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

private:
    KVFileEncodingDetector() = default;
};
