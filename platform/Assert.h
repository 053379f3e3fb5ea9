// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(korvanePlatformLog)

namespace platform {
// Logs a programming error under its name; the caller then recovers.
void logAssertion(const char* name, const QString& message, const char* file, int line);

// The names of the programming errors no class names its own: a state that must not occur,
// an index past the end.
inline constexpr const char* InternalInconsistency = "KorvaneInternalInconsistency";
inline constexpr const char* IndexOutOfRange = "KorvaneIndexOutOfRange";
} // namespace platform

// A programming error that must not take the event loop down: it is logged under its name
// (one of the above, or the name of the class's own kind of error), then `action` recovers
// (return, continue, ...).
#define KORVANE_ASSERT(cond, name, message, action)                                                          \
    do {                                                                                                     \
        if (!(cond)) {                                                                                       \
            ::platform::logAssertion((name), (message), __FILE__, __LINE__);                                 \
            action;                                                                                          \
        }                                                                                                    \
    } while (0)
