// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "platform/PropertyList.h"
#include "platform/PropertyListDate.h"
#include "platform/PropertyListSupport.h"

#include <QDateTime>
#include <QStringDecoder>
#include <QStringList>
#include <QTimeZone>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace platform {

namespace {

// ---- writing ----

class Writer {
public:
    // Once set, this stops further values from being written and marks the text in out as
    // incomplete. Callers must look at it before they use out.
    std::optional<Error> error;
    QByteArray out;

    // Picks the element by the variant's stored type and calls itself through writeDict() and
    // writeArray() for what containers hold. The depth is the number of tabs before the element.
    void write(const QVariant& value, int depth) {
        if (error)
            return;
        const int type = value.metaType().id();
        switch (type) {
        case QMetaType::QVariantMap:
            writeDict(value.toMap(), depth);
            return;
        // Copied into a map because a hash has no fixed order; the map sorts the keys, so equal
        // content gives equal output.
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
        // Unsigned types have their own branch so that values above the signed range survive:
        // 18446744073709551615 would come out as -1 through toLongLong().
        case QMetaType::UInt:
        case QMetaType::ULong:
        case QMetaType::ULongLong:
        case QMetaType::UShort:
        case QMetaType::UChar:
            indent(depth);
            out += "<integer>" + QByteArray::number(value.toULongLong()) + "</integer>\n";
            return;
        // A float is widened first, so 0.1f is written with the digits of its exact double value,
        // 0.10000000149011612.
        case QMetaType::Double:
        case QMetaType::Float:
            indent(depth);
            out += "<real>" + realText(value.toDouble()) + "</real>\n";
            return;
        case QMetaType::QDateTime:
        case QMetaType::QDate: {
            // A bare QDate becomes the start of that day.
            const QDateTime date = value.toDateTime();
            if (!date.isValid()) {
                fail(QStringLiteral("an invalid date cannot be written"));
                return;
            }
            writeDate(PropertyListDate::fromDateTime(date), depth);
            return;
        }
        default:
            // This type's id is assigned at run time, so it cannot be a case label and is compared
            // here.
            if (type == qMetaTypeId<PropertyListDate>()) {
                writeDate(value.value<PropertyListDate>(), depth);
                return;
            }
            // An invalid variant ends up here too and is reported as type "none". The format
            // written here has no null element, so one empty entry in a list refuses the whole
            // list.
            fail(QStringLiteral("a value of type %1 cannot be written")
                     .arg(QString::fromLatin1(value.isValid() ? value.typeName() : "none")));
        }
    }

private:
    void fail(const QString& reason) {
        // Keeps the first reason, which is the one that names the actual cause.
        if (!error)
            error = Error{PropertyListErrorDomain,
                          PropertyListWriteInvalidError,
                          QStringLiteral("The property list could not be written: %1.").arg(asClause(reason)),
                          {},
                          {}};
    }

    void indent(int depth) { out += QByteArray(depth, '\t'); }

    void writeDict(const QVariantMap& map, int depth) {
        indent(depth);
        if (map.isEmpty()) {
            out += "<dict/>\n";
            return;
        }
        out += "<dict>\n";
        // A key that cannot be written sets the error; write() then does nothing for its value,
        // and the loop ends before the next key.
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

    void writeArray(const QVariantList& list, int depth) {
        indent(depth);
        if (list.isEmpty()) {
            out += "<array/>\n";
            return;
        }
        out += "<array>\n";
        // Needs no error test of its own, because write() returns at once after a failure.
        for (const QVariant& element : list)
            write(element, depth + 1);
        indent(depth);
        out += "</array>\n";
    }

    void writeData(const QByteArray& bytes, int depth) {
        indent(depth);
        out += "<data>\n";
        const QByteArray base64 = bytes.toBase64();
        // 68 is a multiple of four, so no base64 group is split across lines. 52 bytes give 72
        // characters, written as one line of 68 and one of 4; empty data gives just the two tags.
        constexpr int lineLength = 68;
        for (qsizetype i = 0; i < base64.size(); i += lineLength) {
            indent(depth);
            out += base64.mid(i, lineLength) + '\n';
        }
        indent(depth);
        out += "</data>\n";
    }

    // Whole seconds, as the XML form has them; a fraction is dropped toward the past.
    void writeDate(const PropertyListDate& date, int depth) {
        // Checked before anything is appended. The format below has four digits for the year,
        // which is what limits the range.
        if (!PropertyListDate::isWithinWritableYears(date.secondsSinceReference())) {
            fail(QStringLiteral("a date outside the years 1 to 9999 cannot be written"));
            return;
        }
        indent(depth);
        // T and Z are plain text in this format, not fields; dateValue() expects the same layout.
        out += "<date>" + date.toDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ")).toLatin1() +
               "</date>\n";
    }

    static QByteArray realText(double d) {
        // The three special spellings are ones that realValue() recognises.
        if (std::isnan(d))
            return "nan";
        if (std::isinf(d))
            return d > 0 ? "+infinity" : "-infinity";
        // Gives the fewest digits that still read back as the same double. 2.0 comes out as "2"
        // and stays a real because of its element, not its text.
        return QByteArray::number(d, 'g', QLocale::FloatingPointShortest);
    }

    // Escapes markup; refuses characters XML 1.0 cannot carry, so what is written reads back.
    void writeText(const QString& text) {
        // Text is collected here and appended to out in one go at the end, so a refused string
        // leaves none of its characters behind.
        QString escaped;
        escaped.reserve(text.size());
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text.at(i);
            const char16_t u = c.unicode();
            // A character beyond U+FFFF is stored as two halves, such as D83D DE00 for U+1F600. A
            // proper pair is copied whole and the index moves past both; a half on its own falls
            // through to the refusal below.
            if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
                escaped += c;
                escaped += text.at(++i);
                continue;
            }
            if (c.isSurrogate() || u == 0xFFFE || u == 0xFFFF ||
                (u < 0x20 && u != '\t' && u != '\n' && u != '\r')) {
                fail(QStringLiteral("the text contains the character %1, which XML cannot carry")
                         .arg(unicodeName(u)));
                return;
            }
            switch (u) {
            case '&':
                escaped += QLatin1String("&amp;");
                break;
            case '<':
                escaped += QLatin1String("&lt;");
                break;
            case '>':
                escaped += QLatin1String("&gt;");
                break;
            case '\r':
                escaped += QLatin1String("&#13;");
                break; // a raw CR would read back as LF
            default:
                escaped += c;
            }
        }
        out += escaped.toUtf8();
    }
};

// ---- reading ----

class Reader {
public:
    explicit Reader(const QByteArray& data) : m_xml(data) {}

    // Walks the top level of the document and leaves the content of <plist> to readPlistBody().
    // The value is kept until the whole document has been read, so damage after </plist> still
    // refuses the file.
    Result<QVariant> read() {
        std::optional<QVariant> root;
        bool seenPlist = false;
        while (!m_xml.atEnd()) {
            const auto token = m_xml.readNext();
            if (m_xml.hasError())
                break;
            // After </plist> the XML reader refuses elements and text but lets a document type
            // through, which is as much a damaged file.
            if (seenPlist && token == QXmlStreamReader::DTD)
                return failure(QStringLiteral("a document type after the end of the property list"));
            if (token == QXmlStreamReader::DTD) {
                if (!isName(m_xml.dtdName()))
                    return failure(QStringLiteral("the document type's name \"%1\" is not a name")
                                       .arg(m_xml.dtdName().left(40)));
                // The XML reader never loads an external entity: a reference to one would
                // vanish from the text without a word. Refuse the declaration instead.
                for (const QXmlStreamEntityDeclaration& entity : m_xml.entityDeclarations()) {
                    if (!isName(entity.name()))
                        return failure(QStringLiteral("the entity name \"%1\" is not a name")
                                           .arg(entity.name().left(40)));
                    // An entity with its replacement text in the document itself has neither id
                    // and is accepted.
                    if (!entity.systemId().isEmpty() || !entity.publicId().isEmpty())
                        return failure(QStringLiteral("the document declares the external entity \"%1\"; "
                                                      "external entities are refused")
                                           .arg(entity.name()));
                }
            } else if (token == QXmlStreamReader::StartElement) {
                if (seenPlist)
                    return failure(QStringLiteral("content after the end of the property list"));
                if (m_xml.name() != QLatin1String("plist"))
                    return failure(
                        QStringLiteral("the document element is <%1>, not <plist>").arg(m_xml.name()));
                // nextElement() makes this check for the elements inside; the document element is
                // read by this loop, so it needs its own.
                if (!attributeNamesAreNames())
                    return *m_error;
                seenPlist = true;
                std::optional<QVariant> value = readPlistBody();
                // Helpers that return nothing have already stored the reason in m_error, which
                // makes this dereference valid. A new helper has to keep to that.
                if (!value)
                    return *m_error;
                root = std::move(value);
            } else if (token == QXmlStreamReader::Characters && !m_xml.isWhitespace()) {
                return failure(QStringLiteral("text outside the property list"));
            }
        }
        // An XML error ends the loop early, even after a complete value was read, so it is tested
        // before root.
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

    Error makeError(const QString& reason) {
        // The position is wherever the reader stands now, so an error has to be made where the
        // problem is found, before reading on.
        return propertyListPositionError(m_xml.lineNumber(), m_xml.columnNumber(), reason);
    }

    Error failure(const QString& reason) {
        // Replaces an earlier error, unlike fail(), which keeps the first one. It is used at the
        // top level, where its result is returned straight away.
        m_error = makeError(reason);
        return *m_error;
    }

    Error xmlFailure() { return failure(m_xml.errorString()); }

    std::optional<QVariant> fail(const QString& reason) {
        if (!m_error)
            m_error = makeError(reason);
        return std::nullopt;
    }

    // Next start or end element, skipping comments and white space; other text is an error.
    std::optional<QXmlStreamReader::TokenType> nextElement() {
        while (!m_xml.atEnd()) {
            const auto token = m_xml.readNext();
            if (m_xml.hasError())
                break;
            switch (token) {
            case QXmlStreamReader::StartElement:
                // The check has stored its own error, so an empty result is enough here as well.
                if (!attributeNamesAreNames())
                    return std::nullopt;
                return token;
            case QXmlStreamReader::EndElement:
                return token;
            case QXmlStreamReader::DTD:
                fail(QStringLiteral("a document type inside the property list"));
                return std::nullopt;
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
        // Reached after an XML error or when the input ran out, so the caller always gets either
        // an element or a stored reason.
        fail(m_xml.hasError() ? m_xml.errorString() : QStringLiteral("unexpected end of the document"));
        return std::nullopt;
    }

    // The XML reader lets characters that no name may hold through in attribute, entity and
    // document type names; a file holding them is damaged, not a property list.
    static bool isName(QStringView name) {
        // Works on whole code points, because the last range lies beyond U+FFFF, where a QChar
        // holds just half a character.
        const QList<uint> characters = name.toUcs4();
        if (characters.isEmpty())
            return false;
        // These are the ranges XML 1.0 allows for the first character of a name. isPart adds
        // digits, "-", "." and a few more for later positions, so "a1" is a name and "1a" is not.
        const auto isStart = [](uint c) {
            return c == ':' || c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                   (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) ||
                   (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) ||
                   (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F) ||
                   (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) ||
                   (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD) ||
                   (c >= 0x10000 && c <= 0xEFFFF);
        };
        const auto isPart = [&](uint c) {
            return isStart(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 ||
                   (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
        };
        return isStart(characters.first()) && std::all_of(characters.begin() + 1, characters.end(), isPart);
    }

    bool attributeNamesAreNames() {
        for (const QXmlStreamAttribute& attribute : m_xml.attributes()) {
            if (!isName(attribute.qualifiedName())) {
                fail(QStringLiteral("the attribute name \"%1\" is not a name")
                         .arg(attribute.qualifiedName().left(40)));
                return false;
            }
        }
        return true;
    }

    std::optional<QVariant> readPlistBody() {
        auto token = nextElement();
        if (!token)
            return std::nullopt;
        if (*token == QXmlStreamReader::EndElement)
            return fail(QStringLiteral("the property list holds no value"));
        // readValue() ends on the value's own end element, so the next element read must be
        // </plist>. A further start element there means a second value.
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
    std::optional<QString> leafText() {
        // Also moves the reader on to the element's end tag, the place where readValue() has to
        // leave it.
        const QString text = m_xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        if (m_xml.hasError()) {
            fail(m_xml.errorString());
            return std::nullopt;
        }
        return text;
    }

    // Opens one more container; past the limit the list is refused instead of recursing on.
    bool enterContainer() {
        // Tested before counting, so exactly maximumPropertyListDepth nested containers are
        // accepted and one more is refused. Each level costs several nested calls, and the limit
        // keeps a deeply nested file from using up the stack.
        if (m_depth >= maximumPropertyListDepth) {
            fail(QStringLiteral("the containers are nested more than %1 deep").arg(maximumPropertyListDepth));
            return false;
        }
        ++m_depth;
        return true;
    }

    // At a start element: reads the whole value up to its end element.
    std::optional<QVariant> readValue() {
        // Copied because name() is a view into the reader, which changes as soon as the next token
        // is read.
        const QString name = m_xml.name().toString();
        if (name == QLatin1String("dict") || name == QLatin1String("array")) {
            if (!enterContainer())
                return std::nullopt;
            std::optional<QVariant> value = name == QLatin1String("dict") ? readDict() : readArray();
            // Runs after a failed read as well, so the count matches the containers still open. A
            // refused enterContainer() has not counted and returns before this.
            --m_depth;
            return value;
        }
        if (name == QLatin1String("true") || name == QLatin1String("false")) {
            const auto text = leafText();
            if (!text)
                return std::nullopt;
            // White space between the tags is tolerated, as in "<true> </true>"; other text is
            // not.
            if (!text->trimmed().isEmpty())
                return fail(QStringLiteral("<%1> must be empty").arg(name));
            return QVariant(name == QLatin1String("true"));
        }
        // Tested before the text is read, so an unknown element is reported by its name and not
        // through an error about its content.
        if (name != QLatin1String("string") && name != QLatin1String("integer") &&
            name != QLatin1String("real") && name != QLatin1String("date") && name != QLatin1String("data"))
            return fail(QStringLiteral("unknown element <%1>").arg(name));

        const auto text = leafText();
        if (!text)
            return std::nullopt;
        // An empty element is an empty string, as in the binary form, not a missing one: a
        // reader that tells them apart then sees what the file holds.
        if (name == QLatin1String("string"))
            return QVariant(text->isNull() ? QString(QLatin1String("")) : *text);
        // Numbers and dates are trimmed because files may put line breaks around them. A string
        // keeps its white space, and dataValue() skips it by itself.
        if (name == QLatin1String("integer"))
            return integerValue(text->trimmed());
        if (name == QLatin1String("real"))
            return realValue(text->trimmed());
        if (name == QLatin1String("date"))
            return dateValue(text->trimmed());
        return dataValue(*text);
    }

    std::optional<QVariant> readDict() {
        QVariantMap map;
        for (;;) {
            // Each round reads one key and one value. The end element is accepted here, where a
            // key would start, so a dictionary cannot stop between the two.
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
            // Without this case readValue() would complain about an unknown element <key>, which
            // hides that the previous key lacks its value.
            if (m_xml.name() == QLatin1String("key"))
                return fail(QStringLiteral("the key \"%1\" has no value").arg(*key));
            std::optional<QVariant> value = readValue();
            if (!value)
                return std::nullopt;
            // A repeated key replaces the earlier value, so the last one in the file counts.
            map.insert(*key, *value);
        }
    }

    std::optional<QVariant> readArray() {
        QVariantList list;
        for (;;) {
            const auto token = nextElement();
            if (!token)
                return std::nullopt;
            if (*token == QXmlStreamReader::EndElement)
                return QVariant(list);
            // readValue() would refuse this too, but as an unknown element; this names the real
            // mistake.
            if (m_xml.name() == QLatin1String("key"))
                return fail(QStringLiteral("<key> inside an array"));
            std::optional<QVariant> value = readValue();
            if (!value)
                return std::nullopt;
            list.append(*value);
        }
    }

    std::optional<QVariant> integerValue(const QString& text) {
        bool ok = false;
        QString digits = text;
        int base = 10;
        bool negative = false;
        // The sign comes off first so that a hexadecimal number may have one: "-0x10" becomes the
        // digits "10" in base 16 and gives -16.
        if (digits.startsWith(QLatin1Char('+')) || digits.startsWith(QLatin1Char('-'))) {
            negative = digits.startsWith(QLatin1Char('-'));
            digits.remove(0, 1);
        }
        if (digits.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
            base = 16;
            digits.remove(0, 2);
        }
        // toULongLong() is more lenient than the format and could accept another sign or prefix.
        // Letting just digits through refuses "+-5" and an empty number.
        const bool plain = !digits.isEmpty() && std::all_of(digits.begin(), digits.end(), [base](QChar c) {
            return base == 16 ? (c.isDigit() || QStringLiteral("abcdefABCDEF").contains(c)) : c.isDigit();
        });
        if (plain) {
            const qulonglong magnitude = digits.toULongLong(&ok, base);
            if (ok && !negative) {
                // Numbers up to 9223372036854775807 come back signed and larger ones unsigned, up
                // to 18446744073709551615. Beyond that the conversion fails and the text is
                // refused.
                if (magnitude <= static_cast<qulonglong>(std::numeric_limits<qint64>::max()))
                    return QVariant(static_cast<qint64>(magnitude));
                return QVariant(static_cast<quint64>(magnitude));
            }
            // The negative side reaches one further than the positive, hence the + 1. The
            // subtraction is done unsigned, where it wraps without overflow: for "-5" it gives
            // 18446744073709551611, which is -5 as a qint64.
            if (ok && magnitude <= static_cast<qulonglong>(std::numeric_limits<qint64>::max()) + 1)
                return QVariant(static_cast<qint64>(0 - magnitude));
        }
        return fail(QStringLiteral("\"%1\" is not an integer").arg(text.left(40)));
    }

    std::optional<QVariant> realValue(const QString& text) {
        // Just the special names ignore case this way; ordinary numbers are converted from the
        // text as it stands.
        const QString lower = text.toLower();
        if (lower == QLatin1String("nan"))
            return QVariant(std::numeric_limits<double>::quiet_NaN());
        if (lower == QLatin1String("+infinity") || lower == QLatin1String("infinity") ||
            lower == QLatin1String("inf") || lower == QLatin1String("+inf"))
            return QVariant(std::numeric_limits<double>::infinity());
        if (lower == QLatin1String("-infinity") || lower == QLatin1String("-inf"))
            return QVariant(-std::numeric_limits<double>::infinity());
        bool ok = false;
        const double d = text.toDouble(&ok);
        if (!ok)
            return fail(QStringLiteral("\"%1\" is not a real number").arg(text.left(40)));
        return QVariant(d);
    }

    std::optional<QVariant> dateValue(const QString& text) {
        QDateTime date = QDateTime::fromString(text, QStringLiteral("yyyy-MM-ddTHH:mm:ssZ"));
        if (date.isValid()) {
            // The Z was matched as plain text, so the parsed value counts as local time. This
            // relabels it without moving the clock: 12:00:00 in the file becomes 12:00:00 UTC
            // whatever the local zone is.
            date.setTimeZone(QTimeZone::utc());
            return QVariant::fromValue(PropertyListDate::fromDateTime(date));
        }
        return fail(QStringLiteral("\"%1\" is not a date").arg(text.left(40)));
    }

    // Base64 in groups of four characters, white space anywhere, and "=" only to pad the last
    // group: a group cut short or a character left over is a damaged file, not data to guess at.
    std::optional<QVariant> dataValue(const QString& text) {
        QByteArray base64;
        base64.reserve(text.size());
        for (QChar c : text) {
            const char16_t u = c.unicode();
            // White space is dropped before any counting, so line breaks and indentation, such as
            // writeData() adds, do not disturb the groups of four.
            if (u == ' ' || u == '\t' || u == '\n' || u == '\r')
                continue;
            const bool alphabet = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') ||
                                  (u >= '0' && u <= '9') || u == '+' || u == '/';
            if (!alphabet && u != '=')
                return fail(QStringLiteral("the data holds \"%1\", which is not base64").arg(c));
            base64 += static_cast<char>(u);
        }
        const qsizetype firstPad = base64.indexOf('=');
        // Counts everything from the first "=" to the end. If that differs from the number of "="
        // signs, other characters follow the padding: "QQ==" has 2 and 2 and passes, "QQ=Q" has 2
        // and 1 and is refused.
        const qsizetype pads = firstPad < 0 ? 0 : base64.size() - firstPad;
        if (pads > 2 || (firstPad >= 0 && base64.count('=') != pads))
            return fail(QStringLiteral("the data's base64 is padded wrongly"));
        // "QUJDR" has five characters, so one is left over and the message says 1. Correct padding
        // fills the last group, as in "QUI=" for two bytes.
        if (base64.size() % 4 != 0)
            return fail(
                QStringLiteral("the data's base64 ends in %1 character(s) that make no whole group of four")
                    .arg(base64.size() % 4));
        // The decoder skips bad input unless told to abort, so the option keeps damage from
        // turning into shorter data.
        auto decoded = QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return fail(QStringLiteral("the data is not valid base64"));
        return QVariant(*decoded);
    }
};

// Whether data that is not binary is XML rather than the text format: its first character
// (after a byte-order mark and white space) opens markup. "<" opens data in the text format
// when only hexadecimal digits and white space follow it up to ">".
bool looksLikeXml(const QByteArray& data) {
    // Looking at the start is enough to tell the formats apart and keeps the cost the same for
    // large files.
    constexpr qsizetype headLength = 4096;
    QString head;
    if (data.startsWith("\xFE\xFF") || data.startsWith("\xFF\xFE")) {
        QStringDecoder decode(data.startsWith("\xFE\xFF") ? QStringDecoder::Utf16BE
                                                          : QStringDecoder::Utf16LE);
        // Skips the two mark bytes and takes twice the length, since most characters need two
        // bytes in UTF-16.
        head = decode(data.mid(2, 2 * headLength));
    } else if (data.size() > 1 && (data.at(0) == '\0' || data.at(1) == '\0')) {
        return true; // UTF-16 without a mark: only XML declares that
    } else {
        head = QString::fromUtf8(data.left(headLength));
    }
    qsizetype i = 0;
    while (i < head.size() && (head.at(i).isSpace() || head.at(i) == QChar(0xFEFF)))
        ++i;
    if (i >= head.size() || head.at(i) != QLatin1Char('<'))
        return false;
    // "<?xml" is settled at "?" and "<plist" at "p", neither of them a hexadecimal digit. "<dead
    // beef>" reaches ">" without such a character and counts as data in the text format.
    for (++i; i < head.size() && head.at(i) != QLatin1Char('>'); ++i) {
        const char16_t u = head.at(i).unicode();
        const bool hex = (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
        if (!hex && !head.at(i).isSpace())
            return true;
    }
    return false;
}

} // namespace

Result<QVariant> propertyListFromData(const QByteArray& data) {
    // The binary form is known by its first bytes and XML by its markup. Anything else, empty
    // input included, goes to the text parser, which then decides whether it is valid.
    if (data.startsWith("bplist"))
        return propertyListFromBinary(data);
    if (looksLikeXml(data))
        return propertyListFromXml(data);
    return propertyListFromText(data);
}

Result<QByteArray> propertyListToXml(const QVariant& value) {
    Writer writer;
    writer.out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                 "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                 "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                 "<plist version=\"1.0\">\n";
    // Depth 0 puts the value at the left margin, level with <plist>.
    writer.write(value, 0);
    // After a failure the text in out is incomplete, so just the error is returned and the text is
    // dropped.
    if (writer.error)
        return *writer.error;
    writer.out += "</plist>\n";
    return writer.out;
}

Result<QVariant> propertyListFromXml(const QByteArray& data) {
    // A Reader goes through its data once and keeps its error and depth, so each document gets a
    // new one.
    Reader reader(data);
    return reader.read();
}

} // namespace platform
