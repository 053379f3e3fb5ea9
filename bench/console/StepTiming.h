// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

// The timing the debugger-step benchmarks share: each step's time kept as the iteration's own,
// reported as its p50 and p95, and waiting for an outcome with the event loop running.
#include <QCoreApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace stepbench {

// Handles events until `condition` holds; false after `ceilingMs`.
inline bool waitUntil(const std::function<bool()>& condition, int ceilingMs = 20000) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > ceilingMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return true;
}

// The times of one benchmark's steps in milliseconds.
class StepTimes {
public:
    explicit StepTimes(benchmark::State& state) : m_state(state) {}
    ~StepTimes() { report(); }

    // One step, timed by `timer` from its start: the iteration's time.
    void add(const QElapsedTimer& timer) {
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        m_ms.push_back(ms);
        m_state.SetIterationTime(ms / 1000);
    }

private:
    void report() {
        if (m_ms.empty())
            return;
        std::sort(m_ms.begin(), m_ms.end());
        m_state.counters["p50_ms"] = m_ms[m_ms.size() / 2];
        m_state.counters["p95_ms"] = m_ms[std::min(m_ms.size() - 1, m_ms.size() * 95 / 100)];
    }

    benchmark::State& m_state;
    std::vector<double> m_ms;
};

} // namespace stepbench
