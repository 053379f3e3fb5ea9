// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "platform/Error.h"

#include <QString>

// A file the window had read that is no longer there as a file it can read: what took its place
// (nothing, with or without its folder; a link that leads nowhere; a named pipe or a folder; a
// file it may not read), said to the user with what saving the tab's text will do or, where a
// save cannot write it, what the user can do. A save makes the missing folders of a file again
// when they lie inside the project's folder (the folder of the project file), and nowhere else.
class KVVanishedFile {
public:
    // `projectDir`: the folder of the project file; empty when the project has none.
    KVVanishedFile(const QString& path, const QString& projectDir);

    const QString& messageText() const { return m_messageText; }
    const QString& informativeText() const { return m_informativeText; }

    // The file a save of `path` writes: where its links lead; empty for links in a loop.
    static QString writeTarget(const QString& path);
    // Makes the missing folders that writing `path` needs, where they lie inside `projectDir`
    // and that folder is there; folders anywhere else are left to the user (the write then
    // fails with "No such file or directory").
    static platform::Result<void> makeMissingFoldersForWriting(const QString& path,
                                                               const QString& projectDir);

private:
    QString m_messageText;
    QString m_informativeText;
};
