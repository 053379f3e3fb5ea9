// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "app/application/IDEUserScripts.h"
#include "app/application/KVApplication.h"
#include "platform/Presenter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <thread>

namespace {

// Replaces the step that would open a script in an outside program with one that notes the path,
// so tests can check what would have been opened without starting anything.
class RecordingScripts : public IDEUserScripts {
public:
    using IDEUserScripts::IDEUserScripts;
    QStringList opened;

protected:
    void openPathWithDefaultApplication(const QString& path) override { opened << path; }
};

// The members depend on their order: the application lives in the temporary folder and the scripts
// object takes a pointer to the application. They are destroyed in reverse, so neither outlives
// what it uses. The presenter collects the alerts and supplies queued answers in place of a user.
class UserScripts : public ::testing::Test {
protected:
    QTemporaryDir temp;
    KVApplication application{temp.path()};
    RecordingScripts scripts{&application};
    platform::ScopedRecordingPresenter presenter;

    // Writes the contents, closes the file and then adds the owner's execute bit if asked. Closing
    // comes first because Linux refuses to execute a file that is still open for writing. Returns
    // the full path for tests that run the script directly.
    QString writeScript(const QString& folder, const QString& name, const QByteArray& contents,
                        bool executable = true) {
        const QString path = QDir(folder).filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
        file.close();
        if (executable)
            file.setPermissions(file.permissions() | QFile::ExeOwner);
        return path;
    }
    // Gives a path in the temporary folder that a script creates or writes to, so the file's
    // existence shows that the script ran.
    QString marker(const QString& name) const { return temp.filePath(name); }
};

} // namespace

TEST_F(UserScripts, StartupItemsRunInNameOrderOnTheNextTurnAndHiddenOnesAreSkipped) {
    const QString log = marker(QStringLiteral("log"));
    const QString folder = application.startupItemsDirPath();
    // "b.sh" is written before "a.sh", so the expected order can only come from sorting by name
    // and not from the order of creation.
    writeScript(folder, QStringLiteral("b.sh"),
                QStringLiteral("#!/bin/sh\necho b >> '%1'\n").arg(log).toUtf8());
    writeScript(folder, QStringLiteral("a.sh"),
                QStringLiteral("#!/bin/sh\necho a >> '%1'\n").arg(log).toUtf8());
    writeScript(folder, QStringLiteral(".hidden.sh"),
                QStringLiteral("#!/bin/sh\necho h >> '%1'\n").arg(log).toUtf8());

    scripts.runStartupItems();
    EXPECT_FALSE(QFile::exists(log)); // not inside the call
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(log), 10000);
    // The log exists as soon as the first script's shell opens it, when the second may not have
    // started. Waiting for the whole run keeps the read below from seeing half the output.
    scripts.waitUntilDone();
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Each script appends one line, so this one comparison checks the order, that each ran once,
    // and that the hidden script added no "h".
    EXPECT_EQ(file.readAll(), QByteArray("a\nb\n"));
    EXPECT_TRUE(presenter->alerts.empty());
}

TEST_F(UserScripts, ScriptRunsInItsOwnFolderWithoutAShell) {
    // A name with shell metacharacters is a name, not a command.
    const QString folder = application.shutdownItemsDirPath();
    // If the name went through a shell, the part after the semicolon would run as a command of its
    // own and leave a file called "pwned".
    writeScript(folder, QStringLiteral("odd; touch pwned"),
                QStringLiteral("#!/bin/sh\npwd > '%1'\n").arg(marker(QStringLiteral("cwd"))).toUtf8());
    // No wait follows this call: the output is read straight away, so the shutdown scripts must
    // have finished when it returns.
    scripts.runShutdownItems();

    QFile cwd(marker(QStringLiteral("cwd")));
    ASSERT_TRUE(cwd.open(QIODevice::ReadOnly));
    // The folder is resolved to its canonical path in case the temporary directory is reached
    // through a symbolic link; trimming drops the newline that pwd prints.
    EXPECT_EQ(QString::fromUtf8(cwd.readAll()).trimmed(), QDir(folder).canonicalPath());
    EXPECT_FALSE(QFile::exists(QDir(folder).filePath(QStringLiteral("pwned"))));
    EXPECT_TRUE(presenter->alerts.empty());
}

TEST_F(UserScripts, FailingScriptsShowOneAlertEachAndTheNextOneStillRuns) {
    // One way for a script to fail. The message is the expected start of the alert's informative
    // text, not the whole of it.
    struct Case {
        const char* name;
        QString fileName;
        QByteArray contents;
        bool executable;
        QString message;
        bool namedPipe = false; // never opened: it would wait for a writer
    };
    // The message for "broken" stops after the blank line because the reason that follows is left
    // open. The two scripts that exit with an error differ in what follows: text on standard error
    // is quoted, and without it the exit status is given.
    const std::vector<Case> cases = {
        {"named pipe", QStringLiteral("pipe.sh"), "", true,
         QStringLiteral("Could not open Menu Item 'pipe.sh'\n\nit is a named pipe, not a regular file"),
         true},
        {"not executable", QStringLiteral("notes.txt"), "hello", false,
         QStringLiteral("Could not open Menu Item 'notes.txt'\n\nThe file is not an executable program.")},
        {"cannot be started", QStringLiteral("broken"), "#!/nonexistent/interpreter\n", true,
         QStringLiteral("Could not start Menu Item 'broken'\n\n")},
        {"error output", QStringLiteral("fails.sh"), "#!/bin/sh\necho 'no network' >&2\nexit 3\n", true,
         QStringLiteral("Runtime error encountered while running Menu Item 'fails.sh'\n\nno network")},
        {"silent failure", QStringLiteral("quiet.sh"), "#!/bin/sh\nexit 4\n", true,
         QStringLiteral("Runtime error encountered while running Menu Item 'quiet.sh'\n\n"
                        "The script ended with exit status 4.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        presenter->alerts.clear();
        QTemporaryDir folder;
        // The case's name is part of the marker's name, so a file left by an earlier case cannot
        // satisfy the check at the end of this one.
        const QString after = marker(QStringLiteral("after-%1").arg(QLatin1String(c.name)));
        // Mode 0700 gives the pipe an execute bit, so it is refused for being a pipe and not for
        // lacking permission.
        if (c.namedPipe)
            ASSERT_EQ(::mkfifo(QFile::encodeName(QDir(folder.path()).filePath(c.fileName)).constData(), 0700),
                      0);
        else
            writeScript(folder.path(), c.fileName, c.contents, c.executable);
        // The "zz-" prefix sorts behind each file name in the table, so this script comes after
        // the failing one and its marker shows that the run went on.
        writeScript(folder.path(), QStringLiteral("zz-after.sh"),
                    QStringLiteral("#!/bin/sh\ntouch '%1'\n").arg(after).toUtf8());

        scripts.runItemsAtPath(folder.path());
        scripts.waitUntilDone();

        // This has to be an assertion that stops the test, since front() on an empty list is
        // undefined.
        ASSERT_EQ(presenter->alerts.size(), 1u);
        const platform::Alert& alert = presenter->alerts.front().alert;
        EXPECT_EQ(alert.messageText, QStringLiteral("Could not run Menu Item script"));
        EXPECT_TRUE(alert.informativeText.startsWith(c.message)) << qPrintable(alert.informativeText);
        ASSERT_EQ(alert.buttons.size(), 2u);
        EXPECT_EQ(alert.buttons[0].title, QStringLiteral("OK"));
        EXPECT_EQ(alert.buttons[1].title, QStringLiteral("Edit script"));
        EXPECT_TRUE(QFile::exists(after));
    }
    // No answer was queued for these alerts, so none of them may lead to a script being opened for
    // editing.
    EXPECT_TRUE(scripts.opened.isEmpty());
}

// Makes one script of each kind fail, through three different entry points. The alerts are
// expected in the order of the calls, and all three must be there once the shutdown call returns.
TEST_F(UserScripts, AlertsNameTheKindOfTheScriptThatFailed) {
    writeScript(application.startupItemsDirPath(), QStringLiteral("notes.txt"), "x", false);
    writeScript(application.scriptsDirPath(), QStringLiteral("menu.sh"), "#!/bin/sh\nexit 1\n");
    writeScript(application.shutdownItemsDirPath(), QStringLiteral("stop.txt"), "x", false);
    scripts.runItemAtPath(QDir(application.startupItemsDirPath()).filePath(QStringLiteral("notes.txt")));
    scripts.scriptMenuItemActivated(QDir(application.scriptsDirPath()).filePath(QStringLiteral("menu.sh")));
    scripts.runShutdownItems();
    EXPECT_EQ(presenter->messageTexts(), (QStringList{QStringLiteral("Could not run Startup Item script"),
                                                      QStringLiteral("Could not run Menu Item script"),
                                                      QStringLiteral("Could not run Shutdown Item script")}));
    // The size is checked before indexing; entry 1 belongs to the menu script, the second one
    // requested.
    ASSERT_EQ(presenter->alerts.size(), 3u);
    EXPECT_TRUE(presenter->alerts[1].alert.informativeText.startsWith(
        QStringLiteral("Runtime error encountered while running Menu Item 'menu.sh'")));
}

TEST_F(UserScripts, EditScriptOpensTheFailingScript) {
    const QString path =
        writeScript(application.startupItemsDirPath(), QStringLiteral("notes.txt"), "x", false);
    // The answer is queued before the script runs because the alert takes it when it appears. The
    // second button is "Edit script".
    presenter->answers.push_back(platform::AlertSecondButtonReturn);
    scripts.runItemAtPath(path);
    scripts.waitUntilDone();
    EXPECT_EQ(scripts.opened, QStringList{path});
}

TEST_F(UserScripts, AMenuScriptPastItsTimeLimitLeavesTheWindowPaintingAndEndsWithItsChildren) {
    // A script that would run for a minute, with a child of its own; the limit is lowered so
    // that the test does not wait for it.
    const QString pids = marker(QStringLiteral("pids"));
    // In the script, $$ is the shell's own process id and $! that of the background sleep. The
    // final wait keeps the shell alive as long as its child, so both processes are there to be
    // ended.
    const QString path =
        writeScript(application.scriptsDirPath(), QStringLiteral("slow.sh"),
                    QStringLiteral("#!/bin/sh\nsleep 60 &\necho $$ $! > '%1'\nwait\n").arg(pids).toUtf8());
    QWidget window;
    window.resize(200, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    scripts.setTimeLimit(60);
    scripts.scriptMenuItemActivated(path);
    ASSERT_TRUE(scripts.isRunning()); // the call returned while the script runs
    // The shell creates the file before echo writes into it, so existence alone could still mean
    // an empty file.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(pids) && QFile(pids).size() > 0, 10000);

    // The window still paints while the script runs.
    int paints = 0;
    // Counts paint events on their way to the window. Returning false passes each event on, so the
    // window still handles it. The counter is declared after the window and so is destroyed first,
    // at which point Qt drops it as a filter.
    struct PaintCounter : QObject {
        int* count;
        explicit PaintCounter(int* c) : count(c) {}
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint)
                ++*count;
            return false;
        }
    } counter(&paints);
    window.installEventFilter(&counter);
    window.update();
    QTRY_VERIFY_WITH_TIMEOUT(paints > 0, 10000);
    EXPECT_TRUE(scripts.isRunning());

    QFile file(pids);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> ids = file.readAll().trimmed().split(' ');
    ASSERT_EQ(ids.size(), 2);
    // Reads the process state from /proc; a missing entry means that the process is gone. The
    // state letter follows the parenthesised program name, which may itself contain parentheses,
    // so the last ')' is searched for. In "123 (sh) S 1" it is at index 7 and the state at index
    // 9, where 'Z' marks a process that has ended.
    const auto alive = [](const QByteArray& pid) {
        // A process that ended but is not reaped yet counts as ended.
        QFile stat(QStringLiteral("/proc/%1/stat").arg(QString::fromLatin1(pid)));
        if (!stat.open(QIODevice::ReadOnly))
            return false;
        const QByteArray line = stat.readAll();
        const qsizetype close = line.lastIndexOf(')');
        return close > 0 && line.size() > close + 2 && line.at(close + 2) != 'Z';
    };
    // Both must be alive at this point, or finding them gone later would prove nothing about the
    // time limit.
    ASSERT_TRUE(alive(ids[0]));
    ASSERT_TRUE(alive(ids[1]));

    // At the limit (lowered now, which the running script follows) the script and what it
    // started are ended, without an alert.
    scripts.setTimeLimit(0.1);
    scripts.waitUntilDone();
    // The kill is sent to the whole group at once; a busy machine may take a moment to end them.
    QTRY_VERIFY_WITH_TIMEOUT(!alive(ids[0]), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!alive(ids[1]), 10000);
    EXPECT_TRUE(presenter->alerts.empty());
}

TEST_F(UserScripts, RequestFromAnotherThreadRunsOnTheMainThread) {
    const QString done = marker(QStringLiteral("done"));
    const QString path = writeScript(temp.path(), QStringLiteral("s.sh"),
                                     QStringLiteral("#!/bin/sh\ntouch '%1'\n").arg(done).toUtf8());
    // Joining before the checks means that the request has been made in full, and keeps the
    // captured references valid. The main thread has not turned its event loop yet, so the script
    // cannot have run; the wait below turns it.
    std::thread worker([&] { scripts.runItemAtPath(path); });
    worker.join();
    EXPECT_FALSE(QFile::exists(done));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(done), 10000);
}

TEST_F(UserScripts, MissingFolderIsOnlyLogged) {
    scripts.runItemsAtPath(temp.filePath(QStringLiteral("nowhere")));
    EXPECT_TRUE(presenter->alerts.empty());
}
