// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "workspace/window/KVReplAdapter.h"

#include "model/project/KVEnvironmentVariable.h"
#include "model/project/KVRunAction.h"
#include "model/settings/KVUserDefaults.h"
#include "workspace/window/KVRunHost.h"

// Each answer is read from the host at the time of the call and nothing is kept here, so a newly
// selected run action counts from the next question on.
QString KVReplAdapter::workingDirectoryPathForRepl(KVReplViewController*) {
    return m_host.sourceDirPath();
}

QString KVReplAdapter::pythonExePathForRepl(KVReplViewController*) {
    // An action with an empty path falls through to the settings, just as no action does. The path
    // is handed over as stored, without the trimming and PATH lookup that KVRunCoordinator does
    // for a run.
    if (const std::shared_ptr<KVRunAction> action = m_host.selectedRunAction();
        action && !action->pythonExePath().isEmpty())
        return action->pythonExePath();
    return KVUserDefaults::instance().pythonExePath();
}

QMap<QString, QString> KVReplAdapter::environmentVariablesPathForRepl(KVReplViewController*) {
    if (const std::shared_ptr<KVRunAction> action = m_host.selectedRunAction())
        return KVEnvironmentVariable::envVarsDictFromArray(action->environmentVariables());
    // No selected action is no error: the answer is an empty map.
    return {};
}
