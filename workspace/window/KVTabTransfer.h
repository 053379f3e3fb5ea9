// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include <QString>
#include <QStringList>

class KVSourceFileStore;

// What a project window lends the passing of unsaved text to another window of its project.
class KVTabTransferHost {
public:
    virtual ~KVTabTransferHost() = default;
    // The window's unsaved text and where its files' current text comes from.
    virtual KVSourceFileStore& unsavedText() const = 0;
    // Whether one of the window's tabs shows the file (an absolute path).
    virtual bool hasTabOfFile(const QString& path) const = 0;
};

// Unsaved text between two windows of one project. Each window keeps the unsaved text of its
// own tabs; a tab that moves to another window takes its file's unsaved text along, and a
// window that closes while another window of the project stays hands its unsaved text to that
// one, so nothing is lost and the project's last window still asks about it.
namespace KVTabTransfer {

// A tab of the file has just left `source` for `destination`: the destination takes the
// file's current unsaved text (which its tab shows once selected); the source forgets it when
// no tab of its own shows the file any more.
void moveUnsavedTextOfFile(const QString& path, KVTabTransferHost& source, KVTabTransferHost& destination);

// The files (absolute paths) that both windows hold unsaved text of: handing over cannot keep
// both texts, so the user decides.
QStringList filesWithUnsavedTextInBoth(const KVTabTransferHost& closing, const KVTabTransferHost& remaining);

// `closing` goes: `remaining` takes its unsaved text, except for the files it holds unsaved
// text of itself. Answers the files handed over.
QStringList handOverUnsavedText(KVTabTransferHost& closing, KVTabTransferHost& remaining);

} // namespace KVTabTransfer
