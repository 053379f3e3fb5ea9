// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

// Property lists ↔ QVariant: written in the XML format (version 1.0), read from XML, the
// binary format and the old text format.
//
//   platform::Result<QByteArray> data = platform::propertyListToXml(QVariantMap{{"version", 2}});
//   platform::Result<QVariant> plist = platform::propertyListFromXml(data.value());
//   if (!plist) qWarning("%s", qUtf8Printable(plist.error().failureReason));
//
//   platform::Result<QVariant> any = platform::propertyListFromData(bytes); // any of the three
//
// Kinds: dict ↔ QVariantMap (QVariantHash is written too), array ↔ QVariantList
// (QStringList is written too), string ↔ QString, integer ↔ qint64 (values above the signed
// range read as quint64; larger ones are refused), real ↔ double, true/false ↔ bool, date ↔
// PropertyListDate (QDateTime and QDate are written too; the XML form keeps whole seconds),
// data ↔ QByteArray. Containers come back as values the caller may change freely. The text
// format knows only dictionaries, arrays, strings and data: its numbers read as strings.
//
// The writer uses the usual layout (XML declaration, DOCTYPE, tab indentation, dictionary
// keys sorted) and refuses values it cannot represent. The readers are strict: malformed input
// or anything that is not a property list fails with the line, column and reason (the byte
// offset in the binary format), never with a half-read value. Hostile data cannot exhaust the
// program: containers nested deeper than maximumPropertyListDepth are refused in every format,
// and a binary list whose shared references would expand to more than
// maximumPropertyListObjects values is refused (each of its objects is decoded once).
// Entities that are not expanded (external ones) are errors.

#include "platform/Error.h"
#include "platform/PropertyListDate.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

namespace platform {

// Error domain of the codec; userInfo holds "line" and "column" (1-based) for errors in XML
// and text.
inline const QString PropertyListErrorDomain = QStringLiteral("PropertyListErrorDomain");

// Deepest nesting of dictionaries and arrays any reader accepts.
inline constexpr int maximumPropertyListDepth = 512;
// Most values (containers and scalars, counted as if every shared reference were a copy) a
// binary list may expand to.
inline constexpr quint64 maximumPropertyListObjects = 1000000;

enum PropertyListErrorCode : qint64 {
    PropertyListReadCorruptError = 3840,
    PropertyListWriteInvalidError = 3851,
};

Result<QByteArray> propertyListToXml(const QVariant& value);
Result<QVariant> propertyListFromXml(const QByteArray& data);
// Reads the binary format ("bplist00"); errors carry the byte "offset" in userInfo.
// Sets read as arrays; keyed-archiver references as {"CF$UID": number}.
Result<QVariant> propertyListFromBinary(const QByteArray& data);
// Reads the text format ("{ key = value; }", UTF-8 or UTF-16 with a byte-order mark).
Result<QVariant> propertyListFromText(const QByteArray& data);
// Reads any of the three formats, chosen by the data's first bytes.
Result<QVariant> propertyListFromData(const QByteArray& data);

} // namespace platform
