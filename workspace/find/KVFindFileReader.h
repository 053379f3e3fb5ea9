// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "platform/StringEncodings.h"

#include <QByteArray>
#include <QString>

#include <sys/types.h>

// Reads a file for a search and refuses a binary one at its first NUL byte.
class KVFindFileReader {
public:
    // What reading a file for a search found.
    struct Read {
        int error = 0;          // the error number when it could not be read
        mode_t specialType = 0; // the type of a file that is no regular file, which is not read
        bool binary = false;    // a NUL byte came where its encoding has none
        platform::StringEncoding encoding = platform::NoStringEncoding;
    };

    // Reads a regular file whole into `buffer` (growing it as needed, never shrinking it) and
    // detects its encoding. Opening never waits, and only a file the walk saw as regular, or
    // that is regular once open, is read: a named pipe read would wait for a writer. A file is
    // binary at its first NUL byte unless a byte-order mark or its encoding attribute makes it
    // UTF-16 or UTF-32 text: the reading stops there, so a large library or image costs its
    // first block only.
    // `regular`: the walk saw a regular file.
    static Read readFile(const QString& path, bool regular, QByteArray& buffer);

    // Why a file that is no regular file was not searched.
    static QString specialFileReason(const QString& path, mode_t type);
};
