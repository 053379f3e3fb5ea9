// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include <QLoggingCategory>

// The "written to the log" lines of find in project.
Q_DECLARE_LOGGING_CATEGORY(korvaneFindLog)
