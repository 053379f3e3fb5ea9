// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "model/encoding/KVTextCoding.h"
#include "model/encoding/LXSource.h"

#include <gtest/gtest.h>

namespace {
using namespace platform;
}

// Pins down the conversion between bytes and QString in both directions, and the LXSource object
// that carries a text with its encoding. Tables of byte sequences go through KVDecodeText, and
// each Result is compared with the expected text or with the error's domain or offset. Decoded
// text is also handed on to KVEncodeText, to show that a file read and saved again keeps its
// bytes. Input that does not fit the encoding has to fail as a whole, with no replacement
// characters put in.
TEST(KVTextCoding, DecodingIsStrict) {
    struct Case {
        const char* name;
        QByteArray bytes;
        StringEncoding encoding;
        bool ok;
        QString text;
    };
    // Rows whose bytes include a zero pass an explicit length, because QByteArray stops at the
    // first zero when it is made from a plain literal: FF FE 41 00 would shrink to three bytes and
    // lose half of its letter.
    const Case cases[] = {
        {"UTF-8", "caf\xC3\xA9", UTF8StringEncoding, true, QStringLiteral("caf\u00e9")},
        {"invalid UTF-8", "ab\xC3\x28", UTF8StringEncoding, false, {}},
        {"UTF-8 cut at the end", "ab\xC3", UTF8StringEncoding, false, {}},
        {"ASCII", "print(1)\n", ASCIIStringEncoding, true, QStringLiteral("print(1)\n")},
        {"ASCII with a high byte", "caf\xE9", ASCIIStringEncoding, false, {}},
        {"Latin 1", "caf\xE9", ISOLatin1StringEncoding, true, QStringLiteral("caf\u00e9")},
        {"Mac Roman", "caf\x8E", MacOSRomanStringEncoding, true, QStringLiteral("caf\u00e9")},
        {"UTF-16 takes its mark as byte order", QByteArray("\xFF\xFE\x41\x00", 4), UTF16StringEncoding, true,
         QStringLiteral("A")},
        {"UTF-16LE odd length", QByteArray("\x41\x00\x42", 3), UTF16LittleEndianStringEncoding, false, {}},
        {"no such encoding", "x", 0x12345, false, {}},
        {"empty", QByteArray(), UTF8StringEncoding, true, QString()},
    };
    for (const Case& c : cases) {
        const Result<QString> text = KVDecodeText(c.bytes, c.encoding);
        ASSERT_EQ(text.ok(), c.ok) << c.name;
        if (text.ok())
            EXPECT_EQ(text.value(), c.text) << c.name;
        else
            EXPECT_EQ(text.error().domain, KVTextCodingErrorDomain) << c.name;
    }
    // The literal is split because a hex escape takes in all the hex digits that follow it, so the
    // letters d, e and f would become part of the escape. The bad byte comes after a, b and c at
    // offsets 0 to 2, hence offset 3 below.
    const Result<QString> bad = KVDecodeText("abc\xFF"
                                             "def",
                                             UTF8StringEncoding);
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(bad.error().userInfo.value("offset").toLongLong(), 3);
    EXPECT_TRUE(bad.error().failureReason.contains(QStringLiteral("utf-8")));
}

TEST(KVTextCoding, EncodingIsStrict) {
    EXPECT_EQ(KVEncodeText(QStringLiteral("caf\u00e9"), UTF8StringEncoding).value(),
              QByteArray("caf\xC3\xA9"));
    EXPECT_FALSE(KVEncodeText(QStringLiteral("caf\u00e9"), ASCIIStringEncoding).ok());
    // The euro sign is U+20AC, past the U+00FF where Latin 1 ends; a lossy encoder would write a
    // question mark here and succeed.
    EXPECT_FALSE(KVEncodeText(QStringLiteral("\u20ac"), ISOLatin1StringEncoding).ok());
    EXPECT_FALSE(KVEncodeText(QString(QChar(0xD800)), UTF8StringEncoding).ok()) << "a lone surrogate";
    EXPECT_EQ(KVEncodeText(QString(), UTF8StringEncoding).value(), QByteArray());
}

TEST(KVTextCoding, AByteOrderMarkSurvivesReadingAndSaving) {
    struct Case {
        const char* name;
        QByteArray bytes;
        StringEncoding encoding;
    };
    // The UTF-32LE mark starts with the same FF FE as the UTF-16LE one, so the encoding passed in
    // has to decide how the bytes are read, not a guess from the mark. The last row expects a
    // little-endian machine.
    const Case cases[] = {
        {"UTF-8", "\xEF\xBB\xBFprint('\xC3\xA9')\n", UTF8StringEncoding},
        {"UTF-16BE", QByteArray("\xFE\xFF\x00\x41\x00\x0A", 6), UTF16BigEndianStringEncoding},
        {"UTF-16LE", QByteArray("\xFF\xFE\x41\x00\x0A\x00", 6), UTF16LittleEndianStringEncoding},
        {"UTF-32LE", QByteArray("\xFF\xFE\x00\x00\x41\x00\x00\x00", 8), UTF32LittleEndianStringEncoding},
        {"UTF-16 in this machine's order", QByteArray("\xFF\xFE\x41\x00", 4), UTF16StringEncoding},
    };
    for (const Case& c : cases) {
        const Result<QString> text = KVDecodeText(c.bytes, c.encoding);
        ASSERT_TRUE(text.ok()) << c.name;
        const Result<QByteArray> saved = KVEncodeText(text.value(), c.encoding);
        ASSERT_TRUE(saved.ok()) << c.name;
        EXPECT_EQ(saved.value(), c.bytes) << c.name;
    }
    // UTF-16 read in the other order is written in this machine's order, still with its mark.
    const Result<QString> bigEndian = KVDecodeText(QByteArray("\xFE\xFF\x00\x41", 4), UTF16StringEncoding);
    ASSERT_TRUE(bigEndian.ok());
    const QByteArray saved = KVEncodeText(bigEndian.value(), UTF16StringEncoding).value();
    EXPECT_EQ(KVDecodeText(saved, UTF16StringEncoding).value(), QStringLiteral("A"));
    // Two bytes of mark and two for the letter. The size is what shows that the mark was written,
    // since the decoded text does not contain it.
    EXPECT_EQ(saved.size(), 4);
}

TEST(LXSource, CarriesTextAndEncoding) {
    LXSource source = LXSource::sourceWithTextEncoding(QStringLiteral("x = 1\n"), UTF8StringEncoding);
    EXPECT_EQ(source.encoding(), UTF8StringEncoding);
    EXPECT_TRUE(source.description().endsWith(QStringLiteral(" utf-8 `x = 1\n`>")))
        << source.description().toStdString();
    // The description has to follow the present encoding, not one remembered from construction.
    source.setEncoding(ISOLatin1StringEncoding);
    EXPECT_TRUE(source.description().contains(QStringLiteral(" iso-8859-1 `")));
}

// UTF-8 is decoded strictly whatever the way it takes: every ill-formed sequence is refused,
// with the offset of its first byte, and a byte-order mark stays in the text.
TEST(KVTextCoding, UTF8RefusesEveryIllFormedSequenceAndKeepsAByteOrderMark) {
    // Each row starts with two good letters, so the offset is 2 throughout. A decoder that
    // reported the byte where it noticed the trouble would answer 3 for ED A0 80, since ED alone
    // can still begin a valid sequence.
    const struct {
        QByteArray bytes;
        qint64 offset;
    } bad[] = {
        {QByteArray("ab\xC0\xAF"), 2},             // an overlong "/"
        {QByteArray("ab\xE0\x80\xAF"), 2},         // an overlong in three bytes
        {QByteArray("ab\xED\xA0\x80"), 2},         // a surrogate
        {QByteArray("ab\xF4\x90\x80\x80"), 2},     // past U+10FFFF
        {QByteArray("ab\xF8\x88\x80\x80\x80"), 2}, // five bytes
        {QByteArray("ab\xE2\x82"), 2},             // cut short at the end
        {QByteArray("ab\x80z"), 2},                // a lone continuation byte
    };
    for (const auto& c : bad) {
        const Result<QString> text = KVDecodeText(c.bytes, UTF8StringEncoding);
        ASSERT_FALSE(text) << c.bytes.toHex().toStdString();
        EXPECT_EQ(text.error().userInfo.value(QStringLiteral("offset")).toLongLong(), c.offset)
            << c.bytes.toHex().toStdString();
    }
    EXPECT_EQ(KVDecodeText("\xEF\xBB\xBFx", UTF8StringEncoding).value(),
              QString(QChar(0xFEFF)) + QLatin1Char('x'));
    // Strict does not mean refusing unusual characters: U+1F600 takes four bytes and becomes a
    // surrogate pair in the QString, and U+FFFE is a noncharacter whose three bytes are still well
    // formed.
    EXPECT_EQ(KVDecodeText("\xF0\x9F\x98\x80\xEF\xBF\xBE", UTF8StringEncoding).value(),
              QString::fromUcs4(U"\U0001F600\uFFFE"));
}
