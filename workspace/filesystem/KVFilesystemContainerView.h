// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "debug/views/KVStatusBarContainerView.h"

// The navigator's pane: the outline's scroll view above a status bar strip, which takes no room
// while the status bar setting is off. Lays out again when that setting changes.
class KVFilesystemContainerView : public KVStatusBarContainerView {
    Q_OBJECT

public:
    explicit KVFilesystemContainerView(QWidget* parent = nullptr) : KVStatusBarContainerView(0, parent) {}
};
