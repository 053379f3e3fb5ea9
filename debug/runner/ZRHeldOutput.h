// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "debug/runner/ZRTerminalOutput.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The output a run's reader holds before it hands it over, and the rules for when and in which
// pieces it goes: at a prompt, after a quiet interval, at the latest some time after it began
// to be held, and in bounded pieces when much is held. It reads no clock: every call that
// depends on time is given the time point, in milliseconds on one steady clock, so the rules
// are the same whether a test or the child's terminal drives them.
class ZRHeldOutput {
public:
    // A child that waits for a line in its line editor has switched its terminal out of line
    // mode, so its prompt is recognised the moment it arrives. Without a line editor, output
    // that merely looks like a prompt counts as one only after this much quiet, so that a
    // program printing "...?" while it runs does not stop the reading.
    static constexpr int promptQuietMilliseconds = 40;
    // Output is handed over once the child has been quiet this long, and at the latest this
    // long after it began to be held, so a running program's output shows while it runs.
    static constexpr int outputQuietMilliseconds = 15;
    static constexpr int outputLatencyMilliseconds = 100;
    // Held output beyond this many characters is handed over (at a line end where there is
    // one), so a long run that prints much stays bounded in memory.
    static constexpr qsizetype heldOutputLimit = 64 * 1024;

    // `pausing`: the output is looked at for prompts; without it everything is held until the
    // end (or the limit). `promptMark`: what the debugger writes in front of each prompt of its
    // own once it has been asked to (empty: never).
    ZRHeldOutput(QStringList prompts, QByteArray promptMark, bool pausing);

    // Whether `text` ends with one of the prompts.
    static bool endsWithPrompt(QStringView text, const QStringList& prompts);
    // The text before trailing whitespace and line ends, where a prompt or a question ends.
    static QStringView withoutTrailingSpace(const QString& text);

    bool isEmpty() const { return m_held.isEmpty(); }
    const QString& text() const { return m_held; }

    // Bytes from the child's terminal, read at `now`.
    void append(QByteArrayView bytes, qint64 now);
    // The end of the output: what the terminal reader still carries, then `notice` (the run's
    // own words, such as processes the script left running).
    void finish(const QString& notice);
    // The echo that a terminal which echoes will send of input just written: it is taken off
    // the front of the output when it comes.
    QString* pendingEcho() { return &m_pendingEcho; }

    // How the reader goes on while output is held, at `now`. `childReadsKeys` tells whether the
    // child's terminal is out of line mode; it is asked only of output that looks like a prompt.
    struct Wait {
        // The child waits at the prompt it has just written: hand everything over at once.
        bool deliverNow = false;
        // The held output ends with a prompt or a question; handed over after the timeout, it
        // asks for input.
        bool atPrompt = false;
        // How long to wait for more output before handing over; -1: for as long as it takes.
        int timeoutMilliseconds = -1;
    };
    Wait wait(qint64 now, const std::function<bool()>& childReadsKeys);
    // How much is handed over once the child has been quiet: all of a prompt, else the whole
    // lines (all when there is no line end), so a line the terminal hands over in two parts
    // is not shown, or read for a prompt, in two.
    qsizetype quietPieceLength(bool atPrompt) const;
    // How much to hand over at once because too much is held: up to a line end within the
    // limit, else the limit (never inside a character); none while the held output is within it.
    std::optional<qsizetype> pieceOverLimit() const;
    // Hands the first `length` characters over at `now`.
    QString take(qsizetype length, qint64 now);

private:
    const QStringList m_prompts;
    const QByteArray m_promptMark;
    const bool m_pausing;
    ZRTerminalOutput m_terminal;
    QString m_held;
    QString m_pendingEcho;
    // When the output now held began to be held, or was last handed over.
    qint64 m_heldSince = 0;
    // Seen once a prompt arrived with the terminal out of line mode: from then on, output that
    // looks like a prompt while the terminal is in line mode is the program's own.
    bool m_lineEditorSeen = false;
    // Once the debugger marks its prompts, a prompt without the mark in front is a program's.
    bool m_promptsMarked = false;
    bool m_markSinceDelivery = false;
    QByteArray m_rawTail; // the end of the last read, for a mark cut by a read
};
