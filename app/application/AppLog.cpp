// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "app/application/AppLog.h"

Q_LOGGING_CATEGORY(korvaneAppLog, "korvane.app")
