// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "editor/themes/LXTextStyleFormat.h"

#include <QFont>

// Turns theme styles into the colours and character formats that Qt paints with. A style is first
// mapped property by property, setting only what it specifies; the layout variant starts from that
// format and then settles the background. The functions keep no state, and colour channels pass
// through as fractions in both directions.
QColor LXQColorOf(const LXColor& colour) {
    return QColor::fromRgbF(colour.red, colour.green, colour.blue, colour.alpha);
}

std::optional<QColor> LXQColorOf(const std::optional<LXColor>& colour) {
    return colour ? std::optional<QColor>(LXQColorOf(*colour)) : std::nullopt;
}

LXColor LXColorOf(const QColor& colour) {
    return LXColor{colour.redF(), colour.greenF(), colour.blueF(), colour.alphaF()};
}

QTextCharFormat LXCharFormatForStyle(const LXTextStylePtr& style) {
    QTextCharFormat format;
    if (!style)
        return format;
    // The font goes in first, so that the bold and italic flags below override its own weight and
    // slant.
    if (style->font)
        format.setFont(*style->font, QTextCharFormat::FontPropertiesSpecifiedOnly);
    if (style->foregroundColor)
        format.setForeground(LXQColorOf(*style->foregroundColor));
    if (style->backgroundColor)
        format.setBackground(LXQColorOf(*style->backgroundColor));
    if (style->bold)
        format.setFontWeight(QFont::Bold);
    if (style->italic)
        format.setFontItalic(true);
    if (style->underlineStyle && *style->underlineStyle != 0)
        format.setFontUnderline(true);
    return format;
}

QTextCharFormat LXLayoutFormatForStyle(const LXTextStylePtr& style,
                                       const std::optional<QColor>& viewBackground) {
    QTextCharFormat format = LXCharFormatForStyle(style);
    // An empty brush is set rather than the property left out, because a missing property would
    // let the background underneath show through. A null style ends here too.
    if (!format.hasProperty(QTextFormat::BackgroundBrush) ||
        (viewBackground && style && LXQColorOf(style->backgroundColor) == viewBackground))
        format.setBackground(QBrush(Qt::NoBrush));
    return format;
}

QColor LXMixedColor(const QColor& from, const QColor& to, double amount) {
    // Each channel moves separately: 0.2 towards 1.0 by 0.25 gives 0.4. Alpha is not passed on, so
    // the result is opaque.
    return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * amount),
                            float(from.greenF() + (to.greenF() - from.greenF()) * amount),
                            float(from.blueF() + (to.blueF() - from.blueF()) * amount));
}
