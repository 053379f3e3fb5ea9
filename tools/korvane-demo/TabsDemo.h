// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include <QString>

// A 530-pixel window with a Flat tab strip of twelve tabs: the tabs that do not fit are in
// the overflow menu, and choosing one there selects it. With a screenshot path it saves the
// strip before, the overflow menu, and the window after choosing a hidden tab, then returns.
int runTabsDemo(const QString& screenshotPath);
