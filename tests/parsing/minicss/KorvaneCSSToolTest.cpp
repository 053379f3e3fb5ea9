// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include <QFile>
#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

// Runs the built command-line CSS tool as a separate process on fixture files and checks its exit
// code and output. A good file gives 0 and a line per selector, a malformed one gives 1 and an
// error record, and one that cannot be read gives 2. An exit code of -1 means that there was no
// usable run.
struct ToolRun {
    int exitCode = -1;
    QString out;
};

// Leaves -1 when the tool has not been built, does not start or does not finish within ten
// seconds, so the caller's check of the exit code fails instead of hanging.
ToolRun runTool(const QString& cssFile) {
    const QString tool = QStringLiteral(KORVANE_BINARY_DIR "/tools/korvane-css/korvane-css");
    ToolRun run;
    if (!QFile::exists(tool))
        return run;
    QProcess process;
    process.start(tool, {cssFile});
    if (!process.waitForFinished(10000))
        return run;
    // QProcess gives a meaningful exit code only after a normal exit, so a crash is reported as -1
    // too; its output is still kept.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    return run;
}

} // namespace

TEST(KorvaneCSSTool, PrintsEachSelectorsStyle) {
    const ToolRun run = runTool(QStringLiteral(KORVANE_FIXTURES_DIR "/css/Complete.css"));
    ASSERT_EQ(run.exitCode, 0) << run.out.toStdString();
    // Dropping empty parts keeps the line break at the end from counting as one more line.
    const QStringList lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_EQ(lines.size(), 23);
    EXPECT_TRUE(lines.contains(
        QStringLiteral("keyword color=#CF222EFF background=#FDFDFDFF family=\"DejaVu Sans Mono\" "
                       "size=12 bold=yes italic=no underline=no face=bold")))
        << run.out.toStdString();
    // The last two digits of a colour are its alpha: 59 is 89 of 255, about 0.35.
    EXPECT_TRUE(lines.contains(
        QStringLiteral(".focus color=#000000FF background=#FFCC0059 family=\"DejaVu Sans Mono\" "
                       "size=12 bold=no italic=no underline=yes face=-")))
        << run.out.toStdString();
}

TEST(KorvaneCSSTool, PrintsTheErrorRecordOfAMalformedFile) {
    const ToolRun run = runTool(QStringLiteral(KORVANE_FIXTURES_DIR "/css/Malformed.css"));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.out.startsWith(QStringLiteral("error: GramletErrorDomain 1\n"))) << run.out.toStdString();
    // The fault shows at the "}" after the declaration that lacks its ";".
    EXPECT_TRUE(run.out.contains(QStringLiteral("\nExpected : ;\n"))) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("Found : }\n"))) << run.out.toStdString();
    // The line breaks around the text make it match whole lines, so "line: 13" cannot be found
    // inside a longer one.
    EXPECT_TRUE(run.out.contains(QStringLiteral("\nline: 13\ncolumn: 1\n"))) << run.out.toStdString();
}

TEST(KorvaneCSSTool, AFileThatCannotBeReadExitsWithTwo) {
    EXPECT_EQ(runTool(QStringLiteral("/nonexistent/theme.css")).exitCode, 2);
}
