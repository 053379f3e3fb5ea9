// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include <QString>

// The documentation addresses that web tabs open.
namespace KVDocumentationURLs {

// The documentation home: the "KVDocumentationHomeURLString" setting.
QString documentationHomeURLString();
// The documentation's search page for a looked-up word under the given home. The word is
// percent-encoded, so what it holds ("&", "#", "?" …) stays inside the query term.
QString documentationSearchURLString(const QString& homeURLString, const QString& word);
// What a new web tab opens: the address given, or the home when there is none.
QString initialURLStringForWebTab(const QString& urlString);

} // namespace KVDocumentationURLs
