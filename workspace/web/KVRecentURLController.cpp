// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "workspace/web/KVRecentURLController.h"

#include "workspace/web/KVURLStrings.h"

#include <algorithm>

namespace {
// Holds the recent addresses, oldest first, and the sorted subset that matches the typed text.
// Addresses are reduced to one bare form before the duplicate check, so variants of one address
// share an entry. Adding an address also adds its host by a second pass through addRecentURL.
constexpr qsizetype kRecentURLLimit = 801;
constexpr qsizetype kRecentURLTrimCount = 30;
} // namespace

KVRecentURLController& KVRecentURLController::instance() {
    static KVRecentURLController controller;
    return controller;
}

KVRecentURLController::KVRecentURLController() {
    resetRecentURLs();
    resetMatchingRecentURLs();
}

void KVRecentURLController::resetRecentURLs() {
    m_recentURLs = QStringList();
    m_recentURLs.reserve(kRecentURLLimit);
}

void KVRecentURLController::resetMatchingRecentURLs() {
    m_matchingRecentURLs = QStringList();
}

void KVRecentURLController::addRecentURL(const QString& string) {
    if (string.isEmpty() || (!string.contains(QLatin1Char('.')) && !string.contains(QLatin1Char(' '))))
        return;
    QString url = string;
    const qsizetype hash = url.indexOf(QLatin1Char('#'));
    if (hash >= 0)
        url.truncate(hash);
    if (url.endsWith(QLatin1Char('/')))
        url.chop(1);
    url = KVURLStrings::stringByTrimmingURLSchemePrefix(url);
    if (url.startsWith(QLatin1String("www.")))
        url.remove(0, 4);
    if (m_recentURLs.contains(url))
        return;
    checkForOverTheLimit();
    m_recentURLs.append(url);
    addBaseURLForURLString(url);
}

void KVRecentURLController::addBaseURLForURLString(const QString& string) {
    const qsizetype slash = string.indexOf(QLatin1Char('/'));
    // A host has no slash, which ends the recursion; a leading slash, as in a file path, means
    // there is no host.
    if (slash <= 0)
        return;
    addRecentURL(string.left(slash));
}

void KVRecentURLController::checkForOverTheLimit() {
    // Called before the append: 801 entries drop to 771, and the new one makes 772.
    if (m_recentURLs.size() >= kRecentURLLimit)
        m_recentURLs.remove(0, kRecentURLTrimCount);
}

void KVRecentURLController::addMatchingRecentURL(const QString& string) {
    if (string.isEmpty() || m_matchingRecentURLs.contains(string))
        return;
    m_matchingRecentURLs.append(string);
    std::stable_sort(
        m_matchingRecentURLs.begin(), m_matchingRecentURLs.end(),
        [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
}
