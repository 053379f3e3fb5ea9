// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "model/locations/KVFileLocation.h"
#include "workspace/find/KVFindUtf8Text.h"

#include <QList>
#include <QString>

#include <cstddef>
#include <limits>

// Builds the hits of matches in a file's UTF-8 bytes, in order, without decoding the file: the
// same hits as in the decoded text. Lines and characters are counted on from the previous hit.
class KVFindUtf8Hits {
public:
    // The path and text must outlive this. Past `limit` hits a match is counted only.
    KVFindUtf8Hits(const QString& path, KVFindUtf8Text& text,
                   qsizetype limit = std::numeric_limits<qsizetype>::max());

    // A match of the bytes [found, found + length), after the last one added.
    void add(std::size_t found, std::size_t length);
    QList<KVFileLocation> takeHits() { return std::move(m_hits); }
    // The matches added, made or counted.
    qsizetype found() const { return m_found; }

private:
    const QString& m_path;
    KVFindUtf8Text& m_text;
    const bool m_mark; // the bytes begin with a byte-order mark
    const qsizetype m_limit;
    QList<KVFileLocation> m_hits;
    qsizetype m_found = 0;
    int m_fieldWidth = 0;
    std::size_t m_previousLineStart = KVFindUtf8Text::npos;
    std::size_t m_previousLineEnd = 0;
    QString m_lines;
};
