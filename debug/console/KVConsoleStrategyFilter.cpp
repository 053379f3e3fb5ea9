// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "debug/console/KVConsoleStrategyFilter.h"

#include "debug/console/KVConsoleStrategyPartner.h"
#include "debug/runner/DebugLog.h"

#include <QRegularExpression>

#include <unicode/regex.h>

#include <memory>

namespace {

// The patterns, built once for the process at the first output they read and never released
// (building them brings in ICU's regular expressions and character data, over a megabyte of an
// idle window that has run nothing). Each is run on one line; "." matches line separators as in
// the debugger's other patterns.
struct FilterPatterns {
    icu::RegexPattern* location = nullptr;  // "> PATH(LINE)", PATH ending in a ".py" file
    icu::RegexPattern* traceback = nullptr; // "File "PATH", line LINE"
};

icu::RegexPattern* compile(const char16_t* pattern) {
    UErrorCode status = U_ZERO_ERROR;
    UParseError where;
    icu::RegexPattern* compiled =
        icu::RegexPattern::compile(icu::UnicodeString(pattern), UREGEX_DOTALL, where, status);
    if (U_FAILURE(status))
        qCCritical(korvaneDebugLog, "console pattern does not compile: %s", u_errorName(status));
    return compiled;
}

const FilterPatterns& patterns() {
    static const FilterPatterns built{
        compile(uR"(^>\s+(.*?/[^/]*?\.py)\((\d+)\))"),
        compile(uR"(^File ["'](.+)["'], line (\d+))"),
    };
    return built;
}

// A pattern's match on one line: its groups, or nothing.
struct LineMatch {
    QString group1;
    QString group2;
};

// Runs one pattern over line after line with a single matcher.
class LineMatcher {
public:
    explicit LineMatcher(icu::RegexPattern* pattern) : m_pattern(pattern) {}

    std::optional<LineMatch> match(QStringView line, int groups) {
        if (!m_pattern)
            return std::nullopt;
        UErrorCode status = U_ZERO_ERROR;
        m_text = icu::UnicodeString(false, reinterpret_cast<const UChar*>(line.utf16()),
                                    static_cast<int32_t>(line.size()));
        if (!m_matcher)
            m_matcher.reset(m_pattern->matcher(m_text, status));
        else
            m_matcher->reset(m_text);
        if (U_FAILURE(status) || !m_matcher->find(status) || U_FAILURE(status))
            return std::nullopt;
        LineMatch match;
        const auto group = [&](int n) {
            const int32_t start = m_matcher->start(n, status);
            const int32_t end = m_matcher->end(n, status);
            return start < 0 || U_FAILURE(status) ? QString() : line.mid(start, end - start).toString();
        };
        if (groups >= 1)
            match.group1 = group(1);
        if (groups >= 2)
            match.group2 = group(2);
        return match;
    }

private:
    icu::RegexPattern* m_pattern;
    icu::UnicodeString m_text;
    std::unique_ptr<icu::RegexMatcher> m_matcher;
};

bool isNewline(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 0x0a && u <= 0x0d) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

QString trimmedOfNewlines(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isNewline(text.at(begin)))
        ++begin;
    while (end > begin && isNewline(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

bool onlyBlanksAndTabs(const QString& text) {
    for (const QChar c : text) {
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t'))
            return false;
    }
    return true;
}

bool onlyNewlines(const QString& text) {
    for (const QChar c : text) {
        if (!isNewline(c))
            return false;
    }
    return true;
}

// The line that starts at `start`, without its line end.
QStringView lineAt(QStringView piece, qsizetype start) {
    qsizetype end = piece.indexOf(QLatin1Char('\n'), start);
    if (end < 0)
        end = piece.size();
    if (end > start && piece.at(end - 1) == QLatin1Char('\r'))
        --end;
    return piece.mid(start, end - start);
}

// The line holds ".py(" followed by a digit somewhere: a location line must.
bool mayHoldLocation(QStringView line) {
    for (qsizetype at = line.indexOf(u".py("); at >= 0; at = line.indexOf(u".py(", at + 1)) {
        if (at + 4 < line.size() && line.at(at + 4).isDigit())
            return true;
    }
    return false;
}

// The runner's own last line, "\nExit status: N\n": it follows the output without a blank line.
bool isExitStatusLine(const QString& message) {
    // A run ended by a signal has the signal's name after the number.
    static const QRegularExpression line(QStringLiteral("^\\nExit status: -?\\d+(?: \\(.+\\))?\\n$"));
    return message.startsWith(u"\nExit status: ") && line.match(message).hasMatch();
}

const QString postMortemNotice = QStringLiteral("Entering post mortem debugging");
const QString restartNotice = QStringLiteral("Running 'cont' or 'step' will restart the program");

// How many traceback clause candidates one piece may cost at most.
constexpr int tracebackAttempts = 256;

} // namespace

std::optional<KVConsoleStrategyFilter::Location> KVConsoleStrategyFilter::findLocation(QStringView piece,
                                                                                       bool afterOutput) {
    LineMatcher matcher(patterns().location);
    if (afterOutput) {
        // The debugger's location line may follow output that did not end its line
        // ("abc> PATH(3)"): on the last line that can hold a location, unless the line begins
        // with it, each "> " from the right.
        qsizetype end = piece.size();
        while (end > 0) {
            const qsizetype start = piece.lastIndexOf(QLatin1Char('\n'), end - 1) + 1;
            const QStringView line = lineAt(piece, start);
            end = start - 1;
            if (line.size() > longestRecognisedLine || !mayHoldLocation(line))
                continue;
            if (line.startsWith(QLatin1Char('>')) && matcher.match(line, 0))
                break; // a location line of its own, as below
            for (qsizetype at = line.lastIndexOf(u"> "); at > 0; at = line.lastIndexOf(u"> ", at - 1)) {
                if (const auto match = matcher.match(line.mid(at), 2))
                    return Location{start + at, match->group1, match->group2.toULongLong()};
            }
            break;
        }
    }
    // Candidates are the lines that begin with ">", from the last one back.
    qsizetype from = piece.size() - 1;
    while (from >= 0) {
        const qsizetype at = piece.lastIndexOf(u"\n>", from);
        const qsizetype start = at >= 0 ? at + 1 : (piece.startsWith(QLatin1Char('>')) ? 0 : -1);
        if (start < 0)
            break;
        const QStringView line = lineAt(piece, start);
        if (line.size() <= longestRecognisedLine && mayHoldLocation(line)) {
            if (const auto match = matcher.match(line, 2))
                return Location{start, match->group1, match->group2.toULongLong()};
        }
        if (start == 0)
            break;
        from = at - 1;
    }
    return std::nullopt;
}

QString KVConsoleStrategyFilter::stopExtras(QStringView piece, qsizetype locationStart,
                                            const QString& prompt) {
    QStringList lines;
    qsizetype start = locationStart;
    const QStringView location = lineAt(piece, start);
    // "> PATH(LINE)NAME()->VALUE": the value after the frame's name.
    const qsizetype lineMark = location.indexOf(u".py(");
    const qsizetype returned = lineMark < 0 ? -1 : location.indexOf(u"()->", lineMark);
    if (returned >= 0)
        lines.append(location.mid(returned + 2).toString());
    qsizetype next = piece.indexOf(QLatin1Char('\n'), start);
    bool first = true;
    while (next >= 0) {
        start = next + 1;
        next = piece.indexOf(QLatin1Char('\n'), start);
        const QStringView line = lineAt(piece, start);
        if (first && line.startsWith(u"-> ")) {
            first = false;
            continue; // the current line, which the editor marks
        }
        first = false;
        const QStringView trimmed = line.trimmed();
        if (trimmed.isEmpty() || (!prompt.isEmpty() && trimmed == prompt))
            continue;
        // The prompt may end the last line (with the mark the debugger writes in front of it).
        if (next < 0 && !prompt.isEmpty() && trimmed.endsWith(prompt))
            continue;
        lines.append(line.toString());
    }
    return lines.join(QLatin1Char('\n'));
}

std::optional<KVConsoleStrategyFilter::TracebackClause>
KVConsoleStrategyFilter::findTraceback(QStringView piece) {
    LineMatcher matcher(patterns().traceback);
    qsizetype from = piece.size() - 1;
    // The line around the current candidate, found once per line.
    qsizetype lineStart = -1;
    qsizetype lineEnd = -1;
    qsizetype lastLineMarker = -1;
    int attempts = 0;
    while (from >= 1 && attempts < tracebackAttempts) {
        const qsizetype at = piece.lastIndexOf(u"File ", from);
        if (at < 1)
            break;
        from = at - 1;
        if (at < lineStart || lineStart < 0) {
            lineStart = piece.lastIndexOf(QLatin1Char('\n'), at) + 1;
            lineEnd = piece.indexOf(QLatin1Char('\n'), at);
            if (lineEnd < 0)
                lineEnd = piece.size();
            lastLineMarker = lineEnd - lineStart <= longestRecognisedLine
                                 ? piece.mid(lineStart, lineEnd - lineStart).lastIndexOf(u", line ")
                                 : -1;
            if (lastLineMarker >= 0)
                lastLineMarker += lineStart;
        }
        if (lastLineMarker <= at)
            continue; // nothing of the clause's shape after it on its line
        ++attempts;
        if (const auto match = matcher.match(piece.mid(at, lineEnd - at), 2))
            return TracebackClause{at, match->group1, match->group2.toULongLong()};
    }
    return std::nullopt;
}

std::optional<KVConsoleStrategyFilter::TracebackClause>
KVConsoleStrategyFilter::findTracebackInProject(QStringView piece, const QString& sourceDir) {
    // The clauses from the last one back, until one names a file of the project.
    qsizetype end = piece.size();
    for (int tries = 0; tries < 64 && end > 0; ++tries) {
        const auto clause = findTraceback(piece.left(end));
        if (!clause)
            return std::nullopt;
        if (clause->file.startsWith(sourceDir))
            return clause;
        end = clause->clauseStart;
    }
    return std::nullopt;
}

void KVConsoleStrategyFilter::handleMessagefromStdoutWithPartner(const QString& message,
                                                                 KVConsoleStrategyPartner& partner) {
    QString text;
    const QString sourceDir = [&] { return partner.sourceDirPathForConsoleStrategy(this); }();
    // Only the debugger's own pieces (a stop, or an answer ending at its prompt) are tidied
    // against the console's end; the program's output is printed with every line end and
    // every repeated line it has.
    const QString prompt = partner.promptForConsoleStrategy(this);
    const bool atPrompt = !prompt.isEmpty() && message.trimmed().endsWith(prompt);
    bool fromDebugger = atPrompt || isExitStatusLine(message);
    // What the program printed before a stop, shown with every line end it has.
    QString programText;
    // What the stop shows besides where it is: a returned value, the displayed expressions.
    QString extras;
    if (const auto location = findLocation(message, atPrompt)) {
        fromDebugger = true;
        // The output before the location line is the program's: it is printed. Every stop is
        // reported, inside the project or not, so the window shows the debugger's prompt; a
        // post-mortem in a library is shown at the traceback's last frame in the project.
        text = message.left(location->lineStart);
        extras = stopExtras(message, location->lineStart, prompt);
        const bool postMortem = text.contains(postMortemNotice);
        if (!postMortem)
            programText = std::exchange(text, QString());
        QString file = location->file;
        quint64 lineNumber = location->lineNumber;
        if (postMortem && !file.startsWith(sourceDir)) {
            if (const auto clause = findTracebackInProject(QStringView(text), sourceDir)) {
                file = clause->file;
                lineNumber = clause->lineNumber;
            }
        }
        partner.consoleStrategyDidBreakInFileLineNumberPostMortem(this, file, lineNumber, postMortem);
        if (postMortem)
            text.remove(restartNotice);
    } else if (auto clause = findTraceback(message)) {
        // The whole piece is printed: the program's output before the traceback is part of it.
        text = message;
        // A traceback that ends in a library is shown at its last frame in the project, as a
        // post-mortem there is.
        if (!clause->file.startsWith(sourceDir))
            clause = findTracebackInProject(QStringView(message), sourceDir);
        if (clause) {
            const bool postMortem = text.contains(postMortemNotice);
            partner.consoleStrategyDidBreakInFileLineNumberPostMortem(this, clause->file, clause->lineNumber,
                                                                      postMortem);
            if (postMortem)
                text.remove(restartNotice);
        }
    } else if (message != QLatin1String(">")) {
        text = message;
    }

    if (!text.isEmpty()) {
        const QString console = partner.currentConsoleStringForConsoleStrategy(this);
        if (isExitStatusLine(message)) {
            // The runner's last line ends the transcript on a line of its own: after output that
            // did not end its line a line end goes first, and none goes at the top of an empty
            // console or after the line.
            const bool lineBegun =
                console.isEmpty() || console.endsWith(QLatin1Char('\n')) || m_consoleBuffer;
            text = (lineBegun ? QString() : QStringLiteral("\n")) + trimmedOfNewlines(text);
        } else if (fromDebugger && console.endsWith(QLatin1Char('\n'))) {
            text = trimmedOfNewlines(text);
        }
        if (onlyBlanksAndTabs(text)) {
            text = QString();
        } else if (onlyNewlines(text)) {
            // Held until text follows; each blank line the program printed is kept.
            m_consoleBuffer = m_consoleBuffer.value_or(QString()) + text;
            text = QString();
        } else {
            if (m_consoleBuffer)
                text = *std::exchange(m_consoleBuffer, std::nullopt) + text;
            if (fromDebugger && console.endsWith(trimmedOfNewlines(text)))
                text = QString();
        }
    }
    if (!programText.isEmpty()) {
        // Blank lines the program printed just before the stop are its output too: nothing of
        // it is tidied away.
        if (m_consoleBuffer)
            programText.prepend(*std::exchange(m_consoleBuffer, std::nullopt));
        partner.consoleStrategyPrintProgramOutputToConsole(this, programText);
        printExtras(extras, partner);
        return;
    }
    if (!fromDebugger && !text.isEmpty())
        partner.consoleStrategyPrintProgramOutputToConsole(this, text);
    else
        partner.consoleStrategyPrintToConsole(this, text);
    printExtras(extras, partner);
}

void KVConsoleStrategyFilter::printExtras(const QString& extras, KVConsoleStrategyPartner& partner) {
    if (extras.isEmpty())
        return;
    // On lines of their own, after what the program printed.
    const QString console = partner.currentConsoleStringForConsoleStrategy(this);
    partner.consoleStrategyPrintToConsole(
        this, (console.isEmpty() || console.endsWith(QLatin1Char('\n')) ? QString() : QStringLiteral("\n")) +
                  extras + QLatin1Char('\n'));
}
