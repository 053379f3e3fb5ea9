// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include <QString>
#include <QStringList>

// The process-wide list of recently visited addresses the location field completes from,
// and the list of those that match what is being typed. Both live in memory only.
class KVRecentURLController {
public:
    static KVRecentURLController& instance();

    KVRecentURLController();

    void resetRecentURLs();
    void resetMatchingRecentURLs();

    // Stores the address without scheme, "www.", fragment and trailing "/", and its host
    // part as a second entry.
    void addRecentURL(const QString& string);
    void addBaseURLForURLString(const QString& string);
    // Drops the 30 oldest entries once the list holds 801.
    void checkForOverTheLimit();
    // Keeps the matching list sorted case-insensitively and free of duplicates.
    void addMatchingRecentURL(const QString& string);
    // The lists are not stored.
    void save() {}

    const QStringList& recentURLs() const { return m_recentURLs; }
    const QStringList& matchingRecentURLs() const { return m_matchingRecentURLs; }

private:
    QStringList m_recentURLs;
    QStringList m_matchingRecentURLs;
};
