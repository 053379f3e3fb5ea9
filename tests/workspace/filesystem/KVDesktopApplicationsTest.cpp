// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// The applications the desktop registers for a file, read from desktop entries and mimeapps
// lists in the test's own XDG folders, and the command lines that open the file with them.
#include "workspace/filesystem/KVDesktopApplications.h"

#include "tests/workspace/filesystem/DesktopFolders.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using korvane::testing::DesktopFolders;

namespace {

// Follows a file from its MIME types to a running program: which applications are offered and in
// what order, how an Exec line becomes arguments, and how the program is started. The first test
// writes desktop entries and mimeapps lists into temporary folders and passes those folders in.
// The second needs no entries on disk and fills in an application by hand. The third launches a
// script that records its arguments and working folder, then waits for that record. Results are
// reduced to their names here so that one comparison covers both choice and order.
QStringList names(const QList<KVDesktopApplication>& applications) {
    QStringList all;
    for (const KVDesktopApplication& application : applications)
        all << application.name;
    return all;
}

} // namespace

TEST(KVDesktopApplications, TheDefaultComesFirstThenTheRegisteredOnesLessTheRemovedAndHidden) {
    DesktopFolders desktop;
    // The user's own entries, then the system's; a subfolder makes part of the ID.
    desktop.entry(DesktopFolders::User, "alpha.desktop",
                  "Name=Alpha Editor\nMimeType=text/plain;\nExec=alpha %f\n");
    // The subfolder joins the ID with a dash, giving "sub-beta.desktop". The name for the locale
    // xx must not replace the plain one.
    desktop.entry(DesktopFolders::System, "sub/beta.desktop",
                  "Name=Beta\nName[xx]=Beta in xx\nMimeType=text/x-python;text/plain;\nExec=beta %U\n");
    // Declares no MIME type, so only the added association below can bring it in.
    desktop.entry(DesktopFolders::System, "zeta.desktop", "Name=Zeta\nExec=zeta %f\n");
    // Declares text/plain, but the removed association below takes it out again.
    desktop.entry(DesktopFolders::System, "omega.desktop",
                  "Name=Omega\nMimeType=text/plain;\nExec=omega %f\n");
    desktop.entry(DesktopFolders::System, "hidden.desktop",
                  "Name=Hidden\nHidden=true\nMimeType=text/plain;\nExec=h %f\n");
    // TryExec names a program that does not exist, so the entry counts as not installed.
    desktop.entry(DesktopFolders::System, "tried.desktop",
                  "Name=Tried\nTryExec=/nonexistent/program\nMimeType=text/plain;\nExec=t %f\n");
    // Left out because the desktop passed in below is xfce, not KDE.
    desktop.entry(DesktopFolders::System, "kde-only.desktop",
                  "Name=Elsewhere\nOnlyShowIn=KDE;\nMimeType=text/plain;\nExec=k %f\n");
    desktop.entry(DesktopFolders::System, "link.desktop", "Name=Link\nMimeType=text/plain;\nExec=l %f\n",
                  "Link");
    // The user's entry of an ID hides the system's, here by being hidden itself.
    desktop.entry(DesktopFolders::System, "masked.desktop", "Name=Masked\nMimeType=text/plain;\nExec=m %f\n");
    desktop.entry(DesktopFolders::User, "masked.desktop", "Name=Masked\nHidden=true\nExec=m %f\n");
    // The default list is tried in order: missing.desktop has no entry, so the next one,
    // sub-beta.desktop, becomes the default.
    desktop.mimeapps(DesktopFolders::Config,
                     "[Default Applications]\ntext/x-python=missing.desktop;sub-beta.desktop;\n"
                     "[Added Associations]\ntext/plain=zeta.desktop;\n"
                     "[Removed Associations]\ntext/plain=omega.desktop;\n");

    const KVDesktopApplications applications(desktop.folders({"xfce"}));
    // Types go from the most specific to the more general. Beta leads as the default for Python,
    // the added Zeta follows, then Alpha Editor, which declares text/plain. Beta declares both
    // types but is listed once.
    const QList<KVDesktopApplication> found = applications.applicationsForMimeTypes(
        {QStringLiteral("text/x-python"), QStringLiteral("text/plain")});
    EXPECT_EQ(names(found), (QStringList{"Beta", "Zeta", "Alpha Editor"}));
    ASSERT_FALSE(found.isEmpty());
    EXPECT_EQ(found.first().identifier, QStringLiteral("sub-beta.desktop"));

    // Without a default the registered ones come in folder order, then by name; a default for
    // the type itself wins over one for the type it is a kind of.
    EXPECT_EQ(names(applications.applicationsForMimeTypes({QStringLiteral("text/plain")})),
              (QStringList{"Zeta", "Alpha Editor", "Beta"}));
    EXPECT_TRUE(applications.applicationsForMimeTypes({QStringLiteral("image/png")}).isEmpty());
    // A Python file is a text file too.
    EXPECT_TRUE(
        KVDesktopApplications::mimeTypesOfFile(desktop.file("a.py")).contains(QStringLiteral("text/plain")));
}

TEST(KVDesktopApplications, TheExecLineBecomesArgumentsWithTheFileAsOneOfThem) {
    // Holds a space, both kinds of quote, a dollar sign and a percent sign; it has to reach the
    // program as one argument, with nothing in it expanded a second time.
    const QString path = QStringLiteral("/tmp/my dir/it's \"$HOME\" 100%.py");
    // The same file as a URL: space, double quote and percent sign are encoded as %20, %22 and
    // %25, while the apostrophe and the dollar sign stay.
    const QString url = QStringLiteral("file:///tmp/my%20dir/it's%20%22$HOME%22%20100%25.py");
    struct Case {
        const char* exec;
        // No value means that the line is rejected as a whole.
        std::optional<QStringList> expected;
    };
    // A code inside a word is replaced in place, as in --file=%f, and a line without a file code
    // gets the path appended. %i turns into two arguments, %% into one percent sign, and %d, %n
    // and %m vanish. An open quote, an unknown code, a lone percent sign at the end or a blank
    // line is rejected.
    const Case cases[] = {
        {"edit %f", QStringList{"edit", path}},
        {"edit --file=%f --line 1", QStringList{"edit", "--file=" + path, "--line", "1"}},
        {"\"/opt/my editor/bin/edit\" \"two words\" %U",
         QStringList{"/opt/my editor/bin/edit", "two words", url}},
        {"edit \"a \\\"b\\\" \\$c \\\\d\"", QStringList{"edit", "a \"b\" $c \\d", path}},
        {"edit", QStringList{"edit", path}},
        {"edit %i %c %k 50%% %F",
         QStringList{"edit", "--icon", "ed", "Editor", "/e/edit.desktop", "50%", path}},
        {"edit %d %n %m %F", QStringList{"edit", path}},
        {"edit \"unterminated %f", std::nullopt},
        {"edit %z", std::nullopt},
        {"edit 100%", std::nullopt},
        {"   ", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exec);
        KVDesktopApplication application;
        // Name, icon and entry path are what %c, %i and %k expand to.
        application.name = QStringLiteral("Editor");
        application.icon = QStringLiteral("ed");
        application.entryPath = QStringLiteral("/e/edit.desktop");
        application.exec = QString::fromUtf8(c.exec);
        EXPECT_EQ(KVDesktopApplications::commandLineForFile(application, path), c.expected);
    }
}

TEST(KVDesktopApplications, LaunchingRunsTheProgramWithTheFileAndNoShell) {
    DesktopFolders desktop;
    const QString record = desktop.recorder();
    // A shell would run the touch command in this name and split it at the semicolon and the
    // spaces.
    const QString file = desktop.file("odd $(touch pwned) `name`; 'x'.py");
    KVDesktopApplication application;
    application.name = QStringLiteral("Recorder");
    // arg() replaces only %1 and leaves %f for the launcher. The quotes keep the script's path one
    // word whatever the temporary folder is called.
    application.exec = QStringLiteral("\"%1\" --open %f").arg(record);
    QString error;
    ASSERT_TRUE(KVDesktopApplications::launch(application, file, &error)) << error.toStdString();
    // launch() does not wait for the program to finish. The script renames its output into place
    // when done, so once the file exists it is complete.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(desktop.recorded()), 20000);
    // The last line is the working folder, which shows that the program starts in the file's own
    // folder. The script prints it with symbolic links resolved, hence the canonical path.
    QTRY_COMPARE_WITH_TIMEOUT(desktop.recordedLines(),
                              (QStringList{"--open", file, QFileInfo(file).canonicalPath()}), 20000);
    // Looked for in the program's working folder, where the touch command would have left it.
    EXPECT_FALSE(QFile::exists(QDir(QFileInfo(file).absolutePath()).filePath(QStringLiteral("pwned"))));

    // A program that cannot be started makes launch() return false, with its path in the error
    // text.
    application.exec = QStringLiteral("/nonexistent/editor %f");
    EXPECT_FALSE(KVDesktopApplications::launch(application, file, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("/nonexistent/editor")));
}
