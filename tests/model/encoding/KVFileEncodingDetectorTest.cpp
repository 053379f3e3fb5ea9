// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "model/encoding/KVFileEncodingDetector.h"

#include "tests/model/support/LogCapture.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/xattr.h>

#include <cerrno>

namespace {

using namespace platform;

// Writes `bytes` to a new file, with the encoding attribute when `attribute` is given.
// Answers false when the filesystem keeps no user attributes.
bool writeFixture(const QString& path, const QByteArray& bytes, const char* attribute) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return false;
    // Flushes the bytes to the file before setxattr(), which works on the path and not on this
    // open handle.
    file.close();
    if (!attribute)
        return true;
    // The length comes from strlen(), so the value is stored without a terminating NUL and a
    // reader must go by its size. The flags value 0 creates the attribute or replaces an existing
    // one.
    return ::setxattr(QFile::encodeName(path).constData(), "user.com.apple.TextEncoding", attribute,
                      std::strlen(attribute), 0) == 0;
}

// Tries the real operation, because support depends on the filesystem holding the directory. A
// probe file that cannot be written also gives false. The file stays behind until the temporary
// directory is removed.
bool filesystemHasUserAttributes(const QString& dir) {
    const QString probe = dir + QStringLiteral("/probe");
    return writeFixture(probe, "x", "utf-8");
}

struct Case {
    const char* name;
    // Cases with NUL bytes pass an explicit length, since a plain literal would end at its first
    // NUL.
    QByteArray bytes;
    const char* attribute; // null: none
    // NoStringEncoding means that neither a mark, nor the attribute, nor the bytes gave an answer.
    StringEncoding expected;
};

} // namespace

// The cases fix an order of precedence: a byte-order mark, then the attribute, then the bytes.
// "caf\xE9" marked utf-8 is answered as UTF-8 although its bytes are not valid UTF-8. Within the
// attribute a number after the semicolon beats the name, so "x;0" is Mac Roman; a missing number
// falls back on the name, and an unusable value on the bytes.
TEST(KVFileEncodingDetector, DecidesFromMarksAttributesAndTheBytes) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const bool attributes = filesystemHasUserAttributes(dir.path());
    if (!attributes)
        std::fprintf(stderr, "note: %s keeps no user extended attributes; the attribute cases are skipped\n",
                     qPrintable(dir.path()));

    // The UTF-32LE mark FF FE 00 00 begins with the UTF-16LE mark FF FE, so the longer one must be
    // tried first. The byte test looks at the first 15 bytes: after 15 ASCII letters the bad bytes
    // go unseen, and after 14 letters C3 is byte 15 with its partner outside, which is accepted as
    // cut by the window. "ab\xC3" is refused because there the file itself ends inside the
    // sequence.
    const QList<Case> cases = {
        {"empty file", QByteArray(), nullptr, UTF8StringEncoding},
        {"UTF-32LE mark wins over UTF-16LE", QByteArray("\xFF\xFE\x00\x00\x41\x00\x00\x00", 8), nullptr,
         UTF32LittleEndianStringEncoding},
        {"UTF-16LE mark", QByteArray("\xFF\xFE\x41\x00", 4), nullptr, UTF16LittleEndianStringEncoding},
        {"UTF-32BE mark", QByteArray("\x00\x00\xFE\xFF\x00\x00\x00\x41", 8), nullptr,
         UTF32BigEndianStringEncoding},
        {"UTF-16BE mark", QByteArray("\xFE\xFF\x00\x41", 4), nullptr, UTF16BigEndianStringEncoding},
        {"UTF-8 mark wins over the attribute", "\xEF\xBB\xBFprint(1)\n", "iso-8859-1;513",
         UTF8StringEncoding},
        {"attribute with a number", "caf\xE9 = 1\n", "utf-8;134217984", UTF8StringEncoding},
        {"attribute with a name", "caf\xE9 = 1\n", "iso-8859-1", ISOLatin1StringEncoding},
        {"attribute with an empty number", "caf\xE9 = 1\n", "iso-8859-1;", ISOLatin1StringEncoding},
        {"attribute number 0 is Mac Roman", "x = 1\n", "x;0", MacOSRomanStringEncoding},
        {"attribute number beyond 32 bits: the bytes decide", "x = 1\n", "x;99999999999999999999",
         UTF8StringEncoding},
        {"unknown attribute name: the bytes decide", "x = 1\n", "abc", UTF8StringEncoding},
        {"printable ASCII prefix, whatever follows", "abcdefghijklmno\xFF\xFE\xC3", nullptr,
         UTF8StringEncoding},
        {"Latin 1 without attribute", "caf\xE9 = 1\n", nullptr, NoStringEncoding},
        {"a control byte",
         "a\x01"
         "b",
         nullptr, NoStringEncoding},
        {"overlong sequence", "\xC0\xAF", nullptr, NoStringEncoding},
        {"encoded surrogate", "\xED\xA0\x80", nullptr, NoStringEncoding},
        {"past U+10FFFF", "\xF4\x90\x80\x80", nullptr, NoStringEncoding},
        {"file ending inside a sequence", "ab\xC3", nullptr, NoStringEncoding},
        // The test runs over bytes: non-ASCII UTF-8 text early in a file is UTF-8.
        {"é then a line break", "\xC3\xA9\n", nullptr, UTF8StringEncoding},
        {"café = 1", "caf\xC3\xA9 = 1\n", nullptr, UTF8StringEncoding},
        {"# привет", "# \xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82\n", nullptr, UTF8StringEncoding},
        {"two-byte sequence cut at byte 15", "abcdefghijklmn\xC3\xA9rest", nullptr, UTF8StringEncoding},
        {"four-byte sequence cut at byte 15", "abcdefghijklm\xF0\x9F\x98\x80", nullptr, UTF8StringEncoding},
        {"bad byte before the cut", "abcdefghijklm\xFF\xC3\xA9", nullptr, NoStringEncoding},
    };
    int index = 0;
    for (const Case& c : cases) {
        if (c.attribute && !attributes)
            continue;
        // A new file for each case: rewriting one path would keep its extended attribute, and a
        // case without one would then see the value of an earlier case.
        const QString path = dir.path() + QStringLiteral("/case%1.py").arg(index++);
        ASSERT_TRUE(writeFixture(path, c.bytes, c.attribute)) << c.name;
        // Takes both the bytes and the path, since the attribute can only be read from the file.
        EXPECT_EQ(KVFileEncodingDetector::instance().stringEncodingForDataFromPath(c.bytes, path), c.expected)
            << c.name;
    }
}

TEST(KVFileEncodingDetector, AnUnknownCharsetNameIsLogged) {
    QTemporaryDir dir;
    if (!filesystemHasUserAttributes(dir.path()))
        GTEST_SKIP() << "the filesystem keeps no user extended attributes";
    const QString path = dir.path() + QStringLiteral("/a.py");
    ASSERT_TRUE(writeFixture(path, "x = 1\n", "abc"));
    // Created before the call, so that it is in place when the message is logged.
    LogCapture log;
    // Asks for the attribute step alone. The same file content and attribute give UTF-8 in the
    // table above, where the bytes are tried next; here there is no such fallback.
    EXPECT_EQ(KVFileEncodingDetector::instance().stringEncodingFromExtendedAttrsAtPath(path),
              NoStringEncoding);
    EXPECT_TRUE(log.contains(QStringLiteral("couldn't convert IANA charset")));
    // This file was never created: a missing file gives the same answer as an unusable attribute.
    EXPECT_EQ(KVFileEncodingDetector::instance().stringEncodingFromExtendedAttrsAtPath(dir.path() + "/none"),
              NoStringEncoding);
}

TEST(KVFileEncodingDetector, UTF8TestOverRawBuffers) {
    // An empty buffer is not UTF-8 here, although an empty file is detected as UTF-8, so the
    // detector cannot take that answer from this test.
    EXPECT_FALSE(KVFileEncodingDetector::isBufferProbablyValidUTF8("", 0));
    EXPECT_FALSE(KVFileEncodingDetector::isBufferProbablyValidUTF8(nullptr, 3));
    // Space and tilde are the two ends of printable ASCII; tab, carriage return and line feed are
    // the controls accepted here.
    EXPECT_TRUE(KVFileEncodingDetector::isBufferProbablyValidUTF8("\t\r\n ~", 5));
    // 0x7F comes right after the tilde and is a control character.
    EXPECT_FALSE(KVFileEncodingDetector::isBufferProbablyValidUTF8("\x7F", 1));
    // E2 opens a three-byte sequence and one byte is missing, so the buffer fails unless the third
    // argument allows a sequence cut off by its end.
    EXPECT_FALSE(KVFileEncodingDetector::isBufferProbablyValidUTF8("a\xE2\x82", 3));
    EXPECT_TRUE(KVFileEncodingDetector::isBufferProbablyValidUTF8("a\xE2\x82", 3, true));
    // 0x28 is not a continuation byte (0x80 to 0xBF). The sequence is broken, not cut, so the flag
    // does not help.
    EXPECT_FALSE(KVFileEncodingDetector::isBufferProbablyValidUTF8("a\xE2\x28", 3, true));
}

// UTF-16 without a byte-order mark: the byte order its NUL bytes show, and the kept encodings
// that read such a file (or any) as plainly no text.
TEST(KVFileEncodingDetector, TellsUnmarkedUtf16ByItsNulsAndWhatIsPlainlyNotText) {
    // All characters lie below U+0100, é included, so each UTF-16 unit has exactly one NUL byte,
    // the high one.
    const QString source = QStringLiteral("import os\nprint(os.getcwd())  # caf\u00e9\n");
    // Views the units as they lie in memory, two bytes each, so the order is that of the host:
    // little-endian on the usual machines.
    const QByteArray little(reinterpret_cast<const char*>(source.utf16()), source.size() * 2);
    QByteArray big;
    for (qsizetype i = 0; i < little.size(); i += 2)
        big.append(little.at(i + 1)).append(little.at(i));
    // The literal is split after \x7f because the E that follows is a hex digit and would be read
    // as part of the escape.
    const QByteArray binary = QByteArray("\x7f"
                                         "ELF\x02\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00",
                                         16) +
                              QByteArray(64, '\0') + QByteArray("\x01\x02\x03\x04", 4).repeated(20);
    // Only the line break has a NUL byte here, one in ten bytes, which is too little to show an
    // order.
    const QString cjk = QStringLiteral("\u4e2d\u6587\u6587\u672c\n"); // real text outside ASCII
    const QByteArray cjkLittle(reinterpret_cast<const char*>(cjk.utf16()), cjk.size() * 2);
    struct Case {
        const char* name;
        QByteArray data;
        StringEncoding order;
    };
    // ASCII text has its NULs at odd offsets in little-endian order and at even offsets in
    // big-endian. One-sided NULs give the answer; NULs on both sides, or hardly any, give none.
    const Case orders[] = {
        {"little-endian", little, UTF16LittleEndianStringEncoding},
        {"big-endian", big, UTF16BigEndianStringEncoding},
        {"ASCII", "print('hello')\n", NoStringEncoding},
        {"binary, NULs on both sides", binary, NoStringEncoding},
        {"one byte", "a", NoStringEncoding},
        {"text without ASCII", cjkLittle, NoStringEncoding},
    };
    for (const Case& c : orders)
        EXPECT_EQ(KVFileEncodingDetector::utf16ByteOrderFromNuls(c.data), c.order) << c.name;

    // Read big-endian (plain UTF-16 without a mark does), little-endian text is plainly none;
    // Latin 1 over it gives a NUL every other character; the right reading is text.
    QString asBig;
    // Joins each pair the wrong way round: the bytes 69 00 of "i" become U+6900 instead of U+0069.
    for (qsizetype i = 0; i < little.size(); i += 2)
        asBig.append(QChar(char16_t((uchar(little.at(i)) << 8) | uchar(little.at(i + 1)))));
    EXPECT_TRUE(KVFileEncodingDetector::isPlainlyNotText(little, UTF16StringEncoding, asBig));
    EXPECT_TRUE(KVFileEncodingDetector::isPlainlyNotText(little, UTF16BigEndianStringEncoding, asBig));
    EXPECT_TRUE(KVFileEncodingDetector::isPlainlyNotText(little, ISOLatin1StringEncoding,
                                                         QString::fromLatin1(little)));
    EXPECT_FALSE(KVFileEncodingDetector::isPlainlyNotText(little, UTF16LittleEndianStringEncoding, source));
    // Text without any ASCII letters must not be refused: the right reading of Chinese text counts
    // as text.
    EXPECT_FALSE(KVFileEncodingDetector::isPlainlyNotText(cjkLittle, UTF16LittleEndianStringEncoding, cjk));
    EXPECT_FALSE(KVFileEncodingDetector::isPlainlyNotText("caf\xe9\n", ISOLatin1StringEncoding,
                                                          QStringLiteral("caf\u00e9\n")));
}
