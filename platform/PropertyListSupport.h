// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

// What the property-list readers share: the error for a place in a text (XML or the text
// format), the name of a UTF-16 code unit in messages, and the test for text that no encoding
// of Unicode can carry.

#include "platform/PropertyList.h"

namespace platform {

// A reason put into a sentence that ends with its own full stop: the XML parser's reasons
// ("Start tag expected.") already end with one.
inline QString asClause(QString reason) {
    while (reason.endsWith(QLatin1Char('.')))
        reason.chop(1);
    return reason;
}

inline Error propertyListPositionError(qint64 line, qint64 column, const QString& reason) {
    return Error{PropertyListErrorDomain,
                 PropertyListReadCorruptError,
                 QStringLiteral("The property list is malformed at line %1, column %2: %3.")
                     .arg(line)
                     .arg(column)
                     .arg(asClause(reason)),
                 {},
                 {{QStringLiteral("line"), line}, {QStringLiteral("column"), column}}};
}

// "U+D800" for 0xD800.
inline QString unicodeName(char16_t unit) {
    return QStringLiteral("U+") + QString::number(unit, 16).toUpper().rightJustified(4, QLatin1Char('0'));
}

// The index of the first surrogate without its partner in `text`, or -1.
inline qsizetype firstLoneSurrogate(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            return i;
    }
    return -1;
}

} // namespace platform
