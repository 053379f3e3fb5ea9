// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "editor/themes/KVThemeManager.h"

#include "model/settings/KVUserDefaults.h"
#include "parsing/grammars/minicss/LXMiniCSSAssembler.h"
#include "parsing/grammars/minicss/LXMiniCSSParser.h"
#include "platform/FontCatalog.h"
#include "platform/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <algorithm>
#include <cmath>

// The themes travel inside the library as ":/css/<name>.css".
static void initThemeResources()
{
    Q_INIT_RESOURCE(korvane_themes);
}

Q_LOGGING_CATEGORY(korvaneThemesLog, "korvane.editor")

namespace {

const QString defaultSelector = QStringLiteral(".default");

// What the editor shows when no stylesheet can be read: black on white in the editor font.
const char fallbackStylesheet[] = ".default { color: #000000; background-color: #ffffff; font: 12px Menlo; }\n"
                                  ".selection { color: #000000; background-color: #b4d5fe; }\n"
                                  ".focus { color: #000000; background-color: #fff5b1; }\n"
                                  ".text { color: #000000; }\n";

LXThemeStyles parseStylesheet(const QString& source, platform::Error* error)
{
    LXMiniCSSAssembler assembler;
    LXMiniCSSParser parser(&assembler);
    parser.parseStringError(source, error);
    return assembler.attributes();
}

int tabWidthSetting()
{
    const int width = platform::SettingsStore::instance().value(QStringLiteral("LXTabWidth")).toInt();
    return width < 1 ? 4 : width;
}

} // namespace

KVThemeManager& KVThemeManager::instance()
{
    static KVThemeManager manager;
    return manager;
}

KVThemeManager::KVThemeManager(const QString& themeDirPath)
    : m_themeDirPath(themeDirPath)
{
    m_selectedTheme = themeNamed(KVUserDefaults::instance().selectedThemeName());
}

QString KVThemeManager::defaultThemeDirPath()
{
    static const bool once = (initThemeResources(), true);
    Q_UNUSED(once);
    return QStringLiteral(":/css");
}

QString KVThemeManager::themeNameForFilename(const QString& filename)
{
    const QFileInfo info(filename);
    return info.completeSuffix().isEmpty() ? info.fileName() : info.fileName().left(info.fileName().lastIndexOf(u'.'));
}

bool KVThemeManager::isThemeName(const QString& name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.startsWith(QLatin1Char('.'));
}

KVThemePtr KVThemeManager::themeNamed(const QString& name)
{
    if (const KVThemePtr cached = m_themeCache.value(name))
        return cached;
    const KVThemePtr theme = loadThemeNamed(name);
    m_themeCache.insert(name, theme);
    return theme;
}

KVThemePtr KVThemeManager::loadThemeNamed(const QString& name)
{
    QString path = m_themeDirPath + QLatin1Char('/') + filenameForThemeName(name);
    if (!isThemeName(name) || !QFileInfo(path).isFile()) {
        const QString fallback = KVUserDefaults::instance().defaultThemeName();
        KVUserDefaults::instance().setSelectedThemeName(fallback);
        path = m_themeDirPath + QLatin1Char('/') + filenameForThemeName(isThemeName(fallback) ? fallback : QString());
    }
    return loadThemeAtPath(path);
}

KVThemePtr KVThemeManager::loadThemeAtPath(const QString& path)
{
    const QString name = themeNameForFilename(QFileInfo(path).fileName());
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(korvaneThemesLog, "%s", qUtf8Printable(QStringLiteral("%1: %2").arg(path, file.errorString())));
        return KVTheme::themeWithNameAttributes(name, fallbackStyles());
    }
    const KVThemePtr theme = KVTheme::themeWithNameAttributes(name, attributesFromCSSSource(QString::fromUtf8(file.readAll())));
    const LXTextStylePtr base = theme->attributes().value(defaultSelector);
    if (base && base->font)
        theme->setDefaultTabInterval(tabIntervalForFontSize(base->font->pixelSize()));
    return theme;
}

LXThemeStyles KVThemeManager::attributesFromCSSSource(const QString& source)
{
    platform::Error error;
    LXThemeStyles styles = parseStylesheet(source, &error);
    if (!error.domain.isEmpty())
        qCWarning(korvaneThemesLog, "%s", qUtf8Printable(error.description()));
    if (!styles.contains(defaultSelector)) {
        LXThemeStyles withFallback = fallbackStyles();
        for (auto it = styles.cbegin(); it != styles.cend(); ++it)
            withFallback.insert(it.key(), it.value());
        styles = withFallback;
    }
    return styles;
}

LXThemeStyles KVThemeManager::fallbackStyles()
{
    static const LXThemeStyles styles = parseStylesheet(QString::fromLatin1(fallbackStylesheet), nullptr);
    return styles;
}

void KVThemeManager::loadAllThemes()
{
    const QStringList files = QDir(m_themeDirPath).entryList({QStringLiteral("*.css")}, QDir::Files);
    for (const QString& file : files) {
        const QString name = themeNameForFilename(file);
        if (isThemeName(name) && !m_themeCache.contains(name))
            m_themeCache.insert(name, loadThemeAtPath(m_themeDirPath + QLatin1Char('/') + file));
    }
}

QList<KVThemePtr> KVThemeManager::orderedThemes()
{
    // One entry per stylesheet: a name cached for a theme that fell back is no theme of its own.
    loadAllThemes();
    QList<KVThemePtr> themes;
    const QStringList files = QDir(m_themeDirPath).entryList({QStringLiteral("*.css")}, QDir::Files);
    for (const QString& file : files) {
        if (const KVThemePtr theme = m_themeCache.value(themeNameForFilename(file)))
            themes.append(theme);
    }
    std::sort(themes.begin(), themes.end(), [](const KVThemePtr& a, const KVThemePtr& b) {
        return a->name().compare(b->name(), Qt::CaseInsensitive) < 0;
    });
    return themes;
}

LXThemeStyles KVThemeManager::syntaxHighlighterAttributesForGrammarNamed(LXSyntaxHighlighter&, const QString&)
{
    if (!m_selectedTheme)
        return fallbackStyles();
    const QString family = KVUserDefaults::instance().selectedFontFamily();
    const double size = KVUserDefaults::instance().selectedFontSize();
    const auto baseFont = platform::FontCatalog::font(family, QString(), size);
    if (!baseFont)
        return m_selectedTheme->attributes();

    // Styles shared by several selectors stay shared.
    QHash<const LXTextStyle*, LXTextStylePtr> updated;
    LXThemeStyles styles = m_selectedTheme->attributes();
    for (auto it = styles.begin(); it != styles.end(); ++it) {
        LXTextStylePtr& replacement = updated[it.value().get()];
        if (!replacement) {
            const auto faced = it.value()->fontFace.isEmpty()
                ? std::nullopt
                : platform::FontCatalog::font(family, it.value()->fontFace, size);
            const QFont font = faced ? *faced : *baseFont;
            if (it.value()->font == font) {
                replacement = it.value();
            } else {
                auto style = std::make_shared<LXTextStyle>(*it.value());
                style->font = font;
                replacement = style;
            }
        }
        it.value() = replacement;
    }
    m_selectedTheme->setAttributes(styles);
    return styles;
}

double KVThemeManager::tabIntervalForFontSize(double size)
{
    return std::round(size * tabWidthSetting() * 0.5);
}

double KVThemeManager::defaultTabInterval() const
{
    const auto font = platform::FontCatalog::font(KVUserDefaults::instance().selectedFontFamily(), QString(),
                                                  KVUserDefaults::instance().selectedFontSize());
    if (font)
        return tabIntervalForFontSize(font->pixelSize());
    const LXTextStylePtr base = m_selectedTheme ? m_selectedTheme->attributes().value(defaultSelector) : nullptr;
    return tabIntervalForFontSize(base && base->font ? base->font->pixelSize() : 12);
}
