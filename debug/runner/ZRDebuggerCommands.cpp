// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "debug/runner/ZRDebuggerCommands.h"

#include "debug/runner/DebugLog.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// The path for a log line, with control characters written as escapes.
QByteArray printable(const QString& path) {
    QByteArray out;
    for (const QChar c : path) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            out += QByteArray("\\x") + QByteArray::number(c.unicode(), 16).rightJustified(2, '0');
        else
            out += QString(c).toUtf8();
    }
    return out;
}

} // namespace

bool ZRDebuggerCommands::isSafeDebuggerPath(const QString& path) {
    if (path.isEmpty() || path.contains(QLatin1String(";;")) || path.contains(QLatin1Char(',')))
        return false;
    for (const QChar c : path) {
        const ushort u = c.unicode();
        if (u < 0x20 || u == 0x7f || c.category() == QChar::Separator_Line ||
            c.category() == QChar::Separator_Paragraph || (u >= 0x80 && u < 0xa0))
            return false;
    }
    return true;
}

QString ZRDebuggerCommands::realFolderPath(const QString& folder) {
    const QString real = QFileInfo(folder).canonicalFilePath();
    return real.isEmpty() ? QDir::cleanPath(folder) : real;
}

std::optional<QString> ZRDebuggerCommands::breakpointCommand(const QVariantMap& breakpoint,
                                                             const QString& realSourceFolder) {
    const std::optional<QString> path = breakpointPath(breakpoint, realSourceFolder);
    if (!path)
        return std::nullopt;
    const quint64 line = breakpoint.value(QStringLiteral("lineNumber")).toULongLong();
    return QStringLiteral("break %1:%2\n").arg(*path).arg(line);
}

std::optional<QString> ZRDebuggerCommands::breakpointPath(const QVariantMap& breakpoint,
                                                          const QString& realSourceFolder) {
    const QString file = breakpoint.value(QStringLiteral("file")).toString();
    if (!isSafeDebuggerPath(file)) {
        qCWarning(korvaneDebugLog, "breakpoint skipped, its file cannot be sent to the debugger: %s",
                  printable(file).constData());
        return std::nullopt;
    }
    QString path = QDir::isAbsolutePath(file) || realSourceFolder.isEmpty()
                       ? file
                       : realSourceFolder + QLatin1Char('/') + file;
    if (QDir::isAbsolutePath(path)) {
        const QString resolved = QFileInfo(path).canonicalFilePath();
        path = resolved.isEmpty() ? QDir::cleanPath(path) : resolved;
    }
    if (!isSafeDebuggerPath(path)) {
        qCWarning(korvaneDebugLog, "breakpoint skipped, its resolved file cannot be sent to the debugger: %s",
                  printable(path).constData());
        return std::nullopt;
    }
    return path;
}

namespace {

// The text as a Python string literal in which every character that could end the literal
// or the command line, or part the line into two debugger commands (";;"), is an escape.
QString escapedPythonLiteral(const QString& text) {
    QString literal = QStringLiteral("'");
    for (const char32_t c : text.toUcs4()) {
        if (c >= 0x20 && c < 0x7f && c != u'\'' && c != u'\\' && c != u';')
            literal += QChar(c);
        else
            literal += QStringLiteral("\\U%1").arg(uint(c), 8, 16, QLatin1Char('0'));
    }
    return literal + u'\'';
}

// The function the placement statement defines and calls, in the debugger's own interpreter,
// which compiles the file as the run does: the lines that run are those of its code objects.
const char* const placementFunction = R"(def r(p, asked):
    import dis, linecache, types
    src = ''.join(linecache.getlines(p))
    try:
        top = compile(src, p, 'exec') if src else None
    except (SyntaxError, ValueError):
        top = None
    if top is None:
        return [-1 for n in asked]
    codes = []
    def walk(c, parent):
        me = len(codes)
        codes.append((set(l for _, l in dis.findlinestarts(c) if l), 0 if parent < 0 else codes[parent][1] + 1))
        for k in c.co_consts:
            if isinstance(k, types.CodeType):
                walk(k, me)
    walk(top, -1)
    every = set()
    for lines, _ in codes:
        every |= lines
    out = []
    for n in asked:
        if n in every:
            out.append(n)
            continue
        before = [l for l in every if l < n]
        scope = 0
        if before:
            b = max(before)
            scope = max((i for i in range(len(codes)) if b in codes[i][0]), key=lambda i: codes[i][1])
        after = [l for l in codes[scope][0] if l > n]
        out.append(min(after) if after else 0)
    return out
)";

} // namespace

QString ZRDebuggerCommands::placementCommand(const QString& path, const QList<quint64>& lines) {
    QStringList numbers;
    for (const quint64 line : lines)
        numbers << QString::number(line);
    return QStringLiteral("!print('___PLACED___'+' '.join(map(str,(lambda __d___:exec(%1,__d___) or "
                          "__d___['r'])({})(%2,[%3])))+'___')\n")
        .arg(escapedPythonLiteral(QString::fromUtf8(placementFunction)), escapedPythonLiteral(path),
             numbers.join(u','));
}

std::optional<QList<qint64>> ZRDebuggerCommands::placementsInAnswer(const QString& answer, qsizetype count) {
    static const QRegularExpression placed(QStringLiteral("___PLACED___([-0-9 ]*)___"));
    const QRegularExpressionMatch match = placed.match(answer);
    if (!match.hasMatch())
        return std::nullopt;
    QList<qint64> lines;
    for (const QString& word : match.captured(1).split(u' ', Qt::SkipEmptyParts)) {
        bool number = false;
        lines.append(word.toLongLong(&number));
        if (!number)
            return std::nullopt;
    }
    if (lines.size() != count)
        return std::nullopt;
    return lines;
}

QString ZRDebuggerCommands::localVariablesCommand(qint64 frameOffset) {
    // Each value goes through a repr that cannot fail: one object whose repr raises (common
    // half-way through its __init__) would otherwise make the whole print fail and hide every
    // variable. A repr longer than the list can show is cut there and ends in "...", so a huge
    // value neither floods the terminal nor holds up the stop. The helper comes in through the
    // outermost iterable, the only part of the comprehension evaluated in the frame's own scope.
    const QString statement =
        QStringLiteral(
            "print('%1'+('%2'.join([__key___+'='+__repr___(__val___) for (__key___,__val___),__repr___ in "
            "zip(list(locals().items()),__import__('itertools').repeat((lambda __d___:exec(\"def r(v):"
            "\\n try:\\n  s=repr(v)\\n except Exception as e:\\n  return '<repr failed: %s>' % "
            "type(e).__name__\\n return s if len(s)<=%4 else s[:%4]+'...'\",__d___) or __d___['r'])({})))"
            " if __key___[:2]!='__']))+'%3')")
            .arg(QStringLiteral("___START___"), QStringLiteral("___SEP___"), QStringLiteral("___END___"),
                 QString::number(localValueDisplayLimit));
    if (frameOffset == 0)
        return statement;
    if (frameOffset < 0)
        return QStringLiteral("d %1;; %2;; u %1").arg(-frameOffset).arg(statement);
    return QStringLiteral("u %1;; %2;; d %1").arg(frameOffset).arg(statement);
}

QString ZRDebuggerCommands::promptMarkCommand(const QByteArray& mark) {
    // The debugger is the trace function's owner; "\x01" and "\x02" tell the line editor that
    // the mark takes no room on the line. Every byte of the mark is written as an escape, so
    // nothing in it can end the Python string or the command.
    QString literal;
    for (const char c : mark)
        literal += QStringLiteral("\\x%1").arg(uint(uchar(c)), 2, 16, QLatin1Char('0'));
    return QStringLiteral(
               "!__import__('sys').gettrace().__self__.__setattr__('prompt', '\\x01%1\\x02(Pdb) ')\n")
        .arg(literal);
}

QString ZRDebuggerCommands::interruptHandlerCommand() {
    // The debugger's handler, less its early step: tracing is off while the stop is armed, so
    // the first line the script runs afterwards is where it stops. While the debugger waits at
    // its prompt the original handler keeps the say (it raises KeyboardInterrupt there).
    return QStringLiteral(
        "!(lambda d: setattr(d, 'sigint_handler', lambda s, f: d.__class__.sigint_handler(d, s, f) "
        "if getattr(d, 'allow_kbdint', False) else (d.message(\"\\nProgram interrupted. (Use 'cont' to "
        "resume).\"), "
        "__import__('sys').settrace(None), d.set_trace(f)) and "
        "None))(__import__('sys').gettrace().__self__)\n");
}
