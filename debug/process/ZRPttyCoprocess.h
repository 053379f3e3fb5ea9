// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "platform/Error.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <sys/types.h>

// One child process on a new pseudo-terminal: the user's interpreter, or the interpreter
// under the debugger. The child gets exactly the given argument vector and environment and
// starts in the given folder; the parent keeps the terminal's master side, reads the child's
// output from it and writes the child's input to it.
//
// The process started is a guard, which starts the program as its own child: the guard leads
// the terminal's session, is the reaper of every process the program starts (even one that
// leaves the session), reports the program's end on the status pipe the moment it happens
// (whoever still holds the terminal), and, sent SIGTERM, ends every process below it. It
// lives on while processes the program started still run, so that they can still be ended,
// and ends once the last of them has; it then ends as the program did, so its wait status is
// the program's. It lets the terminal's signals (SIGINT and its kin) pass to the program.
class ZRPttyCoprocess {
public:
    // An executable path and the argument vector the child sees.
    struct CommandLine {
        QString exePath;
        QStringList args;
    };

    // `argumentVector` is {executable path, arguments...}; it is handed to the child as it is,
    // never joined into text and split again, and no element of it is changed on the way.
    ZRPttyCoprocess(QString workingDirectory, const QStringList& argumentVector,
                    QMap<QString, QString> envVars);
    ~ZRPttyCoprocess();
    ZRPttyCoprocess(const ZRPttyCoprocess&) = delete;
    ZRPttyCoprocess& operator=(const ZRPttyCoprocess&) = delete;

    // Splits a one-line command string the way a person reads it ("'/usr/bin/python3' -m pdb
    // '/p/main.py'"). For display and logs only: a run is started from its argument vector.
    static CommandLine parseArgsFromCommandString(const QString& commandString);
    // The command line built from an argument vector by the rules above.
    static CommandLine commandLineFromArgumentVector(const QStringList& argumentVector);
    // A path with a leading "~" expanded and empty, "." and ".." components resolved.
    static QString standardizedPath(const QString& path);
    // The text without the single and double quote characters at both its ends.
    static QString trimmedOfQuotes(const QString& text);
    // The words of a command line as a POSIX shell splits them: blanks separate words, text in
    // single quotes is taken as it is, in double quotes a backslash escapes '"', '\\', '$' and
    // '`', and outside quotes a backslash escapes the next character. Nothing is expanded; an
    // unclosed quote runs to the end of the text, and `unclosedQuote` (if given) is then set to
    // that quote character, else to a null character.
    static QStringList splitShellWords(const QString& text, QChar* unclosedQuote = nullptr);
    // Writes all of `data` to `fd`, going on after interrupted writes and stopping when the
    // other side has gone. Async-signal-safe, so the child may use it before it runs.
    static void writeAll(int fd, const char* data, size_t size);

    // An error of this class's domain, code -1, with `reason` as its failure reason.
    static platform::Error errorWithFormat(const QString& reason);

    // Starts the child: its process identifier, or -1 (and the error) when none was created.
    // The child's terminal does not echo input back, so every command the runner writes comes
    // back only as the child's answer.
    pid_t spawnWithError(platform::Error* error);

    // The terminal's master side after a successful start, else -1.
    int tty() const { return m_tty; }
    // The guard's report after a successful start, else -1: one `StatusRecord` when the
    // program has ended (or SIGTERM has ended the tree), then, once the guard has ended, the
    // end of the pipe. The end without a record means the guard failed before the program ran
    // (its message is on the terminal).
    int statusPipe() const { return m_statusPipe; }
    struct StatusRecord {
        int leftRunning;  // processes the program started that still ran when it ended
        int scriptStatus; // the program's wait status (-1 when SIGTERM came first)
    };
    const QString& workingDirectory() const { return m_workingDirectory; }
    const QString& exePath() const { return m_exePath; }
    const QStringList& args() const { return m_args; }
    const QMap<QString, QString>& envVars() const { return m_envVars; }

private:
    QString m_workingDirectory;
    QString m_exePath;
    QStringList m_args;
    QMap<QString, QString> m_envVars;
    int m_tty = -1;
    int m_statusPipe = -1;
};
