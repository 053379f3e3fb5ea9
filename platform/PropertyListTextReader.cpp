// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// The reader of the old text property-list format, as people write it by hand:
//
//   { version = 2; name = "Hello"; paths = ( /usr/bin, "a b" ); icon = <89504e47>; } // a comment
//
// Its values are strings (quoted or bare), arrays, dictionaries and data; numbers and booleans
// are strings in this format and stay strings.
#include "platform/PropertyList.h"
#include "platform/PropertyListSupport.h"

#include <QStringDecoder>

#include <unicode/utf8.h>

#include <optional>
#include <utility>

namespace platform {

namespace {

// The line and column (1-based) of a position in `text`; a line ends at LF, CR or CR LF.
std::pair<qint64, qint64> lineAndColumn(const QString& text, qsizetype position) {
    qint64 line = 1;
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i < position && i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
            continue;
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            ++line;
            lineStart = i + 1;
        }
    }
    // Columns count UTF-16 code units, so a character written as a surrogate pair moves the column
    // by two.
    return {line, position - lineStart + 1};
}

// A recursive-descent parser with one cursor, m_position, that only moves forward. Each read
// function starts on the first character of its construct and, on success, leaves the cursor just
// after the last one. On failure it returns nullopt or false with m_error already set, and its
// callers pass that up unchanged. One object parses one text: read() does not rewind the cursor.
class PropertyListTextReader {
public:
    explicit PropertyListTextReader(QString text) : m_text(std::move(text)) {}

    Result<QVariant> read() {
        if (!skipSpace())
            return *m_error;
        // Text made up only of white space and comments is an error, not an empty value.
        if (atEnd())
            return failure(m_position, QStringLiteral("the text holds no property list"));
        std::optional<QVariant> value = readValue();
        if (!value)
            return *m_error;
        if (!skipSpace())
            return *m_error;
        // One value is the whole document: "a b" fails at column 3.
        if (!atEnd())
            return failure(m_position,
                           QStringLiteral("unexpected %1 after the property list").arg(describe(m_position)));
        return std::move(*value);
    }

private:
    QString m_text;
    qsizetype m_position = 0;
    int m_depth = 0; // containers open around the value being read
    // Set by the first failure and kept from then on. Every false or nullopt in this class comes
    // after it is set, so read() may dereference it without a test.
    std::optional<Error> m_error;

    bool atEnd() const { return m_position >= m_text.size(); }
    // Past the end this gives the null QChar, which matches none of the characters the parser
    // looks for, so a look ahead needs no bounds check of its own. Only the upper bound is tested;
    // `i` must not be negative.
    QChar at(qsizetype i) const { return i < m_text.size() ? m_text.at(i) : QChar(); }

    // Keeps the first error and ignores later ones, so the innermost function that noticed the
    // problem decides the message and the place.
    Error failure(qsizetype position, const QString& reason) {
        if (!m_error) {
            const auto [line, column] = lineAndColumn(m_text, position);
            m_error = propertyListPositionError(line, column, reason);
        }
        return *m_error;
    }

    // For functions that return a QVariant, so that they can report and leave in one statement;
    // those that return a QString call it and return nullopt themselves.
    std::optional<QVariant> fail(qsizetype position, const QString& reason) {
        failure(position, reason);
        return std::nullopt;
    }

    // What stands at a position, for messages: a quoted character or the end.
    QString describe(qsizetype position) const {
        if (position >= m_text.size())
            return QStringLiteral("end of the text");
        const QChar c = m_text.at(position);
        // Both halves of a surrogate pair are quoted together; half a pair would put malformed
        // text into the message.
        if (c.isHighSurrogate() && at(position + 1).isLowSurrogate())
            return QStringLiteral("\"%1\"").arg(m_text.mid(position, 2));
        // A whole word tells the user more than its first letter; 40 characters bound the message
        // when the word is very long.
        if (isBareCharacter(c)) {
            qsizetype end = position;
            while (end < m_text.size() && end - position < 40 && isBareCharacter(m_text.at(end)))
                ++end;
            return QStringLiteral("\"%1\"").arg(m_text.mid(position, end - position));
        }
        // Characters that would be invisible or malformed between quotes are given by number, such
        // as U+0000.
        if (c.unicode() < 0x20 || c.isSurrogate())
            return QStringLiteral("character %1").arg(unicodeName(c.unicode()));
        return QStringLiteral("\"%1\"").arg(c);
    }

    // Skips white space and comments ("// to the end of the line" and "/* ... */").
    bool skipSpace() {
        while (!atEnd()) {
            const QChar c = m_text.at(m_position);
            if (c == QLatin1Char('/') && at(m_position + 1) == QLatin1Char('/')) {
                // The line break is left in place; the white-space branch takes it on the next
                // turn.
                while (!atEnd() && m_text.at(m_position) != QLatin1Char('\n') &&
                       m_text.at(m_position) != QLatin1Char('\r'))
                    ++m_position;
            } else if (c == QLatin1Char('/') && at(m_position + 1) == QLatin1Char('*')) {
                const qsizetype end = m_text.indexOf(QLatin1String("*/"), m_position + 2);
                if (end < 0) {
                    failure(m_position, QStringLiteral("the comment that begins here is not closed"));
                    return false;
                }
                m_position = end + 2;
            } else if (c.isSpace()) {
                ++m_position;
            } else {
                return true;
            }
        }
        // Reaching the end is no error here. Callers ask atEnd(), because only they know whether
        // something is still open.
        return true;
    }

    // ASCII only: a letter such as "é" has to stand in a quoted string.
    static bool isBareCharacter(QChar c) {
        const char16_t u = c.unicode();
        return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' ||
               u == '$' || u == '/' || u == ':' || u == '.' || u == '-';
    }

    // 0 to 15, or -1 for anything else, which includes the null QChar that at() gives past the
    // end.
    static int hexValue(QChar c) {
        const char16_t u = c.unicode();
        if (u >= '0' && u <= '9')
            return u - '0';
        if (u >= 'a' && u <= 'f')
            return u - 'a' + 10;
        if (u >= 'A' && u <= 'F')
            return u - 'A' + 10;
        return -1;
    }

    // Bounds the recursion, since every open container holds stack frames of readValue() and its
    // reader. The test comes before the increment, so exactly maximumPropertyListDepth containers
    // may be open at once. readValue() takes the count down again.
    bool enterContainer() {
        if (m_depth >= maximumPropertyListDepth) {
            failure(
                m_position,
                QStringLiteral("the containers are nested more than %1 deep").arg(maximumPropertyListDepth));
            return false;
        }
        ++m_depth;
        return true;
    }

    // At the first character of a value (white space skipped).
    std::optional<QVariant> readValue() {
        // The first character alone decides the kind of value. Whatever opens no container or data
        // goes to readString(), which also words the error for a character that can begin nothing.
        const QChar c = at(m_position);
        if (c == QLatin1Char('{') || c == QLatin1Char('(')) {
            if (!enterContainer())
                return std::nullopt;
            std::optional<QVariant> value = c == QLatin1Char('{') ? readDictionary() : readArray();
            // Lowered whether or not the container could be read. Siblings therefore do not add
            // up: "((a), (b))" never goes deeper than 2.
            --m_depth;
            return value;
        }
        if (c == QLatin1Char('<'))
            return readData();
        if (std::optional<QString> text = readString())
            return QVariant(std::move(*text));
        return std::nullopt;
    }

    // A quoted or bare string at the position; an error names what stands there instead.
    std::optional<QString> readString() {
        const QChar c = at(m_position);
        if (c == QLatin1Char('"') || c == QLatin1Char('\''))
            return readQuoted();
        if (atEnd() || !isBareCharacter(c)) {
            fail(m_position,
                 QStringLiteral("unexpected %1 where a value was expected").arg(describe(m_position)));
            return std::nullopt;
        }
        const qsizetype start = m_position;
        // At least one character is taken, because the first was tested above. There are no
        // escapes here, and 2 or YES comes back as the text it is.
        while (!atEnd() && isBareCharacter(m_text.at(m_position)))
            ++m_position;
        return m_text.mid(start, m_position - start);
    }

    // Only the kind of quote that opened the string closes it, so "it's" needs no escape. Line
    // breaks inside the quotes are kept as they stand.
    std::optional<QString> readQuoted() {
        const qsizetype start = m_position;
        const QChar quote = m_text.at(m_position++);
        QString text;
        for (;;) {
            if (atEnd()) {
                fail(start, QStringLiteral("the string that begins here is not closed"));
                return std::nullopt;
            }
            const QChar c = m_text.at(m_position++);
            if (c == quote)
                break;
            if (c != QLatin1Char('\\')) {
                text += c;
                continue;
            }
            if (!readEscape(text))
                return std::nullopt;
        }
        // Tested on the finished string, since a pair may be put together from two escapes: after
        // \Ud83d the text ends in half a character until \Ude00 completes it. The error points at
        // the opening quote, because an index into the decoded text does not match one in the
        // source.
        if (const qsizetype lone = firstLoneSurrogate(text); lone >= 0) {
            fail(start, QStringLiteral("the string holds the lone surrogate %1")
                            .arg(unicodeName(text.at(lone).unicode())));
            return std::nullopt;
        }
        return text;
    }

    // After a backslash: appends the character the escape stands for.
    bool readEscape(QString& text) {
        // The backslash itself, where errors about this escape are reported.
        const qsizetype escape = m_position - 1;
        if (atEnd()) {
            failure(escape, QStringLiteral("the text ends inside an escape"));
            return false;
        }
        const QChar c = m_text.at(m_position++);
        switch (c.unicode()) {
        case 'a':
            text += QChar(0x07);
            return true;
        case 'b':
            text += QChar(0x08);
            return true;
        case 'f':
            text += QChar(0x0C);
            return true;
        case 'n':
            text += QChar(0x0A);
            return true;
        case 'r':
            text += QChar(0x0D);
            return true;
        case 't':
            text += QChar(0x09);
            return true;
        case 'v':
            text += QChar(0x0B);
            return true;
        case 'U':
        case 'u': {
            // One to four hex digits: a UTF-16 code unit; a pair of escapes makes a surrogate pair.
            int value = 0;
            int digits = 0;
            // Stops at the first character that is no hex digit, or after four: \U41 gives 4 * 16
            // + 1 = 65, "A", and \U00411 gives "A" followed by a plain "1".
            while (digits < 4 && hexValue(at(m_position)) >= 0) {
                value = value * 16 + hexValue(at(m_position++));
                ++digits;
            }
            if (digits == 0) {
                failure(escape, QStringLiteral("\\%1 without hexadecimal digits").arg(c));
                return false;
            }
            text += QChar(static_cast<char16_t>(value));
            return true;
        }
        default:
            break;
        }
        if (c >= QLatin1Char('0') && c <= QLatin1Char('7')) {
            // One to three octal digits. Above \177 they would name characters of an old
            // eight-bit encoding; those are refused rather than guessed.
            int value = c.unicode() - '0';
            // \101 runs 1, then 1 * 8 + 0 = 8, then 8 * 8 + 1 = 65, "A". A fourth digit belongs to
            // the string again.
            for (int digits = 1;
                 digits < 3 && at(m_position) >= QLatin1Char('0') && at(m_position) <= QLatin1Char('7');
                 ++digits)
                value = value * 8 + (m_text.at(m_position++).unicode() - '0');
            if (value > 0x7F) {
                failure(
                    escape,
                    QStringLiteral(
                        "the octal escape \\%1 is above \\177; write the character itself or a \\U escape")
                        .arg(value, 3, 8, QLatin1Char('0')));
                return false;
            }
            text += QChar(static_cast<char16_t>(value));
            return true;
        }
        // Any other character stands for itself: \" \' \\ and a backslash before a line break.
        text += c;
        return true;
    }

    // "<" hex digits in pairs, white space between them, ">".
    std::optional<QVariant> readData() {
        const qsizetype start = m_position++;
        QByteArray bytes;
        // The first digit of a pair while it waits for the second, or -1. White space leaves it
        // alone, so "<4 1>" still gives the single byte 4 * 16 + 1 = 0x41.
        int high = -1;
        for (;;) {
            if (atEnd())
                return fail(start, QStringLiteral("the data that begins here is not closed"));
            const QChar c = m_text.at(m_position);
            // "<>" is valid and gives empty data.
            if (c == QLatin1Char('>')) {
                if (high >= 0)
                    return fail(m_position,
                                QStringLiteral("the data holds an odd number of hexadecimal digits"));
                ++m_position;
                return QVariant(bytes);
            }
            // Only white space is skipped here, not comments: a "/" inside data is reported as an
            // unexpected character.
            if (c.isSpace()) {
                ++m_position;
                continue;
            }
            const int digit = hexValue(c);
            if (digit < 0)
                return fail(m_position,
                            QStringLiteral("unexpected %1 in data, where a hexadecimal digit was expected")
                                .arg(describe(m_position)));
            ++m_position;
            if (high < 0) {
                high = digit;
            } else {
                bytes += static_cast<char>(high * 16 + digit);
                high = -1;
            }
        }
    }

    // Skips white space and comments inside the container that opened at `start`; its end
    // before it closes is reported there.
    bool skipSpaceInside(qsizetype start, const char* what) {
        if (!skipSpace())
            return false;
        if (atEnd()) {
            failure(start, QStringLiteral("the %1 that begins here is not closed").arg(QLatin1String(what)));
            return false;
        }
        return true;
    }

    std::optional<QVariant> readArray() {
        // Kept for the whole loop, so an array cut off by the end of the text is reported at its
        // "(".
        const qsizetype start = m_position++;
        QVariantList list;
        for (;;) {
            if (!skipSpaceInside(start, "array"))
                return std::nullopt;
            // Looked for before each element, which makes "()" an empty array and allows a comma
            // after the last element: "(a, )" holds one.
            if (at(m_position) == QLatin1Char(')')) {
                ++m_position;
                return QVariant(list);
            }
            std::optional<QVariant> element = readValue();
            if (!element)
                return std::nullopt;
            list.append(std::move(*element));
            if (!skipSpaceInside(start, "array"))
                return std::nullopt;
            const QChar c = at(m_position);
            // A ")" is left for the top of the loop, the one place that closes the array.
            if (c == QLatin1Char(',')) {
                ++m_position;
            } else if (c != QLatin1Char(')')) {
                return fail(m_position,
                            QStringLiteral("unexpected %1 in an array, where \",\" or \")\" was expected")
                                .arg(describe(m_position)));
            }
        }
    }

    std::optional<QVariant> readDictionary() {
        const qsizetype start = m_position++;
        // A QVariantMap sorts by key, so the order of the entries in the text is not kept.
        QVariantMap map;
        for (;;) {
            if (!skipSpaceInside(start, "dictionary"))
                return std::nullopt;
            const QChar c = at(m_position);
            if (c == QLatin1Char('}')) {
                ++m_position;
                return QVariant(map);
            }
            // Caught before readString(), whose message would say that a value was expected.
            if (c == QLatin1Char('{') || c == QLatin1Char('(') || c == QLatin1Char('<'))
                return fail(m_position, QStringLiteral("a dictionary key must be a string"));
            std::optional<QString> key = readString();
            if (!key)
                return std::nullopt;
            if (!skipSpaceInside(start, "dictionary"))
                return std::nullopt;
            if (at(m_position) != QLatin1Char('='))
                return fail(m_position,
                            QStringLiteral("unexpected %1 after the key \"%2\", where \"=\" was expected")
                                .arg(describe(m_position), key->left(40)));
            ++m_position;
            if (!skipSpaceInside(start, "dictionary"))
                return std::nullopt;
            std::optional<QVariant> value = readValue();
            if (!value)
                return std::nullopt;
            if (!skipSpaceInside(start, "dictionary"))
                return std::nullopt;
            // The ";" is required after the last entry too, unlike the comma in an array.
            if (at(m_position) != QLatin1Char(';'))
                return fail(
                    m_position,
                    QStringLiteral("unexpected %1 after the value of \"%2\", where \";\" was expected")
                        .arg(describe(m_position), key->left(40)));
            ++m_position;
            // A repeated key replaces the earlier value: { a = 1; a = 2; } leaves "2".
            map.insert(*key, std::move(*value));
        }
    }
};

// The text as UTF-16 or UTF-8 (after a byte-order mark, or UTF-8 without one), or the error at
// the first byte that is neither.
Result<QString> decodedText(const QByteArray& data) {
    if (data.startsWith("\xFE\xFF") || data.startsWith("\xFF\xFE")) {
        QStringDecoder decode(data.startsWith("\xFE\xFF") ? QStringDecoder::Utf16BE : QStringDecoder::Utf16LE,
                              QStringDecoder::Flag::Stateless);
        QString text = decode(QByteArrayView(data).sliced(2));
        if (decode.hasError())
            return propertyListPositionError(1, 1, QStringLiteral("the text is not valid UTF-16"));
        return text;
    }
    // The mark is left out of the text, so line and column count from the character after it.
    const qsizetype start = data.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    // U8_NEXT is used with 32-bit offsets; this test has to come before the size is narrowed to
    // int32_t.
    if (data.size() > INT32_MAX)
        return propertyListPositionError(1, 1, QStringLiteral("the text is too long"));
    const auto* bytes = reinterpret_cast<const uint8_t*>(data.constData());
    const auto length = static_cast<int32_t>(data.size());
    // Checked before decoding, because QString::fromUtf8() reports nothing: it puts U+FFFD in
    // place of malformed bytes.
    for (int32_t i = static_cast<int32_t>(start); i < length;) {
        // U8_NEXT moves `i` on even over a malformed sequence; this keeps the first byte of it for
        // the message.
        const int32_t at = i;
        UChar32 c = 0;
        U8_NEXT(bytes, i, length, c);
        if (c < 0) {
            // Everything before `at` has passed the check, so it decodes faithfully, and the
            // column comes out in UTF-16 units like those of the parser's errors.
            const QString before = QString::fromUtf8(data.constData() + start, at - start);
            const auto [line, column] = lineAndColumn(before, before.size());
            return propertyListPositionError(
                line, column,
                QStringLiteral("the byte 0x%1 is not UTF-8").arg(bytes[at], 2, 16, QLatin1Char('0')));
        }
    }
    return QString::fromUtf8(data.constData() + start, data.size() - start);
}

} // namespace

// Decoding comes first and parsing second; an error from either stage carries a line and a column.
Result<QVariant> propertyListFromText(const QByteArray& data) {
    Result<QString> text = decodedText(data);
    if (!text)
        return text.error();
    PropertyListTextReader reader(std::move(text).value());
    return reader.read();
}

} // namespace platform
