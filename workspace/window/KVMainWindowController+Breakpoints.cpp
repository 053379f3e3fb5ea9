// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers

// The window's breakpoint commands: each goes to the window's breakpoint sync, which keeps the
// project's breakpoints and every view of them in step.

#include "workspace/window/KVMainWindowController.h"

#include "model/document/KVDocument.h"

#include <QDir>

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

// --- KVBreakpointListViewControllerDelegate ---

void KVMainWindowController::breakpointListViewControllerDidActivateFileAtPathLineNumber(
    KVBreakpointListViewController*, const QString& path, quint64 lineNumber) {
    const QString sourceDir = sourceDirPath();
    const QString file =
        QDir::isAbsolutePath(path) ? path : QDir::cleanPath(sourceDir + QLatin1Char('/') + path);
    navigateToFileLocationInCurrentTab(KVFileLocation::fileLocationWithURLStringLineNumber(file, lineNumber));
    showFindIndicatorForLineNumber(lineNumber);
}
