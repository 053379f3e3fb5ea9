// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "editor/highlighting/LXSyntaxHighlighterAttributesProvider.h"
#include "editor/themes/KVTheme.h"
#include "editor/themes/KVThemeReader.h"

#include <QFont>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// Finds, reads and caches the colour themes (one stylesheet per theme in the theme folder),
// keeps the selected one, lists them for the Themes pane, and serves every highlighter the
// selected theme's styles with the user's editor font put in.
class KVThemeManager : public LXSyntaxHighlighterAttributesProvider {
public:
    // The shared manager, over the themes among the application's resources.
    static KVThemeManager& instance();

    // A manager over the themes of `themeDirPath`; selects the theme the settings name.
    explicit KVThemeManager(const QString& themeDirPath = defaultThemeDirPath());

    // The "css" folder among the application's resources.
    static QString defaultThemeDirPath() { return KVThemeReader::defaultThemeDirPath(); }
    const QString& themeDirPath() const { return m_themeDirPath; }

    static QString filenameForThemeName(const QString& name) {
        return KVThemeReader::filenameForThemeName(name);
    }
    static QString themeNameForFilename(const QString& filename) {
        return KVThemeReader::themeNameForFilename(filename);
    }

    // The cached theme of that name, else the theme read for it (cached under `name`).
    KVThemePtr themeNamed(const QString& name);
    // The theme of that name; when there is none, the default theme of the settings, which
    // then becomes the selected theme name. A name that would leave the theme folder ("/" in
    // it, or a leading ".") names no theme.
    KVThemePtr loadThemeNamed(const QString& name);
    // Reads one stylesheet; a file that cannot be read gives the built-in styles.
    static KVThemePtr loadThemeAtPath(const QString& path) { return KVThemeReader::loadThemeAtPath(path); }
    // Reads every theme of the folder not read yet.
    void loadAllThemes();
    // Every theme of the folder, one per stylesheet, by name without regard to case.
    QList<KVThemePtr> orderedThemes();

    // The styles of a stylesheet text. A text that does not parse is logged and gives what was
    // gathered before the error; styles without ".default" get the built-in ones beneath them.
    static LXThemeStyles attributesFromCSSSource(const QString& source) {
        return KVThemeReader::attributesFromCSSSource(source);
    }
    // The styles used when a theme cannot be read.
    static LXThemeStyles fallbackStyles() { return KVThemeReader::fallbackStyles(); }

    // The selected theme's styles, every one with the user's editor font at the user's size
    // (its face kept where the family has it); the same for every grammar. The selected
    // theme's own styles are updated, so every reader of them sees the font. Worked out once for
    // a theme, font and size: finding a font family asks the font configuration each time, and
    // every re-highlight (every key) asks for the styles.
    LXThemeStyles syntaxHighlighterAttributesForGrammarNamed(LXSyntaxHighlighter& highlighter,
                                                             const QString& grammarName) override;

    // The default tab interval in pixels: the advance of "LXTabWidth" (4 when below 1) spaces of
    // the user's editor font (the font actually used; the theme's when the user's is not
    // installed); read afresh each time, so a change of font or width shows at once.
    double defaultTabInterval() const;
    double syntaxHighlighterDefaultTabInterval(LXSyntaxHighlighter&) override { return defaultTabInterval(); }
    // The themes' rule for a font size (the size times the tab width times a half), used when
    // no font is known.
    static double tabIntervalForFontSize(double size) { return KVThemeReader::tabIntervalForFontSize(size); }

    const KVThemePtr& selectedTheme() const { return m_selectedTheme; }
    void setSelectedTheme(const KVThemePtr& theme) { m_selectedTheme = theme; }
    const QHash<QString, KVThemePtr>& themeCache() const { return m_themeCache; }
    void setThemeCache(const QHash<QString, KVThemePtr>& cache) { m_themeCache = cache; }

private:
    static bool isThemeName(const QString& name);
    LXThemeStyles stylesWithFont(const QString& family, double size);

    // The styles last worked out, and what they were worked out for; a theme whose styles were
    // set anew since (an edit in the Themes pane) is worked out again.
    struct StylesWithFont {
        KVThemePtr theme;
        QString family;
        double size = 0;
        LXThemeStyles styles;
    };
    std::optional<StylesWithFont> m_stylesWithFont;

    QString m_themeDirPath;
    KVThemePtr m_selectedTheme;
    QHash<QString, KVThemePtr> m_themeCache;
};
