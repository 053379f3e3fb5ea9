// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "platform/Assert.h"

// Defines the korvane.platform log category and writes failed assertions to it as warnings;
// logAssertion() returns, so the caller carries on.
Q_LOGGING_CATEGORY(korvanePlatformLog, "korvane.platform")

namespace platform {

void logAssertion(const char* name, const QString& message, const char* file, int line) {
    qCWarning(korvanePlatformLog, "%s: %s (%s:%d)", name, qUtf8Printable(message), file, line);
}

} // namespace platform
