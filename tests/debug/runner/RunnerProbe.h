// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "debug/runner/KVCodeRunnerDelegate.h"

#include <QStringList>
#include <QTest>

#include <functional>

// A delegate that writes down every report of a run, in order.
class RunnerProbe : public KVCodeRunnerDelegate {
public:
    QStringList messages;
    QStringList identifiers;
    int succeeded = 0;
    int failed = 0;
    platform::Error lastError;
    // Called with each message as it arrives.
    std::function<void(const QString&)> onMessage;

    void codeRunnerDidSucceed(const QString& identifier, const QVariant&) override {
        identifiers.append(identifier);
        ++succeeded;
    }
    void codeRunnerDidFail(const QString& identifier, const platform::Error& error) override {
        identifiers.append(identifier);
        lastError = error;
        ++failed;
    }
    int wantsQuit = 0;
    int waitsAtPrompt = 0;
    void codeRunnerWantsQuit(const QString&) override { ++wantsQuit; }
    void codeRunnerDidWaitAtPrompt(const QString&) override { ++waitsAtPrompt; }
    void codeRunnerMessageFromStdout(const QString& identifier, const QString& text) override {
        identifiers.append(identifier);
        messages.append(text);
        if (onMessage)
            onMessage(text);
    }

    bool ended() const { return succeeded + failed > 0; }
    QString all() const { return messages.join(QString()); }
    int prompts(const QString& prompt = QStringLiteral("(Pdb) ")) const {
        int n = 0;
        for (const QString& m : messages)
            n += m.endsWith(prompt) ? 1 : 0;
        return n;
    }
    // Waits with a bound that only catches a hang.
    static bool waitFor(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, 10000); }
};
