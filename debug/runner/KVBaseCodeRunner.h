// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "debug/runner/KVCodeRunner.h"

#include <QStringList>
#include <QVariantList>

// The abstract runner that interpreter-hosting runners build on: it keeps the delegate, the
// prompts and the name, and turns the breakpoint requests into debugger commands sent through
// performCommandIdentifier(), which does nothing here.
class KVBaseCodeRunner : public KVCodeRunner {
public:
    KVBaseCodeRunner() : KVBaseCodeRunner(nullptr, {}, {}) {}
    KVBaseCodeRunner(KVCodeRunnerDelegate* delegate, QStringList prompts, QString name);

    KVCodeRunnerDelegate* delegate() const override { return m_delegate; }
    // A new delegate replaces the old one; clearing it is ignored, so a delegate once set stays.
    void setDelegate(KVCodeRunnerDelegate* delegate) override;
    // Sends "q" while running.
    void stop(const QString& identifier) override;
    void performCommandIdentifier(const QString& command, const QString& identifier) override;
    // Sends "clear", then "yes".
    void clearAllBreakpoints(const QString& identifier) override;
    // Clears, then sends "break FILE:LINE" for every enabled entry whose file can be sent safely.
    void setAllBreakpointsIdentifier(const std::optional<QVariantList>& breakpoints,
                                     const QString& identifier) override;

    bool isRunning() const { return m_running; }
    void setRunning(bool running) { m_running = running; }
    bool hasPerformedInitialContinue() const { return m_hasPerformedInitialContinue; }
    void setHasPerformedInitialContinue(bool done) { m_hasPerformedInitialContinue = done; }
    const QVariantList& initialBreakpoints() const { return m_initialBreakpoints; }
    void setInitialBreakpoints(const QVariantList& breakpoints) { m_initialBreakpoints = breakpoints; }
    const QStringList& prompts() const { return m_prompts; }
    void setPrompts(const QStringList& prompts) { m_prompts = prompts; }
    const QString& name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }

private:
    KVCodeRunnerDelegate* m_delegate = nullptr;
    QStringList m_prompts;
    QString m_name;
    bool m_running = false;
    bool m_hasPerformedInitialContinue = false;
    QVariantList m_initialBreakpoints;
};
