// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// korvane-css FILE.css
//
// Reads a theme stylesheet the way the editor does and prints, one line per selector in name
// order, the style it gets: foreground colour and background as #RRGGBBAA, font family and
// size, bold, italic, underline and face. A file that does not parse prints its error record,
// with the line and column of the first token the grammar could not take, and exits with 1;
// unreadable files exit with 2.
#include "editor/themes/KVInstalledThemeFonts.h"
#include "parsing/grammars/minicss/LXMiniCSSAssembler.h"
#include "parsing/grammars/minicss/LXMiniCSSParser.h"

#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QStringList>
#include <QTextStream>

#include <algorithm>

namespace {

QString hexComponent(float value) {
    const float held = std::clamp(value, 0.0f, 1.0f);
    return QStringLiteral("%1").arg(qRound(held * 255), 2, 16, QLatin1Char('0')).toUpper();
}

QString colourText(const std::optional<LXColor>& colour) {
    if (!colour)
        return QStringLiteral("-");
    return QLatin1Char('#') + hexComponent(colour->red) + hexComponent(colour->green) +
           hexComponent(colour->blue) + hexComponent(colour->alpha);
}

QString yesNo(bool value) {
    return value ? QStringLiteral("yes") : QStringLiteral("no");
}

QString styleLine(const QString& selector, const LXTextStyle& style) {
    QStringList fields;
    fields << selector;
    fields << QStringLiteral("color=") + colourText(style.foregroundColor);
    fields << QStringLiteral("background=") + colourText(style.backgroundColor);
    fields << QStringLiteral("family=\"%1\"").arg(style.font ? style.font->family() : QString());
    fields << QStringLiteral("size=%1").arg(style.font ? QString::number(style.font->pixelSize())
                                                       : QStringLiteral("-"));
    fields << QStringLiteral("bold=") + yesNo(style.bold);
    fields << QStringLiteral("italic=") + yesNo(style.italic);
    fields << QStringLiteral("underline=") + yesNo(style.underlineStyle.value_or(0) == 1);
    fields << QStringLiteral("face=") + (style.fontFace.isEmpty() ? QStringLiteral("-") : style.fontFace);
    return fields.join(QLatin1Char(' '));
}

} // namespace

int main(int argc, char* argv[]) {
    // Fonts need a GUI application; no display is needed for that.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    LXThemeFonts::install(&KVInstalledThemeFonts::shared());

    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 2) {
        err << "usage: korvane-css FILE.css\n";
        return 2;
    }
    QFile file(args.at(1));
    if (!file.open(QIODevice::ReadOnly)) {
        err << "korvane-css: " << args.at(1) << ": " << file.errorString() << "\n";
        return 2;
    }
    const QString text = QString::fromUtf8(file.readAll());

    LXMiniCSSAssembler assembler;
    LXMiniCSSParser parser(&assembler);
    platform::Error error;
    const QVariant result = parser.parseStringError(text, &error);
    if (!result.isValid()) {
        const platform::Range range =
            error.userInfo.value(GMParser::errorRangeKey()).value<platform::Range>();
        out << "error: " << error.domain << " " << error.code << "\n";
        out << "description: " << error.userInfo.value(GMParser::errorDescriptionKey()).toString() << "\n";
        out << "reason: " << error.failureReason << "\n";
        out << "line: " << error.userInfo.value(GMParser::errorLineNumberKey()).toULongLong() << "\n";
        out << "column: " << error.userInfo.value(GMParser::errorColumnNumberKey()).toULongLong() << "\n";
        out << "range: {" << range.location << ", " << range.length << "}\n";
        return 1;
    }

    QStringList selectors = assembler.attributes().keys();
    selectors.sort();
    for (const QString& selector : selectors)
        out << styleLine(selector, *assembler.attributes().value(selector)) << "\n";
    return 0;
}
