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

void moveUnsavedTextOfFile(const QString& path, KVTabTransferHost& source, KVTabTransferHost& destination) {
    KVSourceFileStore& from = source.unsavedText();
    if (!from.isFileDirtyAtPath(path))
        return;
    // Kept text or the source's most recently changed tab of the file, never the disk.
    const std::optional<LXSource> text = from.loadSourceForFileAtPath(path, nullptr);
    if (!text)
        return;
    destination.unsavedText().putDirtySourceForFilePath(*text, path);
    if (!source.hasTabOfFile(path))
        from.removeDirtySourceForFilePath(path);
}

QStringList filesWithUnsavedTextInBoth(const KVTabTransferHost& closing, const KVTabTransferHost& remaining) {
    QStringList both;
    for (const QString& path : unsavedFiles(closing.unsavedText())) {
        if (remaining.unsavedText().isFileDirtyAtPath(path))
            both.append(path);
    }
    return both;
}

QStringList handOverUnsavedText(KVTabTransferHost& closing, KVTabTransferHost& remaining) {
    QStringList handed;
    KVSourceFileStore& from = closing.unsavedText();
    KVSourceFileStore& to = remaining.unsavedText();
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
