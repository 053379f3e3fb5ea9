// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "model/locations/KVFileLocation.h"

#include <QString>

class KVStackTraceViewController;

// What the stack-trace page asks of and tells the workspace window.
class KVStackTraceViewControllerDelegate {
public:
    virtual ~KVStackTraceViewControllerDelegate() = default;
    // A project frame was selected: show its line and fetch its local variables.
    virtual void stackTraceViewControllerDidActivateFileLocationStackFrameIndex(
        KVStackTraceViewController* controller, const KVFileLocation& location, quint64 stackFrameIndex) = 0;
    // The project's source folder; frames whose path begins with it are the project's own.
    virtual QString sourceDirPathForStackTraceViewController(KVStackTraceViewController* controller) = 0;
};
