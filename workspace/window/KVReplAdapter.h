// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "debug/views/KVReplViewControllerDelegate.h"

class KVRunHost;

// The project window's answers to its interpreter tabs: an interpreter starts in the source
// folder, with the selected run action's interpreter (the one in the settings without one) and
// that action's environment. The window owns it and sets it as every REPL tab's delegate.
class KVReplAdapter : public KVReplViewControllerDelegate {
public:
    explicit KVReplAdapter(const KVRunHost& host) : m_host(host) {}

    QString workingDirectoryPathForRepl(KVReplViewController* controller) override;
    QString pythonExePathForRepl(KVReplViewController* controller) override;
    // Name to value, in the action's order, so a later variable of the same name wins.
    QMap<QString, QString> environmentVariablesPathForRepl(KVReplViewController* controller) override;

private:
    const KVRunHost& m_host;
};
