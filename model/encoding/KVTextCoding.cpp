// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "model/encoding/KVTextCoding.h"

#include <QCoreApplication>
#include <QStringDecoder>

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

#include <memory>

namespace {

using namespace platform;

struct ConverterCloser {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

QString encodingName(StringEncoding encoding) {
    const QString iana = ianaNameFromStringEncoding(encoding);
    return iana.isEmpty() ? QString::number(encoding) : iana;
}

Error unknownEncoding(StringEncoding encoding) {
    return Error{KVTextCodingErrorDomain,
                 KVTextCodingUnknownEncodingError,
                 QCoreApplication::translate("KVTextCoding", "The text encoding %1 is not supported.")
                     .arg(encodingName(encoding)),
                 {},
                 {}};
}

// A converter that stops at the first error in both directions.
Result<Converter> openConverter(StringEncoding encoding) {
    const QByteArray name = icuConverterName(encoding);
    if (name.isEmpty())
        return unknownEncoding(encoding);
    UErrorCode status = U_ZERO_ERROR;
    Converter converter(ucnv_open(name.constData(), &status));
    if (U_FAILURE(status) || !converter)
        return unknownEncoding(encoding);
    ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    ucnv_setFromUCallBack(converter.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    if (U_FAILURE(status))
        return unknownEncoding(encoding);
    return Result<Converter>(std::move(converter));
}

// The 1-based line at the end of `text`; CR LF, CR and LF each end a line, as Python counts them.
qint64 lineOfEnd(QStringView text) {
    qint64 line = 1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('\n') ||
            (text.at(i) == QLatin1Char('\r') &&
             (i + 1 == text.size() || text.at(i + 1) != QLatin1Char('\n'))))
            ++line;
    }
    return line;
}

} // namespace

Result<QString> KVDecodeText(const QByteArray& bytes, StringEncoding encoding) {
    if (encoding == UTF8StringEncoding) {
        // Qt's decoder is many times faster than the converter and as strict (overlong forms,
        // surrogates, values past U+10FFFF and cut sequences are faults); it keeps a byte-order
        // mark as the converter does. Text it finds fault with goes the converter's way, which
        // says where.
        QStringDecoder decoder(QStringDecoder::Utf8,
                               QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
        QString text = decoder.decode(bytes);
        if (!decoder.hasError())
            return text;
    }
    Result<Converter> converter = openConverter(encoding);
    if (!converter)
        return converter.error();
    // Every byte gives at most two UTF-16 units (a supplementary character from four bytes gives two).
    QString text(bytes.size() * 2 + 2, Qt::Uninitialized);
    auto* target = reinterpret_cast<UChar*>(text.data());
    UChar* const targetStart = target;
    const char* source = bytes.constData();
    const char* const sourceStart = source;
    UErrorCode status = U_ZERO_ERROR;
    ucnv_toUnicode(converter.value().get(), &target, targetStart + text.size(), &source,
                   source + bytes.size(), nullptr, true, &status);
    if (U_FAILURE(status)) {
        // The source stops just past the bytes that would not decode.
        int8_t invalidLength = 0;
        char invalid[32];
        UErrorCode ignored = U_ZERO_ERROR;
        invalidLength = 32;
        ucnv_getInvalidChars(converter.value().get(), invalid, &invalidLength, &ignored);
        const qsizetype offset = qMax<qsizetype>(0, (source - sourceStart) - invalidLength);
        // The line of the first byte that does not decode, counted in the text before it.
        const qint64 line = lineOfEnd(QStringView(targetStart, target - targetStart));
        const int firstInvalid = invalidLength > 0
                                     ? static_cast<unsigned char>(invalid[0])
                                     : static_cast<unsigned char>(bytes.at(qMin(offset, bytes.size() - 1)));
        return Error{
            KVTextCodingErrorDomain,
            KVTextCodingInvalidBytesError,
            QCoreApplication::translate("KVTextCoding",
                                        "The file is not valid %1 text: byte %2 (on line %3) cannot be read.")
                .arg(encodingName(encoding))
                .arg(offset)
                .arg(line),
            QCoreApplication::translate("KVTextCoding", "Choose another text encoding."),
            {{QStringLiteral("offset"), offset},
             {QStringLiteral("line"), line},
             {QStringLiteral("byte"), firstInvalid},
             {QStringLiteral("encoding"), QVariant(qulonglong(encoding))}}};
    }
    text.truncate(target - targetStart);
    return text;
}

Result<QByteArray> KVEncodeText(const QString& text, StringEncoding encoding) {
    Result<Converter> converter = openConverter(encoding);
    if (!converter)
        return converter.error();
    UErrorCode status = U_ZERO_ERROR;
    const int32_t capacity =
        UCNV_GET_MAX_BYTES_FOR_STRING(int32_t(text.size()), ucnv_getMaxCharSize(converter.value().get()));
    QByteArray bytes(capacity + 8, Qt::Uninitialized);
    const int32_t length =
        ucnv_fromUChars(converter.value().get(), bytes.data(), int32_t(bytes.size()),
                        reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()), &status);
    if (U_FAILURE(status)) {
        return Error{KVTextCodingErrorDomain,
                     KVTextCodingUnencodableTextError,
                     QCoreApplication::translate("KVTextCoding", "The text cannot be written as %1.")
                         .arg(encodingName(encoding)),
                     QCoreApplication::translate("KVTextCoding", "Choose another text encoding."),
                     {}};
    }
    bytes.truncate(length);
    return bytes;
}
