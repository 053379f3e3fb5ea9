// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "debug/runner/ZRDebuggerCommands.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(ZRDebuggerCommands, BreakpointCommandsUseResolvedAbsolutePathsAndRefuseInjections)
{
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

TEST(ZRDebuggerCommands, LocalVariablesCommandForInnerAndOuterFrames)
{
    const QString statement = ZRDebuggerCommands::localVariablesCommand(0);
    EXPECT_EQ(statement, "print('___START___'+('___SEP___'.join([__key___+'='+repr(__val___) for __key___,__val___ in "
                         "locals().items() if __key___[:2]!='__']))+'___END___')");
    EXPECT_EQ(ZRDebuggerCommands::localVariablesCommand(2), "u 2;; " + statement + ";; d 2");
}
