// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include <QLoggingCategory>

// The parsing library's log lines ("korvane.parsing").
Q_DECLARE_LOGGING_CATEGORY(korvaneParsingLog)
