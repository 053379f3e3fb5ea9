// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "debug/runner/ZRDebuggerConversation.h"

#include "debug/runner/ZRDebuggerCommands.h"
#include "debug/runner/ZRHeldOutput.h"

#include <QDir>
#include <QRegularExpression>

namespace {

// What the debugger says when the script has ended and it would start it again.
const QString restartNotice = QStringLiteral("will be restarted");
const QString exitNotice = QStringLiteral("The program exited via sys.exit()");
// How much of the output since the last prompt is kept to find the debugger's notices in.
constexpr qsizetype noticeTail = 4096;

QString withTrailingSlash(const QString& path) {
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

} // namespace

ZRDebuggerConversation::ZRDebuggerConversation(ZRInterpreterSync& sync, QStringList prompts,
                                               QByteArray promptMark)
    : m_sync(sync), m_prompts(std::move(prompts)), m_promptMark(std::move(promptMark)) {}

void ZRDebuggerConversation::start(const std::optional<QVariantList>& breakpoints,
                                   const QString& workingDirectory) {
    m_debug = breakpoints.has_value();
    m_hasSetBreakpoints = false;
    m_breakpoints = breakpoints.value_or(QVariantList());
    m_sourceFolder = withTrailingSlash(QDir::cleanPath(workingDirectory));
    m_realSourceFolder = withTrailingSlash(ZRDebuggerCommands::realFolderPath(workingDirectory));
}

ZRDebuggerConversation::Turn ZRDebuggerConversation::takePause(const ZRPauseRecord& record) {
    Turn turn;
    const auto report = [&](const QString& text, bool atPrompt) {
        if (!record.output.isNull())
            turn.output.append({text, atPrompt});
        for (const QString& heldBack : takeHeldBack())
            turn.output.append({heldBack, false});
    };
    // A prompt of the debugger's own, not a program's question.
    m_atDebuggerPrompt =
        record.needsInput &&
        ZRHeldOutput::endsWithPrompt(ZRHeldOutput::withoutTrailingSpace(record.output), m_prompts);
    if (!record.output.isNull())
        noteDebuggerNotices(record.output);
    if (m_debug && m_atDebuggerPrompt && !m_promptMarkAsked) {
        // From the debugger's first prompt on, it marks each prompt of its own. Should it not
        // take the command, prompts are recognised by their text as before.
        m_promptMarkAsked = true;
        if (!exchange(ZRDebuggerCommands::promptMarkCommand(m_promptMark)) ||
            !exchange(ZRDebuggerCommands::interruptHandlerCommand())) {
            report(record.output, false);
            turn.next = Turn::Next::End;
            return turn;
        }
    }
    if (m_debug && m_atDebuggerPrompt && (!m_hasSetBreakpoints || m_breakpointsChanged)) {
        // The debugger's first prompt, or the first since the breakpoints changed: they go in
        // before its stop is shown.
        m_hasSetBreakpoints = true;
        m_breakpointsChanged = false;
        if (!setAllBreakpoints(m_breakpoints)) {
            report(record.output, false);
            turn.next = Turn::Next::End;
            return turn;
        }
    }
    if (m_atDebuggerPrompt && m_debug &&
        (m_sincePrompt.contains(restartNotice) || m_sincePrompt.contains(exitNotice))) {
        // The script has ended and the debugger would start it again: the run ends here, and
        // the notice that it will be restarted is not shown.
        m_sincePrompt.clear();
        report(withoutRestartNotices(record.output), false);
        m_quitRequested = true;
        turn.next = Turn::Next::Quit;
        return turn;
    }
    if (m_atDebuggerPrompt)
        m_sincePrompt.clear();
    // The notice may come in a piece of its own before the prompt that ends the run.
    report(m_debug ? withoutRestartNotices(record.output) : record.output, m_atDebuggerPrompt);
    turn.next = record.needsInput ? Turn::Next::WaitAtPrompt : Turn::Next::Resume;
    return turn;
}

void ZRDebuggerConversation::setBreakpoints(const QVariantList& breakpoints, bool clearingAll) {
    m_breakpoints = breakpoints;
    m_breakpointsChanged = true;
    m_clearingAll = m_clearingAll || clearingAll;
}

bool ZRDebuggerConversation::sendBreakpoints() {
    m_breakpointsChanged = false;
    return setAllBreakpoints(m_breakpoints);
}

bool ZRDebuggerConversation::clearBreakpoints() {
    m_setNumbers.clear();
    return exchange(QStringLiteral("clear\n")) && exchange(QStringLiteral("yes\n"));
}

bool ZRDebuggerConversation::setAllBreakpoints(const QVariantList& breakpoints) {
    // Only the breakpoints set here before go: those the user typed at the prompt stay, unless
    // every breakpoint was deactivated.
    if (std::exchange(m_clearingAll, false)) {
        if (!clearBreakpoints())
            return false;
    } else if (!m_setNumbers.isEmpty()) {
        QStringList numbers;
        for (const int number : std::as_const(m_setNumbers))
            numbers << QString::number(number);
        m_setNumbers.clear();
        if (!exchange(QStringLiteral("clear %1\n").arg(numbers.join(u' '))))
            return false;
    }
    // The enabled ones, by file, each file's lines placed in one question.
    QList<QVariantMap> enabled;
    QMap<QString, QList<qsizetype>> byPath;
    QStringList paths; // in the order first met
    for (const QVariant& entry : breakpoints) {
        const QVariantMap breakpoint = entry.toMap();
        if (!breakpoint.value(QStringLiteral("enabled")).toBool())
            continue;
        const std::optional<QString> path =
            ZRDebuggerCommands::breakpointPath(breakpoint, m_realSourceFolder);
        if (!path)
            continue;
        if (!byPath.contains(*path))
            paths << *path;
        byPath[*path].append(enabled.size());
        enabled.append(breakpoint);
    }
    static const QRegularExpression confirmed(QStringLiteral("Breakpoint (\\d+) at "));
    for (const QString& path : std::as_const(paths)) {
        const QList<qsizetype>& members = byPath.value(path);
        QList<quint64> asked;
        for (const qsizetype member : members)
            asked << enabled.at(member).value(QStringLiteral("lineNumber")).toULongLong();
        QString answer;
        if (!exchange(ZRDebuggerCommands::placementCommand(path, asked), &answer))
            return false;
        const std::optional<QList<qint64>> placed =
            ZRDebuggerCommands::placementsInAnswer(answer, asked.size());
        for (qsizetype i = 0; i < members.size(); ++i) {
            QVariantMap breakpoint = enabled.at(members.at(i));
            // Where the file could not be compiled, the line is set as asked.
            const qint64 line = placed && placed->at(i) >= 0 ? placed->at(i) : qint64(asked.at(i));
            KVBreakpointPlacement placement{breakpoint, quint64(line), QString()};
            if (line == 0) {
                m_placements.append(placement);
                continue;
            }
            breakpoint.insert(QStringLiteral("lineNumber"), quint64(line));
            const std::optional<QString> command =
                ZRDebuggerCommands::breakpointCommand(breakpoint, m_realSourceFolder);
            if (!command)
                continue;
            QString confirmation;
            if (!exchange(*command, &confirmation))
                return false;
            const QRegularExpressionMatch number = confirmed.match(confirmation);
            if (number.hasMatch()) {
                m_setNumbers.append(number.captured(1).toInt());
            } else {
                // The debugger's own reason ("*** Blank or comment", "*** End of file").
                placement.line = 0;
                placement.refusal = debuggerMessage(confirmation);
            }
            m_placements.append(placement);
        }
    }
    return true;
}

QString ZRDebuggerConversation::debuggerMessage(const QString& answer) const {
    QStringList lines;
    for (QString line : answer.split(u'\n')) {
        line = line.trimmed();
        for (const QString& prompt : m_prompts) {
            if (line.endsWith(prompt))
                line.chop(prompt.size());
        }
        line = line.trimmed();
        if (line.startsWith(QLatin1String("***")))
            line = line.mid(3).trimmed();
        if (!line.isEmpty())
            lines << line;
    }
    return lines.join(u' ');
}

QList<KVBreakpointPlacement> ZRDebuggerConversation::takePlacements() {
    return std::exchange(m_placements, {});
}

bool ZRDebuggerConversation::exchange(const QString& input, QString* answer) {
    if (!m_sync.resumeWithInfo({true, input}))
        return false;
    for (;;) {
        const std::optional<ZRPauseRecord> record = m_sync.awaitPause();
        if (!record)
            return false;
        if (record->terminated) {
            m_pendingEnd = *record;
            return false;
        }
        if (record->needsInput) {
            // The debugger's answer, which is never shown.
            if (answer)
                *answer = record->output;
            return true;
        }
        // Not an answer: output that came because the child's output ended or grew long.
        if (!record->output.isNull())
            m_heldBack.append(record->output);
        if (!m_sync.resumeWithInfo({true, QString()}))
            return false;
    }
}

QStringList ZRDebuggerConversation::takeHeldBack() {
    return std::exchange(m_heldBack, {});
}

ZRPauseRecord ZRDebuggerConversation::takeEnd() {
    const ZRPauseRecord end = m_pendingEnd.value_or(ZRPauseRecord{QString(), true, false, -1});
    m_pendingEnd.reset();
    return end;
}

int ZRDebuggerConversation::runStatus(int status) const {
    // The debugger left because the script had ended: the run ends with the script's status.
    if (m_quitRequested && m_scriptExitStatus && status == 0)
        return (*m_scriptExitStatus & 0xff) << 8;
    return status;
}

QString ZRDebuggerConversation::mappedToProjectPaths(const QString& text) const {
    // The debugger names files with symbolic links resolved; the window knows them by the
    // project's own path.
    if (m_realSourceFolder == m_sourceFolder || m_realSourceFolder.isEmpty() ||
        !text.contains(m_realSourceFolder))
        return text;
    QString mapped = text;
    return mapped.replace(m_realSourceFolder, m_sourceFolder);
}

QString ZRDebuggerConversation::withoutRestartNotices(const QString& output) {
    if (!output.contains(restartNotice))
        return output;
    // The notice with its line end; output the program left without a line end in front of
    // it stays.
    static const QRegularExpression notice(
        QStringLiteral("(?:The program finished and will be restarted|Post mortem debugger finished\\. "
                       "The [^\\r\\n]* will be restarted)(?:\\r?\\n|\\r?$)"));
    return QString(output).remove(notice);
}

void ZRDebuggerConversation::noteDebuggerNotices(const QString& output) {
    m_sincePrompt += output;
    if (m_sincePrompt.size() > noticeTail)
        m_sincePrompt.remove(0, m_sincePrompt.size() - noticeTail);
    if (!m_debug)
        return;
    // "The program exited via sys.exit(). Exit status: 3": the script's own status, which the
    // run reports when it ends instead of the debugger's.
    static const QRegularExpression exited(
        QStringLiteral("The program exited via sys\\.exit\\(\\)\\. Exit status: ([^\\r\\n]*)"));
    QRegularExpressionMatchIterator it = exited.globalMatch(output);
    while (it.hasNext()) {
        const QString value = it.next().captured(1).trimmed();
        bool number = false;
        const int status = value.toInt(&number);
        m_scriptExitStatus = number ? status : (value == QLatin1String("None") ? 0 : 1);
    }
    if (output.contains(QLatin1String("Entering post mortem debugging")))
        m_scriptExitStatus = 1;
    if (output.contains(QLatin1String("The program finished and will be restarted")))
        m_scriptExitStatus = m_scriptExitStatus.value_or(0);
}
