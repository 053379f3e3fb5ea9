// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "parsing/tokenizer/GMCharacterClass.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

class QIODevice;

// The character source every tokenizer state reads from: the UTF-16 units of a string, or
// the bytes of a stream. Pushing back (`unread`) is the kit's only look-ahead; a read at the
// end returns -1 without moving.
class GMReader {
public:
    GMReader() = default;
    explicit GMReader(const QString& string) { setString(string); }
    explicit GMReader(QIODevice* stream) { setStream(stream); }
    GMReader(const GMReader&) = delete;
    GMReader& operator=(const GMReader&) = delete;

    // A null string means none: the reader then reads its stream, if any.
    void setString(const QString& string);
    // Bytes read from a stream are kept, so pushing back works there too and offsets count
    // bytes.
    void setStream(QIODevice* stream);

    GMChar read() {
        if (m_hasString)
            return m_offset < m_length ? GMChar(m_data[m_offset++]) : -1;
        return readFromStream();
    }
    void unread() {
        if (m_offset > 0)
            --m_offset;
    }
    void unread(std::uint64_t count) { m_offset = count >= m_offset ? 0 : m_offset - count; }

    const QString& string() const { return m_string; }
    bool hasString() const { return m_hasString; }
    QIODevice* stream() const { return m_stream; }
    std::uint64_t offset() const { return m_offset; }
    void setOffset(std::uint64_t offset) { m_offset = offset; }
    std::uint64_t length() const { return m_length; }
    void setLength(std::uint64_t length) { m_length = length; }

    QString debugDescription() const;

private:
    GMChar readFromStream();

    QString m_string;
    const char16_t* m_data = nullptr;
    bool m_hasString = false;
    std::uint64_t m_offset = 0;
    QIODevice* m_stream = nullptr;
    QByteArray m_streamBytes;
    std::uint64_t m_length = 0;
};
