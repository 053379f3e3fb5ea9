// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "workspace/window/KVTabTransfer.h"

#include "workspace/window/KVSourceFileStore.h"

namespace {

// The files the window holds unsaved text of.
QStringList unsavedFiles(const KVSourceFileStore& store) {
    QStringList paths;
    for (auto it = store.dirtySet().cbegin(); it != store.dirtySet().cend(); ++it) {
        if (store.isFileDirtyAtPath(it.key()))
            paths.append(it.key());
    }
    return paths;
}

} // namespace

namespace KVTabTransfer {

void moveUnsavedTextOfFile(const QString& path, KVSourceFileStore& from, KVSourceFileStore& destination) {
    if (!from.isFileDirtyAtPath(path))
        return;
    // Kept text or the source's most recently changed tab of the file, never the disk.
    const std::optional<LXSource> text = from.loadSourceForFileAtPath(path, nullptr);
    if (!text)
        return;
    destination.putDirtySourceForFilePath(*text, path);
    if (!from.hasTabOfFile(path))
        from.removeDirtySourceForFilePath(path);
}

QStringList filesWithUnsavedTextInBoth(const KVSourceFileStore& closing, const KVSourceFileStore& remaining) {
    QStringList both;
    for (const QString& path : unsavedFiles(closing)) {
        if (remaining.isFileDirtyAtPath(path))
            both.append(path);
    }
    return both;
}

QStringList handOverUnsavedText(KVSourceFileStore& from, KVSourceFileStore& to) {
    QStringList handed;
    for (const QString& path : unsavedFiles(from)) {
        if (to.isFileDirtyAtPath(path))
            continue;
        const std::optional<LXSource> text = from.loadSourceForFileAtPath(path, nullptr);
        if (!text)
            continue;
        // A tab of the file there shows the text at once; otherwise it is kept for the file.
        to.storeInMemorySourceForFileAtPath(*text, path);
        handed.append(path);
    }
    return handed;
}

} // namespace KVTabTransfer
