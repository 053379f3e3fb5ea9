// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "platform/StringEncodings.h"

#include <QStringDecoder>

#include <unicode/ucnv.h>

#include <cstring>

namespace platform {

namespace {

// Numbers without a named constant are 0x80000000 | the core-foundation number.
constexpr StringEncoding fromCF(CFStringEncoding cf) {
    // The 64-bit literal gives the result the width of StringEncoding, so 0x0A01 becomes
    // 0x80000A01.
    return 0x80000000ull | cf;
}

// Searches walk these rows from the top and stop at the first match, so order matters where two
// rows could answer to one name. The IANA names must stay in lower case, because infoForIANAName()
// compares them with lowered input. Lookups hand out pointers into this array, which stay valid
// for the life of the program.
const StringEncodingInfo table[] = {
    // The encodings the encoding dialog offers.
    {UTF8StringEncoding, 0x08000100, "utf-8", "UTF-8"},
    {ASCIIStringEncoding, 0x0600, "us-ascii", "US-ASCII"},
    {ISOLatin1StringEncoding, 0x0201, "iso-8859-1", "ISO-8859-1"},
    {MacOSRomanStringEncoding, 0x0000, "macintosh", "macintosh"},
    {UnicodeStringEncoding, 0x0100, "utf-16", "UTF-16"},
    {UTF16BigEndianStringEncoding, 0x10000100, "utf-16be", "UTF-16BE"},
    {UTF16LittleEndianStringEncoding, 0x14000100, "utf-16le", "UTF-16LE"},
    {UTF32StringEncoding, 0x0c000100, "utf-32", "UTF-32"},
    {UTF32BigEndianStringEncoding, 0x18000100, "utf-32be", "UTF-32BE"},
    {UTF32LittleEndianStringEncoding, 0x1c000100, "utf-32le", "UTF-32LE"},
    // Others that text files carry.
    {JapaneseEUCStringEncoding, 0x0920, "euc-jp", "EUC-JP"},
    {ShiftJISStringEncoding, 0x0420, "cp932", "windows-31j"},
    {fromCF(0x0A01), 0x0A01, "shift_jis", "Shift_JIS"},
    {ISOLatin2StringEncoding, 0x0202, "iso-8859-2", "ISO-8859-2"},
    {WindowsCP1251StringEncoding, 0x0502, "windows-1251", "windows-1251"},
    {WindowsCP1252StringEncoding, 0x0500, "windows-1252", "windows-1252"},
    {WindowsCP1253StringEncoding, 0x0503, "windows-1253", "windows-1253"},
    {WindowsCP1254StringEncoding, 0x0504, "windows-1254", "windows-1254"},
    {WindowsCP1250StringEncoding, 0x0501, "windows-1250", "windows-1250"},
    {ISO2022JPStringEncoding, 0x0820, "iso-2022-jp", "ISO-2022-JP"},
    {fromCF(0x0203), 0x0203, "iso-8859-3", "ISO-8859-3"},
    {fromCF(0x0204), 0x0204, "iso-8859-4", "ISO-8859-4"},
    {fromCF(0x0205), 0x0205, "iso-8859-5", "ISO-8859-5"},
    {fromCF(0x0206), 0x0206, "iso-8859-6", "ISO-8859-6"},
    {fromCF(0x0207), 0x0207, "iso-8859-7", "ISO-8859-7"},
    {fromCF(0x0208), 0x0208, "iso-8859-8", "ISO-8859-8"},
    {fromCF(0x0209), 0x0209, "iso-8859-9", "ISO-8859-9"},
    {fromCF(0x020A), 0x020A, "iso-8859-10", "ISO-8859-10"},
    {fromCF(0x020D), 0x020D, "iso-8859-13", "ISO-8859-13"},
    {fromCF(0x020E), 0x020E, "iso-8859-14", "ISO-8859-14"},
    {fromCF(0x020F), 0x020F, "iso-8859-15", "ISO-8859-15"},
    {fromCF(0x0505), 0x0505, "windows-1255", "windows-1255"},
    {fromCF(0x0506), 0x0506, "windows-1256", "windows-1256"},
    {fromCF(0x0507), 0x0507, "windows-1257", "windows-1257"},
    {fromCF(0x0508), 0x0508, "windows-1258", "windows-1258"},
    {fromCF(0x0A02), 0x0A02, "koi8-r", "KOI8-R"},
    {fromCF(0x0A08), 0x0A08, "koi8-u", "KOI8-U"},
    {fromCF(0x0A03), 0x0A03, "big5", "Big5"},
    {fromCF(0x0A06), 0x0A06, "big5-hkscs", "Big5-HKSCS"},
    {fromCF(0x0940), 0x0940, "euc-kr", "EUC-KR"},
    {fromCF(0x0930), 0x0930, "gb2312", "GB2312"},
    {fromCF(0x0631), 0x0631, "gbk", "GBK"},
    {fromCF(0x0632), 0x0632, "gb18030", "GB18030"},
    {fromCF(0x0400), 0x0400, "cp437", "IBM437"},
    {fromCF(0x0410), 0x0410, "cp850", "IBM850"},
    {fromCF(0x041B), 0x041B, "cp866", "IBM866"},
    {fromCF(0x04000100), 0x04000100, "utf-7", "UTF-7"},
    {fromCF(0x0007), 0x0007, "x-mac-cyrillic", "x-mac-cyrillic"},
    {fromCF(0x001D), 0x001D, "x-mac-centraleurroman", "x-mac-centraleurroman"},
    {fromCF(0x0006), 0x0006, "x-mac-greek", "x-mac-greek"},
    {fromCF(0x0023), 0x0023, "x-mac-turkish", "x-mac-turkish"},
};

// ICU's own name for a converter name or alias; empty when ICU does not know it.
QByteArray icuCanonical(const char* name) {
    // ICU functions return at once when the status passed in already holds a failure, so it must
    // start as U_ZERO_ERROR.
    UErrorCode status = U_ZERO_ERROR;
    // Alias 0 is the converter's canonical name, so two aliases of one converter yield the same
    // string.
    const char* canonical = ucnv_getAlias(name, 0, &status);
    // ICU can return null for an unknown name without setting a failure status, hence both checks.
    if (U_FAILURE(status) || !canonical)
        return QByteArray();
    return QByteArray(canonical);
}

// Searches in two passes, first by the table's own spelling, then by ICU converter. The exact pass
// comes first so that a row asked for by its listed name wins even if an earlier row shares its
// converter. For "latin1" the first pass finds nothing; ICU then gives it the same canonical name
// as the iso-8859-1 row, which is returned.
const StringEncodingInfo* infoForIANAName(const QString& name) {
    const QByteArray wanted = name.trimmed().toLatin1().toLower();
    if (wanted.isEmpty())
        return nullptr;
    for (const StringEncodingInfo& row : table) {
        if (wanted == row.ianaName)
            return &row;
    }
    const QByteArray canonical = icuCanonical(wanted.constData());
    // Must come before the second pass: icuCanonical() is also empty for a row name ICU does not
    // know, and two empty results would compare equal.
    if (canonical.isEmpty())
        return nullptr;
    for (const StringEncodingInfo& row : table) {
        if (icuCanonical(row.icuName) == canonical)
            return &row;
    }
    return nullptr;
}

} // namespace

std::span<const StringEncodingInfo> stringEncodingTable() {
    return table;
}

const StringEncodingInfo* stringEncodingInfo(StringEncoding encoding) {
    for (const StringEncodingInfo& row : table) {
        if (row.encoding == encoding)
            return &row;
    }
    return nullptr;
}

QString ianaNameFromStringEncoding(StringEncoding encoding) {
    const StringEncodingInfo* row = stringEncodingInfo(encoding);
    return row ? QString::fromLatin1(row->ianaName) : QString();
}

StringEncoding stringEncodingFromIANAName(const QString& name) {
    const StringEncodingInfo* row = infoForIANAName(name);
    return row ? row->encoding : NoStringEncoding;
}

CFStringEncoding cfStringEncodingFromIANAName(const QString& name) {
    const StringEncodingInfo* row = infoForIANAName(name);
    // The failure value cannot be 0, because 0 is the core-foundation number of the Mac Roman row.
    return row ? row->cfEncoding : CFStringEncodingInvalidId;
}

// An input of 0 is looked up like other numbers and gives 30; only a number without a row gives
// NoStringEncoding.
StringEncoding stringEncodingFromCFStringEncoding(CFStringEncoding cfEncoding) {
    for (const StringEncodingInfo& row : table) {
        if (row.cfEncoding == cfEncoding)
            return row.encoding;
    }
    return NoStringEncoding;
}

CFStringEncoding cfStringEncodingFromStringEncoding(StringEncoding encoding) {
    const StringEncodingInfo* row = stringEncodingInfo(encoding);
    return row ? row->cfEncoding : CFStringEncodingInvalidId;
}

QByteArray icuConverterName(StringEncoding encoding) {
    const StringEncodingInfo* row = stringEncodingInfo(encoding);
    return row ? QByteArray(row->icuName) : QByteArray();
}

std::optional<QString> decodeStrictUtf8(QByteArrayView bytes) {
    // Stateless makes a sequence cut off at the end of the input an error; otherwise the decoder
    // would hold it back, waiting for more bytes.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() does its work when its result is converted to a QString, so this must stay a
    // QString and come before hasError().
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    // Empty input arrives here too and yields an empty string, which is distinct from nullopt.
    return text;
}

} // namespace platform
