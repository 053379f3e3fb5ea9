// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "platform/Presenter.h"

#include <QString>

#include <optional>

// The documentation addresses that web tabs open.
namespace KVDocumentationURLs {

// The documentation home: the "KVDocumentationHomeURLString" setting.
QString documentationHomeURLString();
// The documentation's search page for a looked-up word under the given home. The word is
// percent-encoded, so what it holds ("&", "#", "?" …) stays inside the query term.
QString documentationSearchURLString(const QString& homeURLString, const QString& word);
// What a new web tab opens: the address given, or the home when there is none.
QString initialURLStringForWebTab(const QString& urlString);
// The alert that says the documentation is not there, for a home on this computer (a "file:"
// address or a path) whose page is missing: a tab would show only the web view's "file not
// found". None for a home that is there, or one on the web.
std::optional<platform::Alert> missingDocumentationAlert(const QString& homeURLString);

} // namespace KVDocumentationURLs
