// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "debug/channels/ZRInterpreterSync.h"

// Turns pause and resume records into maps and closes a run's channels. A null string or unset
// status leaves its key out, while the flags are written even when false.
QVariantMap ZRPauseRecord::toVariantMap() const {
    QVariantMap map;
    if (!output.isNull())
        map.insert(QStringLiteral("output"), output);
    map.insert(QStringLiteral("terminated"), terminated);
    map.insert(QStringLiteral("needsInput"), needsInput);
    if (status)
        map.insert(QStringLiteral("status"), *status);
    return map;
}

QVariantMap ZRResumeRecord::toVariantMap() const {
    QVariantMap map;
    map.insert(QStringLiteral("resume"), resume);
    if (!input.isNull())
        map.insert(QStringLiteral("input"), input);
    return map;
}

// A record already stored in either channel can still be taken afterwards.
void ZRInterpreterSync::close() {
    m_pauseChannel.close();
    m_resumeChannel.close();
}
