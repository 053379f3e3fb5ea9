// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

// The program's way of reading a file the user named (a project, a source file, the settings):
// only a regular file is read, whole. Anything else is refused at once with a reason that says
// what it is, so that a named pipe never blocks the caller waiting for a writer, a device such
// as /dev/zero is never read without end, and a folder or a socket is named as what it is.
//
//   const platform::Result<QByteArray> read = platform::readRegularFile(path);
//   if (!read)
//       ... read.error().failureReason  // "it is a named pipe, not a regular file"
//
// Errors have the process name as domain, errno as code (EINVAL for a file of another kind,
// EISDIR for a folder), the reason as failure reason, and "path" in their user info. Any thread.

#include "platform/Error.h"

#include <QByteArray>
#include <QString>

#include <sys/types.h>

namespace platform {

Result<QByteArray> readRegularFile(const QString& path);

// What a file of the given type (st_mode) is, for a message: "a named pipe", "a socket",
// "a device", "a folder"; empty for a regular file or a type of no other name.
QString specialFileKind(mode_t type);

// The reason given for a file of the given type that is no regular file:
// "it is a named pipe, not a regular file".
QString notARegularFileReason(mode_t type);

} // namespace platform
