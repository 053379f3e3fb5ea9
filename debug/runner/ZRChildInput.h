// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include <QList>
#include <QString>

#include <mutex>

// The program's own input on its way to the child's terminal: lines and the end of input that
// any thread queues, and that the thread owning the terminal writes when the wake descriptor
// becomes readable, in the order they came.
class ZRChildInput {
public:
    ZRChildInput();
    ~ZRChildInput();
    ZRChildInput(const ZRChildInput&) = delete;
    ZRChildInput& operator=(const ZRChildInput&) = delete;

    // Any thread.
    void queueLine(const QString& line);
    void queueEndOfInput();
    // Takes back an end of input that is the last thing queued and not yet written; false when
    // there is none.
    bool withdrawEndOfInput();
    // Readable while something is queued; for poll().
    int wakeDescriptor() const { return m_wake; }

    // The terminal's thread: writes what is queued. `pendingEcho` gets what a terminal that
    // echoes will send back.
    void writeQueued(int tty, QString* pendingEcho);

    // Writes `text` to the terminal as UTF-8.
    static void write(int tty, const QString& text, QString* pendingEcho);
    // Writes the character the terminal reads as the end of input, which ends a read at the
    // start of a line (a line editor takes it as the end of input too).
    static void writeEndOfInput(int tty);

private:
    struct Entry {
        QString text;
        bool endOfInput = false;
    };
    void queue(Entry entry);

    std::mutex m_lock;
    QList<Entry> m_queued;
    int m_wake = -1;
};
