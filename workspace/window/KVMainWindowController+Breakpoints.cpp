// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// The project window's breakpoint editing from the gutters and the breakpoint list, kept in
// step with the project document and the running debugger.
#include "workspace/window/KVMainWindowController.h"

void KVMainWindowController::toggleBreakpointsEnabled(QObject*) {}
void KVMainWindowController::fireBreakpointsDidChange() {}
void KVMainWindowController::breakpointsDidChange(const platform::Notification&) {}
void KVMainWindowController::didSetBreakpoints() {}

void KVMainWindowController::captureBreakpointsForUndoInGutterView(LXGutterView&) {}
void KVMainWindowController::gutterViewDidAddBreakpoint(LXGutterView&, const LXBreakpoint&) {}
void KVMainWindowController::gutterViewDidRemoveBreakpoint(LXGutterView&, const LXBreakpoint&) {}
void KVMainWindowController::gutterViewDidToggleBreakpoint(LXGutterView&, const LXBreakpoint&) {}

QString KVMainWindowController::filePathForGutterView(LXGutterView&)
{
    return {};
}

std::optional<QMap<quint64, LXBreakpoint>> KVMainWindowController::breakpointsForGutterView(LXGutterView&)
{
    return std::nullopt;
}

bool KVMainWindowController::breakpointsEnabledForGutterView(LXGutterView&)
{
    return false;
}

LXTextStylePtr KVMainWindowController::defaultAttributesForGutterView(LXGutterView&)
{
    return {};
}

KVBreakpointCollection* KVMainWindowController::breakpointCollectionForGutterView(LXGutterView&)
{
    return nullptr;
}

void KVMainWindowController::breakpointListViewControllerDidActivateFileAtPathLineNumber(
    KVBreakpointListViewController*, const QString&, quint64)
{
}
