// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include <QLoggingCategory>

// The run-and-debug library's log lines ("korvane.debug").
Q_DECLARE_LOGGING_CATEGORY(korvaneDebugLog)
