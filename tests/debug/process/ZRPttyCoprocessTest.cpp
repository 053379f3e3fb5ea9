// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "debug/process/ZRPttyCoprocess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// An absolute path, because some tests give the child an empty environment or a PATH that leads
// nowhere, and because it serves as a link's target, where a relative path would be resolved from
// the link's own folder.
const QString python = QStringLiteral("/usr/bin/python3");

struct Finished {
    QByteArray output;
    bool sawEnd = false; // the end of output came, as a failed read or an empty one
    // The raw word from waitpid, to be taken apart with WIFEXITED and WEXITSTATUS. It stays -1
    // when no child was started.
    int status = -1;
};

// Reads the child's whole output, then waits for it; the bound only catches a hang.
Finished readToEnd(ZRPttyCoprocess& child, pid_t pid) {
    Finished result;
    // The output is drained before the wait: a child that writes more than the terminal can buffer
    // blocks until someone reads, so waiting for it first could last forever.
    for (;;) {
        pollfd ready{child.tty(), POLLIN, 0};
        // The ten seconds start anew with each turn, so a slow child that keeps writing is not cut
        // off. A timeout or a failed poll leaves sawEnd false, which lets a test tell it from a
        // real end.
        if (::poll(&ready, 1, 10000) <= 0)
            break;
        char buffer[4096];
        const ssize_t n = ::read(child.tty(), buffer, sizeof buffer);
        // A signal broke off the read before any byte came; the terminal is still open, so this is
        // not the end.
        if (n < 0 && errno == EINTR)
            continue;
        // On Linux, reading a pseudo-terminal whose other side is closed fails with EIO instead of
        // returning 0, so both results count as the end.
        if (n <= 0) {
            result.sawEnd = true;
            break;
        }
        result.output.append(buffer, n);
    }
    ::waitpid(pid, &result.status, 0);
    return result;
}

Finished run(const QString& folder, const QStringList& argv, const QMap<QString, QString>& env = {}) {
    ZRPttyCoprocess child(folder, argv, env);
    platform::Error error;
    const pid_t pid = child.spawnWithError(&error);
    EXPECT_GT(pid, 0) << error.failureReason.toStdString();
    // The ASSERT macros return without a value and cannot be used in a function that returns one,
    // so a failed start is noted by EXPECT and left by hand with the default result.
    if (pid <= 0)
        return {};
    return readToEnd(child, pid);
}

QString text(const QByteArray& bytes) {
    return QString::fromUtf8(bytes);
}

} // namespace

TEST(ZRPttyCoprocess, CommandLineKeepsEveryElementAsGiven) {
    struct Case {
        QStringList argv;
        QString exePath;
        QStringList args;
    };
    // Dots, doubled slashes and a trailing slash stay, since shortening "a/../b" to "b" can name
    // another file when "a" is a link. Only a "~" that stands alone or before a slash at the start
    // becomes the home folder: "~/x/../y.py" changes, "a~/b" and "~other/c" do not.
    const Case cases[] = {
        {{"/opt/py/bin/python2.7", "/p/src/main.py"},
         "/opt/py/bin/python2.7",
         {"/opt/py/bin/python2.7", "/p/src/main.py"}},
        {{"/usr/bin/python3", "-m", "pdb", "/p/my src/it's main.py"},
         "/usr/bin/python3",
         {"/usr/bin/python3", "-m", "pdb", "/p/my src/it's main.py"}},
        {{"/opt/py/../py/bin/python", "/p/src/../lib/x.py", "a/../b", "//p//q/./r.py", "/api/v1/"},
         "/opt/py/../py/bin/python",
         {"/opt/py/../py/bin/python", "/p/src/../lib/x.py", "a/../b", "//p//q/./r.py", "/api/v1/"}},
        {{"/usr/bin/python3", "~/x/../y.py", "~", "a~/b", "~other/c"},
         "/usr/bin/python3",
         {"/usr/bin/python3", QDir::homePath() + "/x/../y.py", QDir::homePath(), "a~/b", "~other/c"}},
        {{"/usr/bin/python3"}, "/usr/bin/python3", {"/usr/bin/python3"}},
    };
    for (const Case& c : cases) {
        // The first element appears twice in the result: as the path to execute and as the first
        // argument, which the program sees as its own name.
        const auto line = ZRPttyCoprocess::commandLineFromArgumentVector(c.argv);
        EXPECT_EQ(line.exePath, c.exePath);
        EXPECT_EQ(line.args, c.args) << c.argv.join(' ').toStdString();
    }
}

TEST(ZRPttyCoprocess, CommandStringIsSplitForDisplay) {
    struct Case {
        QString command;
        QString exePath;
        QStringList args;
    };
    // Both kinds of quotes are removed, and a space inside them does not split: '/p/my
    // src/main.py' stays one element.
    const Case cases[] = {
        {"'/opt/py/bin/python2.7' '/p/src/main.py'",
         "/opt/py/bin/python2.7",
         {"/opt/py/bin/python2.7", "/p/src/main.py"}},
        {"'/usr/bin/python' -m pdb '/p/src/main.py'",
         "/usr/bin/python",
         {"/usr/bin/python", "-m", "pdb", "/p/src/main.py"}},
        {"'/usr/bin/python3' '/p/my src/main.py'",
         "/usr/bin/python3",
         {"/usr/bin/python3", "/p/my src/main.py"}},
        {"\"/usr/bin/python3\" '/p/src/../lib/x.py' --flag_a.b",
         "/usr/bin/python3",
         {"/usr/bin/python3", "/p/src/../lib/x.py", "--flag_a.b"}},
        {"'/usr/bin/python3'", "/usr/bin/python3", {"/usr/bin/python3"}},
    };
    for (const Case& c : cases) {
        const auto line = ZRPttyCoprocess::parseArgsFromCommandString(c.command);
        EXPECT_EQ(line.exePath, c.exePath) << c.command.toStdString();
        EXPECT_EQ(line.args, c.args) << c.command.toStdString();
    }
    // Why a run never goes through this text: an apostrophe in a quoted folder name ends the
    // quote, and the rest of the path falls apart into other elements.
    const auto broken =
        ZRPttyCoprocess::parseArgsFromCommandString("'/usr/bin/python3' '/p/it's mine/main.py'");
    // Only the difference is checked, so the exact pieces that the split yields are not fixed by
    // this test.
    EXPECT_NE(broken.args, (QStringList{"/usr/bin/python3", "/p/it's mine/main.py"}));
}

// An interpreter learns where it lives from its argument vector's first element: a venv's python
// (here a link beside a pyvenv.cfg, as venv makes it) with the venv's folder not on the PATH runs
// in the venv, and its sys.executable is the path it was started by.
TEST(ZRPttyCoprocess, AVenvsInterpreterRunsInItsVenv) {
    QTemporaryDir venv;
    ASSERT_TRUE(venv.isValid());
    ASSERT_TRUE(QDir(venv.path()).mkpath(QStringLiteral("bin")));
    const QString exe = venv.path() + QStringLiteral("/bin/python");
    // The target comes first, then the name of the link. The link needs its bin folder to exist
    // already.
    ASSERT_TRUE(QFile::link(python, exe));
    QFile cfg(venv.path() + QStringLiteral("/pyvenv.cfg"));
    ASSERT_TRUE(cfg.open(QIODevice::WriteOnly));
    // The home key names the folder of the real interpreter, so links are resolved first:
    // /usr/bin/python3 is often a link itself.
    cfg.write("home = " + QFileInfo(QFileInfo(python).canonicalFilePath()).path().toUtf8() +
              "\ninclude-system-site-packages = false\n");
    // Closing writes out the buffered text; the interpreter reads this file as it starts.
    cfg.close();
    const Finished done =
        run(QDir::tempPath(), {exe, "-c", "import sys; print(sys.executable); print(sys.prefix)"},
            {{"PATH", "/usr/bin:/bin"}});
    // The script prints plain line feeds; the terminal turns each into a carriage return and a
    // line feed.
    EXPECT_EQ(text(done.output), exe + "\r\n" + venv.path() + "\r\n");
}

TEST(ZRPttyCoprocess, ChildGetsExactlyTheGivenEnvironment) {
    // This kernel file holds the block the process was started with, each entry ended by a zero
    // byte. repr makes those bytes printable, and write adds no line end, so the expected texts
    // have none.
    const QString dump =
        QStringLiteral("import sys; sys.stdout.write(repr(open('/proc/self/environ','rb').read()))");
    struct Case {
        QMap<QString, QString> env;
        QString expected;
    };
    // Entries come in key order, as a QMap iterates: A, PATH, SPACE. The last value holds an
    // apostrophe, so repr puts double quotes around that text.
    const Case cases[] = {
        {{}, "b''"},
        {{{"A", "1"}}, "b'A=1\\x00'"},
        {{{"A", "1"}, {"PATH", "/nowhere"}, {"SPACE", "a b'c"}},
         "b\"A=1\\x00PATH=/nowhere\\x00SPACE=a b'c\\x00\""},
    };
    // Set in the test's own process: a child that inherited its parent's environment would show
    // this entry in every case.
    qputenv("KORVANE_PARENT_ONLY", "1");
    for (const Case& c : cases) {
        const Finished done = run(QDir::tempPath(), {python, "-c", dump}, c.env);
        EXPECT_EQ(text(done.output), c.expected);
        EXPECT_TRUE(done.sawEnd);
        EXPECT_TRUE(WIFEXITED(done.status) && WEXITSTATUS(done.status) == 0);
    }
}

TEST(ZRPttyCoprocess, FailuresInTheChildArriveAsOutputWithNonZeroStatus) {
    QTemporaryDir dir;
    const QString missingFolder = dir.path() + "/no such folder";
    const QString missingPython = dir.path() + "/bin/python";
    struct Case {
        QString folder;
        QString exe;
        QString expected;
    };
    // In all three cases the start itself succeeds, as run expects a positive pid; the failure
    // shows only in the text and the status. The last case tries to execute a folder, which exists
    // but cannot be run, hence the other error.
    const Case cases[] = {
        {missingFolder, python,
         "could not cd to working directory : `" + missingFolder + "`\r\nNo such file or directory\r\n"},
        {dir.path(), missingPython,
         "error while execing : `" + missingPython + "`\r\nNo such file or directory\r\n"},
        {dir.path(), dir.path(), "error while execing : `" + dir.path() + "`\r\nPermission denied\r\n"},
    };
    for (const Case& c : cases) {
        // No expected text contains the snippet's output, so a child that went on after a failed
        // change of folder would be noticed.
        const Finished done = run(c.folder, {c.exe, "-c", "print('application code ran')"});
        EXPECT_EQ(text(done.output), c.expected);
        EXPECT_TRUE(done.sawEnd);
        EXPECT_TRUE(WIFEXITED(done.status));
        EXPECT_NE(WEXITSTATUS(done.status), 0);
    }
}

TEST(ZRPttyCoprocess, ExitStatusAndEndOfOutputAreSeen) {
    const Finished done = run(QDir::tempPath(), {python, "-c", "print('bye'); exit(3)"});
    EXPECT_EQ(text(done.output), "bye\r\n");
    EXPECT_TRUE(done.sawEnd);
    // The exit code sits in the second byte of the raw status: 3 * 256 = 768. The low byte is 0
    // because no signal ended the child.
    EXPECT_EQ(done.status, 768);
    EXPECT_EQ(WEXITSTATUS(done.status), 3);
}

TEST(ZRPttyCoprocess, ScriptUnderAFolderWithApostropheAndSpaceRunsTheRightFile) {
    QTemporaryDir dir;
    const QString folder = dir.path() + "/it's mine";
    ASSERT_TRUE(QDir().mkpath(folder));
    // Decoys that a command line split at the apostrophe or the space would reach.
    ASSERT_TRUE(QDir().mkpath(dir.path() + "/it"));
    for (const QString& path : {folder + "/main.py", dir.path() + "/it/main.py", dir.path() + "/its"}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Only the real script's path ends this way, so a decoy that gets run betrays itself by
        // its output.
        file.write(path.endsWith("mine/main.py")
                       ? "import sys, os\nprint('right', sys.argv[1:], os.getcwd())\n"
                       : "print('wrong file')\n");
    }
    const Finished done = run(folder, {python, folder + "/main.py", "a b", "it's", "\\n"});
    // Python prints the list with repr: "it's" gets double quotes, and the backslash and n, two
    // characters that must not become a line end, show with the backslash doubled.
    EXPECT_EQ(text(done.output), "right ['a b', \"it's\", '\\\\n'] " + folder + "\r\n");
}

TEST(ZRPttyCoprocess, ChildStartsWithDefaultSignalsAndNoInheritedDescriptors) {
    struct sigaction ignore {};
    // An ignored signal stays ignored across exec, and so does a blocked one in the mask below, so
    // both would reach the child unless they were reset. SIGUSR1 suits this, as Python does not
    // change its handling at startup.
    ignore.sa_handler = SIG_IGN;
    struct sigaction previous {};
    ::sigaction(SIGUSR1, &ignore, &previous);
    sigset_t blocked, oldMask;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGUSR2);
    ::pthread_sigmask(SIG_BLOCK, &blocked, &oldMask);
    const int leaked = ::open("/dev/null", O_RDONLY); // no close-on-exec: only the spawner may drop it

    // Blocking an empty set changes nothing and returns the current mask, which should be empty.
    const QString probe = QStringLiteral("import os, signal\n"
                                         "print(signal.getsignal(signal.SIGUSR1) == signal.SIG_DFL, "
                                         "sorted(signal.pthread_sigmask(signal.SIG_BLOCK, [])),\n"
                                         "      sorted(int(fd) for fd in os.listdir('/proc/self/fd')))\n");
    // The old signal settings are put back before the result is checked, and nothing in between
    // leaves the test early, so later tests in this process are not affected.
    const Finished done = run(QDir::tempPath(), {python, "-c", probe});

    ::close(leaked);
    ::pthread_sigmask(SIG_SETMASK, &oldMask, nullptr);
    ::sigaction(SIGUSR1, &previous, nullptr);
    // Descriptors 0 to 2 are the terminal; 3 is the folder the child lists itself.
    EXPECT_EQ(text(done.output), "True [] [0, 1, 2, 3]\r\n");
}

TEST(ZRPttyCoprocess, TerminalDoesNotEchoInput) {
    ZRPttyCoprocess child(QDir::tempPath(), {python, "-c", "print(input('Name?').upper())"}, {});
    const pid_t pid = child.spawnWithError(nullptr);
    ASSERT_GT(pid, 0);
    const QByteArray answer = "bob\n";
    // The answer may arrive before Python has even started, so echo must be off by the time the
    // spawn returns. The terminal keeps the line until input() reads it; with echo on, "bob" would
    // appear in the output too.
    ASSERT_EQ(::write(child.tty(), answer.constData(), answer.size()), answer.size());
    const Finished done = readToEnd(child, pid);
    EXPECT_EQ(text(done.output), "Name?BOB\r\n");
}

TEST(ZRPttyCoprocess, EmptyArgumentVectorStartsNothing) {
    ZRPttyCoprocess child(QDir::tempPath(), {}, {});
    platform::Error error;
    // Unlike a failure in the child, this one is found before any process exists, so it comes back
    // as an error object, and no terminal is opened.
    EXPECT_EQ(child.spawnWithError(&error), -1);
    EXPECT_EQ(error.domain, "ZRPttyCoprocess");
    EXPECT_EQ(error.code, -1);
    EXPECT_EQ(child.tty(), -1);
}
