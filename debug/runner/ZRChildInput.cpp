// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "debug/runner/ZRChildInput.h"

#include "debug/process/ZRPttyCoprocess.h"

#include <cstdint>

#include <sys/eventfd.h>
#include <termios.h>
#include <unistd.h>

// Carries input from any thread to the one that owns the terminal. Queuing appends an entry under
// the lock and then raises an eventfd counter, which ends that thread's poll(). writeQueued()
// resets the counter, takes the whole list and writes it in order with the lock released.
ZRChildInput::ZRChildInput() : m_wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

ZRChildInput::~ZRChildInput() {
    if (m_wake >= 0)
        ::close(m_wake);
}

void ZRChildInput::queueLine(const QString& line) {
    queue({line + QLatin1Char('\n'), false});
}

void ZRChildInput::queueEndOfInput() {
    queue({QString(), true});
}

// The wake count stays raised after a withdrawal; writeQueued() then simply finds fewer entries or
// none.
bool ZRChildInput::withdrawEndOfInput() {
    std::lock_guard guard(m_lock);
    if (m_queued.isEmpty() || !m_queued.last().endOfInput)
        return false;
    m_queued.removeLast();
    return true;
}

void ZRChildInput::queue(Entry entry) {
    {
        std::lock_guard guard(m_lock);
        m_queued.append(std::move(entry));
    }
    // Raised only after the append: a reader woken earlier could reset the counter, find nothing
    // and leave the entry waiting.
    const std::uint64_t one = 1;
    if (m_wake >= 0) [[maybe_unused]]
        const ssize_t n = ::write(m_wake, &one, sizeof one);
}

void ZRChildInput::writeQueued(int tty, QString* pendingEcho) {
    std::uint64_t count = 0;
    // Reset before the list is taken, so an entry added in between raises the counter again and
    // costs at most one empty wake-up.
    [[maybe_unused]] const ssize_t n = ::read(m_wake, &count, sizeof count);
    QList<Entry> entries;
    {
        std::lock_guard guard(m_lock);
        entries.swap(m_queued);
    }
    for (const Entry& entry : std::as_const(entries)) {
        if (entry.endOfInput)
            writeEndOfInput(tty);
        else
            write(tty, entry.text, pendingEcho);
    }
}

void ZRChildInput::write(int tty, const QString& text, QString* pendingEcho) {
    struct termios settings;
    // Asked before writing, since the child may change the terminal's mode once it has the input.
    const bool echoes = ::tcgetattr(tty, &settings) == 0 && (settings.c_lflag & ECHO);
    const QByteArray bytes = text.toUtf8();
    ZRPttyCoprocess::writeAll(tty, bytes.constData(), size_t(bytes.size()));
    // Only a terminal that echoes sends the input back in front of the answer.
    *pendingEcho = echoes ? text.trimmed() : QString();
}

void ZRChildInput::writeEndOfInput(int tty) {
    // In line mode the terminal's own end-of-input character; a line editor reads keys and
    // takes Ctrl+D.
    struct termios settings;
    // Ctrl+D, kept when line mode is off or its end-of-input character is disabled.
    char end = 0x04;
    if (::tcgetattr(tty, &settings) == 0 && (settings.c_lflag & ICANON) &&
        settings.c_cc[VEOF] != _POSIX_VDISABLE)
        end = char(settings.c_cc[VEOF]);
    ZRPttyCoprocess::writeAll(tty, &end, 1);
}
