// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "model/breakpoints/KVBreakpointCollection.h"

#include "model/support/KVPlistReader.h"

#include <algorithm>
#include <utility>

// Keeps breakpoints in a map from file name to a hash set and converts that map to and from a
// property list. Lookups and changes find the file's set first, then the member by equality, which
// ignores the enabled state. Reading goes through addBreakpoint, so duplicates merge and unusable
// files are refused there as well. Removals and line shifts that empty a set also drop its key,
// which isEmpty() and allFiles() depend on.
KVBreakpointCollection KVBreakpointCollection::fromPlist(const QVariantMap& plist) {
    KVPlistReadScope scope(QStringLiteral("breakpoints"));
    const KVPlistReader reader(plist, "KVBreakpointCollection");
    KVBreakpointCollection collection;
    const QVariantList entries = reader.array(QStringLiteral("all")).value_or(QVariantList());
    for (const QVariant& entry : entries) {
        const std::optional<QVariantMap> dict = KVPlistReader::asDictionary(entry);
        if (!dict) {
            reader.recordProblem(QStringLiteral("all"), "holds an element that is no dictionary");
            continue;
        }
        if (const std::optional<LXBreakpoint> breakpoint = LXBreakpoint::fromPlist(*dict))
            collection.addBreakpoint(*breakpoint);
    }
    return collection;
}

QVariantMap KVBreakpointCollection::asPlist() const {
    QVariantList entries;
    for (const LXBreakpoint& breakpoint : allBreakpoints())
        entries.append(breakpoint.asPlist());
    return {{QStringLiteral("all"), entries}};
}

KVBreakpointCollection KVBreakpointCollection::copy() const {
    return fromPlist(asPlist());
}

// Files come in key order, but the members of one file come in the set's hash order;
// sortedBreakpointsForFile is the one to use where line order matters.
QList<LXBreakpoint> KVBreakpointCollection::allBreakpoints() const {
    QList<LXBreakpoint> result;
    for (const QSet<LXBreakpoint>& set : m_all)
        for (const LXBreakpoint& breakpoint : set)
            result.append(breakpoint);
    return result;
}

QMap<quint64, LXBreakpoint> KVBreakpointCollection::breakpointsDictionaryForFile(const QString& path) const {
    QMap<quint64, LXBreakpoint> result;
    for (const LXBreakpoint& breakpoint : m_all.value(path)) {
        auto it = result.find(breakpoint.lineNumber());
        if (it == result.end()) {
            result.insert(breakpoint.lineNumber(), breakpoint);
            continue;
        }
        // Several on one line differ in type or name: keep one that does not depend on hashing.
        if (std::pair(breakpoint.type(), breakpoint.name()) < std::pair(it->type(), it->name()))
            *it = breakpoint;
    }
    return result;
}

QList<LXBreakpoint> KVBreakpointCollection::sortedBreakpointsForFile(const QString& path) const {
    QList<LXBreakpoint> result = m_all.value(path).values();
    // The order looks at file and line only, so breakpoints that share a line but differ in type
    // or name have no fixed order among themselves.
    std::sort(result.begin(), result.end());
    return result;
}

std::optional<LXBreakpoint> KVBreakpointCollection::breakpointEqualTo(const LXBreakpoint& breakpoint) const {
    const auto fileIt = m_all.constFind(breakpoint.file());
    if (fileIt == m_all.constEnd())
        return std::nullopt;
    const auto it = fileIt->constFind(breakpoint);
    if (it == fileIt->constEnd())
        return std::nullopt;
    return *it;
}

bool KVBreakpointCollection::addBreakpoint(const LXBreakpoint& breakpoint) {
    if (!LXBreakpoint::isUsableFile(breakpoint.file()))
        return false;
    // Indexing creates an empty set for a new file, so the refusal above has to come first, or a
    // rejected breakpoint would leave a key with no members.
    QSet<LXBreakpoint>& set = m_all[breakpoint.file()];
    if (!set.contains(breakpoint))
        set.insert(breakpoint);
    return true;
}

bool KVBreakpointCollection::removeBreakpoint(const LXBreakpoint& breakpoint) {
    const auto fileIt = m_all.find(breakpoint.file());
    if (fileIt == m_all.end())
        return false;
    const bool removed = fileIt->remove(breakpoint);
    if (fileIt->isEmpty())
        m_all.erase(fileIt);
    return removed;
}

bool KVBreakpointCollection::setBreakpointEnabled(const LXBreakpoint& breakpoint, bool enabled) {
    const auto fileIt = m_all.find(breakpoint.file());
    if (fileIt == m_all.end())
        return false;
    const auto it = fileIt->find(breakpoint);
    if (it == fileIt->end())
        return false;
    // The copy is taken before the erase, which invalidates the iterator. The erase must precede
    // the insert, because QSet keeps an existing equal member and would ignore the new enabled
    // state.
    LXBreakpoint changed = *it;
    changed.setEnabled(enabled);
    fileIt->erase(it);
    fileIt->insert(changed);
    return true;
}

bool KVBreakpointCollection::followLineChange(const QString& path, const LXLineChange& change) {
    const auto fileIt = m_all.find(path);
    if (fileIt == m_all.end() || change.isIdentity())
        return false;
    // Breakpoints that keep their line go back first, so a moved one that lands on one of them
    // merges into it (the one in place stays); members are never changed inside the set.
    QList<LXBreakpoint> moved;
    QSet<LXBreakpoint> kept;
    bool changed = false;
    QList<LXBreakpoint> members(fileIt->cbegin(), fileIt->cend());
    // Sorting by line settles which breakpoint survives when two moved ones become equal: the one
    // from the lower old line is inserted first and the later one is skipped, whatever the hash
    // order.
    std::sort(members.begin(), members.end());
    for (LXBreakpoint breakpoint : members) {
        const std::optional<quint64> line = change.newLineNumber(breakpoint.lineNumber());
        if (!line) {
            changed = true;
        } else if (*line == breakpoint.lineNumber()) {
            kept.insert(breakpoint);
        } else {
            changed = true;
            breakpoint.setLineNumber(*line);
            moved.append(breakpoint);
        }
    }
    // When every breakpoint keeps its line, the stored set is left untouched.
    if (!changed)
        return false;
    for (const LXBreakpoint& breakpoint : moved) {
        if (!kept.contains(breakpoint))
            kept.insert(breakpoint);
    }
    if (kept.isEmpty())
        m_all.erase(fileIt);
    else
        *fileIt = kept;
    return true;
}
