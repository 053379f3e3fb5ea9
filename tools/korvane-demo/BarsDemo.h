// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include <QString>

// Two windows with bars: each bar takes its non-main look while the other window is active.
// With a screenshot path it activates each window in turn, saves one picture of both states
// and returns; otherwise it runs until the windows are closed.
int runBarsDemo(const QString& screenshotPath);
