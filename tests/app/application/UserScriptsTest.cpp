// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "app/application/IDEUserScripts.h"
#include "app/application/KVApplication.h"
#include "platform/Presenter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>

namespace {

class RecordingScripts : public IDEUserScripts {
public:
    using IDEUserScripts::IDEUserScripts;
    QStringList opened;

protected:
    void openPathWithDefaultApplication(const QString& path) override { opened << path; }
};

class UserScripts : public ::testing::Test {
protected:
    QTemporaryDir temp;
    KVApplication application{temp.path()};
    RecordingScripts scripts{&application};
    platform::ScopedRecordingPresenter presenter;

    QString writeScript(const QString& folder, const QString& name, const QByteArray& contents,
                        bool executable = true)
    {
        const QString path = QDir(folder).filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
        file.close();
        if (executable)
            file.setPermissions(file.permissions() | QFile::ExeOwner);
        return path;
    }
    QString marker(const QString& name) const { return temp.filePath(name); }
};

} // namespace

TEST_F(UserScripts, StartupItemsRunInNameOrderOnTheNextTurnAndHiddenOnesAreSkipped)
{
    const QString log = marker(QStringLiteral("log"));
    const QString folder = application.startupItemsDirPath();
    writeScript(folder, QStringLiteral("b.sh"), QStringLiteral("#!/bin/sh\necho b >> '%1'\n").arg(log).toUtf8());
    writeScript(folder, QStringLiteral("a.sh"), QStringLiteral("#!/bin/sh\necho a >> '%1'\n").arg(log).toUtf8());
    writeScript(folder, QStringLiteral(".hidden.sh"), QStringLiteral("#!/bin/sh\necho h >> '%1'\n").arg(log).toUtf8());

    scripts.runStartupItems();
    EXPECT_FALSE(QFile::exists(log)); // not inside the call
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(log), 10000);
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("a\nb\n"));
    EXPECT_TRUE(presenter->alerts.empty());
}

TEST_F(UserScripts, ScriptRunsInItsOwnFolderWithoutAShell)
{
    // A name with shell metacharacters is a name, not a command.
    const QString folder = application.shutdownItemsDirPath();
    writeScript(folder, QStringLiteral("odd; touch pwned"),
                QStringLiteral("#!/bin/sh\npwd > '%1'\n").arg(marker(QStringLiteral("cwd"))).toUtf8());
    scripts.runShutdownItems();

    QFile cwd(marker(QStringLiteral("cwd")));
    ASSERT_TRUE(cwd.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(cwd.readAll()).trimmed(), QDir(folder).canonicalPath());
    EXPECT_FALSE(QFile::exists(QDir(folder).filePath(QStringLiteral("pwned"))));
    EXPECT_TRUE(presenter->alerts.empty());
}

TEST_F(UserScripts, FailingScriptsShowOneAlertEachAndTheNextOneStillRuns)
{
    struct Case {
        const char* name;
        QString fileName;
        QByteArray contents;
        bool executable;
        QString message;
    };
    const std::vector<Case> cases = {
        {"not executable", QStringLiteral("notes.txt"), "hello", false,
         QStringLiteral("Could not open Startup Item 'notes.txt'\n\nThe file is not an executable program.")},
        {"cannot be started", QStringLiteral("broken"), "#!/nonexistent/interpreter\n", true,
         QStringLiteral("Syntax error encountered while compiling Startup Item 'broken'\n\n")},
        {"error output", QStringLiteral("fails.sh"), "#!/bin/sh\necho 'no network' >&2\nexit 3\n", true,
         QStringLiteral("Runtime error encountered while running Startup Item 'fails.sh'\n\nno network")},
        {"silent failure", QStringLiteral("quiet.sh"), "#!/bin/sh\nexit 4\n", true,
         QStringLiteral("Runtime error encountered while running Startup Item 'quiet.sh'\n\n"
                        "The script ended with exit status 4.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        presenter->alerts.clear();
        QTemporaryDir folder;
        const QString after = marker(QStringLiteral("after-%1").arg(QLatin1String(c.name)));
        writeScript(folder.path(), c.fileName, c.contents, c.executable);
        writeScript(folder.path(), QStringLiteral("zz-after.sh"),
                    QStringLiteral("#!/bin/sh\ntouch '%1'\n").arg(after).toUtf8());

        scripts.runItemsAtPath(folder.path());

        ASSERT_EQ(presenter->alerts.size(), 1u);
        const platform::Alert& alert = presenter->alerts.front().alert;
        EXPECT_EQ(alert.messageText, QStringLiteral("Could not run Shutdown Item script"));
        EXPECT_TRUE(alert.informativeText.startsWith(c.message)) << qPrintable(alert.informativeText);
        ASSERT_EQ(alert.buttons.size(), 2u);
        EXPECT_EQ(alert.buttons[0].title, QStringLiteral("OK"));
        EXPECT_EQ(alert.buttons[1].title, QStringLiteral("Edit script"));
        EXPECT_TRUE(QFile::exists(after));
    }
    EXPECT_TRUE(scripts.opened.isEmpty());
}

TEST_F(UserScripts, AlertTitleNamesStartupOnlyForTheStartupFolder)
{
    writeScript(application.startupItemsDirPath(), QStringLiteral("notes.txt"), "x", false);
    writeScript(application.scriptsDirPath(), QStringLiteral("menu.txt"), "x", false);
    scripts.runItemAtPath(QDir(application.startupItemsDirPath()).filePath(QStringLiteral("notes.txt")));
    scripts.scriptMenuItemActivated(QDir(application.scriptsDirPath()).filePath(QStringLiteral("menu.txt")));
    EXPECT_EQ(presenter->messageTexts(), (QStringList{QStringLiteral("Could not run Startup Item script"),
                                                      QStringLiteral("Could not run Shutdown Item script")}));
}

TEST_F(UserScripts, EditScriptOpensTheFailingScript)
{
    const QString path = writeScript(application.startupItemsDirPath(), QStringLiteral("notes.txt"), "x", false);
    presenter->answers.push_back(platform::AlertSecondButtonReturn);
    scripts.runItemAtPath(path);
    EXPECT_EQ(scripts.opened, QStringList{path});
}

TEST_F(UserScripts, ScriptPastItsTimeLimitIsStoppedSilently)
{
    scripts.setTimeLimit(0.2);
    const QString path = writeScript(temp.path(), QStringLiteral("slow.sh"), "#!/bin/sh\nexec sleep 30\n");
    scripts.runItemAtPath(path);
    EXPECT_TRUE(presenter->alerts.empty());
}

TEST_F(UserScripts, RequestFromAnotherThreadRunsOnTheMainThread)
{
    const QString done = marker(QStringLiteral("done"));
    const QString path =
        writeScript(temp.path(), QStringLiteral("s.sh"), QStringLiteral("#!/bin/sh\ntouch '%1'\n").arg(done).toUtf8());
    std::thread worker([&] { scripts.runItemAtPath(path); });
    worker.join();
    EXPECT_FALSE(QFile::exists(done));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(done), 10000);
}

TEST_F(UserScripts, MissingFolderIsOnlyLogged)
{
    scripts.runItemsAtPath(temp.filePath(QStringLiteral("nowhere")));
    EXPECT_TRUE(presenter->alerts.empty());
}
