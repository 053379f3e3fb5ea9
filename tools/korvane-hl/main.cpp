// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// korvane-hl [--theme NAME] [--ansi] FILE
//
// Highlights a Python file with a theme of the application's resources ("Default" unless
// --theme names another) and prints one line per run, "offset length selector", or with
// --ansi the file itself coloured with 24-bit ANSI escapes (bold, italic and underline too).
// Reads no user settings and writes none.
#include "editor/highlighting/LXSyntaxHighlighter.h"
#include "editor/themes/KVThemeManager.h"

#include <QFile>
#include <QGuiApplication>
#include <QStringList>
#include <QTextStream>

namespace {

class ThemeProvider : public LXSyntaxHighlighterAttributesProvider {
public:
    explicit ThemeProvider(LXThemeStyles styles) : m_styles(std::move(styles)) {}
    LXThemeStyles syntaxHighlighterAttributesForGrammarNamed(LXSyntaxHighlighter&, const QString&) override
    {
        return m_styles;
    }

private:
    LXThemeStyles m_styles;
};

QString ansiFor(const LXTextStyle& style)
{
    QStringList codes;
    if (style.foregroundColor) {
        const QColor c = style.foregroundColor->toRgb();
        codes << QStringLiteral("38;2;%1;%2;%3").arg(c.red()).arg(c.green()).arg(c.blue());
    }
    if (style.backgroundColor) {
        const QColor c = style.backgroundColor->toRgb();
        codes << QStringLiteral("48;2;%1;%2;%3").arg(c.red()).arg(c.green()).arg(c.blue());
    }
    if (style.bold)
        codes << QStringLiteral("1");
    if (style.italic)
        codes << QStringLiteral("3");
    if (style.underlineStyle.value_or(0) == 1)
        codes << QStringLiteral("4");
    return codes.isEmpty() ? QString() : QStringLiteral("\x1b[") + codes.join(QLatin1Char(';')) + QLatin1Char('m');
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);

    QString themeName = QStringLiteral("Default");
    bool ansi = false;
    QString path;
    QStringList args = QCoreApplication::arguments().mid(1);
    while (!args.isEmpty()) {
        const QString arg = args.takeFirst();
        if (arg == QLatin1StringView("--theme") && !args.isEmpty())
            themeName = args.takeFirst();
        else if (arg == QLatin1StringView("--ansi"))
            ansi = true;
        else if (path.isEmpty() && !arg.startsWith(QLatin1StringView("--")))
            path = arg;
        else
            path.clear(), args.clear(), themeName.clear();
    }
    if (path.isEmpty() || themeName.isEmpty()) {
        err << "usage: korvane-hl [--theme NAME] [--ansi] FILE\n";
        return 2;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        err << "korvane-hl: " << path << ": " << file.errorString() << "\n";
        return 2;
    }
    const QString text = QString::fromUtf8(file.readAll());
    const QString themePath = KVThemeManager::defaultThemeDirPath() + QLatin1Char('/')
        + KVThemeManager::filenameForThemeName(themeName);
    if (!QFile::exists(themePath)) {
        err << "korvane-hl: no theme named " << themeName << "\n";
        return 2;
    }

    ThemeProvider provider(KVThemeManager::loadThemeAtPath(themePath)->attributes());
    LXSyntaxHighlighter highlighter;
    highlighter.setAttributesProvider(&provider);
    const auto runs = highlighter.highlightedStringForStringOfGrammar(text, QStringLiteral("py"));
    if (!runs) {
        err << "korvane-hl: the text could not be highlighted\n";
        return 1;
    }
    for (const LXHighlightRun& run : *runs) {
        if (ansi) {
            const QString escape = run.style ? ansiFor(*run.style) : QString();
            out << escape << text.mid(qsizetype(run.offset), qsizetype(run.length))
                << (escape.isEmpty() ? QString() : QStringLiteral("\x1b[0m"));
        } else {
            out << run.offset << ' ' << run.length << ' ' << run.selector << '\n';
        }
    }
    if (!ansi && highlighter.advance() != 0)
        out << "advance " << highlighter.advance() << '\n';
    return 0;
}
