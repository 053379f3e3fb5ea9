// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include <QString>

// URL-string operations that tidy what the user types into the location field.
namespace KVURLStrings {

// The string itself when it has a supported scheme, else "http://" before it.
QString stringByEnsuringURLSchemePrefix(const QString& string);
// The string without a leading "http://", "https://", "file://" or "javascript:".
QString stringByTrimmingURLSchemePrefix(const QString& string);
// The string itself when it holds a ".", else the string followed by ".com".
QString stringByEnsuringTLDSuffix(const QString& string);
bool hasHTTPSchemePrefix(const QString& string);
bool hasJavaScriptSchemePrefix(const QString& string);
bool hasSupportedSchemePrefix(const QString& string);
bool hasTLDSuffix(const QString& string);

} // namespace KVURLStrings
