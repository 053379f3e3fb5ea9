// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "debug/console/KVConsoleStrategy.h"

// Prints every piece as it is (listings, stacks and help the user asked for).
class KVConsoleStrategyEcho final : public KVConsoleStrategy {
public:
    void handleMessagefromStdoutWithPartner(const QString& message,
                                            KVConsoleStrategyPartner& partner) override;
};
