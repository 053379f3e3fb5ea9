// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "platform/Error.h"
#include "platform/StringEncodings.h"

#include <QString>

// Writes a source file's text back in its own encoding: the text is encoded strictly first (a
// character the encoding cannot hold is an error and nothing is written), then the file is
// replaced atomically, so a failed write leaves the old file whole, and the extended attribute
// that names the file's encoding is kept on the new file. Encoding 0 (none determined) writes
// UTF-8. Any thread.
platform::Result<void> KVWriteTextFile(const QString& path, const QString& text, platform::StringEncoding encoding);
