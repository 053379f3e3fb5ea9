// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "model/breakpoints/LXBreakpoint.h"
#include "model/breakpoints/LXLineChange.h"
#include "model/support/KVModel.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QStringList>

// All breakpoints of one project, grouped by source file: a set per file under the file name the
// breakpoints carry, a file standing as a key only while it has breakpoints. Stored in the project
// file as {"all": [breakpoint, ...]}. The sets hash their members on line and file, so members are
// never changed in place: the line shifts, enabling and moving go through the collection, which
// takes a member out, changes it and puts it back (equal ones merged).
class KVBreakpointCollection : public KVModel {
public:
    KVBreakpointCollection() = default;

    // Reads {"all": [...]}: entries that are no dictionary, or whose breakpoint cannot be made
    // (no string "file", a file with a line break), are skipped.
    static KVBreakpointCollection fromPlist(const QVariantMap& plist);
    QVariantMap asPlist() const override;

    // An independent collection made through the property-list form.
    KVBreakpointCollection copy() const;

    QList<LXBreakpoint> allBreakpoints() const;
    // The files that have breakpoints, in plain case-sensitive order.
    QStringList allFiles() const { return m_all.keys(); }
    bool isEmpty() const { return m_all.isEmpty(); }

    // Line number to breakpoint, one per line (of several on one line, the first by type and
    // name); empty when the file has none.
    QMap<quint64, LXBreakpoint> breakpointsDictionaryForFile(const QString& path) const;
    // Empty when the file has none.
    QSet<LXBreakpoint> breakpointsForFile(const QString& path) const { return m_all.value(path); }
    // By line; empty when the file has none.
    QList<LXBreakpoint> sortedBreakpointsForFile(const QString& path) const;
    // The stored breakpoint equal to `breakpoint` (with its own enabled state), if any.
    std::optional<LXBreakpoint> breakpointEqualTo(const LXBreakpoint& breakpoint) const;

    // Adds under the breakpoint's file; an equal one already there stays as it is. A breakpoint
    // without a usable file (LXBreakpoint::isUsableFile) is refused: false.
    bool addBreakpoint(const LXBreakpoint& breakpoint);
    // Removes the member equal to `breakpoint`; false when there was none.
    bool removeBreakpoint(const LXBreakpoint& breakpoint);
    void removeBreakpointsForFile(const QString& path) { m_all.remove(path); }

    // Sets the enabled state of the member equal to `breakpoint`; false when there is none.
    bool setBreakpointEnabled(const LXBreakpoint& breakpoint, bool enabled);

    // Renumbers the file's breakpoints after an edit of its text: a breakpoint on a line the
    // edit removed goes, the others take their new line numbers; one that lands on a line that
    // already has one merges into it (the one in place stays). Answers whether any moved or went.
    bool followLineChange(const QString& path, const LXLineChange& change);

    const QMap<QString, QSet<LXBreakpoint>>& all() const { return m_all; }

    friend bool operator==(const KVBreakpointCollection& a, const KVBreakpointCollection& b) {
        return a.m_all == b.m_all;
    }

private:
    QMap<QString, QSet<LXBreakpoint>> m_all;
};
