// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include <QString>

class KVBreakpointListViewController;

// What the breakpoint page tells and asks the workspace window.
class KVBreakpointListViewControllerDelegate {
public:
    virtual ~KVBreakpointListViewControllerDelegate() = default;
    // A breakpoint row was selected: open the file (the path as the breakpoint stores it) at the
    // 1-based line in the current tab and mark the line.
    virtual void
    breakpointListViewControllerDidActivateFileAtPathLineNumber(KVBreakpointListViewController* controller,
                                                                const QString& path, quint64 lineNumber) = 0;
    // The full path of a breakpoint's file (relative ones joined to the source folder), for
    // its icon; empty when it cannot be resolved.
    virtual QString absoluteSourceFilePathForRelativeSourceFilePath(const QString& path) {
        Q_UNUSED(path);
        return {};
    }
};
