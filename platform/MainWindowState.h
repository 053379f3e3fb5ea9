// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

// "Did become main" / "did resign main" notices for views. Qt tells only top-level windows of
// activation changes; this turns them into notifications whose object is the top-level
// window, which any view inside it can observe:
//
//   platform::observeMainState(m_tokens, window(), this, [this](auto&) { update(); });
//   bool main = platform::isMainWindow(this);
//
// The main window is the active top-level window; while a dialog or sheet that belongs to a
// window is active, that window stays main. installMainWindowNotices() is called once at
// start (registerBuiltIns); calling it again does nothing.

#include "platform/NotificationCenter.h"

#include <QString>

class QWidget;

namespace platform {

inline const QString WindowDidBecomeMainNotification = QStringLiteral("NSWindowDidBecomeMainNotification");
inline const QString WindowDidResignMainNotification = QStringLiteral("NSWindowDidResignMainNotification");

void installMainWindowNotices();
// The current main window, or none.
QWidget* mainWindow();
// True when the top-level window of `widget` is the main window.
bool isMainWindow(const QWidget* widget);
// The window that is main while `active` is the active window (its owner for dialogs).
QWidget* mainWindowFor(QWidget* active);

// Calls `handler` when `window` (or, with none, any window) becomes or stops being main,
// for as long as `context` lives and `tokens` hold the registrations.
void observeMainState(ObserverTokens& tokens, QObject* window, QObject* context,
                      const NotificationHandler& handler);

} // namespace platform
