// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct ToolRun {
    int exitCode = -1;
    QString out;
};

ToolRun runTool(const QStringList& arguments)
{
    const QString tool = QStringLiteral(KORVANE_BINARY_DIR "/tools/korvane-hl/korvane-hl");
    ToolRun run;
    if (!QFile::exists(tool))
        return run;
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForFinished(10000))
        return run;
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    return run;
}

} // namespace

TEST(KorvaneHLTool, PrintsTheRunsOfAFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("f.py"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("def f(x):\n    return x\n");
    file.close();

    const ToolRun plain = runTool({path});
    ASSERT_EQ(plain.exitCode, 0);
    EXPECT_TRUE(plain.out.startsWith(QStringLiteral("0 3 functionKeyword\n3 1 .text\n4 1 functionName\n")))
        << plain.out.toStdString();

    const ToolRun dark = runTool({QStringLiteral("--theme"), QStringLiteral("Midnight"), QStringLiteral("--ansi"), path});
    ASSERT_EQ(dark.exitCode, 0);
    EXPECT_TRUE(dark.out.contains(QStringLiteral("\x1b[")));
    // Without the escapes the text is the file, unchanged.
    QString stripped;
    for (qsizetype i = 0; i < dark.out.size(); ++i) {
        if (dark.out.at(i) == u'\x1b') {
            while (i < dark.out.size() && dark.out.at(i) != u'm')
                ++i;
            continue;
        }
        stripped += dark.out.at(i);
    }
    EXPECT_EQ(stripped, QStringLiteral("def f(x):\n    return x\n"));

    EXPECT_EQ(runTool({QStringLiteral("--theme"), QStringLiteral("NoSuchTheme"), path}).exitCode, 2);
    EXPECT_EQ(runTool({}).exitCode, 2);
}

// The tool's start-up is most of what a small file costs: it loads Qt's core and the styles'
// colours and fonts, never the widgets, the network or the settings model of the application.
TEST(KorvaneHLTool, LoadsNoInterfaceOrNetworkLibraries)
{
    const QString tool = QStringLiteral(KORVANE_BINARY_DIR "/tools/korvane-hl/korvane-hl");
    ASSERT_TRUE(QFile::exists(tool));
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The dynamic loader lists what the program maps and exits without running it.
    environment.insert(QStringLiteral("LD_TRACE_LOADED_OBJECTS"), QStringLiteral("1"));
    process.setProcessEnvironment(environment);
    process.start(tool, {});
    ASSERT_TRUE(process.waitForFinished(10000));
    const QString loaded = QString::fromUtf8(process.readAllStandardOutput());
    ASSERT_TRUE(loaded.contains(QStringLiteral("libQt6Core"))) << loaded.toStdString();
    for (const char* library : {"libQt6Widgets", "libQt6Network"})
        EXPECT_FALSE(loaded.contains(QString::fromLatin1(library))) << library << " in\n" << loaded.toStdString();
}
