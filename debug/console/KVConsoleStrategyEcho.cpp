// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "debug/console/KVConsoleStrategyEcho.h"

#include "debug/console/KVConsoleStrategyPartner.h"

// Forwards each piece to the partner unchanged, an empty one too, and keeps nothing between calls.
void KVConsoleStrategyEcho::handleMessagefromStdoutWithPartner(const QString& message,
                                                               KVConsoleStrategyPartner& partner) {
    partner.consoleStrategyPrintToConsole(this, message);
}
