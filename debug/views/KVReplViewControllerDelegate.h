// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include <QMap>
#include <QString>

class KVReplViewController;

// What an interpreter tab asks its owner (the workspace window) before it starts.
class KVReplViewControllerDelegate {
public:
    virtual ~KVReplViewControllerDelegate() = default;
    // The interpreter's working folder.
    virtual QString workingDirectoryPathForRepl(KVReplViewController* controller) = 0;
    // The Python executable to run.
    virtual QString pythonExePathForRepl(KVReplViewController* controller) = 0;
    // The interpreter's whole environment.
    virtual QMap<QString, QString> environmentVariablesPathForRepl(KVReplViewController* controller) = 0;
};
