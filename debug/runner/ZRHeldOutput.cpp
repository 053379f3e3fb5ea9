// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "debug/runner/ZRHeldOutput.h"

#include <algorithm>

ZRHeldOutput::ZRHeldOutput(QStringList prompts, QByteArray promptMark, bool pausing)
    : m_prompts(std::move(prompts)), m_promptMark(std::move(promptMark)), m_pausing(pausing) {}

bool ZRHeldOutput::endsWithPrompt(QStringView text, const QStringList& prompts) {
    for (const QString& prompt : prompts) {
        if (!prompt.isEmpty() && text.endsWith(prompt))
            return true;
    }
    return false;
}

// The view points into `text`, so it is valid only while that string lives unchanged; text of
// nothing but whitespace gives an empty view.
QStringView ZRHeldOutput::withoutTrailingSpace(const QString& text) {
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    return QStringView(text).left(end);
}

void ZRHeldOutput::append(QByteArrayView bytes, qint64 now) {
    // Only the first bytes after an empty hold start the clock; later ones leave it, so steady
    // output cannot postpone its own delivery.
    if (m_held.isEmpty())
        m_heldSince = now;
    if (m_pausing && !m_promptMark.isEmpty()) {
        m_rawTail.append(bytes.data(), bytes.size());
        if (m_rawTail.contains(m_promptMark)) {
            m_promptsMarked = true;
            m_markSinceDelivery = true;
            m_rawTail.clear();
        } else {
            // One byte less than the mark is kept: with a 6-byte mark, 4 bytes ending one read and
            // 2 starting the next still join, yet a mark already counted cannot be found twice.
            m_rawTail = m_rawTail.right(m_promptMark.size() - 1);
        }
    }
    m_terminal.appendTo(m_held, bytes);
    if (!m_pendingEcho.isEmpty()) {
        // With "n\n" pending, a held "n" may still become the echo and keeps waiting, while a held
        // "x" cannot, so the expectation is dropped and the text stays.
        if (m_held.startsWith(m_pendingEcho)) {
            m_held.remove(0, m_pendingEcho.size());
            m_pendingEcho.clear();
        } else if (!m_pendingEcho.startsWith(m_held)) {
            m_pendingEcho.clear();
        }
    }
}

void ZRHeldOutput::finish(const QString& notice) {
    m_held += m_terminal.finish();
    m_held += notice;
}

ZRHeldOutput::Wait ZRHeldOutput::wait(qint64 now, const std::function<bool()>& childReadsKeys) {
    if (m_held.isEmpty())
        return {};
    const QStringView tail = withoutTrailingSpace(m_held);
    bool promptLike = m_pausing && !tail.isEmpty() &&
                      (tail.endsWith(QLatin1Char('?')) ||
                       (endsWithPrompt(tail, m_prompts) && (!m_promptsMarked || m_markSinceDelivery)));
    if (promptLike && childReadsKeys()) {
        // The child's line editor waits: the prompt is the child's, now.
        m_lineEditorSeen = true;
        return {true, true, 0};
    }
    if (promptLike && m_lineEditorSeen)
        promptLike = false; // the program's own text, not a prompt
    const int age = int(now - m_heldSince);
    // Ordinary output waits 15 ms, less as the 100 ms bound nears: 8 ms at age 92, none from age
    // 100 on.
    return {false, promptLike,
            promptLike ? promptQuietMilliseconds
                       : std::clamp(outputLatencyMilliseconds - age, 0, outputQuietMilliseconds)};
}

qsizetype ZRHeldOutput::quietPieceLength(bool atPrompt) const {
    if (atPrompt)
        return m_held.size();
    // For "a\nbc" this gives 2, so "bc" stays held until its line is completed or a later call
    // finds no line end.
    const qsizetype lastLineEnd = m_held.lastIndexOf(QLatin1Char('\n'));
    return lastLineEnd < 0 ? m_held.size() : lastLineEnd + 1;
}

std::optional<qsizetype> ZRHeldOutput::pieceOverLimit() const {
    if (m_held.size() <= heldOutputLimit)
        return std::nullopt;
    // The search starts at the last index within the limit, so the piece, line end included, never
    // exceeds it.
    const qsizetype lineEnd = m_held.lastIndexOf(QLatin1Char('\n'), heldOutputLimit - 1);
    return lineEnd >= 0 ? lineEnd + 1 : ZRTerminalOutput::characterBoundary(m_held, heldOutputLimit);
}

QString ZRHeldOutput::take(qsizetype length, qint64 now) {
    QString piece = m_held.left(length);
    m_held.remove(0, length);
    // What stays held is timed afresh from this delivery.
    m_heldSince = now;
    // A mark seen since the last delivery may stand in front of a prompt still held.
    if (m_held.isEmpty())
        m_markSinceDelivery = false;
    return piece;
}
