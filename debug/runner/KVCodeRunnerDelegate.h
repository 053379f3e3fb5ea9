// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "platform/Error.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

class KVCodeRunner;

// Where the debugger takes one of the breakpoints it was given: `line` is the line it stops
// at (the one asked for, or the next line that runs in the same block), 0 when it was not set,
// `refusal` then the debugger's reason or empty for a block in which no line runs after it.
struct KVBreakpointPlacement {
    QVariantMap breakpoint; // as it was given
    quint64 line = 0;
    QString refusal;
};

// Receives the reports of a code runner, always on the main thread. The first argument is a
// copy of the run's identifier, so that reports of an older run can be told apart.
class KVCodeRunnerDelegate {
public:
    virtual ~KVCodeRunnerDelegate() = default;

    // The child ended with status 0; `result` is always empty.
    virtual void codeRunnerDidSucceed(const QString& identifier, const QVariant& result) = 0;
    // The child ended with any other status, or did not start.
    virtual void codeRunnerDidFail(const QString& identifier, const platform::Error& error) = 0;
    // The runner asks its owner to quit the debugger: the script has ended and the debugger
    // would only start it again.
    virtual void codeRunnerWantsQuit(const QString& identifier) = 0;
    // A delivered piece of the child's output (the terminal merges the error output into it),
    // or the exit-status line.
    virtual void codeRunnerMessageFromStdout(const QString& identifier, const QString& text) = 0;
    // The piece just delivered ended at a prompt at which the child waits for a line (the
    // debugger's or the interpreter's, never a program's own output that only looks like one).
    virtual void codeRunnerDidWaitAtPrompt(const QString& identifier) { Q_UNUSED(identifier); }
    // After the run's end: processes that the script started still run (`running`), or the
    // last of them has ended. Destroying the runner ends them.
    virtual void codeRunnerLeftProcessesRunning(const QString& identifier, bool running) {
        Q_UNUSED(identifier);
        Q_UNUSED(running);
    }

    // The debugger has taken the breakpoints it was last given: where each stops.
    virtual void codeRunnerDidPlaceBreakpoints(const QString& identifier,
                                               const QList<KVBreakpointPlacement>& placements) {
        Q_UNUSED(identifier);
        Q_UNUSED(placements);
    }
    // A name for the runner's thread; empty when the delegate gives none.
    virtual QString nameForCodeRunner(KVCodeRunner* runner) {
        Q_UNUSED(runner);
        return {};
    }
};

// A delegate that takes no notice of what the runner reports: for owners that only need to name
// the runner's thread or listen to one report.
class KVIgnoringCodeRunnerDelegate : public KVCodeRunnerDelegate {
public:
    void codeRunnerDidSucceed(const QString&, const QVariant&) override {}
    void codeRunnerDidFail(const QString&, const platform::Error&) override {}
    void codeRunnerWantsQuit(const QString&) override {}
    void codeRunnerMessageFromStdout(const QString&, const QString&) override {}
};
