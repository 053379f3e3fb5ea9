// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "editor/themes/KVInstalledThemeFonts.h"

#include "platform/FontCatalog.h"

#include <QFont>

// Answers theme font questions from the font catalogue, through one object built on the first call
// of shared().
const KVInstalledThemeFonts& KVInstalledThemeFonts::shared() {
    static const KVInstalledThemeFonts fonts;
    return fonts;
}

bool KVInstalledThemeFonts::hasFamily(const QString& family) const {
    return platform::FontCatalog::hasFamily(family);
}

QString KVInstalledThemeFonts::fixedPitchFamily() const {
    return platform::FontCatalog::fixedPitchFamily();
}

bool KVInstalledThemeFonts::setFont(LXTextStyle& style, const QString& family, const QString& face,
                                    double size) const {
    const std::optional<QFont> font = platform::FontCatalog::font(family, face, size);
    if (!font)
        return false;
    // The style is written only once a font has been found, so a false return leaves its old font
    // and size in place and the caller can fall back.
    style.font = std::make_shared<const QFont>(*font);
    style.fontPixelSize = font->pixelSize();
    return true;
}
