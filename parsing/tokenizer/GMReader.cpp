// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "parsing/tokenizer/GMReader.h"

#include "platform/NotFound.h"

#include <QIODevice>

// Hands out characters one at a time from a string or a stream, using one offset for both. A
// non-null string takes precedence over the stream. Bytes drawn from the stream are kept, so
// moving the offset back replays them.
void GMReader::setString(const QString& string) {
    m_string = string;
    m_hasString = !string.isNull();
    m_data = reinterpret_cast<const char16_t*>(m_string.constData());
    m_length = m_hasString ? static_cast<std::uint64_t>(m_string.size()) : 0;
    m_offset = 0;
}

void GMReader::setStream(QIODevice* stream) {
    // Setting the same stream again only rewinds: the kept bytes are replayed before more are
    // drawn.
    if (stream != m_stream) {
        m_stream = stream;
        m_streamBytes.clear();
        m_length = static_cast<std::uint64_t>(platform::NotFound);
    }
    m_offset = 0;
}

GMChar GMReader::readFromStream() {
    if (m_offset < static_cast<std::uint64_t>(m_streamBytes.size()))
        return GMChar(static_cast<unsigned char>(m_streamBytes.at(qsizetype(m_offset++))));
    if (!m_stream)
        return -1;
    char byte = 0;
    if (!m_stream->getChar(&byte))
        return -1;
    m_streamBytes.append(byte);
    ++m_offset;
    // Going through unsigned char, byte 0xFF reads as 255, not as the -1 that marks the end.
    return GMChar(static_cast<unsigned char>(byte));
}

QString GMReader::debugDescription() const {
    const qsizetype at = qsizetype(qMin<std::uint64_t>(m_offset, std::uint64_t(m_string.size())));
    return QStringLiteral("<GMReader 0x%1 `%2^%3`>")
        .arg(quintptr(this), 0, 16)
        .arg(m_string.left(at), m_string.mid(at));
}
