// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "workspace/find/KVFindLog.h"

Q_LOGGING_CATEGORY(korvaneFindLog, "korvane.workspace.find")
