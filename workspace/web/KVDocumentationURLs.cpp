// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "workspace/web/KVDocumentationURLs.h"

#include "model/settings/KVUserDefaults.h"

#include <QUrl>

namespace KVDocumentationURLs {

QString documentationHomeURLString() {
    return KVUserDefaults::instance().documentationHomeURLString();
}

QString documentationSearchURLString(const QString& homeURLString, const QString& word) {
    const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(word));
    return QStringLiteral("%1/search.html?q=%2&check_keywords=yes&area=default").arg(homeURLString, encoded);
}

QString initialURLStringForWebTab(const QString& urlString) {
    return urlString.isNull() ? documentationHomeURLString() : urlString;
}

} // namespace KVDocumentationURLs
