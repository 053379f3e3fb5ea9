// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "parsing/grammars/minicss/LXTextStyle.h"

#include <QString>

// The fonts a theme's styles are given on this machine. The editor installs its own at start;
// a program that installs none (a command-line tool) reads themes whose styles carry no font,
// every family counted as missing, and so never loads a font library.
class LXThemeFonts {
public:
    virtual ~LXThemeFonts() = default;
    // Whether a font of `family` is installed.
    virtual bool hasFamily(const QString& family) const = 0;
    // The family of the user's fixed-pitch font.
    virtual QString fixedPitchFamily() const = 0;
    // Gives `style` a font of `family` in `face` ("bold", "italic", "bold italic" or empty) at
    // `size` pixels, and that font's size in pixels; false, the style unchanged, when the
    // family is not installed.
    virtual bool setFont(LXTextStyle& style, const QString& family, const QString& face,
                         double size) const = 0;

    // The fonts installed for this program; none until one is installed.
    static const LXThemeFonts* installed() { return s_installed; }
    static void install(const LXThemeFonts* fonts) { s_installed = fonts; }

private:
    static inline const LXThemeFonts* s_installed = nullptr;
};
