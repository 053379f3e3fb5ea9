// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "toolkit/windows/IDEMainWindow.h"

#include "platform/Document.h"
#include "platform/WindowController.h"

// Only builds and destroys the window; its controller link and behaviour bits work inline.
IDEMainWindow::IDEMainWindow(QWidget* parent) : QMainWindow(parent) {}

IDEMainWindow::~IDEMainWindow() = default;
