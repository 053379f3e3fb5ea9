// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include <QDir>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

struct ToolRun {
    QString output;
    int exitCode = -1;
};

// Runs korvane-runner on a fixture with `input` as its standard input.
ToolRun runTool(const QStringList& arguments, const QByteArray& input)
{
    QProcess tool;
    tool.setWorkingDirectory(QStringLiteral(KORVANE_FIXTURES_DIR "/debug"));
    tool.start(QStringLiteral(KORVANE_BINARY_DIR "/tools/korvane-runner/korvane-runner"), arguments);
    EXPECT_TRUE(tool.waitForStarted(10000));
    tool.write(input);
    tool.closeWriteChannel();
    EXPECT_TRUE(tool.waitForFinished(30000));
    return {QString::fromUtf8(tool.readAllStandardOutput()), tool.exitCode()};
}

const QString script = QStringLiteral(KORVANE_FIXTURES_DIR "/debug/two_breaks.py");

} // namespace

TEST(KorvaneRunnerTool, TypedCommandsDriveADebugSession)
{
    const ToolRun run = runTool({"--debug", "--break", "two_breaks.py:4", "--break", "two_breaks.py:11",
                                 "/usr/bin/python3", "two_breaks.py"},
                                "n\nw\nc\n");
    const QString expected = "== sent: c\n> " + script + "(4)add()\r\n-> c = a + b\r\n(Pdb) \n"
                             "== sent: n\n> " + script + "(5)add()\r\n-> return c\r\n(Pdb) \n"
                             "== sent: w\n";
    EXPECT_TRUE(run.output.contains(expected)) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains("  " + script + "(9)<module>()\r\n-> y = add(x, 5)\r\n> " + script +
                                    "(5)add()\r\n-> return c\r\n(Pdb) \n== sent: c\ny is 15\r\n> " + script +
                                    "(11)<module>()"))
        << run.output.toStdString();
    EXPECT_TRUE(run.output.endsWith("== sent: q\n\nExit status: 0\n== succeeded\n")) << run.output.toStdString();
    EXPECT_EQ(run.exitCode, 0);
}

TEST(KorvaneRunnerTool, ConsoleModeShowsWhatTheWindowIsTold)
{
    const ToolRun run = runTool({"--console", "--debug", "--break", "two_breaks.py:4", "/usr/bin/python3", script}, "");
    EXPECT_TRUE(run.output.contains("== initial stop: " + script + ":3\n== sent: c\n== stop: " + script + ":4\n"))
        << run.output.toStdString();
    EXPECT_TRUE(run.output.contains("== stack (innermost first):\n   " + script + "(4)add()\n   " + script +
                                    "(9)<module>()\n"))
        << run.output.toStdString();
    EXPECT_TRUE(run.output.contains("== locals: a=10, b=5\n")) << run.output.toStdString();
    EXPECT_EQ(run.exitCode, 0);
}

TEST(KorvaneRunnerTool, RunWithoutTheDebuggerReportsItsFailure)
{
    const ToolRun run = runTool({"--console", "--env", "A=1", "/usr/bin/python3",
                                 QStringLiteral(KORVANE_FIXTURES_DIR "/debug/project/crash.py")},
                                "");
    EXPECT_TRUE(run.output.contains("starting\r\nTraceback (most recent call last):")) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains("== stop: " KORVANE_FIXTURES_DIR "/debug/project/crash.py:4\n"))
        << run.output.toStdString();
    EXPECT_TRUE(run.output.contains("Exit status: 1\n== failed: Python Runtime Error. (code 1)\n"))
        << run.output.toStdString();
    EXPECT_EQ(run.exitCode, 1);
}

TEST(KorvaneRunnerTool, LinesOnStandardInputAreTheProgramsInput)
{
    // A run without the debugger: the line goes to the program's input() as it is.
    const ToolRun run = runTool({"/usr/bin/python3", "ask_name.py"}, "Bob Smith\n");
    EXPECT_TRUE(run.output.contains("Hello Bob Smith\r\n")) << run.output.toStdString();
    EXPECT_TRUE(run.output.trimmed().endsWith("Exit status: 0\n== succeeded")) << run.output.toStdString();
    EXPECT_EQ(run.exitCode, 0);
}
