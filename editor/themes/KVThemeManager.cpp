// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "editor/themes/KVThemeManager.h"

#include "editor/themes/KVInstalledThemeFonts.h"
#include "model/settings/KVUserDefaults.h"
#include "platform/FontCatalog.h"

#include <QDir>
#include <QFont>
#include <QFontMetricsF>

#include <algorithm>

namespace {

// Loads stylesheets from one directory into a cache of themes by name, and hands the highlighter
// the selected theme's styles in the user's font. The selected theme is looked up at construction.
// Applying the font writes the new styles back into the shared theme object, so everyone holding
// that theme sees them, and the last result is kept until the theme, its styles or the font
// settings change.
const QString defaultSelector = QStringLiteral(".default");

} // namespace

KVThemeManager& KVThemeManager::instance() {
    static KVThemeManager manager;
    return manager;
}

KVThemeManager::KVThemeManager(const QString& themeDirPath) : m_themeDirPath(themeDirPath) {
    m_selectedTheme = themeNamed(KVUserDefaults::instance().selectedThemeName());
}

// A name becomes part of a path, so "a/b", ".." and ".hidden" are refused, which keeps lookups to
// plain files directly in the theme directory.
bool KVThemeManager::isThemeName(const QString& name) {
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.startsWith(QLatin1Char('.'));
}

KVThemePtr KVThemeManager::themeNamed(const QString& name) {
    // A null entry counts as a miss here, so a theme that failed to load is tried again on the
    // next request.
    if (const KVThemePtr cached = m_themeCache.value(name))
        return cached;
    const KVThemePtr theme = loadThemeNamed(name);
    m_themeCache.insert(name, theme);
    return theme;
}

KVThemePtr KVThemeManager::loadThemeNamed(const QString& name) {
    QString path = m_themeDirPath + QLatin1Char('/') + filenameForThemeName(name);
    if (!isThemeName(name) || !QFileInfo(path).isFile()) {
        const QString fallback = KVUserDefaults::instance().defaultThemeName();
        // Asking for a name without a stylesheet also changes the user's setting: the default
        // becomes the selected theme, and the caller caches that default under the name asked for.
        KVUserDefaults::instance().setSelectedThemeName(fallback);
        path = m_themeDirPath + QLatin1Char('/') +
               filenameForThemeName(isThemeName(fallback) ? fallback : QString());
    }
    return loadThemeAtPath(path);
}

void KVThemeManager::loadAllThemes() {
    const QStringList files = QDir(m_themeDirPath).entryList({QStringLiteral("*.css")}, QDir::Files);
    for (const QString& file : files) {
        const QString name = themeNameForFilename(file);
        // Cached names are skipped so that a theme already handed out, such as the selected one,
        // stays the same object in the list.
        if (isThemeName(name) && !m_themeCache.contains(name))
            m_themeCache.insert(name, loadThemeAtPath(m_themeDirPath + QLatin1Char('/') + file));
    }
}

QList<KVThemePtr> KVThemeManager::orderedThemes() {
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

LXThemeStyles KVThemeManager::syntaxHighlighterAttributesForGrammarNamed(LXSyntaxHighlighter&,
                                                                         const QString&) {
    if (!m_selectedTheme)
        return fallbackStyles();
    const QString family = KVUserDefaults::instance().selectedFontFamily();
    const double size = KVUserDefaults::instance().editorFontSize();
    // The styles are compared as well as the theme pointer, because setAttributes can change them
    // within the same theme object.
    if (m_stylesWithFont && m_stylesWithFont->theme == m_selectedTheme &&
        m_stylesWithFont->family == family && m_stylesWithFont->size == size &&
        m_stylesWithFont->styles == m_selectedTheme->attributes())
        return m_stylesWithFont->styles;
    LXThemeStyles styles = stylesWithFont(family, size);
    m_stylesWithFont = StylesWithFont{m_selectedTheme, family, size, styles};
    return styles;
}

LXThemeStyles KVThemeManager::stylesWithFont(const QString& family, double size) {
    const KVInstalledThemeFonts& fonts = KVInstalledThemeFonts::shared();
    LXTextStyle base;
    if (!fonts.setFont(base, family, QString(), size))
        return m_selectedTheme->attributes();

    // Styles shared by several selectors stay shared.
    QHash<const LXTextStyle*, LXTextStylePtr> updated;
    LXThemeStyles styles = m_selectedTheme->attributes();
    for (auto it = styles.begin(); it != styles.end(); ++it) {
        // The map goes from old style to new. A null entry means the style has not been met yet,
        // so two selectors sharing one style get one replacement.
        LXTextStylePtr& replacement = updated[it.value().get()];
        if (!replacement) {
            auto style = std::make_shared<LXTextStyle>(*it.value());
            // A style with its own face, say bold, keeps it if the family has it; otherwise it
            // takes the base font.
            if (it.value()->fontFace.isEmpty() ||
                !fonts.setFont(*style, family, it.value()->fontFace, size)) {
                style->font = base.font;
                style->fontPixelSize = base.fontPixelSize;
            }
            if (it.value()->font && *it.value()->font == *style->font)
                replacement = it.value();
            else
                replacement = style;
        }
        it.value() = replacement;
    }
    // Stored only after the loop: until then the theme keeps the old styles alive, so the raw
    // pointers used as map keys stay valid.
    m_selectedTheme->setAttributes(styles);
    return styles;
}

// Tries the user's font, then the selected theme's ".default" font, then a fixed size of 12. With
// a width setting of 4 and a space 8 wide, the interval is 32.
double KVThemeManager::defaultTabInterval() const {
    std::optional<QFont> font =
        platform::FontCatalog::font(KVUserDefaults::instance().selectedFontFamily(), QString(),
                                    KVUserDefaults::instance().editorFontSize());
    if (!font) {
        if (const LXTextStylePtr base =
                m_selectedTheme ? m_selectedTheme->attributes().value(defaultSelector) : nullptr;
            base && base->font)
            font = *base->font;
    }
    if (!font)
        return tabIntervalForFontSize(12);
    // As wide as that many spaces of the font, so that lines indented with tabs and lines
    // indented with spaces line up.
    return QFontMetricsF(*font).horizontalAdvance(QString(KVThemeReader::tabWidthSetting(), u' '));
}
