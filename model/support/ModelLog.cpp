// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "model/support/ModelLog.h"

Q_LOGGING_CATEGORY(korvaneModelLog, "korvane.model")
