// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include <QString>
#include <QStringList>

class KVSourceFileStore;

// Unsaved text between two windows of one project. Each window keeps the unsaved text of its
// own tabs; a tab that moves to another window takes its file's unsaved text along, and a
// window that closes while another window of the project stays hands its unsaved text to that
// one, so nothing is lost and the project's last window still asks about it. Each window is
// given by its source-file store.
namespace KVTabTransfer {

// A tab of the file has just left `source` for `destination`: the destination takes the
// file's current unsaved text (which its tab shows once selected); the source forgets it when
// no tab of its own shows the file any more.
void moveUnsavedTextOfFile(const QString& path, KVSourceFileStore& source, KVSourceFileStore& destination);

// The files (absolute paths) that both windows hold unsaved text of: handing over cannot keep
// both texts, so the user decides.
QStringList filesWithUnsavedTextInBoth(const KVSourceFileStore& closing, const KVSourceFileStore& remaining);

// `closing` goes: `remaining` takes its unsaved text, except for the files it holds unsaved
// text of itself. Answers the files handed over.
QStringList handOverUnsavedText(KVSourceFileStore& closing, KVSourceFileStore& remaining);

} // namespace KVTabTransfer
