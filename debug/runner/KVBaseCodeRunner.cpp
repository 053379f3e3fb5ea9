// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "debug/runner/KVBaseCodeRunner.h"

#include "debug/runner/DebugLog.h"
#include "debug/runner/ZRDebuggerCommands.h"

// Turns stop and breakpoint requests into debugger command strings and hands each one to the
// virtual performCommandIdentifier(), so a subclass that overrides it receives them in the order
// the debugger needs.
KVBaseCodeRunner::KVBaseCodeRunner(KVCodeRunnerDelegate* delegate, QStringList prompts, QString name)
    : m_delegate(delegate), m_prompts(std::move(prompts)), m_name(std::move(name)) {}

void KVBaseCodeRunner::setDelegate(KVCodeRunnerDelegate* delegate) {
    if (delegate)
        m_delegate = delegate;
}

void KVBaseCodeRunner::stop(const QString& identifier) {
    // The flag starts false and changes only through setRunning(), so until that is called with
    // true a stop sends nothing.
    if (isRunning())
        performCommandIdentifier(QStringLiteral("q"), identifier);
}

void KVBaseCodeRunner::performCommandIdentifier(const QString& command, const QString& identifier) {
    Q_UNUSED(command);
    Q_UNUSED(identifier);
}

// In pdb a bare "clear" asks for confirmation, which the second command answers, so the two must
// stay adjacent and in this order.
void KVBaseCodeRunner::clearAllBreakpoints(const QString& identifier) {
    performCommandIdentifier(QStringLiteral("clear"), identifier);
    performCommandIdentifier(QStringLiteral("yes"), identifier);
}

// No list and an empty list act alike: the old breakpoints are cleared and none is set.
void KVBaseCodeRunner::setAllBreakpointsIdentifier(const std::optional<QVariantList>& breakpoints,
                                                   const QString& identifier) {
    clearAllBreakpoints(identifier);
    for (const QVariant& entry : breakpoints.value_or(QVariantList())) {
        const QVariantMap breakpoint = entry.toMap();
        // An entry without the "enabled" key reads as false and is skipped too.
        if (!breakpoint.value(QStringLiteral("enabled")).toBool())
            continue;
        // Built as the coprocess runner builds it; this runner has no source folder, so a
        // relative file stays relative.
        if (std::optional<QString> command = ZRDebuggerCommands::breakpointCommand(breakpoint, QString())) {
            command->chop(1); // the line end: performCommand adds its own
            performCommandIdentifier(*command, identifier);
        }
    }
}
