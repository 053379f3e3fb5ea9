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
    // Whether a run is active.
    virtual bool isConsoleRunning(KVConsoleViewController* console) = 0;
    // The string styled as Python source in the current theme; none gives an empty cell.
    virtual std::optional<KVStyledString> consoleHighlightedStringForString(KVConsoleViewController* console,
                                                                            const QString& string) = 0;
};
