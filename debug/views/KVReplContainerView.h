// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "debug/views/KVStatusBarContainerView.h"

// The view of a REPL tab: the transcript above a status bar that is there only while the
// status bar setting is on; it lays out again when that setting changes.
class KVReplContainerView : public KVStatusBarContainerView {
    Q_OBJECT

public:
    // The height of the window's status bars.
    static constexpr int statusBarClassHeight = kStatusBarHeight;

    explicit KVReplContainerView(QWidget* parent = nullptr) : KVStatusBarContainerView(0, parent) {}
};
