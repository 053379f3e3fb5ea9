// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "debug/channels/ZRBoundedBuffer.h"

#include <QString>
#include <QVariantMap>

#include <optional>

// What the side that runs the child hands to the side that drives it.
struct ZRPauseRecord {
    QString output;            // the output since the previous pause; null in the last record
    bool terminated = false;   // only the last record
    bool needsInput = false;   // the child waits at a prompt or a question
    std::optional<int> status; // the child's wait status or -1; only in the last record

    // The record with its keys "output", "terminated", "needsInput", "status".
    QVariantMap toVariantMap() const;
};

// The answer that lets the child's side go on.
struct ZRResumeRecord {
    bool resume = true;      // false ends the conversation
    QString input;           // written to the child when the pause asked for input; null when there is none
    bool endOfInput = false; // the terminal's end of input follows the input

    // The record with its keys "resume", "input".
    QVariantMap toVariantMap() const;
};

// The pause and resume channels of one run, one slot each: a second pause (or resume) waits
// until the first one has been taken, and every await waits until a record is there.
class ZRInterpreterSync {
public:
    ZRInterpreterSync() = default;

    std::optional<ZRPauseRecord> awaitPause() { return m_pauseChannel.take(); }
    bool pauseWithInfo(ZRPauseRecord info) { return m_pauseChannel.put(std::move(info)); }
    std::optional<ZRResumeRecord> awaitResume() { return m_resumeChannel.take(); }
    bool resumeWithInfo(ZRResumeRecord info) { return m_resumeChannel.put(std::move(info)); }

    // Releases both sides for good, at tear-down.
    void close();

    ZRBoundedBuffer<ZRPauseRecord>& pauseChannel() { return m_pauseChannel; }
    ZRBoundedBuffer<ZRResumeRecord>& resumeChannel() { return m_resumeChannel; }

private:
    ZRBoundedBuffer<ZRPauseRecord> m_pauseChannel{1};
    ZRBoundedBuffer<ZRResumeRecord> m_resumeChannel{1};
};
