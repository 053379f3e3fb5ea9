// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "model/breakpoints/LXLineChange.h"

#include <QHash>
#include <QList>
#include <QString>

// The line changes made to the project's files during a debug run, so that a line of the text
// shown and a line of the text the run started with (the one the debugger runs) can be told
// from each other: a breakpoint is given to the debugger at its line in the run's text, and a
// stop the debugger reports is shown at its line in the text shown. Files are named as the
// breakpoints name them. Outside a debug run every line is its own.
class KVRunLineMap {
public:
    // A debug run starts: the text shown is the run's.
    void start();
    // The run has ended: nothing is followed any more.
    void stop();
    bool isFollowing() const { return m_following; }

    // An edit of `file` while the run goes on.
    void followLineChange(const QString& file, const LXLineChange& change);
    // The run's line for `line` of the text shown. A line the edits made new is the run's line
    // that follows them, as the next line that runs.
    quint64 runLine(const QString& file, quint64 line) const;
    // The line shown for the run's line `line`; a line the edits removed is where they were.
    quint64 shownLine(const QString& file, quint64 line) const;

private:
    bool m_following = false;
    QHash<QString, QList<LXLineChange>> m_changes; // each file's, oldest first
};
