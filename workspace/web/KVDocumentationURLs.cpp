// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "workspace/web/KVDocumentationURLs.h"

#include "model/settings/KVUserDefaults.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QUrl>

namespace KVDocumentationURLs {

// Works out the addresses the documentation browser opens, starting from the home page in the
// user's settings, and prepares a warning when a local home page does not exist.
QString documentationHomeURLString() {
    return KVUserDefaults::instance().documentationHomeURLString();
}

QString documentationSearchURLString(const QString& homeURLString, const QString& word) {
    const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(word));
    // The search page lies in the home's folder: one "/" before it whether or not the home
    // ends with one, and a home that names a page ("…/index.html") gives its folder.
    QString folder = homeURLString;
    const qsizetype lastSlash = folder.lastIndexOf(QLatin1Char('/'));
    if (lastSlash >= 0 && folder.mid(lastSlash + 1).contains(QLatin1String(".htm")))
        folder.truncate(lastSlash + 1);
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    // Both values go into one arg call, which replaces the markers in a single pass. With chained
    // calls, a "%20" in the folder could be taken for a marker.
    return QStringLiteral("%1search.html?q=%2&check_keywords=yes&area=default").arg(folder, encoded);
}

QString initialURLStringForWebTab(const QString& urlString) {
    // Only a null string selects the home page; an empty but non-null one is returned unchanged.
    return urlString.isNull() ? documentationHomeURLString() : urlString;
}

std::optional<platform::Alert> missingDocumentationAlert(const QString& homeURLString) {
    // fromUserInput also accepts a plain absolute path and turns it into a file URL. Web addresses
    // leave at the next check, so no network access happens here.
    const QUrl url = QUrl::fromUserInput(homeURLString);
    if (!url.isLocalFile())
        return std::nullopt;
    const QString path = url.toLocalFile();
    if (QFileInfo::exists(path))
        return std::nullopt;
    platform::Alert alert;
    alert.style = platform::Alert::Warning;
    alert.messageText =
        QCoreApplication::translate("KVDocumentationURLs", "The documentation is not on this computer.");
    alert.informativeText =
        QCoreApplication::translate("KVDocumentationURLs",
                                    "Its home page “%1” does not exist. Install Python’s documentation (the "
                                    "python3-doc package), or set another Documentation home page in "
                                    "Preferences ▸ General.")
            .arg(path);
    alert.addButton(QCoreApplication::translate("KVDocumentationURLs", "OK"));
    return alert;
}

} // namespace KVDocumentationURLs
