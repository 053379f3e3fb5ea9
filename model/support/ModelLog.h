// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include <QLoggingCategory>

// The log lines of the model layer ("korvane.model").
Q_DECLARE_LOGGING_CATEGORY(korvaneModelLog)
