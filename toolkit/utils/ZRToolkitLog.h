// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include <QLoggingCategory>

// The toolkit's "written to the log" lines.
Q_DECLARE_LOGGING_CATEGORY(korvaneToolkitLog)
