// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "platform/PropertyList.h"

#include <QDateTime>
#include <QStringList>
#include <QTimeZone>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>
#include <limits>
#include <optional>

namespace platform {

namespace {

// A reason put into a sentence that ends with its own full stop: the Qt parser's reasons
// ("Start tag expected.") already end with one.
QString asClause(QString reason)
{
    while (reason.endsWith(QLatin1Char('.')))
        reason.chop(1);
    return reason;
}

// ---- writing ----

class Writer {
public:
    std::optional<Error> error;
    QByteArray out;

    void write(const QVariant& value, int depth)
    {
        if (error)
            return;
        const int type = value.metaType().id();
        switch (type) {
        case QMetaType::QVariantMap:
            writeDict(value.toMap(), depth);
            return;
        case QMetaType::QVariantHash: {
            const QVariantHash hash = value.toHash();
            QVariantMap map;
            for (auto it = hash.begin(); it != hash.end(); ++it)
                map.insert(it.key(), it.value());
            writeDict(map, depth);
            return;
        }
        case QMetaType::QVariantList:
        case QMetaType::QStringList:
            writeArray(value.toList(), depth);
            return;
        case QMetaType::QString:
            indent(depth);
            out += "<string>";
            writeText(value.toString());
            out += "</string>\n";
            return;
        case QMetaType::QByteArray:
            writeData(value.toByteArray(), depth);
            return;
        case QMetaType::Bool:
            indent(depth);
            out += value.toBool() ? "<true/>\n" : "<false/>\n";
            return;
        case QMetaType::Int:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::SChar:
            indent(depth);
            out += "<integer>" + QByteArray::number(value.toLongLong()) + "</integer>\n";
            return;
        case QMetaType::UInt:
        case QMetaType::ULong:
        case QMetaType::ULongLong:
        case QMetaType::UShort:
        case QMetaType::UChar:
            indent(depth);
            out += "<integer>" + QByteArray::number(value.toULongLong()) + "</integer>\n";
            return;
        case QMetaType::Double:
        case QMetaType::Float:
            indent(depth);
            out += "<real>" + realText(value.toDouble()) + "</real>\n";
            return;
        case QMetaType::QDateTime:
        case QMetaType::QDate: {
            const QDateTime date = value.toDateTime();
            if (!date.isValid()) {
                fail(QStringLiteral("an invalid date cannot be written"));
                return;
            }
            indent(depth);
            out += "<date>" + date.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ")).toLatin1() + "</date>\n";
            return;
        }
        default:
            fail(QStringLiteral("a value of type %1 cannot be written")
                     .arg(QString::fromLatin1(value.isValid() ? value.typeName() : "none")));
        }
    }

private:
    void fail(const QString& reason)
    {
        if (!error)
            error = Error{PropertyListErrorDomain,
                          PropertyListWriteInvalidError,
                          QStringLiteral("The property list could not be written: %1.").arg(asClause(reason)),
                          {},
                          {}};
    }

    void indent(int depth) { out += QByteArray(depth, '\t'); }

    void writeDict(const QVariantMap& map, int depth)
    {
        indent(depth);
        if (map.isEmpty()) {
            out += "<dict/>\n";
            return;
        }
        out += "<dict>\n";
        for (auto it = map.begin(); it != map.end() && !error; ++it) { // QVariantMap keeps keys sorted
            indent(depth + 1);
            out += "<key>";
            writeText(it.key());
            out += "</key>\n";
            write(it.value(), depth + 1);
        }
        indent(depth);
        out += "</dict>\n";
    }

    void writeArray(const QVariantList& list, int depth)
    {
        indent(depth);
        if (list.isEmpty()) {
            out += "<array/>\n";
            return;
        }
        out += "<array>\n";
        for (const QVariant& element : list)
            write(element, depth + 1);
        indent(depth);
        out += "</array>\n";
    }

    void writeData(const QByteArray& bytes, int depth)
    {
        indent(depth);
        out += "<data>\n";
        const QByteArray base64 = bytes.toBase64();
        constexpr int lineLength = 68;
        for (qsizetype i = 0; i < base64.size(); i += lineLength) {
            indent(depth);
            out += base64.mid(i, lineLength) + '\n';
        }
        indent(depth);
        out += "</data>\n";
    }

    static QByteArray realText(double d)
    {
        if (std::isnan(d))
            return "nan";
        if (std::isinf(d))
            return d > 0 ? "+infinity" : "-infinity";
        return QByteArray::number(d, 'g', QLocale::FloatingPointShortest);
    }

    // Escapes markup; refuses characters XML 1.0 cannot carry, so what is written reads back.
    void writeText(const QString& text)
    {
        QString escaped;
        escaped.reserve(text.size());
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text.at(i);
            const char16_t u = c.unicode();
            if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
                escaped += c;
                escaped += text.at(++i);
                continue;
            }
            if (c.isSurrogate() || u == 0xFFFE || u == 0xFFFF || (u < 0x20 && u != '\t' && u != '\n' && u != '\r')) {
                fail(QStringLiteral("the text contains the character U+%1, which XML cannot carry")
                         .arg(QString::number(u, 16).toUpper().rightJustified(4, QLatin1Char('0'))));
                return;
            }
            switch (u) {
            case '&': escaped += QLatin1String("&amp;"); break;
            case '<': escaped += QLatin1String("&lt;"); break;
            case '>': escaped += QLatin1String("&gt;"); break;
            case '\r': escaped += QLatin1String("&#13;"); break; // a raw CR would read back as LF
            default: escaped += c;
            }
        }
        out += escaped.toUtf8();
    }
};

// ---- reading ----

class Reader {
public:
    explicit Reader(const QByteArray& data) : m_xml(data) {}

    Result<QVariant> read()
    {
        std::optional<QVariant> root;
        bool seenPlist = false;
        while (!m_xml.atEnd()) {
            const auto token = m_xml.readNext();
            if (m_xml.hasError())
                break;
            if (token == QXmlStreamReader::DTD) {
                // The XML reader never loads an external entity: a reference to one would
                // vanish from the text without a word. Refuse the declaration instead.
                for (const QXmlStreamEntityDeclaration& entity : m_xml.entityDeclarations()) {
                    if (!entity.systemId().isEmpty() || !entity.publicId().isEmpty())
                        return failure(QStringLiteral("the document declares the external entity \"%1\"; external entities are refused")
                                           .arg(entity.name()));
                }
            } else if (token == QXmlStreamReader::StartElement) {
                if (seenPlist)
                    return failure(QStringLiteral("content after the end of the property list"));
                if (m_xml.name() != QLatin1String("plist"))
                    return failure(QStringLiteral("the document element is <%1>, not <plist>").arg(m_xml.name()));
                seenPlist = true;
                std::optional<QVariant> value = readPlistBody();
                if (!value)
                    return *m_error;
                root = std::move(value);
            } else if (token == QXmlStreamReader::Characters && !m_xml.isWhitespace()) {
                return failure(QStringLiteral("text outside the property list"));
            }
        }
        if (m_xml.hasError())
            return xmlFailure();
        if (!root)
            return failure(QStringLiteral("no property list in the document"));
        return *root;
    }

private:
    QXmlStreamReader m_xml;
    std::optional<Error> m_error;
    int m_depth = 0; // containers open around the value being read

    Error makeError(const QString& reason)
    {
        const qint64 line = m_xml.lineNumber();
        const qint64 column = m_xml.columnNumber();
        return Error{PropertyListErrorDomain,
                     PropertyListReadCorruptError,
                     QStringLiteral("The property list is malformed at line %1, column %2: %3.")
                         .arg(line)
                         .arg(column)
                         .arg(asClause(reason)),
                     {},
                     {{QStringLiteral("line"), line}, {QStringLiteral("column"), column}}};
    }

    Error failure(const QString& reason)
    {
        m_error = makeError(reason);
        return *m_error;
    }

    Error xmlFailure() { return failure(m_xml.errorString()); }

    std::optional<QVariant> fail(const QString& reason)
    {
        if (!m_error)
            m_error = makeError(reason);
        return std::nullopt;
    }

    // Next start or end element, skipping comments and white space; other text is an error.
    std::optional<QXmlStreamReader::TokenType> nextElement()
    {
        while (!m_xml.atEnd()) {
            const auto token = m_xml.readNext();
            if (m_xml.hasError())
                break;
            switch (token) {
            case QXmlStreamReader::StartElement:
            case QXmlStreamReader::EndElement:
                return token;
            case QXmlStreamReader::Characters:
                if (!m_xml.isWhitespace()) {
                    fail(QStringLiteral("unexpected text \"%1\"").arg(m_xml.text().trimmed().left(40)));
                    return std::nullopt;
                }
                break;
            default:
                break;
            }
        }
        fail(m_xml.hasError() ? m_xml.errorString() : QStringLiteral("unexpected end of the document"));
        return std::nullopt;
    }

    std::optional<QVariant> readPlistBody()
    {
        auto token = nextElement();
        if (!token)
            return std::nullopt;
        if (*token == QXmlStreamReader::EndElement)
            return fail(QStringLiteral("the property list holds no value"));
        std::optional<QVariant> value = readValue();
        if (!value)
            return std::nullopt;
        token = nextElement();
        if (!token)
            return std::nullopt;
        if (*token != QXmlStreamReader::EndElement)
            return fail(QStringLiteral("the property list holds more than one value"));
        return value;
    }

    // Reads the text of a leaf element; elements inside it are errors.
    std::optional<QString> leafText()
    {
        const QString text = m_xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        if (m_xml.hasError()) {
            fail(m_xml.errorString());
            return std::nullopt;
        }
        return text;
    }

    // Opens one more container; past the limit the list is refused instead of recursing on.
    bool enterContainer()
    {
        if (m_depth >= maximumPropertyListDepth) {
            fail(QStringLiteral("the containers are nested more than %1 deep").arg(maximumPropertyListDepth));
            return false;
        }
        ++m_depth;
        return true;
    }

    // At a start element: reads the whole value up to its end element.
    std::optional<QVariant> readValue()
    {
        const QString name = m_xml.name().toString();
        if (name == QLatin1String("dict") || name == QLatin1String("array")) {
            if (!enterContainer())
                return std::nullopt;
            std::optional<QVariant> value = name == QLatin1String("dict") ? readDict() : readArray();
            --m_depth;
            return value;
        }
        if (name == QLatin1String("true") || name == QLatin1String("false")) {
            const auto text = leafText();
            if (!text)
                return std::nullopt;
            if (!text->trimmed().isEmpty())
                return fail(QStringLiteral("<%1> must be empty").arg(name));
            return QVariant(name == QLatin1String("true"));
        }
        if (name != QLatin1String("string") && name != QLatin1String("integer") && name != QLatin1String("real")
            && name != QLatin1String("date") && name != QLatin1String("data"))
            return fail(QStringLiteral("unknown element <%1>").arg(name));

        const auto text = leafText();
        if (!text)
            return std::nullopt;
        // An empty element is an empty string, as in the binary form, not a missing one: a
        // reader that tells them apart then sees what the file holds.
        if (name == QLatin1String("string"))
            return QVariant(text->isNull() ? QString(QLatin1String("")) : *text);
        if (name == QLatin1String("integer"))
            return integerValue(text->trimmed());
        if (name == QLatin1String("real"))
            return realValue(text->trimmed());
        if (name == QLatin1String("date"))
            return dateValue(text->trimmed());
        return dataValue(*text);
    }

    std::optional<QVariant> readDict()
    {
        QVariantMap map;
        for (;;) {
            auto token = nextElement();
            if (!token)
                return std::nullopt;
            if (*token == QXmlStreamReader::EndElement)
                return QVariant(map);
            if (m_xml.name() != QLatin1String("key"))
                return fail(QStringLiteral("<%1> where a dictionary key was expected").arg(m_xml.name()));
            const auto key = leafText();
            if (!key)
                return std::nullopt;
            token = nextElement();
            if (!token)
                return std::nullopt;
            if (*token == QXmlStreamReader::EndElement)
                return fail(QStringLiteral("the key \"%1\" has no value").arg(*key));
            if (m_xml.name() == QLatin1String("key"))
                return fail(QStringLiteral("the key \"%1\" has no value").arg(*key));
            std::optional<QVariant> value = readValue();
            if (!value)
                return std::nullopt;
            map.insert(*key, *value);
        }
    }

    std::optional<QVariant> readArray()
    {
        QVariantList list;
        for (;;) {
            const auto token = nextElement();
            if (!token)
                return std::nullopt;
            if (*token == QXmlStreamReader::EndElement)
                return QVariant(list);
            if (m_xml.name() == QLatin1String("key"))
                return fail(QStringLiteral("<key> inside an array"));
            std::optional<QVariant> value = readValue();
            if (!value)
                return std::nullopt;
            list.append(*value);
        }
    }

    std::optional<QVariant> integerValue(const QString& text)
    {
        bool ok = false;
        QString digits = text;
        int base = 10;
        bool negative = false;
        if (digits.startsWith(QLatin1Char('+')) || digits.startsWith(QLatin1Char('-'))) {
            negative = digits.startsWith(QLatin1Char('-'));
            digits.remove(0, 1);
        }
        if (digits.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
            base = 16;
            digits.remove(0, 2);
        }
        const bool plain = !digits.isEmpty() && std::all_of(digits.begin(), digits.end(), [base](QChar c) {
            return base == 16 ? (c.isDigit() || QStringLiteral("abcdefABCDEF").contains(c)) : c.isDigit();
        });
        if (plain) {
            const qulonglong magnitude = digits.toULongLong(&ok, base);
            if (ok && !negative) {
                if (magnitude <= static_cast<qulonglong>(std::numeric_limits<qint64>::max()))
                    return QVariant(static_cast<qint64>(magnitude));
                return QVariant(static_cast<quint64>(magnitude));
            }
            if (ok && magnitude <= static_cast<qulonglong>(std::numeric_limits<qint64>::max()) + 1)
                return QVariant(static_cast<qint64>(0 - magnitude));
        }
        return fail(QStringLiteral("\"%1\" is not an integer").arg(text.left(40)));
    }

    std::optional<QVariant> realValue(const QString& text)
    {
        const QString lower = text.toLower();
        if (lower == QLatin1String("nan"))
            return QVariant(std::numeric_limits<double>::quiet_NaN());
        if (lower == QLatin1String("+infinity") || lower == QLatin1String("infinity") || lower == QLatin1String("inf")
            || lower == QLatin1String("+inf"))
            return QVariant(std::numeric_limits<double>::infinity());
        if (lower == QLatin1String("-infinity") || lower == QLatin1String("-inf"))
            return QVariant(-std::numeric_limits<double>::infinity());
        bool ok = false;
        const double d = text.toDouble(&ok);
        if (!ok)
            return fail(QStringLiteral("\"%1\" is not a real number").arg(text.left(40)));
        return QVariant(d);
    }

    std::optional<QVariant> dateValue(const QString& text)
    {
        QDateTime date = QDateTime::fromString(text, QStringLiteral("yyyy-MM-ddTHH:mm:ssZ"));
        if (date.isValid()) {
            date.setTimeZone(QTimeZone::utc());
            return QVariant(date);
        }
        return fail(QStringLiteral("\"%1\" is not a date").arg(text.left(40)));
    }

    std::optional<QVariant> dataValue(const QString& text)
    {
        QByteArray base64;
        for (QChar c : text) {
            if (!c.isSpace())
                base64 += c.toLatin1();
        }
        auto decoded = QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return fail(QStringLiteral("the data is not valid base64"));
        return QVariant(*decoded);
    }
};

// ---- reading the binary format ----

class BinaryReader {
public:
    explicit BinaryReader(const QByteArray& data) : m_data(data) {}

    Result<QVariant> read()
    {
        constexpr quint64 trailerSize = 32;
        const quint64 size = static_cast<quint64>(m_data.size());
        if (size < 8 + trailerSize || !m_data.startsWith("bplist00"))
            return failure(0, QStringLiteral("not a binary property list"));
        const quint64 trailer = size - trailerSize;
        m_offsetSize = byteAt(trailer + 6);
        m_refSize = byteAt(trailer + 7);
        m_objectCount = uintAt(trailer + 8, 8);
        const quint64 top = uintAt(trailer + 16, 8);
        m_offsetTable = uintAt(trailer + 24, 8);
        if (m_offsetSize < 1 || m_offsetSize > 8 || m_refSize < 1 || m_refSize > 8)
            return failure(trailer, QStringLiteral("invalid sizes in the trailer"));
        // Each term is checked against what is left, so no sum or product can wrap around.
        if (m_objectCount == 0 || top >= m_objectCount || m_offsetTable < 8 || m_offsetTable > trailer
            || m_objectCount > (trailer - m_offsetTable) / static_cast<quint64>(m_offsetSize))
            return failure(trailer, QStringLiteral("invalid object table in the trailer"));
        m_end = m_offsetTable;
        m_objects.resize(static_cast<size_t>(m_objectCount));
        std::optional<QVariant> value = object(top, 0);
        if (!value)
            return *m_error;
        return *value;
    }

private:
    enum class State : unsigned char { New, Visiting, Done };
    struct Decoded {
        State state = State::New;
        quint64 expanded = 0; // values in this object's tree, shared references counted each time
        QVariant value;
    };

    const QByteArray& m_data;
    int m_offsetSize = 0;
    int m_refSize = 0;
    quint64 m_objectCount = 0;
    quint64 m_offsetTable = 0;
    quint64 m_end = 0;
    // Every object is decoded once and then shared (the vector never grows while reading): a list whose references form a
    // diamond at each level costs its size, not two to the power of its depth. An object met
    // again while it is being decoded is a cycle.
    std::vector<Decoded> m_objects;
    std::optional<Error> m_error;

    int byteAt(quint64 at) const { return static_cast<unsigned char>(m_data.at(static_cast<qsizetype>(at))); }

    quint64 uintAt(quint64 at, int size) const
    {
        quint64 value = 0;
        for (int i = 0; i < size; ++i)
            value = (value << 8) | static_cast<unsigned char>(m_data.at(static_cast<qsizetype>(at) + i));
        return value;
    }

    Error failure(quint64 offset, const QString& reason)
    {
        m_error = Error{PropertyListErrorDomain,
                        PropertyListReadCorruptError,
                        QStringLiteral("The binary property list is malformed at byte %1: %2.")
                            .arg(offset)
                            .arg(asClause(reason)),
                        {},
                        {{QStringLiteral("offset"), offset}}};
        return *m_error;
    }

    std::optional<QVariant> fail(quint64 offset, const QString& reason)
    {
        if (!m_error)
            failure(offset, reason);
        return std::nullopt;
    }

    // The `length` bytes from `at` lie inside the objects.
    bool within(quint64 at, quint64 length) const { return at <= m_end && length <= m_end - at; }

    // The length of a container or string: the low nibble, or an integer object after it.
    std::optional<quint64> length(quint64& at, int nibble)
    {
        if (nibble != 0xF)
            return static_cast<quint64>(nibble);
        if (!within(at, 1) || (byteAt(at) & 0xF0) != 0x10) {
            fail(at, QStringLiteral("missing length"));
            return std::nullopt;
        }
        const int exponent = byteAt(at) & 0x0F;
        if (exponent > 3 || !within(at + 1, quint64(1) << exponent)) {
            fail(at, QStringLiteral("invalid length"));
            return std::nullopt;
        }
        const int size = 1 << exponent;
        const quint64 value = uintAt(at + 1, size);
        at += 1 + size;
        return value;
    }

    // The object `ref` with the number of values it expands to added to `expanded`.
    std::optional<QVariant> object(quint64 ref, int depth, quint64* expanded = nullptr)
    {
        if (ref >= m_objectCount)
            return fail(m_offsetTable, QStringLiteral("reference %1 out of range").arg(ref));
        Decoded& slot = m_objects[static_cast<size_t>(ref)];
        if (slot.state == State::Visiting)
            return fail(m_offsetTable, QStringLiteral("object %1 contains itself").arg(ref));
        if (slot.state == State::New) {
            if (depth > maximumPropertyListDepth)
                return fail(m_offsetTable, QStringLiteral("the containers are nested more than %1 deep").arg(maximumPropertyListDepth));
            const quint64 start = uintAt(m_offsetTable + ref * static_cast<quint64>(m_offsetSize), m_offsetSize);
            if (start < 8 || !within(start, 1))
                return fail(start, QStringLiteral("object offset out of range"));
            slot.state = State::Visiting;
            quint64 count = 1;
            std::optional<QVariant> value = parse(start, depth, count);
            if (!value)
                return std::nullopt; // the read ends here: the slot stays unfinished
            slot.state = State::Done;
            slot.expanded = count;
            slot.value = std::move(*value);
        }
        if (expanded) {
            *expanded += slot.expanded;
            if (*expanded > maximumPropertyListObjects)
                return fail(m_offsetTable, QStringLiteral("the shared references expand to more than %1 values")
                                               .arg(maximumPropertyListObjects));
        }
        return slot.value;
    }

    std::optional<QVariant> parse(quint64 at, int depth, quint64& expanded)
    {
        const int marker = byteAt(at);
        const int type = marker >> 4;
        const int nibble = marker & 0x0F;
        quint64 cursor = at + 1;
        switch (type) {
        case 0x0:
            if (marker == 0x08 || marker == 0x09)
                return QVariant(marker == 0x09);
            return fail(at, QStringLiteral("unsupported marker 0x%1").arg(marker, 2, 16, QLatin1Char('0')));
        case 0x1: {
            if (nibble > 4 || !within(cursor, quint64(1) << nibble))
                return fail(at, QStringLiteral("invalid integer"));
            const int size = 1 << nibble;
            if (size == 16) // 128-bit: the low eight bytes hold unsigned values above the signed range
                return QVariant::fromValue<quint64>(uintAt(cursor + 8, 8));
            // 1, 2 and 4 bytes hold unsigned values, 8 bytes a signed one.
            return QVariant::fromValue<qint64>(static_cast<qint64>(uintAt(cursor, size)));
        }
        case 0x2: {
            if ((nibble != 2 && nibble != 3) || !within(cursor, quint64(1) << nibble))
                return fail(at, QStringLiteral("invalid real"));
            const quint64 raw = uintAt(cursor, 1 << nibble);
            if (nibble == 2) {
                const quint32 bits = static_cast<quint32>(raw);
                float f;
                std::memcpy(&f, &bits, sizeof f);
                return QVariant(static_cast<double>(f));
            }
            double d;
            std::memcpy(&d, &raw, sizeof d);
            return QVariant(d);
        }
        case 0x3: {
            if (marker != 0x33 || !within(cursor, 8))
                return fail(at, QStringLiteral("invalid date"));
            const quint64 raw = uintAt(cursor, 8);
            double seconds;
            std::memcpy(&seconds, &raw, sizeof seconds);
            // About ±280,000 years around 2001: beyond that the milliseconds leave a 64-bit integer.
            if (!std::isfinite(seconds) || std::fabs(seconds) > 9.0e12)
                return fail(at, QStringLiteral("invalid date"));
            const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc());
            const QDateTime date = reference.addMSecs(static_cast<qint64>(std::llround(seconds * 1000.0)));
            if (!date.isValid())
                return fail(at, QStringLiteral("invalid date"));
            return QVariant(date);
        }
        case 0x4:
        case 0x5:
        case 0x6: {
            const std::optional<quint64> count = length(cursor, nibble);
            if (!count)
                return std::nullopt;
            if (*count > m_end || !within(cursor, type == 0x6 ? *count * 2 : *count))
                return fail(at, QStringLiteral("contents past the end of the objects"));
            const qsizetype n = static_cast<qsizetype>(*count);
            const char* raw = m_data.constData() + cursor;
            if (type == 0x4)
                return QVariant(QByteArray(raw, n));
            if (type == 0x5)
                return QVariant(QString::fromLatin1(raw, n));
            QString text(n, Qt::Uninitialized);
            for (qsizetype i = 0; i < n; ++i)
                text[i] = QChar(static_cast<char16_t>((static_cast<unsigned char>(raw[2 * i]) << 8) | static_cast<unsigned char>(raw[2 * i + 1])));
            return QVariant(text);
        }
        case 0x8: {
            if (nibble > 7 || !within(cursor, nibble + 1))
                return fail(at, QStringLiteral("invalid reference number"));
            return QVariant(QVariantMap{{QStringLiteral("CF$UID"), QVariant::fromValue<quint64>(uintAt(cursor, nibble + 1))}});
        }
        case 0xA:
        case 0xC:
        case 0xD: {
            const std::optional<quint64> count = length(cursor, nibble);
            if (!count)
                return std::nullopt;
            const quint64 refs = type == 0xD ? 2 : 1;
            // A count below the byte count keeps the product below 2^68 / 2^4: no wrap-around.
            if (*count > m_end || !within(cursor, *count * refs * static_cast<quint64>(m_refSize)))
                return fail(at, QStringLiteral("references past the end of the objects"));
            const auto refAt = [&](quint64 i) { return uintAt(cursor + i * static_cast<quint64>(m_refSize), m_refSize); };
            if (type != 0xD) {
                QVariantList list;
                list.reserve(static_cast<qsizetype>(*count));
                for (quint64 i = 0; i < *count; ++i) {
                    std::optional<QVariant> element = object(refAt(i), depth + 1, &expanded);
                    if (!element)
                        return std::nullopt;
                    list.append(std::move(*element));
                }
                return QVariant(list);
            }
            QVariantMap map;
            for (quint64 i = 0; i < *count; ++i) {
                std::optional<QVariant> key = object(refAt(i), depth + 1, &expanded);
                if (!key)
                    return std::nullopt;
                if (key->metaType().id() != QMetaType::QString)
                    return fail(at, QStringLiteral("a dictionary key is not a string"));
                std::optional<QVariant> value = object(refAt(*count + i), depth + 1, &expanded);
                if (!value)
                    return std::nullopt;
                map.insert(key->toString(), std::move(*value));
            }
            return QVariant(map);
        }
        default:
            return fail(at, QStringLiteral("unsupported marker 0x%1").arg(marker, 2, 16, QLatin1Char('0')));
        }
    }
};

} // namespace

Result<QVariant> propertyListFromBinary(const QByteArray& data)
{
    BinaryReader reader(data);
    return reader.read();
}

Result<QVariant> propertyListFromData(const QByteArray& data)
{
    if (data.startsWith("bplist"))
        return propertyListFromBinary(data);
    return propertyListFromXml(data);
}

Result<QByteArray> propertyListToXml(const QVariant& value)
{
    Writer writer;
    writer.out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                 "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                 "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                 "<plist version=\"1.0\">\n";
    writer.write(value, 0);
    if (writer.error)
        return *writer.error;
    writer.out += "</plist>\n";
    return writer.out;
}

Result<QVariant> propertyListFromXml(const QByteArray& data)
{
    Reader reader(data);
    return reader.read();
}

} // namespace platform
