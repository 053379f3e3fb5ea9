// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "debug/channels/ZRInterpreterSync.h"
#include "debug/runner/KVCodeRunnerDelegate.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

// The control queue's side of a run's conversation with the debugger in the child: it tells
// the debugger's prompts from the program's, asks it to mark its own prompts, sets the
// breakpoints at its first prompt and again after they changed (answers are never shown),
// notices that the script has ended and the debugger would start it again, keeps the script's
// exit status, and writes the project's paths for the ones the debugger reports with links
// resolved. A run of the interactive interpreter (no breakpoint list) only has its prompts told
// apart. It talks through the run's pause and resume channels; it is used on the control queue
// only.
class ZRDebuggerConversation {
public:
    // What the control queue does with one pause: the output to report, in order (the pause's
    // own, then what came while the debugger was being answered), and how it goes on.
    struct Turn {
        enum class Next {
            Resume,       // the child goes on; the next pause follows
            WaitAtPrompt, // the child waits for a command or an answer
            Quit,         // the script has ended and the debugger would start it again
            End,          // the run ended during the conversation: the end is takeEnd()
        };
        struct Piece {
            QString text;
            bool atPrompt = false;
        };
        QList<Piece> output;
        Next next = Next::Resume;
    };

    // `promptMark`: what the debugger is asked to write in front of its own prompts.
    ZRDebuggerConversation(ZRInterpreterSync& sync, QStringList prompts, QByteArray promptMark);

    // At the start of a run: a breakpoint list makes it a debugger run; the working folder is
    // the project's source folder.
    void start(const std::optional<QVariantList>& breakpoints, const QString& workingDirectory);
    bool isDebugging() const { return m_debug; }
    // The last pause was the debugger's own prompt, not a program's question.
    bool atDebuggerPrompt() const { return m_atDebuggerPrompt; }

    Turn takePause(const ZRPauseRecord& record);

    // A new breakpoint list, set at the debugger's next prompt unless sendBreakpoints() sets it
    // now (at a prompt). `clearingAll` (the breakpoints were deactivated) takes away those the
    // user typed at the prompt too.
    void setBreakpoints(const QVariantList& breakpoints, bool clearingAll = false);
    // Clears the breakpoints set here before (or all of them) and sets the list's enabled
    // ones; false when the run ended on the way.
    bool sendBreakpoints();
    bool clearBreakpoints();
    // Where the breakpoints set since the last call stop, to be reported.
    QList<KVBreakpointPlacement> takePlacements();
    // Output that came while the debugger was being answered, to be reported.
    QStringList takeHeldBack();
    // The run's last record when it ended during the conversation (a record with no status
    // when none came).
    ZRPauseRecord takeEnd();

    // The status the run ends with for the child's `status`: when the debugger left because
    // the script had ended, the script's own.
    int runStatus(int status) const;
    // The text with the debugger's paths (links resolved) written as the project names them.
    QString mappedToProjectPaths(const QString& text) const;
    // The debugger's notices that the script has ended and will be started again, removed: the
    // run ends there instead.
    static QString withoutRestartNotices(const QString& output);

private:
    // Writes a command at the debugger's prompt and waits for its answer (stored in `answer`
    // when given); false when the run has ended.
    bool exchange(const QString& input, QString* answer = nullptr);
    // Takes away the breakpoints set here before (not those the user typed) and sets the
    // enabled ones of the list, each at the line it stops at.
    bool setAllBreakpoints(const QVariantList& breakpoints);
    // The debugger's answer as one line, without its prompt and its "***".
    QString debuggerMessage(const QString& answer) const;
    // Notes the debugger's notices in the output: the script's exit status, its end.
    void noteDebuggerNotices(const QString& output);

    ZRInterpreterSync& m_sync;
    const QStringList m_prompts;
    const QByteArray m_promptMark;
    bool m_debug = false;
    bool m_hasSetBreakpoints = false;
    bool m_breakpointsChanged = false; // the list changed while no debugger prompt waited
    bool m_clearingAll = false;        // the next setting clears every breakpoint first
    bool m_atDebuggerPrompt = false;
    bool m_promptMarkAsked = false;
    bool m_quitRequested = false;
    QVariantList m_breakpoints;
    QString m_sourceFolder;     // the working folder as the project names it, ending with "/"
    QString m_realSourceFolder; // the same with symbolic links resolved, ending with "/"
    QStringList m_heldBack;
    QList<int> m_setNumbers; // the debugger's numbers of the breakpoints set here
    QList<KVBreakpointPlacement> m_placements;
    QString m_sincePrompt;                 // the end of the output since the last prompt
    std::optional<int> m_scriptExitStatus; // the status the debugger reported for the script
    std::optional<ZRPauseRecord> m_pendingEnd;
};
