// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "editor/themes/KVThemeReader.h"
#include "editor/themes/LXTextStyleFormat.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <optional>

#include <gtest/gtest.h>

namespace {

struct ToolRun {
    int exitCode = -1;
    QString out;
};

ToolRun runTool(const QStringList& arguments) {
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
QString withoutEscapes(const QString& out) {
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

// What a terminal shows a character with.
struct Look {
    std::optional<QRgb> foreground;
    std::optional<QRgb> background;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    friend bool operator==(const Look&, const Look&) = default;
};

std::optional<QRgb> rgbOf(const std::optional<LXColor>& colour) {
    return colour ? std::optional<QRgb>(LXQColorOf(*colour).toRgb().rgb() & 0xFFFFFF) : std::nullopt;
}

// A terminal's reading of 24-bit SGR escapes: the look of each character of the text. Escapes
// that change nothing are counted in `idle`, and those right after another in `doubled`.
struct Decoded {
    QString text;
    QList<Look> looks;
    Look end;
    int escapes = 0;
    int idle = 0;
    int doubled = 0;
};

Decoded decodeAnsi(const QString& out) {
    Decoded decoded;
    Look look;
    for (qsizetype i = 0; i < out.size(); ++i) {
        if (out.at(i) != u'\x1b') {
            decoded.text += out.at(i);
            decoded.looks.append(look);
            continue;
        }
        const qsizetype end = out.indexOf(u'm', i);
        const QStringList codes = out.mid(i + 2, end - i - 2).split(u';');
        const Look before = look;
        for (qsizetype k = 0; k < codes.size(); ++k) {
            const int code = codes.at(k).toInt();
            if (code == 38 || code == 48) {
                const QRgb rgb = QRgb(codes.value(k + 2).toInt() << 16 | codes.value(k + 3).toInt() << 8 |
                                      codes.value(k + 4).toInt());
                (code == 38 ? look.foreground : look.background) = rgb;
                k += 4;
            } else if (code == 0) {
                look = Look();
            } else if (code == 39 || code == 49) {
                (code == 39 ? look.foreground : look.background).reset();
            } else if (code == 1 || code == 22) {
                look.bold = code == 1;
            } else if (code == 3 || code == 23) {
                look.italic = code == 3;
            } else if (code == 4 || code == 24) {
                look.underline = code == 4;
            } else {
                ADD_FAILURE() << "unknown code " << code;
            }
        }
        ++decoded.escapes;
        decoded.idle += look == before;
        decoded.doubled += end + 1 < out.size() && out.at(end + 1) == u'\x1b';
        i = end;
    }
    decoded.end = look;
    return decoded;
}

} // namespace

// The coloured form shows every character in the style of its run, as the runs form names it and
// the theme gives it, on the terminal's own background where the editor shows the theme's (a
// style's background equal to that of ".default"); a blank shows only its background (and an
// underline), so blanks need no escape of their own. Each escape changes what is shown, and the
// text ends in the terminal's own look.
TEST(KorvaneHLTool, AnsiShowsEachCharacterInItsRunsStyleWithAnEscapeOnlyWhereTheLookChanges) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("f.py"));
    const QByteArray source = "# A comment\n\n@decorate(1)\nclass Shape(object):\n    '''Doc.'''\n\n"
                              "    def area(self, *args, **kw):\n\treturn 3.5 * self.r ** 2  # note\n"
                              "x = f\"{y!r}\" + b'\\x00' if not None else [i for i in range(10)]\n";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(source);
    file.close();
    for (const QString& theme : {QStringLiteral("Default"), QStringLiteral("Midnight")}) {
        SCOPED_TRACE(theme.toStdString());
        const LXThemeStyles styles =
            KVThemeReader::loadThemeAtPath(KVThemeReader::defaultThemeDirPath() + u'/' +
                                           KVThemeReader::filenameForThemeName(theme))
                ->attributes();
        const ToolRun runs = runTool({QStringLiteral("--theme"), theme, path});
        const ToolRun ansi = runTool({QStringLiteral("--theme"), theme, QStringLiteral("--ansi"), path});
        ASSERT_EQ(runs.exitCode, 0);
        ASSERT_EQ(ansi.exitCode, 0);
        const Decoded decoded = decodeAnsi(ansi.out);
        ASSERT_EQ(decoded.text, QString::fromUtf8(source));
        EXPECT_GT(decoded.escapes, 5);
        EXPECT_EQ(decoded.idle, 0);
        EXPECT_EQ(decoded.doubled, 0);
        EXPECT_TRUE(decoded.end == Look());
        for (const QString& line : runs.out.split(u'\n', Qt::SkipEmptyParts)) {
            const QStringList fields = line.split(u' ');
            ASSERT_EQ(fields.size(), 3) << line.toStdString();
            // ".text" is the highlighter's own: ".default" without its background.
            const bool text = fields.at(2) == QLatin1StringView(".text");
            const LXTextStylePtr style = styles.value(text ? QStringLiteral(".default") : fields.at(2));
            const std::optional<QRgb> page = rgbOf(styles.value(QStringLiteral(".default"))->backgroundColor);
            Look expected;
            if (style)
                expected =
                    Look{rgbOf(style->foregroundColor), text ? std::nullopt : rgbOf(style->backgroundColor),
                         style->bold, style->italic, style->underlineStyle.value_or(0) == 1};
            if (expected.background == page)
                expected.background.reset();
            const qsizetype from = fields.at(0).toLongLong();
            for (qsizetype i = from; i < from + fields.at(1).toLongLong(); ++i) {
                Look shown = decoded.looks.at(i);
                Look wanted = expected;
                if (QStringLiteral(" \t\n\r\f\v").contains(decoded.text.at(i))) {
                    for (Look* blank : {&shown, &wanted}) {
                        blank->bold = blank->italic = false;
                        if (!blank->underline)
                            blank->foreground.reset();
                    }
                }
                EXPECT_TRUE(shown == wanted) << "character " << i << " of " << fields.at(2).toStdString();
            }
        }
    }
}

TEST(KorvaneHLTool, PrintsTheRunsOfAFile) {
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

    const ToolRun dark =
        runTool({QStringLiteral("--theme"), QStringLiteral("Midnight"), QStringLiteral("--ansi"), path});
    ASSERT_EQ(dark.exitCode, 0);
    EXPECT_TRUE(dark.out.contains(QStringLiteral("\x1b[")));
    // Without the escapes the text is the file, unchanged.
    EXPECT_EQ(withoutEscapes(dark.out), QStringLiteral("def f(x):\n    return x\n"));

    EXPECT_EQ(runTool({QStringLiteral("--theme"), QStringLiteral("NoSuchTheme"), path}).exitCode, 2);
    EXPECT_EQ(runTool({}).exitCode, 2);
}

// The tool's start-up is most of what a small file costs: it loads Qt's core alone, never the
// graphics library (the styles' colours are plain values and it makes no fonts), the widgets, the
// network or the settings model of the application.
TEST(KorvaneHLTool, LoadsQtCoreAlone) {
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
    for (const char* library : {"libQt6Gui", "libQt6Widgets", "libQt6Network", "libfontconfig"})
        EXPECT_FALSE(loaded.contains(QString::fromLatin1(library))) << library << " in\n"
                                                                    << loaded.toStdString();
}

// The file is read as the editor reads UTF-8: an initial byte-order mark dropped, each invalid
// sequence and each encoded surrogate a replacement character; --ansi gives that text back.
TEST(KorvaneHLTool, ReadsTheFileAsUtf8) {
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
TEST(KorvaneHLTool, FailsWhenTheOutputCannotBeWritten) {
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
