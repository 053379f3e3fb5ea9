// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "platform/StringEncodings.h"

#include <QSet>

#include <gtest/gtest.h>

#include <unicode/ucnv.h>

using namespace platform;

// Checks the conversions between three ways of naming a text encoding: the StringEncoding number,
// the CFStringEncoding number and the IANA name. Fixed rows pin known triples in both directions,
// a second test covers loose spellings and values that match nothing, and the last walks the whole
// table to show that each row can be found again and that ICU can open its converter.
TEST(StringEncodings, TheDialogEncodingsHaveTheirNamesAndNumbers) {
    struct Case {
        StringEncoding encoding;
        const char* iana;
        CFStringEncoding cf;
    };
    // In the last five rows the first number is the CF number with its top bit set, as in
    // 0x10000100 and 0x90000100. The first five follow no such rule and need the table.
    const Case cases[] = {
        {4, "utf-8", 134217984},
        {1, "us-ascii", 0x0600},
        {5, "iso-8859-1", 513},
        {30, "macintosh", 0},
        {10, "utf-16", 0x0100},
        {0x90000100, "utf-16be", 0x10000100},
        {0x94000100, "utf-16le", 0x14000100},
        {0x8c000100, "utf-32", 0x0c000100},
        {0x98000100, "utf-32be", 0x18000100},
        {0x9c000100, "utf-32le", 0x1c000100},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ianaNameFromStringEncoding(c.encoding), QString::fromLatin1(c.iana)) << c.encoding;
        EXPECT_EQ(stringEncodingFromIANAName(QString::fromLatin1(c.iana)), c.encoding) << c.iana;
        EXPECT_EQ(stringEncodingFromCFStringEncoding(c.cf), c.encoding) << c.cf;
        EXPECT_EQ(cfStringEncodingFromStringEncoding(c.encoding), c.cf) << c.encoding;
        EXPECT_EQ(cfStringEncodingFromIANAName(QString::fromLatin1(c.iana)), c.cf) << c.iana;
    }
}

TEST(StringEncodings, NamesAreMatchedLikeCharsetNames) {
    struct Case {
        const char* name;
        StringEncoding expected;
    };
    // Case and surrounding spaces do not matter, and aliases are accepted: " utf8 " and "UTF-8"
    // give the same encoding. Unknown and empty names give NoStringEncoding.
    const Case cases[] = {
        {"UTF-8", UTF8StringEncoding},
        {" utf8 ", UTF8StringEncoding},
        {"ISO-8859-1", ISOLatin1StringEncoding},
        {"latin1", ISOLatin1StringEncoding},
        {"cp1252", WindowsCP1252StringEncoding},
        {"Windows-1252", WindowsCP1252StringEncoding},
        {"ASCII", ASCIIStringEncoding},
        {"x-mac-roman", MacOSRomanStringEncoding},
        {"abc", NoStringEncoding},
        {"", NoStringEncoding},
    };
    for (const Case& c : cases)
        EXPECT_EQ(stringEncodingFromIANAName(QString::fromLatin1(c.name)), c.expected) << c.name;
    // A miss needs its own value on the CF side, because 0 is a real number there, that of
    // macintosh.
    EXPECT_EQ(cfStringEncodingFromIANAName(QStringLiteral("abc")), CFStringEncodingInvalidId);
    EXPECT_EQ(stringEncodingFromCFStringEncoding(0x7777), NoStringEncoding);
    EXPECT_TRUE(ianaNameFromStringEncoding(0).isEmpty());
    EXPECT_TRUE(icuConverterName(123456).isEmpty());
}

TEST(StringEncodings, EveryRowIsConsistentAndOpensInICU) {
    // Values seen so far, one set for each key. A repeated key would make the lookup from it
    // ambiguous.
    QSet<StringEncoding> numbers;
    QSet<CFStringEncoding> cfNumbers;
    QSet<QString> names;
    for (const StringEncodingInfo& row : stringEncodingTable()) {
        EXPECT_FALSE(numbers.contains(row.encoding)) << row.ianaName;
        EXPECT_FALSE(cfNumbers.contains(row.cfEncoding)) << row.ianaName;
        EXPECT_FALSE(names.contains(QString::fromLatin1(row.ianaName))) << row.ianaName;
        numbers.insert(row.encoding);
        cfNumbers.insert(row.cfEncoding);
        names.insert(QString::fromLatin1(row.ianaName));
        EXPECT_EQ(stringEncodingFromIANAName(QString::fromLatin1(row.ianaName)), row.encoding)
            << row.ianaName;
        EXPECT_EQ(stringEncodingFromCFStringEncoding(row.cfEncoding), row.encoding) << row.ianaName;
        // Must start as U_ZERO_ERROR: ICU calls return without doing anything when handed a
        // failure status.
        UErrorCode status = U_ZERO_ERROR;
        UConverter* converter = ucnv_open(row.icuName, &status);
        EXPECT_TRUE(U_SUCCESS(status) && converter) << row.icuName;
        if (converter)
            ucnv_close(converter);
    }
    // Keeps an empty table, for which the loop checks nothing, from passing.
    EXPECT_GE(numbers.size(), 10);
}
