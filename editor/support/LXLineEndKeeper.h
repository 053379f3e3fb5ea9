// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include <QList>
#include <QString>

// Keeps a file's own line ends through editing. The text view holds every line end as one
// separator; given the text as the file had it, the keeper writes an edited text back with each
// untouched line's own end (CR, LF, CR LF or a paragraph separator, mixed as they were) and
// gives only lines the user made the file's first kind of end. Every other character passes
// through as it is.
class LXLineEndKeeper {
public:
    LXLineEndKeeper() = default;
    explicit LXLineEndKeeper(const QString& original);

    // `edited` holds its lines ended by "\n" alone, as the text view gives them.
    QString textWithOwnLineEnds(const QString& edited) const;

private:
    bool m_uniform = true; // every line of the original ended alike (m_newLineEnd), or none did
    QStringList m_lines;   // the original's lines, without their ends (only when mixed)
    QStringList m_ends;    // the end of each line; the last line's is empty
    QString m_newLineEnd = QStringLiteral("\n");
};
