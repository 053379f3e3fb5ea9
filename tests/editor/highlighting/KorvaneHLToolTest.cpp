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

// The tool's --ansi output without its escapes.
QString withoutEscapes(const QString& out)
{
    QString stripped;
    for (qsizetype i = 0; i < out.size(); ++i) {
        if (out.at(i) == u'\x1b') {
            while (i < out.size() && out.at(i) != u'm')
                ++i;
            continue;
        }
        stripped += out.at(i);
    }
    return stripped;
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
    EXPECT_EQ(withoutEscapes(dark.out), QStringLiteral("def f(x):\n    return x\n"));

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

// The file is read as the editor reads UTF-8: an initial byte-order mark dropped, each invalid
// sequence and each encoded surrogate a replacement character; --ansi gives that text back.
TEST(KorvaneHLTool, ReadsTheFileAsUtf8)
{
    const QByteArray cases[] = {
        QByteArray("\xEF\xBB\xBFx = 1\n\xEF\xBB\xBF# a mark inside stays\n"),
        QByteArray("x = '\xFF\xFE\xC3' # \x80\x80\n"),
        QByteArray("s = '\xED\xA0\x80' + \"\xED\xBF\xBF\" + '\xF0\x9F\x98\x80'\n"),
        QByteArray("x = 1 \xF0\x9F", 8),
        QByteArray("n = \0\0 + 1\n", 12),
    };
    QTemporaryDir dir;
    for (const QByteArray& bytes : cases) {
        const QString path = dir.filePath(QStringLiteral("f.py"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        const ToolRun run = runTool({QStringLiteral("--ansi"), path});
        ASSERT_EQ(run.exitCode, 0) << bytes.toStdString();
        EXPECT_EQ(withoutEscapes(run.out), QString::fromUtf8(bytes)) << bytes.toStdString();
    }
}

// Output that cannot be written (a full disk) is a failure, said as one.
TEST(KorvaneHLTool, FailsWhenTheOutputCannotBeWritten)
{
    if (!QFile::exists(QStringLiteral("/dev/full")))
        GTEST_SKIP() << "no /dev/full";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("f.py"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    for (int i = 0; i < 20000; ++i)
        file.write("x = 1\n");
    file.close();
    QProcess process;
    process.setStandardOutputFile(QStringLiteral("/dev/full"));
    process.start(QStringLiteral(KORVANE_BINARY_DIR "/tools/korvane-hl/korvane-hl"), {path});
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 1);
    EXPECT_TRUE(process.readAllStandardError().contains("could not be written"));
}
