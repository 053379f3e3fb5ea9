// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

// The program's one way of writing a file the user keeps: source files, the project file, the
// settings file, replaced text in files. The new contents go to a temporary file beside the
// file; every write, the sync to the disk and the close are checked, and only when all of them
// succeeded does the new file take the old one's place, in one rename. Any failure leaves the
// old file as it was and no temporary file behind. A write killed midway (kill -9, a crash)
// leaves its temporary file (".NAME.XXXXXXXX.tmp" beside the file); the next write of that file
// removes it, and those of any other write of the file that no longer runs.
//
//   const platform::Result<void> written = platform::writeFileAtomically(path, bytes);
//   if (!written)
//       ... written.error().failureReason  // the system's reason: "No space left on device"
//
// The new file keeps what the old one had besides its bytes: permission bits, owner (as far as
// the process may set it) and user extended attributes (such as the one naming its text
// encoding). A path that is a symbolic link writes the file the link leads to, and the link
// stays. A file the process may not write, or that is no regular file (a folder, a pipe, a
// device), is refused and left alone.
//
// Errors have the process name as domain, errno as code, the system's text for it as failure
// reason, and "path" (the file written) and "errno" in their user info. Any thread.

#include "platform/Error.h"

#include <QByteArray>
#include <QMap>
#include <QString>

#include <functional>

namespace platform {

struct FileWriteOptions {
    // Extended attributes the new file gets (platform names, as in ExtendedAttributes.h), over
    // the ones the old file had.
    QMap<QString, QByteArray> attributes;
};

Result<void> writeFileAtomically(const QString& path, const QByteArray& bytes,
                                 const FileWriteOptions& options = {});

// The steps of a write that can fail, in order.
enum class FileWriteStep { CreateTemporary, Write, Sync, Close, Rename };

// For tests: while one lives, `fault` is asked before each step of every write (once for each
// write() call of the Write step) and a non-zero answer makes the step fail with that errno.
class ScopedFileWriteFault {
public:
    explicit ScopedFileWriteFault(std::function<int(FileWriteStep)> fault);
    ~ScopedFileWriteFault();
    ScopedFileWriteFault(const ScopedFileWriteFault&) = delete;
    ScopedFileWriteFault& operator=(const ScopedFileWriteFault&) = delete;

private:
    std::function<int(FileWriteStep)> m_fault;
};

} // namespace platform
