// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "editor/themes/KVTheme.h"

// Formats the theme as one line of text, with the object's address in hexadecimal.
QString KVTheme::description() const {
    return QStringLiteral("<KVTheme %1 %2 %3>")
        .arg(QStringLiteral("0x%1").arg(quintptr(this), 0, 16), m_name)
        .arg(m_attributes.size());
}
