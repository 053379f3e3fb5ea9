// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "platform/Error.h"

#include <QString>

// The file navigator's changes on disk, apart from its tree and its widgets: copy and move
// (a rename is a move to a new name in the same folder) and a new folder. Each answers whether
// it happened, or an error whose code says why not; none ever puts an item in the place of
// one that exists.
class KVFileOperations {
public:
    enum ErrorCode {
        SamePlace = 1, // the item is already there
        IntoItself,    // a folder would go inside itself
        FileExists,    // the place holds a file (or a link) of that name
        FolderExists,  // the place holds a folder of that name
        Failed,        // the disk refused: a read-only or full disk, a permission, a vanished item
    };

    // Whether `from` may be copied or moved to `to`: not to the same place, not a folder into
    // itself, not onto an item that exists there (a link counts, even one that leads nowhere).
    static platform::Result<void> checkCopyOrMove(const QString& from, const QString& to);
    // A file or a whole folder with all it holds, links kept as links to the same targets
    // (following one to a folder could copy the folder into itself), a named pipe made anew
    // (never opened); a socket or device in it fails the copy. Whole or not at all: at the
    // first failure what was copied goes again, and the original is never touched. Each
    // failure gives the system's reason ("No space left on device").
    static platform::Result<void> copyItem(const QString& from, const QString& to);
    static platform::Result<void> moveItem(const QString& from, const QString& to);

    // A name for an item in its folder: not empty, no "/", and not "." or "..", which name the
    // folder itself or its parent.
    static bool isValidFilename(const QString& name);
    // The first of "Untitled Folder", "Untitled Folder 1", "Untitled Folder 2", ... that is
    // free in `folder`.
    static QString untitledFolderPath(const QString& folder);
    // Makes the folder, with an empty "__init__.py" in it so that it is a Python package; a
    // failure to make that file leaves the folder made.
    static platform::Result<void> newFolder(const QString& path);
};
