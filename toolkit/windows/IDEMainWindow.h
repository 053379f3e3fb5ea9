// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "platform/WindowController.h"

#include <QMainWindow>
#include <QPointer>

// The window class of the IDE's document windows. It knows the controller that made it and
// always lets itself become a primary full-screen window.
class IDEMainWindow : public QMainWindow {
    Q_OBJECT
public:
    // The window behaviour bit that allows a primary full-screen window.
    static constexpr unsigned FullScreenPrimaryCollectionBehavior = 128;

    explicit IDEMainWindow(QWidget* parent = nullptr);
    ~IDEMainWindow() override;

    // The behaviour bits set on the window, with the full-screen-primary bit always added.
    unsigned collectionBehavior() const { return m_collectionBehavior | FullScreenPrimaryCollectionBehavior; }
    void setCollectionBehavior(unsigned behavior) { m_collectionBehavior = behavior; }

    platform::WindowController* windowController() const { return m_windowController.data(); }
    void setWindowController(platform::WindowController* controller) { m_windowController = controller; }

private:
    unsigned m_collectionBehavior = 0;
    QPointer<platform::WindowController> m_windowController;
};
