// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "platform/Document.h"
#include "platform/WindowController.h"
#include "toolkit/windows/WTMainWindow.h"

#include <QPointer>

// The project window. While the user types in the documentation find bar, the web page's
// content cannot take the focus away from it; other panes still can.
class KVMainWindow : public WTMainWindow {
    Q_OBJECT

public:
    explicit KVMainWindow(QWidget* parent = nullptr);
    ~KVMainWindow() override;

    // Gives `responder` the focus; false, with the focus left where it is, when it is refused.
    bool makeFirstResponder(QWidget* responder);
    // Whether `responder` may not take the focus now.
    bool refusesFirstResponder(const QWidget* responder) const;
    // The widget the window's commands act on: the one with the focus, or while the menu bar
    // holds it (a menu opened from the keyboard), the one it gives the focus back to.
    QWidget* commandResponder() const;

private:
    void focusChanged(QWidget* old, QWidget* now);

    bool m_restoringFocus = false;
    QPointer<QWidget> m_lastResponder; // the last widget of the window to have the focus, not the menu bar
    QMetaObject::Connection m_focusConnection;
};
