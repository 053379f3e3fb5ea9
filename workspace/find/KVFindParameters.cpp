// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "workspace/find/KVFindParameters.h"

// Builds a request from its five values and gives one back as a line of text. A request starts out
// empty with both flags false and is filled through private fields. No value is checked: an empty
// search text or an invalid expression is stored as given.
KVFindParameters KVFindParameters::findParametersWithRootPathSearchTextReplaceTextMatchCaseUseRegex(
    const QString& rootPath, const QString& searchText, const QString& replaceText, bool matchCase,
    bool useRegex) {
    KVFindParameters parameters;
    parameters.m_rootPath = rootPath;
    parameters.m_searchText = searchText;
    parameters.m_replaceText = replaceText;
    parameters.m_matchCase = matchCase;
    parameters.m_useRegex = useRegex;
    return parameters;
}

QString KVFindParameters::description() const {
    return QStringLiteral(
               "<KVFindParameters rootPath: %1 searchText: %2 replaceText: %3 matchCase: %4 useRegex: %5>")
        .arg(m_rootPath, m_searchText, m_replaceText)
        .arg(int(m_matchCase))
        .arg(int(m_useRegex));
}
