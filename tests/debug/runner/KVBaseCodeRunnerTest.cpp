// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "RunnerProbe.h"

#include "debug/runner/KVBaseCodeRunner.h"

#include <gtest/gtest.h>

namespace {

// Writes down the commands the base sends.
class RecordingRunner : public KVBaseCodeRunner {
public:
    using KVBaseCodeRunner::KVBaseCodeRunner;
    // Replaces the sending, so the base's choice of commands can be checked without a debugger
    // process.
    QStringList sent;
    void performCommandIdentifier(const QString& command, const QString&) override { sent.append(command); }
};

QVariantMap breakpoint(const QString& file, int line, bool enabled) {
    return {{"file", file}, {"lineNumber", line}, {"enabled", enabled}};
}

} // namespace

TEST(KVBaseCodeRunner, BreakpointRequestsBecomeDebuggerCommands) {
    RecordingRunner runner;
    runner.setAllBreakpointsIdentifier(QVariantList{breakpoint("/p/a.py", 3, true),
                                                    breakpoint("/p/b.py", 4, false),
                                                    breakpoint("/p/a.py\nq", 5, true)},
                                       QString());
    // Of three breakpoints one is sent: b.py is disabled, and the line feed in the third path
    // would end the command early and make "q" a command of its own. The "yes" answers the
    // question that "clear" asks.
    EXPECT_EQ(runner.sent, (QStringList{"clear", "yes", "break /p/a.py:3"}));
    runner.sent.clear();
    runner.stop(QString());
    EXPECT_TRUE(runner.sent.isEmpty()); // not running
    // The quit command depends on this flag alone: the same stop call sent nothing just before.
    runner.setRunning(true);
    runner.stop(QString());
    EXPECT_EQ(runner.sent, QStringList{"q"});
}

TEST(KVBaseCodeRunner, ADelegateOnceSetStays) {
    RunnerProbe first;
    RunnerProbe second;
    RecordingRunner runner(&first, {"(Pdb)"}, "COMPLETION");
    // Null is ignored and leaves the first delegate in place, while another object replaces it.
    runner.setDelegate(nullptr);
    EXPECT_EQ(runner.delegate(), &first);
    runner.setDelegate(&second);
    EXPECT_EQ(runner.delegate(), &second);
    EXPECT_EQ(runner.name(), "COMPLETION");
}
