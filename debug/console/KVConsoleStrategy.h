// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include <QString>

class KVConsoleStrategyPartner;

// Reads one delivered piece of a run's output at a time: decides what reaches the console and
// tells the partner what it recognises. Strategies run on the main thread and keep no link to
// the partner; each call passes it.
class KVConsoleStrategy {
public:
    KVConsoleStrategy() = default;
    virtual ~KVConsoleStrategy() = default;
    KVConsoleStrategy(const KVConsoleStrategy&) = delete;
    KVConsoleStrategy& operator=(const KVConsoleStrategy&) = delete;

    // The strategies only look at how the console's text ends: a partner may answer this many
    // of its last characters (or more) instead of the whole transcript.
    static constexpr qsizetype consoleTailLength = 4096;

    // Forgets gathered state.
    virtual void reset() {}
    // Handles one piece of output.
    virtual void handleMessagefromStdoutWithPartner(const QString& message,
                                                    KVConsoleStrategyPartner& partner) {
        Q_UNUSED(message);
        Q_UNUSED(partner);
    }
};
