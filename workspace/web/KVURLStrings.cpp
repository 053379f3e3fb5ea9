// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "workspace/web/KVURLStrings.h"

#include <QStringList>

namespace KVURLStrings {

// Tests and adjusts the start or end of an address by plain text comparison, without parsing it as
// a URL.
QString stringByEnsuringURLSchemePrefix(const QString& string) {
    if (hasSupportedSchemePrefix(string))
        return string;
    return QStringLiteral("http://") + string;
}

QString stringByTrimmingURLSchemePrefix(const QString& string) {
    static const QStringList prefixes = {QStringLiteral("http://"), QStringLiteral("https://"),
                                         QStringLiteral("file://"), QStringLiteral("javascript:")};
    for (const QString& prefix : prefixes) {
        if (string.startsWith(prefix))
            return string.mid(prefix.size());
    }
    return string;
}

QString stringByEnsuringTLDSuffix(const QString& string) {
    if (hasTLDSuffix(string))
        return string;
    return string + QStringLiteral(".com");
}

bool hasHTTPSchemePrefix(const QString& string) {
    return string.startsWith(QLatin1String("http://")) || string.startsWith(QLatin1String("https://"));
}

bool hasJavaScriptSchemePrefix(const QString& string) {
    return string.startsWith(QLatin1String("javascript:"));
}

bool hasSupportedSchemePrefix(const QString& string) {
    // This accepts more schemes than stringByTrimmingURLSchemePrefix removes: "about:" and a bare
    // "file:" count as supported but are not trimmed.
    return hasHTTPSchemePrefix(string) || string.startsWith(QLatin1String("file://")) ||
           string.startsWith(QLatin1String("about:")) || string.startsWith(QLatin1String("file:")) ||
           hasJavaScriptSchemePrefix(string);
}

bool hasTLDSuffix(const QString& string) {
    // The dot may stand at any position, so "example.org/docs" counts as having a suffix.
    return string.contains(QLatin1Char('.'));
}

} // namespace KVURLStrings
