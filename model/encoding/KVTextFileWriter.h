// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "platform/Error.h"
#include "platform/FileWriter.h"
#include "platform/StringEncodings.h"

#include <QString>

// Writes a source file's text back in its own encoding: the text is encoded strictly first (a
// character the encoding cannot hold is an error and nothing is written), then the file is
// replaced through the program's one writer, so a failed write (a full disk, say) leaves the old
// file whole, and the file keeps its permissions and the extended attribute that names its
// encoding. Encoding 0 (none determined) writes UTF-8. The error's failure reason names the file
// and the system's reason; "reason" in its user info is the system's reason alone. Any thread.
platform::Result<void> KVWriteTextFile(const QString& path, const QString& text,
                                       platform::StringEncoding encoding,
                                       const platform::FileWriteOptions& options = {});
