// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

namespace {

struct ToolRun {
    QString output;
    int exitCode = -1;
};

// Runs korvane-runner on a fixture with `input` as its standard input.
ToolRun runTool(const QStringList& arguments, const QByteArray& input) {
    QProcess tool;
    // Lets the tests name fixture scripts by their bare file names.
    tool.setWorkingDirectory(QStringLiteral(KORVANE_FIXTURES_DIR "/debug"));
    tool.start(QStringLiteral(KORVANE_BINARY_DIR "/tools/korvane-runner/korvane-runner"), arguments);
    EXPECT_TRUE(tool.waitForStarted(10000));
    tool.write(input);
    // Without this the tool would keep waiting for more lines. The bytes written above are still
    // delivered before the end of input.
    tool.closeWriteChannel();
    EXPECT_TRUE(tool.waitForFinished(30000));
    // Read only after the tool has finished, so the text is complete. Standard error is not part
    // of it.
    return {QString::fromUtf8(tool.readAllStandardOutput()), tool.exitCode()};
}

// Absolute, because the debugger reports its stops by full path even when the script was given as
// "two_breaks.py".
const QString script = QStringLiteral(KORVANE_FIXTURES_DIR "/debug/two_breaks.py");

} // namespace

TEST(KorvaneRunnerTool, TypedCommandsDriveADebugSession) {
    const ToolRun run = runTool({"--debug", "--break", "two_breaks.py:4", "--break", "two_breaks.py:11",
                                 "/usr/bin/python3", "two_breaks.py"},
                                "c\nn\nw\nc\n");
    // The tool ends its own "==" lines with a bare line feed, while text from the terminal has a
    // carriage return as well. Mixing them up here breaks the match.
    const QString expected = "== sent: c\n> " + script +
                             "(4)add()\r\n-> c = a + b\r\n(Pdb) \n"
                             "== sent: n\n> " +
                             script +
                             "(5)add()\r\n-> return c\r\n(Pdb) \n"
                             "== sent: w\n";
    EXPECT_TRUE(run.output.contains(expected)) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains("  " + script + "(9)<module>()\r\n-> y = add(x, 5)\r\n> " + script +
                                    "(5)add()\r\n-> return c\r\n(Pdb) \n== sent: c\ny is 15\r\n> " + script +
                                    "(11)<module>()"))
        << run.output.toStdString();
    // The end of standard input ends the debugger's: it quits.
    EXPECT_TRUE(run.output.endsWith("(Pdb) \n== end of input\n\r\n\nExit status: 0\n== succeeded\n"))
        << run.output.toStdString();
    EXPECT_EQ(run.exitCode, 0);
}

TEST(KorvaneRunnerTool, ConsoleModeShowsWhatTheWindowIsTold) {
    const ToolRun run =
        runTool({"--console", "--debug", "--break", "two_breaks.py:4", "/usr/bin/python3", script}, "");
    // Nothing is typed in this run: the "c" that leaves the first stop comes from the tool.
    EXPECT_TRUE(
        run.output.contains("== initial stop: " + script + ":3\n== sent: c\n== stop: " + script + ":4\n"))
        << run.output.toStdString();
    // The caller comes last here, the reverse of the debugger's "w", which puts the innermost
    // frame at the end.
    EXPECT_TRUE(run.output.contains("== stack (innermost first):\n   " + script + "(4)add()\n   " + script +
                                    "(9)<module>()\n"))
        << run.output.toStdString();
    EXPECT_TRUE(run.output.contains("== locals: a=10, b=5\n")) << run.output.toStdString();
    EXPECT_EQ(run.exitCode, 0);
}

TEST(KorvaneRunnerTool, RunWithoutTheDebuggerReportsItsFailure) {
    const ToolRun run = runTool({"--console", "--env", "A=1", "/usr/bin/python3",
                                 QStringLiteral(KORVANE_FIXTURES_DIR "/debug/project/crash.py")},
                                "");
    // The traceback goes to the script's standard error, yet it arrives in the tool's standard
    // output together with the printed text.
    EXPECT_TRUE(run.output.contains("starting\r\nTraceback (most recent call last):"))
        << run.output.toStdString();
    // No debugger runs here, and still the line of the crash is reported in the same form as a
    // debugger's stop.
    EXPECT_TRUE(run.output.contains("== stop: " KORVANE_FIXTURES_DIR "/debug/project/crash.py:4\n"))
        << run.output.toStdString();
    EXPECT_TRUE(run.output.contains("Exit status: 1\n== failed: Python Runtime Error. (code 1)\n"))
        << run.output.toStdString();
    EXPECT_EQ(run.exitCode, 1);
}

TEST(KorvaneRunnerTool, LinesOnStandardInputAreTheProgramsInput) {
    // A run without the debugger: the line goes to the program's input() as it is.
    const ToolRun run = runTool({"/usr/bin/python3", "ask_name.py"}, "Bob Smith\n");
    EXPECT_TRUE(run.output.contains("Hello Bob Smith\r\n")) << run.output.toStdString();
    EXPECT_TRUE(run.output.trimmed().endsWith("Exit status: 0\n== succeeded")) << run.output.toStdString();
    EXPECT_EQ(run.exitCode, 0);
}

TEST(KorvaneRunnerTool, OnlyTheUsersOwnLinesAreSentAndADebugRunEndsWithItsScript) {
    struct Case {
        const char* name;
        QStringList arguments;
        QByteArray input;
        QStringList expected; // in this order
        QStringList absent;
    };
    const QString askName = QStringLiteral(KORVANE_FIXTURES_DIR "/debug/ask_name.py");
    // "== sent:" marks a command for the debugger and "== input:" a line for the program, so the
    // labels show where each typed line went.
    const Case cases[] = {
        // The user's "c" continues; input() gets the user's next line, never a "c" of the tool's,
        // and the run ends with the script instead of the debugger starting it again.
        {"debug run",
         {"--debug", "/usr/bin/python3", "ask_name.py"},
         "c\nAnn Lee\n",
         {"(Pdb) \n== sent: c\nName?", "== input: Ann Lee\nHello Ann Lee\r\n", "== sent: q\n",
          "\nExit status: 0\n== succeeded\n"},
         {"NameError", "== input: c", "== end of input"}},
        // What the window does: its own "c" passes the first stop, the user's line answers.
        {"console",
         {"--console", "--debug", "/usr/bin/python3", askName},
         "Ann Lee\n",
         {"== initial stop: " + askName + ":3\n== sent: c\nName?", "== input: Ann Lee\nHello Ann Lee",
          "== sent: q\n", "Exit status: 0\n== succeeded\n"},
         {"NameError", "== stop: "}},
        // Input that has ended is the end of the program's input: input() raises EOFError.
        {"no input",
         {"/usr/bin/python3", "ask_name.py"},
         "",
         {"== end of input\n", "EOFError", "Exit status: 1\n== failed: Python Runtime Error. (code 1)\n"},
         {"== sent: "}},
    };
    for (const Case& c : cases) {
        const ToolRun run = runTool(c.arguments, c.input);
        qsizetype at = 0;
        for (const QString& part : c.expected) {
            // Each part is looked for behind the one before it, which checks the order and not
            // just the presence.
            const qsizetype found = run.output.indexOf(part, at);
            EXPECT_GE(found, 0) << c.name << ": " << part.toStdString() << "\n" << run.output.toStdString();
            // A missing part leaves the position as it was, so the remaining parts are still
            // checked and reported.
            at = found < 0 ? at : found + part.size();
        }
        for (const QString& part : c.absent)
            EXPECT_FALSE(run.output.contains(part)) << c.name << ": " << part.toStdString() << "\n"
                                                    << run.output.toStdString();
    }
}

TEST(KorvaneRunnerTool, QuestionsAfterTheInputHasEndedNeverStopAPlainRun) {
    // Far more output than one piece holds, so many pieces end with a question mark.
    QTemporaryDir dir;
    QFile script(dir.filePath("questions.py"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // Each line is five digits, a question mark and the terminal's two line end characters, so
    // 30000 lines make 240000 characters.
    script.write("for i in range(30000):\n    print(f'{i:05d}?')\nprint('done')\n");
    script.close();
    const ToolRun run = runTool({"/usr/bin/python3", script.fileName()}, "");
    // Only the tail is shown on failure, as the whole output would bury the message.
    EXPECT_TRUE(run.output.contains("29999?\r\ndone\r\n")) << run.output.right(2000).toStdString();
    EXPECT_TRUE(run.output.endsWith("Exit status: 0\n== succeeded\n"))
        << run.output.right(2000).toStdString();
    // A question mark at the end of a piece must not be taken for a prompt that needs a command.
    EXPECT_FALSE(run.output.contains("== sent: ")) << run.output.right(2000).toStdString();
    EXPECT_EQ(run.exitCode, 0);
}

TEST(KorvaneRunnerTool, ARunTheUserStopsIsReportedAsStopped) {
    QTemporaryDir dir;
    QFile script(dir.filePath("loop.py"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("print('looping', flush=True)\nwhile True:\n    pass\n");
    script.close();
    for (const bool debug : {false, true}) {
        // Started by hand instead of through runTool, because the signal has to arrive while the
        // tool runs. Its standard input stays open, so an end of input cannot be what ends the
        // run.
        QProcess tool;
        tool.setWorkingDirectory(QStringLiteral(KORVANE_FIXTURES_DIR "/debug"));
        const QStringList arguments =
            debug ? QStringList{"--console", "--debug", "/usr/bin/python3", "endless_with_child.py"}
                  : QStringList{"/usr/bin/python3", script.fileName()};
        tool.start(QStringLiteral(KORVANE_BINARY_DIR "/tools/korvane-runner/korvane-runner"), arguments);
        ASSERT_TRUE(tool.waitForStarted(10000));
        QByteArray output;
        // Shows that the script has been set going, so that the signal does not hit a tool that is
        // still starting: under the debugger the "c" that leaves the first stop, otherwise the
        // script's own first line.
        const QByteArray running = debug ? "== sent: c\n" : "looping";
        // Ends when the marker has come, when the tool exits or after 30 seconds without new
        // output; the check below tells these apart.
        while (!output.contains(running) && tool.waitForReadyRead(30000))
            output += tool.readAllStandardOutput();
        ASSERT_TRUE(output.contains(running)) << output.toStdString();
        tool.terminate(); // SIGTERM, as Ctrl+C's SIGINT
        ASSERT_TRUE(tool.waitForFinished(30000));
        // The closing report is written after the signal, so what came since the last read has to
        // be added.
        output += tool.readAllStandardOutput();
        EXPECT_TRUE(output.endsWith("== stopped\n")) << output.toStdString();
        EXPECT_FALSE(output.contains("== failed")) << output.toStdString();
        // Follows the shell's custom for a program ended by a signal: 128 + 15 = 143.
        EXPECT_EQ(tool.exitCode(), 128 + SIGTERM);
    }
}
