// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include <QByteArrayView>
#include <QString>

#include <cstddef>
#include <cstdint>

// A file's UTF-8 bytes searched as they are, without decoding them first: where a literal lies,
// and what the editor's counts of the text before a byte are (lines, characters), found for
// the hits only. The counts agree with those of the decoded text: a line ends at a line feed,
// a carriage return (a pair counting once) or a paragraph separator, and a character is a
// UTF-16 unit.
class KVFindUtf8Text {
public:
    // The bytes must stay alive and unchanged while this is used.
    KVFindUtf8Text(const char* data, std::size_t size);

    // Whether the bytes are UTF-8 as the strict decoder takes it (no overlong forms, surrogates,
    // values past U+10FFFF or cut sequences), and whether they are ASCII alone.
    bool isValid() const { return m_valid; }
    bool isAscii() const { return m_ascii; }
    const unsigned char* bytes() const { return m_data; }
    std::size_t size() const { return m_size; }

    // The first byte at or after `from` where `needle` begins, or npos. With `foldAscii` the
    // needle must be lower-case ASCII, and ASCII letters of the text match either case.
    std::size_t find(const QByteArray& needle, std::size_t from, bool foldAscii) const;
    static constexpr std::size_t npos = std::size_t(-1);
    // The same in any bytes, valid UTF-8 or not.
    static std::size_t findLiteral(const unsigned char* data, std::size_t size, const QByteArray& needle,
                                   std::size_t from, bool foldAscii);

    // The counts of the bytes before `byte`, which must not be before the last byte asked for
    // (the counts run on from there): the 1-based line number, the UTF-16 units and the
    // carriage-return line-feed pairs whose line feed lies before it.
    void advanceTo(std::size_t byte);
    std::uint64_t line() const { return m_line; }
    std::uint64_t units() const { return m_units; }
    std::uint64_t pairs() const { return m_pairs; }

    // The UTF-16 units of the bytes [from, to).
    std::uint64_t unitsBetween(std::size_t from, std::size_t to) const;
    // The bytes [from, to) decoded (they must begin and end on character boundaries).
    QString decode(std::size_t from, std::size_t to) const;
    // The first byte of the line that holds `byte`, and the end of the line that holds `byte`
    // with its line end.
    std::size_t lineStart(std::size_t byte) const;
    std::size_t lineEndAfter(std::size_t byte) const;

    // The text of UTF-8 bytes into `text` (its memory reused), decoded as strictly as the
    // constructor checks them; false when they are not UTF-8.
    static bool decodeStrict(QByteArrayView bytes, QString& text);

private:
    void validate();

    const unsigned char* m_data;
    std::size_t m_size;
    bool m_valid = false;
    bool m_ascii = false;
    std::size_t m_counted = 0;
    std::uint64_t m_line = 1;
    std::uint64_t m_units = 0;
    std::uint64_t m_pairs = 0;
};
