// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include <QList>
#include <QString>
#include <QTextLayout>

#include <optional>

class KVConsoleViewController;

// A text with its styles, as the variables pane shows it; the receiver may change the styles.
struct KVStyledString {
    QString text;
    QList<QTextLayout::FormatRange> formats;
};

// What the debug console asks of the window that owns it.
class KVConsoleViewControllerDelegate {
public:
    virtual ~KVConsoleViewControllerDelegate() = default;
    // The user pressed Return on the prompt line with this input (possibly empty).
    virtual void consoleUserIssuedCommand(KVConsoleViewController* console, const QString& command) = 0;
    // The console's one prompt, without its trailing blank.
    virtual QString promptForConsole(KVConsoleViewController* console) = 0;
    // Whether the debugger waits at its prompt for a command.
    virtual bool isConsoleRunning(KVConsoleViewController* console) = 0;
    // Whether the program runs and takes what is typed at the end of its output as its input.
    virtual bool consoleTakesProgramInput(KVConsoleViewController* console) {
        Q_UNUSED(console);
        return false;
    }
    // Ctrl+D at an empty input: the end of the run's input (the program's, or the debugger's at
    // its prompt, which then quits).
    virtual void consoleUserEndedInput(KVConsoleViewController* console) { Q_UNUSED(console); }
    // The string styled as Python source in the current theme; none gives an empty cell.
    virtual std::optional<KVStyledString> consoleHighlightedStringForString(KVConsoleViewController* console,
                                                                            const QString& string) = 0;
};
