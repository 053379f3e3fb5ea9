// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include <QLoggingCategory>

// The log lines of the application shell ("korvane.app").
Q_DECLARE_LOGGING_CATEGORY(korvaneAppLog)
