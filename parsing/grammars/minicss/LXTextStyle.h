// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "parsing/grammars/minicss/LXColor.h"

#include <QHash>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QFont;

// The declarations of one stylesheet block, by CSS property name, each holding a value of
// its property's kind.
struct LXCSSProperties {
    std::optional<LXColor> color;           // "color"
    std::optional<LXColor> backgroundColor; // "background-color"
    std::optional<LXColor> background;      // "background"
    std::optional<QString> fontFamily;      // "font-family"
    std::optional<double> fontSize;         // "font-size"
    std::optional<QStringList> fontStyle;   // "font-style": "bold", "italic", "normal", "underline"

    bool isEmpty() const {
        return !color && !backgroundColor && !background && !fontFamily && !fontSize && !fontStyle;
    }
    // Takes every entry `other` has, replacing its own.
    void addEntriesFrom(const LXCSSProperties& other);

    friend bool operator==(const LXCSSProperties&, const LXCSSProperties&) = default;
};

// The style of one theme selector: the text attributes the editor draws with, the system's
// own keys "LXBold", "LXItalic" and "LXFontFace", and, in a theme without ".default", the
// CSS-named entries it was built from. Its values are plain but for the font, which the
// editor's fonts make (LXThemeFonts) and only the editor looks into, so that reading and
// highlighting with a theme need no graphics library.
struct LXTextStyle {
    std::optional<LXColor> foregroundColor;
    std::optional<LXColor> backgroundColor;
    std::shared_ptr<const QFont> font; // none where the machine has no fonts (a command-line tool)
    int fontPixelSize = 0;             // the font's size in pixels; 0 without one
    std::optional<int> underlineStyle; // 1: a single line
    bool bold = false;                 // "LXBold"
    bool italic = false;               // "LXItalic"
    QString fontFace;                  // "LXFontFace": "bold", "italic", "bold italic"; empty when absent
    LXCSSProperties css;

    friend bool operator==(const LXTextStyle&, const LXTextStyle&) = default;
};

// The selectors of one rule share one style.
using LXTextStylePtr = std::shared_ptr<const LXTextStyle>;
// A theme: selector text to style.
using LXThemeStyles = QHash<QString, LXTextStylePtr>;

inline constexpr QLatin1StringView LXBoldAttributeName("LXBold");
inline constexpr QLatin1StringView LXItalicAttributeName("LXItalic");
inline constexpr QLatin1StringView LXFontFaceAttributeName("LXFontFace");

Q_DECLARE_METATYPE(LXCSSProperties)
