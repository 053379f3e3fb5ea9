// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "debug/runner/DebugLog.h"

Q_LOGGING_CATEGORY(korvaneDebugLog, "korvane.debug")
