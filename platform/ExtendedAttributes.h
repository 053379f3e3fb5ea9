// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

// Extended file attributes under the platform's names. Linux keeps user attributes in the
// "user." namespace, so "com.apple.TextEncoding" is stored as "user.com.apple.TextEncoding".
//
//   auto value = platform::readExtendedAttribute(path, platform::TextEncodingAttributeName, 128);
//   if (!value && platform::isMissingAttributeError(value.error())) ...
//   platform::writeExtendedAttribute(path, platform::TextEncodingAttributeName, "utf-8;134217984");
//
// Errors have the process name as domain, errno as code and the system's text for it as
// failure reason.

#include "platform/Error.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace platform {

inline const QString TextEncodingAttributeName = QStringLiteral("com.apple.TextEncoding");

// The name as stored on Linux: "user." in front unless it already names a namespace.
QByteArray linuxAttributeName(const QString& name);

// Reads at most `maxSize` bytes; a longer value fails with ERANGE.
Result<QByteArray> readExtendedAttribute(const QString& path, const QString& name, qsizetype maxSize = 65536);
Result<void> writeExtendedAttribute(const QString& path, const QString& name, const QByteArray& value);
Result<void> removeExtendedAttribute(const QString& path, const QString& name);
// Copies the attribute from one file to another; a source without it is no failure
// (and leaves the destination without it).
Result<void> copyExtendedAttribute(const QString& from, const QString& to, const QString& name);

// The value of an attribute (by its Linux name) of the file open as `fd`, at most `maxSize`
// bytes, read without making an error: none when the file has no such attribute or it cannot
// be read. For callers that open files by the thousand and only ask whether it is there.
std::optional<QByteArray> readExtendedAttributeOfOpenFile(int fd, const char* linuxName, qsizetype maxSize);
// The same for the file at `path` (a link is followed).
std::optional<QByteArray> readExtendedAttributeIfPresent(const QString& path, const char* linuxName,
                                                         qsizetype maxSize);

// An attribute's value as text: strict UTF-8; a null text when the value is empty or is not
// UTF-8.
QString extendedAttributeText(QByteArrayView value);

// True when the error says the file has no such attribute.
bool isMissingAttributeError(const Error& error);

} // namespace platform
