// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "toolkit/utils/ZRToolkitLog.h"

Q_LOGGING_CATEGORY(korvaneToolkitLog, "korvane.toolkit")
