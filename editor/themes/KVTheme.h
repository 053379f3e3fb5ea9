// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "parsing/grammars/minicss/LXTextStyle.h"

#include <QString>

#include <memory>

class KVTheme;
using KVThemePtr = std::shared_ptr<KVTheme>;

// One colour theme as read from its stylesheet: its name (the file name without ".css") and
// its styles by selector. The style objects are shared with whoever read them.
class KVTheme {
public:
    KVTheme(const QString& name, const LXThemeStyles& attributes) : m_name(name), m_attributes(attributes) {}

    static KVThemePtr themeWithNameAttributes(const QString& name, const LXThemeStyles& attributes) {
        return std::make_shared<KVTheme>(name, attributes);
    }

    const QString& name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }
    const LXThemeStyles& attributes() const { return m_attributes; }
    void setAttributes(const LXThemeStyles& attributes) { m_attributes = attributes; }

    // The tab interval the stylesheet's own ".default" font gives, in points.
    double defaultTabInterval() const { return m_defaultTabInterval; }
    void setDefaultTabInterval(double interval) { m_defaultTabInterval = interval; }

    // "<KVTheme 0x... Default 23>": class, address, name, number of selectors.
    QString description() const;

private:
    QString m_name;
    LXThemeStyles m_attributes;
    double m_defaultTabInterval = 0;
};
