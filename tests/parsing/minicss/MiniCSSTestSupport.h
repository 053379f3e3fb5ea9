// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "parsing/grammars/minicss/LXMiniCSSAssembler.h"
#include "parsing/grammars/minicss/LXMiniCSSParser.h"
#include "parsing/parser/GMAssembly.h"

#include <QStringList>
#include <QVariant>

// What one stylesheet text gave: the styles stored and, when the parse failed, its error.
struct ParsedTheme {
    bool ok = false;
    platform::Error error;
    LXThemeStyles styles;

    LXTextStylePtr operator[](const char* selector) const {
        return styles.value(QString::fromUtf8(selector));
    }
    QString reason() const { return error.failureReason; }
    quint64 line() const { return error.userInfo.value(GMParser::errorLineNumberKey()).toULongLong(); }
};

inline ParsedTheme parseTheme(const QString& text, LXMiniCSSAssembler& assembler) {
    LXMiniCSSParser parser(&assembler);
    ParsedTheme parsed;
    parsed.ok = parser.parseStringError(text, &parsed.error).isValid();
    parsed.styles = assembler.attributes();
    return parsed;
}

inline ParsedTheme parseTheme(const char* text) {
    LXMiniCSSAssembler assembler;
    return parseTheme(QString::fromUtf8(text), assembler);
}

// A stack object as the tests write it: tokens by their text, strings the actions push in
// double quotes, numbers, colours as #AARRGGBB, style words in brackets, a block's properties
// as {properties}.
inline QString describeStackObject(const QVariant& object) {
    if (const GMTokenPtr token = GMAssembly::tokenFromObject(object))
        return token->stringValue();
    const QMetaType type = object.metaType();
    if (type == QMetaType::fromType<QString>())
        return QLatin1Char('"') + object.toString() + QLatin1Char('"');
    if (type == QMetaType::fromType<double>())
        return QString::number(object.toDouble(), 'g', 12);
    if (type == QMetaType::fromType<LXColor>()) {
        const LXColor colour = object.value<LXColor>();
        return QStringLiteral("#%1%2")
            .arg(std::lround(std::clamp(colour.alpha, 0.0f, 1.0f) * 255), 2, 16, QLatin1Char('0'))
            .arg(colour.rgb(), 6, 16, QLatin1Char('0'));
    }
    if (type == QMetaType::fromType<QStringList>())
        return QLatin1Char('[') + object.toStringList().join(QLatin1Char(' ')) + QLatin1Char(']');
    if (type == QMetaType::fromType<LXCSSProperties>())
        return QStringLiteral("{properties}");
    return QStringLiteral("?");
}

inline QString describeStack(const GMAssembly& assembly) {
    QStringList parts;
    for (const QVariant& object : assembly.stack())
        parts << describeStackObject(object);
    return parts.join(QLatin1Char(' '));
}
