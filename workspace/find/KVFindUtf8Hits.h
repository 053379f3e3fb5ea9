// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "model/locations/KVFileLocation.h"
#include "workspace/find/KVFindUtf8Text.h"

#include <QList>
#include <QString>

#include <cstddef>

// Builds the hits of matches in a file's UTF-8 bytes, in order, without decoding the file: the
// same hits as in the decoded text. Lines and characters are counted on from the previous hit.
class KVFindUtf8Hits {
public:
    // The path and text must outlive this.
    KVFindUtf8Hits(const QString& path, KVFindUtf8Text& text);

    // A match of the bytes [found, found + length), after the last one added.
    void add(std::size_t found, std::size_t length);
    QList<KVFileLocation> takeHits() { return std::move(m_hits); }

private:
private:
    const QString& m_path;
    KVFindUtf8Text& m_text;
    const bool m_mark; // the bytes begin with a byte-order mark
    QList<KVFileLocation> m_hits;
    int m_fieldWidth = 0;
    std::size_t m_previousLineStart = KVFindUtf8Text::npos;
    std::size_t m_previousLineEnd = 0;
    QString m_lines;
};
