// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "editor/themes/KVTheme.h"

#include <QString>

// Reads theme stylesheets into themes. It needs nothing of the application but the settings
// store's tab width, so the command-line tools read themes through it without loading the
// user settings model or the interface.
class KVThemeReader {
public:
    // The "css" folder among the application's resources.
    static QString defaultThemeDirPath();
    static QString filenameForThemeName(const QString& name) { return name + QStringLiteral(".css"); }
    static QString themeNameForFilename(const QString& filename);
    // Reads one stylesheet; a file that cannot be read gives the built-in styles.
    static KVThemePtr loadThemeAtPath(const QString& path);
    // The styles of a stylesheet text. A text that does not parse is logged (after the file
    // name `sourceName`, when given, and the line and column of the fault) and gives what was
    // gathered before the error; styles without ".default" get the built-in ones beneath them.
    static LXThemeStyles attributesFromCSSSource(const QString& source,
                                                 const QString& sourceName = QString());
    // The styles used when a theme cannot be read.
    static LXThemeStyles fallbackStyles();
    // The default tab interval for a font size: the size times "LXTabWidth" (4 when below 1)
    // times a half, rounded.
    static double tabIntervalForFontSize(double size);
    // "LXTabWidth", 4 when below 1.
    static int tabWidthSetting();
};
