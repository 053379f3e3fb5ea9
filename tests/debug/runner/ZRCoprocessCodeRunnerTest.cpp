// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "RunnerProbe.h"

#include "debug/runner/ZRCoprocessCodeRunner.h"
#include "debug/runner/ZRDebuggerCommands.h"
#include "platform/MainQueue.h"
#include "tests/harness/MainQueueTurns.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>

namespace {

const QString python = QStringLiteral("/usr/bin/python3");
const QString pdbPrompt = QStringLiteral("(Pdb) ");

QString fixture(const QString& name) {
    return QStringLiteral(KORVANE_FIXTURES_DIR "/debug/") + name;
}

// A script named main.py in `dir` holding `source`; its path.
QString writeScript(const QTemporaryDir& dir, const QByteArray& source) {
    QFile file(dir.filePath(QStringLiteral("main.py")));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(source);
    return file.fileName();
}

QVariantMap breakpoint(const QString& file, int line, bool enabled = true) {
    return {{"type", 0}, {"file", file}, {"name", QString()}, {"lineNumber", line}, {"enabled", enabled}};
}

void writeFile(const QString& path, const QByteArray& text) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// One run of a runner with its probe.
struct Session {
    RunnerProbe probe;
    std::unique_ptr<ZRCoprocessCodeRunner> runner;

    explicit Session(const QStringList& prompts = {QStringLiteral("(Pdb)")})
        : runner(std::make_unique<ZRCoprocessCodeRunner>(&probe, prompts, QString())) {}
    void start(const QStringList& argv, const QString& folder, bool pausing,
               const std::optional<QVariantList>& breakpoints = std::nullopt,
               const QMap<QString, QString>& env = {}) {
        runner->runInWorkingDirectoryExePathEnvBreakpointsEnabledBreakpointsIdentifier(
            argv, folder, argv.value(0), env, pausing, breakpoints, QStringLiteral("window-1"));
    }
    void send(const QString& command) {
        runner->performCommandIdentifier(command, QStringLiteral("window-1"));
    }
    // Sends a command and waits for the next prompt; the answer.
    QString ask(const QString& command, const QString& prompt = QStringLiteral("(Pdb) ")) {
        const int before = probe.prompts(prompt);
        const qsizetype first = probe.messages.size();
        send(command);
        if (!RunnerProbe::waitFor([&] { return probe.prompts(prompt) > before || probe.ended(); }))
            return QStringLiteral("<no answer>");
        return probe.messages.mid(first).join(QString());
    }
};

} // namespace

TEST(ZRCoprocessCodeRunner, RunWithoutPausingDeliversHeldOutputThenTheEnd) {
    struct Case {
        const char* code;
        QStringList messages;
        int succeeded;
        int failed;
    };
    const Case cases[] = {
        {"print('a'); print('b'); print('c')", {"a\r\nb\r\nc\r\n", "\nExit status: 0\n"}, 1, 0},
        {"print('bye'); exit(3)", {"bye\r\n", "\nExit status: 3\n"}, 0, 1},
        // A child ended by a signal: the signal's number, negated, and its name.
        {"import os; os.kill(os.getpid(), 9)", {"\nExit status: -9 (Killed)\n"}, 0, 1},
        {"import os, resource; resource.setrlimit(resource.RLIMIT_CORE, (0, 0)); os.kill(os.getpid(), 11)",
         {"\nExit status: -11 (Segmentation fault)\n"},
         0,
         1},
        {"import os, signal; signal.signal(signal.SIGINT, signal.SIG_DFL); os.kill(os.getpid(), 2)",
         {"\nExit status: -2 (Interrupt)\n"},
         0,
         1},
        {"import sys; sys.stdout.write('50%\\b\\b\\b100%\\n')", {"100%\r\n", "\nExit status: 0\n"}, 1, 0},
        {"import os, time; os.write(1, b'\\xc3'); time.sleep(0.05); os.write(1, b'\\xa9!\\xff\\n')",
         {QString::fromUtf8("\xc3\xa9!\xef\xbf\xbd\r\n"), "\nExit status: 0\n"},
         1,
         0},
        // A bad byte at the end of one write takes nothing of the next one with it.
        {"import os, time; os.write(1, b'\\xe9'); time.sleep(0.05); os.write(1, b'!\\n')",
         {QString::fromUtf8("\xef\xbf\xbd!\r\n"), "\nExit status: 0\n"},
         1,
         0},
        // A character the output ends in the middle of shows as the replacement character.
        {"import os; os.write(1, b'cut: \\xe2\\x82')",
         {QString::fromUtf8("cut: \xe2\x82"), "\nExit status: 0\n"},
         1,
         0},
        // Terminal control sequences are not shown, even when written in two parts.
        {"print('\\033[1;31mred\\033[0m plain \\033[2K\\033(Bdone')",
         {"red plain done\r\n", "\nExit status: 0\n"},
         1,
         0},
        {"import sys; sys.stdout.write('\\033]0;title\\007after \\033]2;t\\033\\\\x\\n')",
         {"after x\r\n", "\nExit status: 0\n"},
         1,
         0},
        {"import os, time; os.write(1, b'\\x1b['); time.sleep(0.05); os.write(1, b'32mgreen\\n')",
         {"green\r\n", "\nExit status: 0\n"},
         1,
         0},
    };
    for (const Case& c : cases) {
        Session session;
        session.start({python, "-c", c.code}, QDir::tempPath(), false);
        ASSERT_TRUE(RunnerProbe::waitFor([&] { return session.probe.ended(); })) << c.code;
        EXPECT_EQ(session.probe.messages, c.messages) << c.code;
        EXPECT_EQ(session.probe.succeeded, c.succeeded) << c.code;
        EXPECT_EQ(session.probe.failed, c.failed) << c.code;
        for (const QString& identifier : session.probe.identifiers)
            EXPECT_EQ(identifier, "window-1");
        if (c.failed) {
            EXPECT_EQ(session.probe.lastError.domain, "Python Runtime Error.");
            EXPECT_EQ(session.probe.lastError.code, 1);
        }
    }
}

TEST(ZRCoprocessCodeRunner, StartFailuresEndTheRunWithTheirMessages) {
    QTemporaryDir dir;
    struct Case {
        QStringList argv;
        QString folder;
        QString firstMessage;
        QString exitLine;
    };
    const Case cases[] = {
        {{}, dir.path(), "nothing was run: no interpreter or program is set\n", "\nExit status: -1\n"},
        {{QString()},
         dir.path(),
         "nothing was run: no interpreter or program is set\n",
         "\nExit status: -1\n"},
        {{dir.path() + "/python"},
         dir.path(),
         "error while execing : `" + dir.path() + "/python`\r\nNo such file or directory\r\n",
         "\nExit status: 127\n"},
        {{python},
         dir.path() + "/gone",
         "could not cd to working directory : `" + dir.path() + "/gone`\r\nNo such file or directory\r\n",
         "\nExit status: 127\n"},
    };
    for (const Case& c : cases) {
        Session session;
        session.start(c.argv, c.folder, true, QVariantList{breakpoint("main.py", 1)});
        ASSERT_TRUE(RunnerProbe::waitFor([&] { return session.probe.ended(); }));
        EXPECT_EQ(session.probe.messages.first(), c.firstMessage);
        EXPECT_EQ(session.probe.messages.last(), c.exitLine);
        EXPECT_EQ(session.probe.failed, 1);
        EXPECT_EQ(session.runner->childPid() > 0, !c.argv.value(0).isEmpty());
    }
}

TEST(ZRCoprocessCodeRunner, DebugRunSetsBreakpointsSilentlyAndStopsThere) {
    Session session;
    const QString script = fixture("two_breaks.py");
    session.start(
        {python, "-m", "pdb", script}, QFileInfo(script).path(), true,
        QVariantList{breakpoint("two_breaks.py", 4), breakpoint(script, 11), breakpoint(script, 8, false)});
    ASSERT_TRUE(RunnerProbe::waitFor([&] { return session.probe.prompts() == 1; }));
    // The first delivered piece is the debugger's stop before the first line; nothing of the
    // breakpoint sequence reaches the delegate.
    EXPECT_EQ(session.probe.all(), "> " + script + "(3)<module>()\r\n-> def add(a, b):\r\n(Pdb) ");

    EXPECT_EQ(session.ask("c"), "> " + script + "(4)add()\r\n-> c = a + b\r\n(Pdb) ");
    EXPECT_EQ(session.ask("n"), "> " + script + "(5)add()\r\n-> return c\r\n(Pdb) ");
    const QString listing = session.ask("b");
    EXPECT_EQ(listing.count(QRegularExpression("breakpoint +keep yes +at ")), 2) << listing.toStdString();
    EXPECT_TRUE(listing.contains(script + ":4")) << listing.toStdString();
    EXPECT_TRUE(listing.contains(script + ":11")) << listing.toStdString();
    EXPECT_EQ(session.ask("c"), "y is 15\r\n> " + script + "(11)<module>()\r\n-> z = add(y, 1)\r\n(Pdb) ");

    // The variables of an outer frame: up, print, down, and nothing repeated after it.
    session.ask("c"); // into add() again
    const QString locals = session.ask(ZRDebuggerCommands::localVariablesCommand(1));
    EXPECT_TRUE(locals.contains("___START___")) << locals.toStdString();
    EXPECT_TRUE(locals.contains("___SEP___x=10___SEP___y=15___END___")) << locals.toStdString();
    EXPECT_FALSE(locals.contains("***")) << locals.toStdString();
    EXPECT_TRUE(session.ask("p a").startsWith("15\r\n")); // back in the innermost frame

    session.send("q");
    ASSERT_TRUE(RunnerProbe::waitFor([&] { return session.probe.ended(); }));
    EXPECT_EQ(session.probe.messages.last(), "\nExit status: 0\n");
    EXPECT_EQ(session.probe.succeeded, 1);
}

TEST(ZRCoprocessCodeRunner, UnsafeBreakpointPathsAreNeverSent) {
    QTemporaryDir dir;
    writeFile(dir.path() + "/main.py", "print('one')\nprint('two')\nprint('three')\n");
    const QString evil = "print('INJECTED')";
    Session session;
    session.start({python, "-m", "pdb", dir.path() + "/main.py"}, dir.path(), true,
                  QVariantList{breakpoint("main.py\n" + evil, 1),
                               breakpoint("main.py:1;;" + evil + ";;b main.py", 2),
                               breakpoint("main.py:1, " + evil + " or True#", 2),
                               breakpoint("main.py\r" + evil, 1), breakpoint("main.py", 3)});
    ASSERT_TRUE(RunnerProbe::waitFor([&] { return session.probe.prompts() == 1; }));
    const QString listing = session.ask("b");
    EXPECT_EQ(listing.count(QRegularExpression("breakpoint +keep yes +at ")), 1) << listing.toStdString();
    EXPECT_TRUE(listing.contains(dir.path() + "/main.py:3"));
    EXPECT_TRUE(session.ask("c").contains("(3)<module>()"));
    EXPECT_FALSE(session.probe.all().contains("INJECTED"));
    session.runner->stop(QStringLiteral("window-1"));
    ASSERT_TRUE(RunnerProbe::waitFor([&] { return session.probe.ended(); }));
}

TEST(ZRCoprocessCodeRunner, SymlinkedSourceFolderGetsItsStopsUnderTheProjectPath) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir().mkpath(dir.path() + "/real/src"));
    writeFile(dir.path() + "/real/src/main.py", "a = 1\nb = 2\nc = 3\n");
    ASSERT_TRUE(QFile::link(dir.path() + "/real", dir.path() + "/project"));
    const QString folder = dir.path() + "/project/src/";
    Session session;
    session.start({python, "-m", "pdb", folder + "main.py"}, folder, true,
                  QVariantList{breakpoint("main.py", 2)});
    ASSERT_TRUE(RunnerProbe::waitFor([&] { return session.probe.prompts() == 1; }));
    EXPECT_EQ(session.probe.all(), "> " + folder + "main.py(1)<module>()\r\n-> a = 1\r\n(Pdb) ");
    EXPECT_EQ(session.ask("c"), "> " + folder + "main.py(2)<module>()\r\n-> b = 2\r\n(Pdb) ");
    session.runner->stop(QStringLiteral("window-1"));
    ASSERT_TRUE(RunnerProbe::waitFor([&] { return session.probe.ended(); }));
}

TEST(ZRCoprocessCodeRunner, LongCommandIsNotEchoed) {
    Session session;
    session.start({python, "-m", "pdb", fixture("two_breaks.py")}, QDir::tempPath(), true, QVariantList{});
    ASSERT_TRUE(RunnerProbe::waitFor([&] { return session.probe.prompts() == 1; }));
    QString command = "p 1";
    while (command.size() < 150)
        command += "+1";
    ASSERT_GE(command.size(), 150);
    EXPECT_EQ(session.ask(command), QString::number((command.size() - 1) / 2) + "\r\n(Pdb) ");
    session.runner->stop(QString());
    ASSERT_TRUE(RunnerProbe::waitFor([&] { return session.probe.ended(); }));
}

TEST(ZRCoprocessCodeRunner, ProgramQuestionsPauseOnlyWhenTheChildWaits) {
    {
        // Fifty "N?" written one after another never count as prompts: the run ends alone.
        Session session;
        session.start({python, fixture("question_marks.py")}, QDir::tempPath(), true);
        ASSERT_TRUE(RunnerProbe::waitFor([&] { return session.probe.ended(); }));
        EXPECT_TRUE(session.probe.all().contains("48?49?end\r\n"));
        EXPECT_EQ(session.probe.succeeded, 1);
    }
    {
        // A real question waits for its answer.
        Session session;
        session.start({python, fixture("ask_name.py")}, QDir::tempPath(), true);
        ASSERT_TRUE(RunnerProbe::waitFor([&] { return session.probe.all().endsWith("Name?"); }));
        session.send("bob");
        ASSERT_TRUE(RunnerProbe::waitFor([&] { return session.probe.ended(); }));
        EXPECT_EQ(session.probe.all(), "Name?Hello bob\r\n\nExit status: 0\n");
    }
}

TEST(ZRCoprocessCodeRunner, EchoOfATerminalThatEchoesIsRemoved) {
    // The program turns echo back on and reads without a line editor: the terminal sends the
    // answer back before the program's own output.
    const char* code =
        "import sys, termios\n"
        "a = termios.tcgetattr(0); a[3] |= termios.ECHO; termios.tcsetattr(0, termios.TCSANOW, a)\n"
        "sys.stdout.write('Name?'); sys.stdout.flush()\n"
        "print('got', sys.stdin.readline().strip())\n";
    Session session;
    session.start({python, "-c", code}, QDir::tempPath(), true);
    ASSERT_TRUE(RunnerProbe::waitFor([&] { return session.probe.all().endsWith("Name?"); }));
    session.send("bob");
    ASSERT_TRUE(RunnerProbe::waitFor([&] { return session.probe.ended(); }));
    EXPECT_EQ(session.probe.all(), "Name?\r\ngot bob\r\n\nExit status: 0\n");
}

TEST(ZRCoprocessCodeRunner, AScriptThatEndsWhileItWaitsAtAPromptEndsTheRunWithItsLastOutput) {
    // Another thread of the script ends it once the test has seen the prompt, while the
    // debugger's or the program's prompt waits for an answer that never comes.
    const QByteArray source = "import os, sys, threading, time\n"
                              "def ender():\n"
                              "    while not os.path.exists(sys.argv[1]):\n"
                              "        time.sleep(0.01)\n"
                              "    print('ended by a thread', end='', flush=True)\n"
                              "    os._exit(7)\n"
                              "threading.Thread(target=ender, daemon=True).start()\n"
                              "x = input('Who? ') if len(sys.argv) > 2 else 1\n";
    struct Case {
        QStringList extraArguments;
        QVariantList breakpoints;
        QString prompt;
    };
    const Case cases[] = {
        {{}, {breakpoint("main.py", 8)}, pdbPrompt},
        {{"ask"}, {}, QStringLiteral("Who? ")},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        const QString script = writeScript(dir, source);
        const QString go = dir.filePath("go");
        Session session;
        session.start(QStringList{python, "-m", "pdb", script, go} + c.extraArguments, dir.path(), true,
                      c.breakpoints);
        ASSERT_TRUE(RunnerProbe::waitFor([&] { return session.probe.prompts() == 1; }));
        session.send("c");
        ASSERT_TRUE(RunnerProbe::waitFor([&] {
            return session.probe.prompts(c.prompt) == 1 + (c.prompt == pdbPrompt);
        })) << session.probe.all().toStdString();
        writeFile(go, "");
        ASSERT_TRUE(RunnerProbe::waitFor([&] { return session.probe.ended(); })) << c.prompt.toStdString();
        EXPECT_TRUE(session.probe.all().contains("ended by a thread")) << session.probe.all().toStdString();
        EXPECT_EQ(session.probe.messages.last(), "\nExit status: 7\n");
        EXPECT_EQ(session.probe.failed, 1);
    }
}

TEST(ZRCoprocessCodeRunner, DebuggerThatNeverPromptsStillEndsOnce) {
    QTemporaryDir dir;
    Session session;
    session.start({python, "-m", "pdb", dir.path() + "/missing.py"}, dir.path(), true,
                  QVariantList{breakpoint("missing.py", 1)});
    ASSERT_TRUE(RunnerProbe::waitFor([&] { return session.probe.ended(); }));
    EXPECT_EQ(session.probe.messages,
              (QStringList{"Error: " + dir.path() + "/missing.py does not exist\r\n", "\nExit status: 1\n"}));
    EXPECT_EQ(session.probe.failed, 1);
}

TEST(ZRCoprocessCodeRunner, BreakpointsChangedAtAPromptTakeEffectSilently) {
    Session session;
    const QString script = fixture("two_breaks.py");
    session.start({python, "-m", "pdb", script}, QFileInfo(script).path(), true,
                  QVariantList{breakpoint(script, 4)});
    ASSERT_TRUE(RunnerProbe::waitFor([&] { return session.probe.prompts() == 1; }));
    session.runner->setAllBreakpointsIdentifier(QVariantList{breakpoint("two_breaks.py", 11)}, QString());
    // The change is carried out before the next command; none of its answers is shown: all
    // that arrives is the script's line and the stop (in one piece or two, as the terminal
    // hands them over).
    EXPECT_EQ(session.ask("c"), "y is 15\r\n> " + script + "(11)<module>()\r\n-> z = add(y, 1)\r\n(Pdb) ");
    session.runner->clearAllBreakpoints(QString());
    // No breakpoint is left: the script runs to its end, and the runner asks to quit rather
    // than show the debugger's restart.
    EXPECT_TRUE(session.ask("c").startsWith("z is 16\r\n> "));
    // The request may follow the prompt it answers: waited for, not looked at once.
    ASSERT_TRUE(RunnerProbe::waitFor([&] { return session.probe.wantsQuit == 1; }))
        << qPrintable(session.probe.all());
    EXPECT_FALSE(session.probe.all().contains("will be restarted"));
    session.runner->stop(QString());
    ASSERT_TRUE(RunnerProbe::waitFor([&] { return session.probe.ended(); }));
}

TEST(ZRCoprocessCodeRunner, TheDebuggersRestartNoticesAreRemovedWithTheirLineEnds) {
    const struct {
        const char* output;
        const char* shown;
    } cases[] = {
        {"The program finished and will be restarted\r\n", ""},
        {"total 3\r\nThe program finished and will be restarted\r\n> /p/main.py(1)<module>()\r\n",
         "total 3\r\n> /p/main.py(1)<module>()\r\n"},
        {"Post mortem debugger finished. The /p/my crash.py will be restarted\r\n(Pdb) ", "(Pdb) "},
        // A piece that ends where the terminal paused before the line end.
        {"The program finished and will be restarted", ""},
        // Output the program left without a line end stays.
        {"tailThe program finished and will be restarted\r\n", "tail"},
        // The program's own words that are not the notice stay.
        {"nothing will be restarted here\r\n", "nothing will be restarted here\r\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZRDebuggerConversation::withoutRestartNotices(QString::fromUtf8(c.output)),
                  QString::fromUtf8(c.shown))
            << c.output;
}

TEST(ZRCoprocessCodeRunner, ReplAnswersAtItsPrompts) {
    Session session({">>>", "..."});
    session.start({python}, QDir::tempPath(), true);
    ASSERT_TRUE(RunnerProbe::waitFor([&] { return session.probe.prompts(">>> ") == 1; }));
    EXPECT_EQ(session.ask("1+1", ">>> "), "2\r\n>>> ");
    EXPECT_EQ(session.ask("def f():", "... "), "... ");
    session.send("  return 'it''s'");
    EXPECT_EQ(session.ask("", ">>> "), "... >>> ");
    EXPECT_EQ(session.ask("f()", ">>> "), "'its'\r\n>>> ");
    session.send("exit(4)");
    ASSERT_TRUE(RunnerProbe::waitFor([&] { return session.probe.ended(); }));
    EXPECT_EQ(session.probe.messages.last(), "\nExit status: 4\n");
}

TEST(ZRCoprocessCodeRunner, HelpPrintsItsTextInsteadOfWaitingInAPager) {
    // PATH lets the interpreter find a pager if it goes looking for one.
    Session session({">>>", "..."});
    session.start({python}, QDir::tempPath(), true, std::nullopt, {{"PATH", "/usr/bin:/bin"}});
    ASSERT_TRUE(RunnerProbe::waitFor([&] { return session.probe.prompts(">>> ") == 1; }));
    EXPECT_TRUE(session.ask("help(len)", ">>> ").contains("Return the number of items in a container."));
    EXPECT_EQ(session.ask("import os; os.environ['TERM']", ">>> "), "'dumb'\r\n>>> ");
    session.runner->stop(QString());
    ASSERT_TRUE(RunnerProbe::waitFor([&] { return session.probe.ended(); }));

    // A terminal type the run asks for is kept.
    Session own({">>>", "..."});
    own.start({python}, QDir::tempPath(), true, std::nullopt, {{"TERM", "xterm"}});
    ASSERT_TRUE(RunnerProbe::waitFor([&] { return own.probe.prompts(">>> ") == 1; }));
    EXPECT_EQ(own.ask("import os; os.environ['TERM']", ">>> "), "'xterm'\r\n>>> ");
    own.runner->stop(QString());
    ASSERT_TRUE(RunnerProbe::waitFor([&] { return own.probe.ended(); }));
}

TEST(ZRCoprocessCodeRunner, StopEndsAnEndlessLoopAndTheProgramsItStarted) {
    for (const bool debug : {false, true}) {
        Session session;
        QStringList argv{python};
        if (debug)
            argv << "-m"
                 << "pdb";
        argv << fixture("endless_with_child.py");
        session.start(argv, QDir::tempPath(), debug, debug ? std::optional(QVariantList{}) : std::nullopt);
        if (debug) {
            ASSERT_TRUE(RunnerProbe::waitFor([&] { return session.probe.prompts() == 1; }));
            session.send("c");
        }
        // Without the debugger the output is held until the end, so the helper is found among
        // the child's process group instead.
        ASSERT_TRUE(RunnerProbe::waitFor([&] { return session.runner->childPid() > 0; }));
        const pid_t child = session.runner->childPid();
        pid_t helper = 0;
        ASSERT_TRUE(RunnerProbe::waitFor([&] {
            for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
                bool number = false;
                const pid_t pid = entry.toInt(&number);
                if (!number || pid == child)
                    continue;
                QFile stat("/proc/" + entry + "/stat");
                if (!stat.open(QIODevice::ReadOnly))
                    continue;
                const QList<QByteArray> fields = stat.readAll().split(')').value(1).trimmed().split(' ');
                if (fields.value(2).toInt() == child && fields.value(0) != "Z") // same process group
                    helper = pid;
            }
            return helper > 0;
        })) << "debug "
            << debug << " child " << child << session.probe.all().toStdString();
        session.runner->stop(QStringLiteral("window-1"));
        ASSERT_TRUE(RunnerProbe::waitFor([&] { return session.probe.ended(); }));
        EXPECT_EQ(session.probe.messages.last(), "\nExit status: -9 (Killed)\n");
        EXPECT_EQ(session.probe.failed, 1);
        EXPECT_TRUE(RunnerProbe::waitFor([&] {
            QFile stat("/proc/" + QString::number(helper) + "/stat");
            return !stat.open(QIODevice::ReadOnly) ||
                   stat.readAll().split(')').value(1).trimmed().startsWith('Z');
        })) << "helper "
            << helper << " still runs";
    }
}

TEST(ZRCoprocessCodeRunner, WorkThatCanGetNoPromptNeverBlocksTheEnd) {
    Session session;
    session.start({python, "-c", "print('done')"}, QDir::tempPath(), false);
    // Arrive while the run holds its output and no prompt can come.
    session.runner->setAllBreakpointsIdentifier(QVariantList{breakpoint("main.py", 1)}, QString());
    session.send("n");
    session.runner->clearAllBreakpoints(QString());
    ASSERT_TRUE(RunnerProbe::waitFor([&] { return session.probe.ended(); }));
    // After the end as well.
    session.send("c");
    session.runner->setAllBreakpointsIdentifier(std::nullopt, QString());
    session.runner->stop(QString());
    waitPastMainQueueJobsDueWithin(0.2);
    EXPECT_EQ(session.probe.messages, (QStringList{"done\r\n", "\nExit status: 0\n"}));
    EXPECT_EQ(session.probe.succeeded, 1);
}

TEST(ZRCoprocessCodeRunner, StopBeforeTheStartSignalsNothing) {
    Session session;
    session.runner->stop(QString());
    EXPECT_EQ(session.runner->childPid(), 0);
    session.start({python, "-c", "print('still runs')"}, QDir::tempPath(), false);
    ASSERT_TRUE(RunnerProbe::waitFor([&] { return session.probe.ended(); }));
    // A stop before the start also ends the run that follows at once, so nothing runs unseen.
    EXPECT_EQ(session.probe.failed + session.probe.succeeded, 1);
}

TEST(ZRCoprocessCodeRunner, LongOutputIsDeliveredInBoundedPieces) {
    Session session;
    session.start({python, "-c", "for i in range(20000): print('%08d' % i)"}, QDir::tempPath(), false);
    ASSERT_TRUE(RunnerProbe::waitFor([&] { return session.probe.ended(); }));
    QString expected;
    for (int i = 0; i < 20000; ++i)
        expected += QString::asprintf("%08d\r\n", i);
    const QStringList pieces = session.probe.messages.mid(0, session.probe.messages.size() - 1);
    EXPECT_GT(pieces.size(), 1);
    for (const QString& piece : pieces) {
        EXPECT_LE(piece.size(), ZRHeldOutput::heldOutputLimit);
        // Whole lines, or a part of one line that the terminal handed over before its line end
        // (the terminal writes a line and its line end separately; a busy machine may pause
        // between them): never lines and a part of the next.
        EXPECT_TRUE(piece.endsWith("\r\n") || !piece.contains('\n')) << qPrintable(piece.right(40));
    }
    EXPECT_EQ(pieces.join(QString()), expected);
}

TEST(ZRCoprocessCodeRunner, ClearedDelegateAndTearDownSilenceQueuedReports) {
    RunnerProbe probe;
    pid_t child = 0;
    {
        ZRCoprocessCodeRunner runner(&probe, {">>>"}, QString());
        runner.runInWorkingDirectoryExePathEnvBreakpointsEnabledBreakpointsIdentifier(
            {python}, QDir::tempPath(), python, {}, true, std::nullopt, QStringLiteral("w"));
        ASSERT_TRUE(RunnerProbe::waitFor([&] { return probe.prompts(">>> ") == 1; }));
        runner.performCommandIdentifier("print('late'); import time; time.sleep(1000)", QString());
        child = runner.childPid();
        runner.setDelegate(nullptr);
    } // the runner ends its child and joins both queues here
    waitPastMainQueueJobsDueWithin(0);
    EXPECT_EQ(probe.messages.size(), 1);
    EXPECT_FALSE(probe.ended());
    EXPECT_FALSE(QFile::exists("/proc/" + QString::number(child)));
}

TEST(ZRCoprocessCodeRunner, OutputShowsWhileTheProgramRunsAndItsInputGoesInAtOnce) {
    // A run without prompts: "A" arrives while the program still waits for its line, and the
    // line sent is exactly the program's input.
    Session session;
    session.start({python, "-c",
                   "import sys\nprint('A', flush=True)\nline = sys.stdin.readline()\nprint('B[' + "
                   "line.rstrip('\\n') + ']')"},
                  QDir::tempPath(), false);
    ASSERT_TRUE(RunnerProbe::waitFor([&] { return session.probe.all().contains("A\r\n"); }));
    EXPECT_FALSE(session.probe.ended());
    session.runner->sendInput(QStringLiteral("Bob (Pdb) Smith"));
    ASSERT_TRUE(RunnerProbe::waitFor([&] { return session.probe.ended(); }));
    EXPECT_EQ(session.probe.all(), "A\r\nB[Bob (Pdb) Smith]\r\n\nExit status: 0\n");
}

TEST(ZRCoprocessCodeRunner, OutputThatLooksLikeTheDebuggerIsNotAPrompt) {
    // The script prints the debugger's prompt itself while it runs: no command is sent into it,
    // and once the script has ended the runner asks to quit instead of starting it again.
    QTemporaryDir dir;
    const QString script = writeScript(dir, "import time\nprint('> /x/y.py(1)<module>()')\nprint('(Pdb) ', "
                                            "end='', flush=True)\ntime.sleep(0.3)\nprint('done')\n");
    Session session;
    session.start({python, "-m", "pdb", script}, dir.path(), true, QVariantList());
    ASSERT_TRUE(RunnerProbe::waitFor([&] { return session.probe.waitsAtPrompt == 1; }));
    session.send("c");
    ASSERT_TRUE(RunnerProbe::waitFor([&] { return session.probe.wantsQuit == 1; }));
    EXPECT_EQ(session.probe.waitsAtPrompt, 1);
    EXPECT_TRUE(session.probe.all().contains("(Pdb) done\r\n")) << qPrintable(session.probe.all());
    session.send("q");
    ASSERT_TRUE(RunnerProbe::waitFor([&] { return session.probe.ended(); }));
    EXPECT_TRUE(session.probe.all().endsWith("\nExit status: 0\n"));
    EXPECT_EQ(session.probe.succeeded, 1);
}

TEST(ZRCoprocessCodeRunner, ADebuggerRunEndsWithTheScriptsExitStatus) {
    QTemporaryDir dir;
    const QString script = writeScript(dir, "import sys\nprint('bye')\nsys.exit(3)\n");
    Session session;
    session.start({python, "-m", "pdb", script}, dir.path(), true, QVariantList());
    ASSERT_TRUE(RunnerProbe::waitFor([&] { return session.probe.waitsAtPrompt == 1; }));
    session.send("c");
    ASSERT_TRUE(RunnerProbe::waitFor([&] { return session.probe.wantsQuit == 1; }));
    session.send("q");
    ASSERT_TRUE(RunnerProbe::waitFor([&] { return session.probe.ended(); }));
    EXPECT_TRUE(session.probe.all().endsWith("\nExit status: 3\n")) << qPrintable(session.probe.all());
    EXPECT_EQ(session.probe.failed, 1);
}

TEST(ZRCoprocessCodeRunner, InterruptStopsABusyInterpreterCommand) {
    Session session({">>>", "..."});
    session.start({python}, QDir::tempPath(), true);
    ASSERT_TRUE(RunnerProbe::waitFor([&] { return session.probe.prompts(">>> ") == 1; }));
    session.runner->sendInput(QStringLiteral("exec(\"print('go', flush=True)\\nwhile True: pass\")"));
    ASSERT_TRUE(RunnerProbe::waitFor([&] { return session.probe.all().contains("go\r\n"); }));
    session.runner->interrupt();
    ASSERT_TRUE(RunnerProbe::waitFor([&] { return session.probe.prompts(">>> ") == 2; }));
    EXPECT_TRUE(session.probe.all().contains("KeyboardInterrupt")) << qPrintable(session.probe.all());
    EXPECT_EQ(session.ask("print(6 * 7)", ">>> "), "42\r\n>>> ");

    // Also while the command waits at its own question: what the interrupt makes it write
    // shows at once, and the next prompt takes the next command.
    session.runner->sendInput(QStringLiteral("input('answer? ')"));
    ASSERT_TRUE(RunnerProbe::waitFor([&] { return session.probe.all().endsWith("answer? "); }));
    session.runner->interrupt();
    ASSERT_TRUE(RunnerProbe::waitFor([&] { return session.probe.prompts(">>> ") == 4; }))
        << qPrintable(session.probe.all());
    EXPECT_EQ(session.probe.all().count("KeyboardInterrupt"), 2) << qPrintable(session.probe.all());
    EXPECT_EQ(session.ask("print(6 * 7)", ">>> "), "42\r\n>>> ");
    session.runner->stop(QString());
    ASSERT_TRUE(RunnerProbe::waitFor([&] { return session.probe.ended(); }));
}

TEST(ZRCoprocessCodeRunner, PromptsAreFoundAtTheEndAndInLines) {
    ZRCoprocessCodeRunner runner(nullptr, {">>>", "..."}, QStringLiteral("name"));
    EXPECT_TRUE(runner.isAtPrompt(u">>>"));
    EXPECT_TRUE(runner.isAtPrompt(QString(200000, QLatin1Char('x')) + QStringLiteral(">>>")));
    EXPECT_TRUE(runner.isAtPrompt(u"x\n..."));
    EXPECT_FALSE(runner.isAtPrompt(u">>> "));
    EXPECT_EQ(runner.rangeOfPromptInLine("a >>> b"), (platform::Range{2, 4}));
    EXPECT_EQ(runner.rangeOfPromptInLine("...  x"), (platform::Range{0, 4}));
    EXPECT_TRUE(runner.rangeOfPromptInLine("").isNotFound());
    EXPECT_TRUE(runner.rangeOfPromptInLine(">>>").isNotFound());
}

namespace {

// Whether the process runs (a zombie, or one gone, does not).
bool processRuns(pid_t pid) {
    QFile stat("/proc/" + QString::number(pid) + "/stat");
    return stat.open(QIODevice::ReadOnly) && !stat.readAll().split(')').value(1).trimmed().startsWith('Z');
}

// The number after `key` in the run's output, once it has been printed.
pid_t printedPid(const RunnerProbe& probe, const QString& key) {
    const QRegularExpressionMatch match =
        QRegularExpression(key + QStringLiteral(" (\\d+)")).match(probe.all());
    return match.hasMatch() ? pid_t(match.captured(1).toInt()) : 0;
}

} // namespace

TEST(ZRCoprocessCodeRunner, StopEndsEvenAProcessThatLeftTheSession) {
    // The grandchild leaves the terminal's session and process group, so only the run's
    // guard still knows it.
    QTemporaryDir dir;
    writeFile(dir.filePath("main.py"),
              "import subprocess\n"
              "p = subprocess.Popen(['/usr/bin/python3', '-c', 'import time\\nwhile True: time.sleep(1)'],"
              " start_new_session=True)\n"
              "print('away', p.pid, flush=True)\n"
              "while True:\n"
              "    pass\n");
    Session session;
    session.start({python, dir.filePath("main.py")}, dir.path(), false);
    ASSERT_TRUE(RunnerProbe::waitFor([&] { return printedPid(session.probe, "away") > 0; }))
        << qPrintable(session.probe.all());
    const pid_t away = printedPid(session.probe, "away");
    ASSERT_TRUE(processRuns(away));
    session.runner->stop(QString());
    ASSERT_TRUE(RunnerProbe::waitFor([&] { return session.probe.ended(); }));
    EXPECT_EQ(session.probe.messages.last(), "\nExit status: -9 (Killed)\n");
    EXPECT_TRUE(RunnerProbe::waitFor([&] { return !processRuns(away); })) << "pid " << away << " still runs";
}

TEST(ZRCoprocessCodeRunner, WhatTheScriptLeftRunningIsFollowedAndEndedWithTheRunner) {
    // The script starts a process that keeps the terminal open and goes on writing to it,
    // then ends: the run ends with the script's status and says what is left; what is left
    // still shows, and the runner's end (the next run, the window closing) ends it, also one
    // that ignores the hang-up and left the terminal's session.
    const char* const ways[] = {
        "import os, signal, time\n"
        "pid = os.fork()\n"
        "if pid == 0:\n"
        "    signal.signal(signal.SIGHUP, signal.SIG_IGN)\n"
        "    time.sleep(0.6)\n"
        "    while True:\n"
        "        print('tick', flush=True)\n"
        "        time.sleep(0.05)\n"
        "print('left', pid, flush=True)\n"
        "raise SystemExit(2)\n",
        "import subprocess\n"
        "p = subprocess.Popen(['/usr/bin/python3', '-c',"
        " 'import time\\ntime.sleep(0.6)\\nwhile True:\\n    print(\"tick\", flush=True)\\n    "
        "time.sleep(0.05)'],"
        " start_new_session=True)\n"
        "print('left', p.pid, flush=True)\n"
        "raise SystemExit(2)\n",
    };
    for (const char* code : ways) {
        QTemporaryDir dir;
        writeFile(dir.filePath("main.py"), code);
        auto session = std::make_unique<Session>();
        session->start({python, dir.filePath("main.py")}, dir.path(), false);
        ASSERT_TRUE(RunnerProbe::waitFor([&] { return session->probe.ended(); }))
            << qPrintable(session->probe.all());
        const pid_t left = printedPid(session->probe, "left");
        const auto cleanUp = qScopeGuard([left] {
            if (left > 0)
                ::kill(left, SIGKILL);
        });
        ASSERT_GT(left, 0) << qPrintable(session->probe.all());
        EXPECT_EQ(session->probe.failed, 1);
        EXPECT_EQ(session->probe.messages.last(), "\nExit status: 2\n");
        EXPECT_TRUE(session->probe.all().contains("1 process that the script started still runs"))
            << qPrintable(session->probe.all());
        // Its output after the end, later than the reading of the script's last output lasts.
        ASSERT_TRUE(RunnerProbe::waitFor([&] {
            return session->probe.all().section(QStringLiteral("Exit status: 2"), 1).contains("tick\r\n");
        })) << qPrintable(session->probe.all());
        EXPECT_TRUE(processRuns(left));
        session.reset();
        EXPECT_TRUE(RunnerProbe::waitFor([&] { return !processRuns(left); }))
            << "pid " << left << " still runs";
    }
}

TEST(ZRCoprocessCodeRunner, WhatTheScriptLeftRunningEndsOnItsOwnAndItsLastOutputShows) {
    QTemporaryDir dir;
    writeFile(dir.filePath("main.py"), "import os, time\n"
                                       "if os.fork() == 0:\n"
                                       "    time.sleep(0.7)\n"
                                       "    print('from the grandchild', flush=True)\n"
                                       "    os._exit(0)\n"
                                       "print('parent done', flush=True)\n");
    Session session;
    session.start({python, dir.filePath("main.py")}, dir.path(), false);
    ASSERT_TRUE(RunnerProbe::waitFor([&] { return session.probe.ended(); }));
    EXPECT_EQ(session.probe.succeeded, 1);
    ASSERT_TRUE(RunnerProbe::waitFor([&] {
        return session.probe.all().endsWith(QStringLiteral("Exit status: 0\nfrom the grandchild\r\n"));
    })) << qPrintable(session.probe.all());
    // The guard, and with it the terminal, end with the last process below it.
    const pid_t guard = session.runner->childPid();
    EXPECT_TRUE(RunnerProbe::waitFor([&] { return !processRuns(guard); }));
}

TEST(ZRCoprocessCodeRunner, AProgramAskingWithTheDebuggersPromptGetsItsOwnAnswer) {
    // Under the debugger the script asks with the debugger's own prompt and its own fake stop
    // line, its terminal in the line editor's mode just as the debugger's: the debugger marks
    // its prompts, so this one is the program's, and the line typed is its answer.
    QTemporaryDir dir;
    writeFile(dir.filePath("main.py"), "print('> /x/y.py(1)<module>()')\n"
                                       "answer = input('(Pdb) ')\n"
                                       "print('got[' + answer + ']')\n");
    Session session;
    session.start({python, "-m", "pdb", dir.filePath("main.py")}, dir.path(), true, QVariantList());
    ASSERT_TRUE(RunnerProbe::waitFor([&] { return session.probe.waitsAtPrompt == 1; }));
    const qsizetype before = session.probe.messages.size();
    session.send("c");
    ASSERT_TRUE(RunnerProbe::waitFor([&] {
        return session.probe.messages.size() > before && session.probe.all().endsWith("<module>()\r\n(Pdb) ");
    })) << qPrintable(session.probe.all());
    EXPECT_EQ(session.probe.waitsAtPrompt, 1);
    session.runner->sendInput(QStringLiteral("w"));
    ASSERT_TRUE(RunnerProbe::waitFor([&] { return session.probe.wantsQuit == 1; }))
        << qPrintable(session.probe.all());
    EXPECT_TRUE(session.probe.all().contains("got[w]")) << qPrintable(session.probe.all());
    EXPECT_EQ(session.probe.waitsAtPrompt, 1);
    session.send("q");
    ASSERT_TRUE(RunnerProbe::waitFor([&] { return session.probe.ended(); }));
    EXPECT_EQ(session.probe.succeeded, 1);
}

TEST(ZRCoprocessCodeRunner, TheEndOfInputEndsAReadAndQuitsAPrompt) {
    const QString reader =
        "import sys\nprint('go', flush=True)\ndata = sys.stdin.read()\nprint('got[' + data + ']')\n";
    {
        // A program reading to the end of its input, without and under the debugger.
        for (const bool debug : {false, true}) {
            SCOPED_TRACE(debug);
            QTemporaryDir dir;
            const QString script = writeScript(dir, reader.toUtf8());
            Session session;
            session.start(debug ? QStringList{python, "-m", "pdb", script} : QStringList{python, script},
                          dir.path(), debug, debug ? std::optional(QVariantList()) : std::nullopt);
            if (debug) {
                ASSERT_TRUE(RunnerProbe::waitFor([&] { return session.probe.waitsAtPrompt == 1; }));
                session.send("c");
            }
            ASSERT_TRUE(RunnerProbe::waitFor([&] { return session.probe.all().contains("go\r\n"); }));
            session.runner->sendInput(QStringLiteral("one"));
            session.runner->sendEndOfInput();
            if (debug) {
                ASSERT_TRUE(RunnerProbe::waitFor([&] { return session.probe.wantsQuit == 1; }));
                session.send("q");
            }
            ASSERT_TRUE(RunnerProbe::waitFor([&] { return session.probe.ended(); }));
            EXPECT_TRUE(session.probe.all().contains("got[one\r\n]\r\n")) << qPrintable(session.probe.all());
            EXPECT_EQ(session.probe.succeeded, 1);
        }
    }
    {
        // At the debugger's prompt it quits.
        Session session;
        session.start({python, "-m", "pdb", fixture("two_breaks.py")}, QDir::tempPath(), true,
                      QVariantList{});
        ASSERT_TRUE(RunnerProbe::waitFor([&] { return session.probe.waitsAtPrompt == 1; }));
        session.runner->sendEndOfInput();
        ASSERT_TRUE(RunnerProbe::waitFor([&] { return session.probe.ended(); }));
        EXPECT_TRUE(session.probe.all().endsWith("\nExit status: 0\n")) << qPrintable(session.probe.all());
        EXPECT_EQ(session.probe.succeeded, 1);
    }
    {
        // At the interpreter's prompt it ends, as exit() does.
        Session session({">>>", "..."});
        session.start({python}, QDir::tempPath(), true);
        ASSERT_TRUE(RunnerProbe::waitFor([&] { return session.probe.prompts(">>> ") == 1; }));
        session.runner->sendEndOfInput();
        ASSERT_TRUE(RunnerProbe::waitFor([&] { return session.probe.ended(); }));
        EXPECT_EQ(session.probe.messages.last(), "\nExit status: 0\n");
        EXPECT_EQ(session.probe.succeeded, 1);
    }
}
