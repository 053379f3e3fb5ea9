// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include <QString>

// Notification names that several libraries post or observe, declared once here.

// The view-toggle commands post these after changing the matching visibility setting.
inline const QString KVTabsListViewVisibleDidChangeNotification =
    QStringLiteral("KVTabsListViewVisibleDidChangeNotification");
inline const QString KVStatusBarVisibleDidChangeNotification =
    QStringLiteral("KVStatusBarVisibleDidChangeNotification");
inline const QString KVNavigatorViewVisibleDidChangeNotification =
    QStringLiteral("KVNavigatorViewVisibleDidChangeNotification");
inline const QString KVCanvasViewVisibleDidChangeNotification =
    QStringLiteral("KVCanvasViewVisibleDidChangeNotification");
inline const QString KVConsoleViewVisibleDidChangeNotification =
    QStringLiteral("KVConsoleViewVisibleDidChangeNotification");
inline const QString KVDebugLocalVariablesVisibleDidChangeNotification =
    QStringLiteral("KVDebugLocalVariablesVisibleDidChangeNotification");

// A project's breakpoints changed; the object is the project document.
inline const QString KVBreakpointsDidChangeNotification =
    QStringLiteral("KVBreakpointsDidChangeNotification");

// The selected theme or the editor font changed.
inline const QString KVSelectedThemeDidChangeNotification =
    QStringLiteral("KVSelectedThemeDidChangeNotification");
