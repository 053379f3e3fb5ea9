// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "workspace/window/KVRunLineMap.h"

namespace {

// The line before `change` for `line` after it; for a line the change made, the line the
// change ends on when it kept that line's end, else the line after it.
quint64 lineBefore(const LXLineChange& change, quint64 line) {
    const quint64 lastAfter = change.firstLine + change.addedLineEnds;
    if (line < change.firstLine)
        return line;
    if (line > lastAfter)
        return line - change.addedLineEnds + change.removedLineEnds;
    if (line == change.firstLine && change.headKept)
        return change.firstLine;
    if (line == lastAfter && change.tailKept)
        return change.firstLine + change.removedLineEnds;
    if (change.addedLineEnds == 0)
        return change.firstLine;
    return change.firstLine + change.removedLineEnds + (change.tailKept ? 0 : 1);
}

} // namespace

void KVRunLineMap::start() {
    m_changes.clear();
    m_following = true;
}

void KVRunLineMap::stop() {
    m_changes.clear();
    m_following = false;
}

void KVRunLineMap::followLineChange(const QString& file, const LXLineChange& change) {
    if (m_following && !change.isIdentity())
        m_changes[file].append(change);
}

quint64 KVRunLineMap::runLine(const QString& file, quint64 line) const {
    const QList<LXLineChange> changes = m_changes.value(file);
    for (auto it = changes.crbegin(); it != changes.crend(); ++it)
        line = lineBefore(*it, line);
    return line;
}

quint64 KVRunLineMap::shownLine(const QString& file, quint64 line) const {
    for (const LXLineChange& change : m_changes.value(file))
        line = change.newLineNumber(line).value_or(change.firstLine);
    return line;
}
