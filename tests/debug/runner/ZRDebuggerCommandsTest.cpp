// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "debug/runner/ZRDebuggerCommands.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

TEST(ZRDebuggerCommands, BreakpointCommandsUseResolvedAbsolutePathsAndRefuseInjections) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir().mkpath(dir.path() + "/real/pkg"));
    QFile(dir.path() + "/real/pkg/mod.py").open(QIODevice::WriteOnly);
    ASSERT_TRUE(QFile::link(dir.path() + "/real", dir.path() + "/link"));
    const QString real = ZRDebuggerCommands::realFolderPath(dir.path() + "/link");
    ASSERT_EQ(real, QFileInfo(dir.path()).canonicalFilePath() + "/real");

    struct Case {
        QString file;
        int line;
        std::optional<QString> command;
    };
    const Case cases[] = {
        {"pkg/mod.py", 7, "break " + real + "/pkg/mod.py:7\n"},
        {dir.path() + "/link/pkg/mod.py", 3, "break " + real + "/pkg/mod.py:3\n"},
        {"pkg/../pkg/new.py", 2, "break " + real + "/pkg/new.py:2\n"}, // not there yet: cleaned only
        {"it's mine/a b.py", 1, "break " + real + "/it's mine/a b.py:1\n"},
        {"main.py\nprint(1)", 1, std::nullopt},
        {"main.py\rprint(1)", 1, std::nullopt},
        {"main.py\tx", 1, std::nullopt},
        {"main.py:1;;p 1", 1, std::nullopt},
        {"main.py:1, print(1)#", 1, std::nullopt},
        {QString("main.py") + QChar(0x2028) + "x", 1, std::nullopt},
        {"", 1, std::nullopt},
    };
    for (const Case& c : cases) {
        const QVariantMap plist{{"file", c.file}, {"lineNumber", c.line}, {"enabled", true}};
        EXPECT_EQ(ZRDebuggerCommands::breakpointCommand(plist, real), c.command) << c.file.toStdString();
    }
}

TEST(ZRDebuggerCommands, LocalVariablesCommandPrintsEveryVariableEvenWhenARaisesInItsRepr) {
    const QString statement = ZRDebuggerCommands::localVariablesCommand(0);
    // One debugger command line.
    EXPECT_FALSE(statement.contains(QLatin1Char('\n')));
    EXPECT_FALSE(statement.contains(QLatin1String(";;")));
    EXPECT_EQ(ZRDebuggerCommands::localVariablesCommand(2), "u 2;; " + statement + ";; d 2");
    // A frame below the debugger's current one (it stands at a caller).
    EXPECT_EQ(ZRDebuggerCommands::localVariablesCommand(-1), "d 1;; " + statement + ";; u 1");

    // Run the way the debugger runs a statement: compiled as one line, in a function frame.
    const char* script =
        "import sys\n"
        "class Half:\n"
        "    def __repr__(self):\n"
        "        return 'Half(%d)' % self.n\n"
        "def probe(statement):\n"
        "    half = Half()\n"
        "    word = 'caf\\u00e9'\n"
        "    big = list(range(1000000))\n"
        "    edge = 'y' * (int(sys.argv[2]) - 2)\n"
        "    __hidden = 2\n"
        "    frame = sys._getframe()\n"
        "    exec(compile(statement + '\\n', '<stdin>', 'single'), frame.f_globals, frame.f_locals)\n"
        "probe(sys.argv[1])\n";
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"), QString::fromUtf8(script), statement,
                  QString::number(ZRDebuggerCommands::localValueDisplayLimit)});
    ASSERT_TRUE(python.waitForFinished(10000));
    const QString out = QString::fromUtf8(python.readAllStandardOutput()).trimmed();
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    ASSERT_TRUE(out.startsWith(QLatin1String("___START___")) && out.endsWith(QLatin1String("___END___")))
        << out.toStdString();
    const QStringList parts = out.mid(11, out.size() - 20).split(QStringLiteral("___SEP___"));
    EXPECT_TRUE(parts.contains(QStringLiteral("half=<repr failed: AttributeError>"))) << out.toStdString();
    EXPECT_TRUE(parts.contains(QStringLiteral("word='caf\u00e9'"))) << out.toStdString();
    EXPECT_TRUE(std::any_of(parts.begin(), parts.end(),
                            [](const QString& p) { return p.startsWith("frame=<frame"); }));
    EXPECT_FALSE(out.contains(QLatin1String("__hidden")));

    // A value longer than the list shows is cut with "..."; one just as long is kept whole.
    const int limit = ZRDebuggerCommands::localValueDisplayLimit;
    const auto value = [&](const QString& name) {
        for (const QString& part : parts)
            if (part.startsWith(name + QLatin1Char('=')))
                return part.mid(name.size() + 1);
        return QString();
    };
    const QString big = value(QStringLiteral("big"));
    EXPECT_EQ(big.size(), limit + 3);
    EXPECT_TRUE(big.startsWith(QLatin1String("[0, 1, 2, 3"))) << big.left(40).toStdString();
    EXPECT_TRUE(big.endsWith(QLatin1String("..."))) << big.right(40).toStdString();
    EXPECT_EQ(value(QStringLiteral("edge")), "'" + QString(limit - 2, QLatin1Char('y')) + "'");
}

// Run by the interpreter the debugger runs in, on a real file (its name with a quote, a blank
// and a letter outside ASCII): each line asked for answers the line a breakpoint there stops
// at, never one of another block.
TEST(ZRDebuggerCommands, PlacementAnswersTheNextLineThatRunsInTheSameBlock) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("it's caf\u00e9.py"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("import sys\n"         // 1
               "\n"                   // 2
               "def outer():\n"       // 3
               "    # comment\n"      // 4
               "    x = 1\n"          // 5
               "\n"                   // 6
               "    if x:\n"          // 7
               "        y = 2\n"      // 8
               "    else:\n"          // 9
               "        y = 3\n"      // 10
               "    return y\n"       // 11
               "\n"                   // 12
               "def main():\n"        // 13
               "    print(outer())\n" // 14
               "\n"                   // 15
               "main()\n");           // 16
    file.close();
    const struct {
        quint64 line;
        qint64 placed;
    } cases[] = {
        {5, 5},  // runs something: as it is
        {4, 5},  // a comment in the function's body
        {6, 7},  // a blank line between two of its statements
        {9, 10}, // "else:" runs nothing
        {12, 0}, // after the function's last line: not the next def at module level
        {15, 0}, // the same at the end of main()
        {2, 3},  // between two statements of the module
        {40, 0}, // past the end
    };
    QList<quint64> lines;
    for (const auto& c : cases)
        lines << c.line;
    const QString command = ZRDebuggerCommands::placementCommand(path, lines);
    ASSERT_TRUE(command.startsWith(u'!') && command.endsWith(u'\n'));
    const QString statement = command.mid(1).chopped(1);
    EXPECT_FALSE(statement.contains(u'\n'));
    EXPECT_FALSE(statement.contains(QLatin1String(";;")));
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), statement});
    ASSERT_TRUE(python.waitForFinished(10000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const std::optional<QList<qint64>> placed = ZRDebuggerCommands::placementsInAnswer(
        QString::fromUtf8(python.readAllStandardOutput()), lines.size());
    ASSERT_TRUE(placed);
    for (qsizetype i = 0; i < lines.size(); ++i)
        EXPECT_EQ(placed->at(i), cases[i].placed) << "line " << cases[i].line;

    // A file that does not compile is set as asked.
    const std::optional<QList<qint64>> unknown =
        ZRDebuggerCommands::placementsInAnswer(QStringLiteral("___PLACED___-1 -1___\n(Pdb) "), 2);
    EXPECT_EQ(unknown, (QList<qint64>{-1, -1}));
    EXPECT_FALSE(ZRDebuggerCommands::placementsInAnswer(QStringLiteral("*** NameError\n(Pdb) "), 1));
}
