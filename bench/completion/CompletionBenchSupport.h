// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// What the completion benchmarks share: the questions, the children that answer over a pipe and
// this process's embedded interpreter.
#pragma once

#include "debug/interpreter/KVPythonInterpreterRunner.h"
#include "debug/runner/KVCodeRunnerDelegate.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <memory>

namespace completionbench {

using Clock = std::chrono::steady_clock;

// Fractions of a millisecond are kept, and the steady clock never steps back when the wall clock
// is set.
inline double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// ---- Sources ---------------------------------------------------------------------------------

struct Question {
    // The whole text to complete in. It goes with every question, so a child needs nothing from
    // earlier ones.
    QString source;
    quint64 line = 0;   // 1-based
    quint64 column = 0; // UTF-16 units; the sources here are ASCII
    // May be empty: jediServerScript then passes None to jedi.
    QString path;
};

inline Question questionAtEnd(const QString& source, const QString& path) {
    // Without a newline lastIndexOf gives -1, so the last line starts at 0 and the column is the
    // whole length.
    const qsizetype lastLine = source.lastIndexOf(QLatin1Char('\n')) + 1;
    return {source, quint64(source.count(QLatin1Char('\n')) + 1), quint64(source.size() - lastLine), path};
}

inline QString osPathSource() {
    return QStringLiteral("import os\nos.path.");
}

// A class of some 2,000 lines: twenty fields and methods of twenty lines, the caret after
// "self." in the last one.
inline QString longClassSource() {
    QStringList out{"import os",
                    "import collections",
                    "",
                    "",
                    "class Inventory:",
                    "    \"\"\"Items on the shelves, counted.\"\"\"",
                    "",
                    "    def __init__(self, name):"};
    // arg() fills both places with the same number, as in "self.field_3 = 3".
    for (int a = 0; a < 20; ++a)
        out << QStringLiteral("        self.field_%1 = %1").arg(a);
    out << "        self.name = name"
        << "";
    // The size is checked only between methods. 30 entries stand before the loop and each pass
    // adds 19, so it ends after 104 methods with 2006 entries; the two of report() make 2008
    // lines.
    for (int n = 0; out.size() < 1994; ++n) {
        out << QStringLiteral("    def method_%1(self, item, count=1):").arg(n)
            << QStringLiteral("        \"\"\"Handles the item for step %1.\"\"\"").arg(n)
            << "        total = 0"
            << "        seen = collections.Counter()"
            << "        for index in range(count):"
            << "            key = os.path.join(self.name, str(item), str(index))"
            << "            seen[key] += 1"
            << "            if index % 3 == 0:"
            << QStringLiteral("                total += index * %1").arg(n)
            << "            elif index % 3 == 1:"
            << "                total -= self.field_1"
            << "            else:"
            << "                total += len(key)"
            << QStringLiteral("        self.field_%1 = total").arg(n % 20) << "        result = []"
            << "        for key, value in sorted(seen.items()):"
            << "            result.append((key, value, total))"
            << "        return result"
            << "";
    }
    out << "    def report(self):"
        << "        self.";
    return out.join(QLatin1Char('\n'));
}

// One folder for the whole process, made at the first call and removed with its contents when the
// static is destroyed at exit.
inline QString scratchFolder() {
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/korvane-bench-completion-XXXXXX"));
    return dir.path();
}

// ---- Children that answer over a pipe ---------------------------------------------------------

inline const char* const jediServerScript = R"PY(
import json, sys
import jedi
print("ready", flush=True)
for line in sys.stdin:
    q = json.loads(line)
    names = [c.name for c in jedi.Script(q["source"], path=q["path"] or None).complete(q["line"], q["column"])]
    print(json.dumps(names), flush=True)
)PY";

// A question must fit on one line because the child reads line by line. Compact JSON adds no line
// breaks, and those inside the source are escaped.
inline QByteArray questionLine(const Question& q) {
    QJsonObject object{
        {"source", q.source}, {"line", qint64(q.line)}, {"column", qint64(q.column)}, {"path", q.path}};
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

// A child started with its pipes; `ready` is the time from the start to its "ready" line.
class ServerChild {
public:
    // Blocks until the child has given its first line, so the measured time includes whatever it
    // loads before that, such as the jedi import. If the start fails, ok() stays false and
    // readyMs() stays 0.
    ServerChild(const QString& program, const QStringList& arguments) {
        const Clock::time_point start = Clock::now();
        // The child's errors go to this process's stderr, so stdout carries nothing but answers.
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(program, arguments);
        if (!m_process.waitForStarted(30000))
            return;
        // "ready 12.5 3" gives ok() and the figures 12.5 and 3. When no line came, split still
        // returns one empty element, so first() is valid and ok() is false.
        const QList<QByteArray> line = readLine().trimmed().split(' ');
        m_ok = line.first() == "ready";
        m_readyMs = msSince(start);
        for (qsizetype i = 1; i < line.size(); ++i)
            m_readyFigures.append(line.at(i).toDouble());
    }
    // Closing the pipe ends the child's loop over stdin, so it can leave by itself; it is killed
    // only if it is still running after ten seconds.
    ~ServerChild() {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(10000)) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
    }
    bool ok() const { return m_ok; }
    double readyMs() const { return m_readyMs; }
    // The figures the child gave after "ready" on its ready line.
    const QList<double>& readyFigures() const { return m_readyFigures; }

    // The answer's names, and the time from writing the question to reading the answer.
    int ask(const Question& question, double* elapsedMs) {
        const Clock::time_point start = Clock::now();
        m_process.write(questionLine(question));
        m_process.waitForBytesWritten(30000);
        const QByteArray answer = readLine();
        *elapsedMs = msSince(start);
        // Parsed after the time is taken, so decoding the answer is not counted. An empty or
        // unreadable answer counts as 0 names.
        return int(QJsonDocument::fromJson(answer).array().size());
    }
    // The line the child answers to `line`.
    QByteArray exchange(const QByteArray& line) {
        m_process.write(line);
        m_process.waitForBytesWritten(30000);
        return readLine();
    }

private:
    // Returns one line with its newline, or nothing when the child ends or stays silent for 60
    // seconds. The limit starts again with each arrival of data, and a partial line stays buffered
    // until its end comes.
    QByteArray readLine() {
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(60000))
                return {};
        }
        return m_process.readLine();
    }

    QProcess m_process;
    bool m_ok = false;
    double m_readyMs = 0;
    QList<double> m_readyFigures;
};

inline std::unique_ptr<ServerChild> startJediChild() {
    // -u leaves Python's output unbuffered.
    return std::make_unique<ServerChild>(
        QStringLiteral("/usr/bin/python3"),
        QStringList{QStringLiteral("-u"), QStringLiteral("-c"), QString::fromUtf8(jediServerScript)});
}

// Starts this same executable again, so the program must answer --serve-runner with a "ready" line
// first.
inline std::unique_ptr<ServerChild> startRunnerChild() {
    return std::make_unique<ServerChild>(QCoreApplication::applicationFilePath(),
                                         QStringList{QStringLiteral("--serve-runner")});
}

// ---- The embedded interpreter in this process -------------------------------------------------

class NamingDelegate : public KVIgnoringCodeRunnerDelegate {
public:
    QString nameForCodeRunner(KVCodeRunner*) override { return QStringLiteral("COMPLETION"); }
};

// A runner whose interpreter has started and whose jedi preload has run.
inline std::unique_ptr<KVPythonInterpreterRunner> readyRunner(NamingDelegate& delegate) {
    auto runner = std::make_unique<KVPythonInterpreterRunner>(&delegate, QStringList{QStringLiteral("(Pdb)")},
                                                              QStringLiteral("COMPLETION"));
    (void)QTest::qWaitFor([&] { return runner->isReady(); }, 60000);
    // The empty job returns only once the runner's thread has got to it, behind the work queued
    // earlier.
    runner->thread()->performSync([] {});
    return runner;
}

// The first call pays for starting the interpreter; later calls get the same runner.
inline KVPythonInterpreterRunner& sharedRunner() {
    // Declared before the runner, which holds a pointer to it: statics are destroyed in reverse
    // order, so the delegate outlives the runner.
    static NamingDelegate delegate;
    static std::unique_ptr<KVPythonInterpreterRunner> runner = readyRunner(delegate);
    return *runner;
}

} // namespace completionbench
