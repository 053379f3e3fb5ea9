// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "editor/themes/KVThemeReader.h"

#include "parsing/grammars/minicss/LXMiniCSSAssembler.h"
#include "parsing/grammars/minicss/LXMiniCSSParser.h"
#include "platform/SettingsStore.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <cmath>

// The themes travel inside the library as ":/css/<name>.css".
static void initThemeResources() {
    // Q_INIT_RESOURCE cannot be used inside a namespace, so this function stands at file scope
    // rather than among the helpers below.
    Q_INIT_RESOURCE(korvane_themes);
}

Q_LOGGING_CATEGORY(korvaneThemesLog, "korvane.editor")

namespace {

const QString defaultSelector = QStringLiteral(".default");

// What the editor shows when no stylesheet can be read: black on white in the editor font.
const char fallbackStylesheet[] =
    ".default { color: #000000; background-color: #ffffff; font: 12px Menlo; }\n"
    ".selection { color: #000000; background-color: #b4d5fe; }\n"
    ".focus { color: #000000; background-color: #fff5b1; }\n"
    ".text { color: #000000; }\n";

// The styles are taken from the assembler whether or not the parse succeeded, so a broken text
// still yields what was gathered. `error` may be null, as it is for the built-in stylesheet.
LXThemeStyles parseStylesheet(const QString& source, platform::Error* error) {
    LXMiniCSSAssembler assembler;
    LXMiniCSSParser parser(&assembler);
    parser.parseStringError(source, error);
    return assembler.attributes();
}

} // namespace

QString KVThemeReader::defaultThemeDirPath() {
    // The static initialiser registers the resources on the first call only; the comma expression
    // exists to give it a value. Registration has to come before a path under ":/css" is opened.
    static const bool once = (initThemeResources(), true);
    Q_UNUSED(once);
    return QStringLiteral(":/css");
}

QString KVThemeReader::themeNameForFilename(const QString& filename) {
    // The suffix is only tested for presence; the cut is at the last dot, so "solar.dark.css"
    // gives "solar.dark". A name without a dot comes back whole.
    const QFileInfo info(filename);
    return info.completeSuffix().isEmpty() ? info.fileName()
                                           : info.fileName().left(info.fileName().lastIndexOf(u'.'));
}

KVThemePtr KVThemeReader::loadThemeAtPath(const QString& path) {
    const QString name = themeNameForFilename(QFileInfo(path).fileName());
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(korvaneThemesLog, "%s",
                  qUtf8Printable(QStringLiteral("%1: %2").arg(path, file.errorString())));
        return KVTheme::themeWithNameAttributes(name, fallbackStyles());
    }
    const KVThemePtr theme = KVTheme::themeWithNameAttributes(
        name, attributesFromCSSSource(QString::fromUtf8(file.readAll()), path));
    // A stylesheet without ".default" has the built-in one by now. The theme's own tab interval is
    // set only when that style names a font: 12px at tab width 4 gives 24.
    const LXTextStylePtr base = theme->attributes().value(defaultSelector);
    if (base && base->font)
        theme->setDefaultTabInterval(tabIntervalForFontSize(base->fontPixelSize));
    return theme;
}

LXThemeStyles KVThemeReader::attributesFromCSSSource(const QString& source, const QString& sourceName) {
    platform::Error error;
    LXThemeStyles styles = parseStylesheet(source, &error);
    // An empty domain means that no error was reported.
    if (!error.domain.isEmpty()) {
        // "file:line:column: ", as compilers say where, so that a theme's author finds the fault.
        QString place;
        if (!sourceName.isEmpty() && error.userInfo.contains(GMParser::errorColumnNumberKey()))
            place = QStringLiteral("%1:%2:%3: ")
                        .arg(sourceName, error.userInfo.value(GMParser::errorLineNumberKey()).toString(),
                             error.userInfo.value(GMParser::errorColumnNumberKey()).toString());
        qCWarning(korvaneThemesLog, "%s", qUtf8Printable(place + error.description()));
    }
    if (!styles.contains(defaultSelector)) {
        // The stylesheet's styles go in last and replace built-in ones of the same selector whole,
        // without merging properties. A sheet with only ".text" keeps its own ".text" and gains
        // ".default", ".selection" and ".focus".
        LXThemeStyles withFallback = fallbackStyles();
        for (auto it = styles.cbegin(); it != styles.cend(); ++it)
            withFallback.insert(it.key(), it.value());
        styles = withFallback;
    }
    return styles;
}

LXThemeStyles KVThemeReader::fallbackStyles() {
    static const LXThemeStyles styles = parseStylesheet(QString::fromLatin1(fallbackStylesheet), nullptr);
    return styles;
}

int KVThemeReader::tabWidthSetting() {
    // A value that does not convert to a number reads as 0 and so also becomes 4.
    const int width = platform::SettingsStore::instance().value(QStringLiteral("LXTabWidth")).toInt();
    return width < 1 ? 4 : width;
}

double KVThemeReader::tabIntervalForFontSize(double size) {
    // Halves round away from zero: size 11 at tab width 3 gives 16.5, hence 17.
    return std::round(size * tabWidthSetting() * 0.5);
}
