// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "model/locations/KVFileLocation.h"

#include <QList>
#include <QString>

#include <limits>

// Builds a decoded text's hits in order, counting lines on from the previous hit. A hit's range
// counts characters as the editor holds the text: "\r\n" is one line end and a leading
// byte-order mark no character.
class KVFindTextHits {
public:
    // The path and text must outlive this. Past `limit` hits a match is counted only.
    KVFindTextHits(const QString& path, const QString& text,
                   qsizetype limit = std::numeric_limits<qsizetype>::max());

    // A match at [location, location + length) of the text, after the last one added.
    void add(qsizetype location, qsizetype length);
    QList<KVFileLocation> takeHits() { return std::move(m_hits); }
    // The matches added, made or counted.
    qsizetype found() const { return m_found; }

    // A text that begins with a byte-order mark: the editor holds the text after it.
    static bool startsWithByteOrderMark(const QString& text);

private:
    KVPreviewText preview(qsizetype location, qsizetype length) const;

    const QString& m_path;
    const QString& m_text;
    const qsizetype m_mark; // 1 when the text begins with a byte-order mark
    const qsizetype m_limit;
    QList<KVFileLocation> m_hits;
    qsizetype m_found = 0;
    quint64 m_line = 1;
    qsizetype m_pairsBefore = 0;
    qsizetype m_countedTo = 0;
    int m_fieldWidth = 0;
};
