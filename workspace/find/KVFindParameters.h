// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include <QString>

// One search or replace request: made on the main thread, handed to the background queue and
// never changed afterwards.
class KVFindParameters {
public:
    KVFindParameters() = default;

    static KVFindParameters findParametersWithRootPathSearchTextReplaceTextMatchCaseUseRegex(
        const QString& rootPath, const QString& searchText, const QString& replaceText, bool matchCase,
        bool useRegex);

    // The folder to search (the source folder) or the one file to search.
    const QString& rootPath() const { return m_rootPath; }
    const QString& searchText() const { return m_searchText; }
    // For regular expressions a template ("$1" inserts the first group).
    const QString& replaceText() const { return m_replaceText; }
    bool matchCase() const { return m_matchCase; }
    bool useRegex() const { return m_useRegex; }

    // "<KVFindParameters rootPath: … searchText: … replaceText: … matchCase: 1 useRegex: 0>".
    QString description() const;

    friend bool operator==(const KVFindParameters&, const KVFindParameters&) = default;

private:
    QString m_rootPath;
    QString m_searchText;
    QString m_replaceText;
    bool m_matchCase = false;
    bool m_useRegex = false;
};
