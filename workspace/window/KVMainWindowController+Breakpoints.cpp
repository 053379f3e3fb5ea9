// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers

// The window's breakpoint commands: each goes to the window's breakpoint sync, which keeps the
// project's breakpoints and every view of them in step.

#include "workspace/window/KVMainWindowController.h"

void KVMainWindowController::toggleBreakpointsEnabled(QObject* sender) {
    m_breakpointSync.toggleBreakpointsEnabled(sender);
}

void KVMainWindowController::breakpointsDidChange(const platform::Notification&) {
    m_breakpointSync.breakpointsDidChange();
}

void KVMainWindowController::didSetBreakpoints() {
    m_breakpointSync.didSetBreakpoints();
}

std::optional<QVariantList> KVMainWindowController::allEnabledBreakpointsPlist() const {
    return m_breakpointSync.allEnabledBreakpointsPlist();
}
