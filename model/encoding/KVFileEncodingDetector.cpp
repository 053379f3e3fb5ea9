// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "model/encoding/KVFileEncodingDetector.h"

#include <QRegularExpression>

#include "model/support/ModelLog.h"
#include "platform/ExtendedAttributes.h"

namespace {

using namespace platform;

bool startsWith(const QByteArray& bytes, qsizetype n, std::initializer_list<unsigned char> mark) {
    if (n < qsizetype(mark.size()))
        return false;
    qsizetype i = 0;
    for (unsigned char byte : mark) {
        if (static_cast<unsigned char>(bytes.at(i++)) != byte)
            return false;
    }
    return true;
}

bool inRange(unsigned char byte, unsigned char low, unsigned char high) {
    return byte >= low && byte <= high;
}

const QByteArray& attributeName() {
    static const QByteArray name = linuxAttributeName(TextEncodingAttributeName);
    return name;
}

// The attribute as strict UTF-8 text of at most 128 bytes; empty when missing or unusable.
QString readAttributeText(const QString& path) {
    const std::optional<QByteArray> value =
        readExtendedAttributeIfPresent(path, attributeName().constData(), 128);
    return value ? extendedAttributeText(*value) : QString();
}

// The encoding a byte-order mark at the start of the bytes names; 0 when none.
StringEncoding byteOrderMarkEncoding(const QByteArray& data, qsizetype n) {
    if (startsWith(data, n, {0x00, 0x00, 0xFE, 0xFF}))
        return UTF32BigEndianStringEncoding;
    if (startsWith(data, n, {0xFF, 0xFE, 0x00, 0x00}))
        return UTF32LittleEndianStringEncoding;
    if (startsWith(data, n, {0xFE, 0xFF}))
        return UTF16BigEndianStringEncoding;
    if (startsWith(data, n, {0xFF, 0xFE}))
        return UTF16LittleEndianStringEncoding;
    if (startsWith(data, n, {0xEF, 0xBB, 0xBF}))
        return UTF8StringEncoding;
    return NoStringEncoding;
}

// The encoding the bytes themselves show, once no mark or attribute has named one.
StringEncoding contentEncoding(const QByteArray& data, qsizetype n) {
    if (n == 0)
        return UTF8StringEncoding;
    // The test looks at the bytes themselves; a sequence cut by the prefix limit still counts
    // when the file goes on after it.
    if (KVFileEncodingDetector::isBufferProbablyValidUTF8(data.constData(), n, data.size() > n))
        return UTF8StringEncoding;
    return NoStringEncoding;
}

// The encoding an attribute text names ("utf-8;134217984", "iso-8859-1"); 0 when none.
StringEncoding encodingFromAttributeText(const QString& text) {
    if (text.isEmpty())
        return NoStringEncoding;
    const QStringList parts = text.split(QLatin1Char(';'));
    if (parts.size() >= 2 && !parts.at(1).isEmpty()) {
        // The leading decimal number of the second part, saturating instead of overflowing.
        quint64 number = 0;
        for (const QChar c : parts.at(1)) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                break;
            number =
                qMin<quint64>(number * 10 + quint64(c.unicode() - '0'), quint64(CFStringEncodingInvalidId));
        }
        if (number >= CFStringEncodingInvalidId)
            return NoStringEncoding;
        return stringEncodingFromCFStringEncoding(CFStringEncoding(number));
    }
    if (parts.at(0).isEmpty())
        return NoStringEncoding;
    const CFStringEncoding cf = cfStringEncodingFromIANAName(parts.at(0));
    if (cf == CFStringEncodingInvalidId) {
        qCWarning(korvaneModelLog, "couldn't convert IANA charset");
        return NoStringEncoding;
    }
    return stringEncodingFromCFStringEncoding(cf);
}

} // namespace

KVFileEncodingDetector& KVFileEncodingDetector::instance() {
    static KVFileEncodingDetector detector;
    return detector;
}

platform::StringEncoding KVFileEncodingDetector::stringEncodingForDataFromPath(const QByteArray& data,
                                                                               const QString& path) const {
    const qsizetype n = qMin(data.size(), prefixLength);
    if (const StringEncoding marked = byteOrderMarkEncoding(data, n))
        return marked;
    if (const StringEncoding fromAttribute = stringEncodingFromExtendedAttrsAtPath(path))
        return fromAttribute;
    return contentEncoding(data, n);
}

platform::StringEncoding KVFileEncodingDetector::stringEncodingForDataFromOpenFile(const QByteArray& data,
                                                                                   int fd) const {
    const qsizetype n = qMin(data.size(), prefixLength);
    if (const StringEncoding marked = byteOrderMarkEncoding(data, n))
        return marked;
    if (const std::optional<QByteArray> value =
            readExtendedAttributeOfOpenFile(fd, attributeName().constData(), 128)) {
        if (const StringEncoding fromAttribute = encodingFromAttributeText(extendedAttributeText(*value)))
            return fromAttribute;
    }
    return contentEncoding(data, n);
}

platform::StringEncoding KVFileEncodingDetector::byteOrderMarkEncodingOfData(const QByteArray& data) {
    return byteOrderMarkEncoding(data, qMin(data.size(), prefixLength));
}

platform::StringEncoding KVFileEncodingDetector::utf16ByteOrderFromNuls(const QByteArray& data) {
    // The first few kilobytes tell, as they do for a person looking at them.
    const qsizetype n = qMin<qsizetype>(data.size(), 4096) & ~qsizetype(1);
    if (n < 2)
        return NoStringEncoding;
    qsizetype even = 0;
    qsizetype odd = 0;
    for (qsizetype i = 0; i < n; i += 2) {
        even += data.at(i) == 0;
        odd += data.at(i + 1) == 0;
    }
    // Mostly ASCII characters, each with its NUL on the one side: at least a third of the
    // characters, and the other side nearly without (a binary file has them on both).
    const qsizetype characters = n / 2;
    if (odd * 3 >= characters && even * 8 <= odd)
        return UTF16LittleEndianStringEncoding;
    if (even * 3 >= characters && odd * 8 <= even)
        return UTF16BigEndianStringEncoding;
    return NoStringEncoding;
}

bool KVFileEncodingDetector::isPlainlyNotText(const QByteArray& data, platform::StringEncoding encoding,
                                              const QString& text) {
    const StringEncoding marked = byteOrderMarkEncodingOfData(data);
    const StringEncoding order = utf16ByteOrderFromNuls(data);
    // UTF-16 without a mark reads big-endian.
    if ((encoding == UTF16BigEndianStringEncoding || (encoding == UTF16StringEncoding && marked == 0)) &&
        order == UTF16LittleEndianStringEncoding)
        return true;
    if (encoding == UTF16LittleEndianStringEncoding && order == UTF16BigEndianStringEncoding)
        return true;
    qsizetype looked = 0;
    qsizetype notText = 0;
    for (const QChar c : QStringView(text).left(4096)) {
        ++looked;
        const char16_t u = c.unicode();
        if (u == u'\t' || u == u'\n' || u == u'\r' || u == u'\f' || u == u'\v')
            continue;
        const QChar::Category category = c.category();
        notText += category == QChar::Other_Control || category == QChar::Other_NotAssigned || u == 0xFFFD;
    }
    return looked > 0 && notText * 3 >= looked;
}

platform::StringEncoding
KVFileEncodingDetector::stringEncodingFromExtendedAttrsAtPath(const QString& path) const {
    return encodingFromAttributeText(readAttributeText(path));
}

platform::StringEncoding KVFileEncodingDetector::stringEncodingFromCodingDeclaration(const QByteArray& data,
                                                                                     QString* declaredName) {
    static const QRegularExpression declaration(QStringLiteral("^[ \\t\\f]*#.*?coding[:=][ \\t]*([-\\w.]+)"));
    qsizetype start = 0;
    for (int line = 0; line < 2 && start < data.size(); ++line) {
        qsizetype end = data.indexOf('\n', start);
        if (end < 0)
            end = data.size();
        // The declaration is ASCII; Latin-1 reads any bytes around it without failing.
        const QString text =
            QString::fromLatin1(data.constData() + start, qMin<qsizetype>(end - start, 1024));
        const QRegularExpressionMatch match = declaration.match(text);
        if (match.hasMatch()) {
            const QString name = match.captured(1);
            if (declaredName)
                *declaredName = name;
            // Python's own spellings ("latin-1", "utf_8") go through the converter's aliases.
            return stringEncodingFromIANAName(QString(name).replace(QLatin1Char('_'), QLatin1Char('-')));
        }
        // Only a comment or blank first line lets the second one declare.
        if (!text.trimmed().isEmpty() && !text.trimmed().startsWith(QLatin1Char('#')))
            break;
        start = end + 1;
    }
    return NoStringEncoding;
}

bool KVFileEncodingDetector::isBufferProbablyValidUTF8(const char* bytes, qsizetype length,
                                                       bool mayEndInsideSequence) {
    if (!bytes || length <= 0)
        return false;
    const auto* b = reinterpret_cast<const unsigned char*>(bytes);
    qsizetype i = 0;
    while (i < length) {
        const unsigned char lead = b[i];
        if (lead == 0x09 || lead == 0x0A || lead == 0x0D || inRange(lead, 0x20, 0x7E)) {
            ++i;
            continue;
        }
        // The allowed range of the second byte and the number of bytes of each sequence.
        unsigned char secondLow = 0x80, secondHigh = 0xBF;
        qsizetype size = 0;
        if (inRange(lead, 0xC2, 0xDF)) {
            size = 2;
        } else if (lead == 0xE0) {
            size = 3, secondLow = 0xA0;
        } else if (inRange(lead, 0xE1, 0xEC) || lead == 0xEE || lead == 0xEF) {
            size = 3;
        } else if (lead == 0xED) {
            size = 3, secondHigh = 0x9F;
        } else if (lead == 0xF0) {
            size = 4, secondLow = 0x90;
        } else if (inRange(lead, 0xF1, 0xF3)) {
            size = 4;
        } else if (lead == 0xF4) {
            size = 4, secondHigh = 0x8F;
        } else {
            return false;
        }
        for (qsizetype k = 1; k < size; ++k) {
            if (i + k >= length)
                return mayEndInsideSequence;
            const unsigned char low = k == 1 ? secondLow : 0x80;
            const unsigned char high = k == 1 ? secondHigh : 0xBF;
            if (!inRange(b[i + k], low, high))
                return false;
        }
        i += size;
    }
    return true;
}
