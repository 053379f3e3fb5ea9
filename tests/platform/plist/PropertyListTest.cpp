// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "platform/PropertyList.h"

#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QSize>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <optional>

using namespace platform;

namespace {

// Checks reading and writing of property lists: values go out through propertyListToXml(), and
// come back through propertyListFromXml(), propertyListFromBinary() or propertyListFromData(),
// which accepts either form. Results carry a value or an Error whose failureReason and userInfo
// tell where the input went wrong. Helpers in the anonymous namespaces assemble documents byte by
// byte, so that single fields can be made wrong. Two tests also run /usr/bin/python3, to produce a
// binary list and to compare verdicts, and fail if it cannot be run.
QVariantMap projectLikeDictionary() {
    // The name is a null string on purpose. It reads back as an empty string that is not null, and
    // the round trip still compares equal because QString's == does not tell the two apart.
    const QVariantMap breakpoint{{QStringLiteral("type"), QStringLiteral("line")},
                                 {QStringLiteral("file"), QStringLiteral("main.py")},
                                 {QStringLiteral("name"), QString()},
                                 {QStringLiteral("lineNumber"), 12},
                                 {QStringLiteral("enabled"), true}};
    // The ampersand, angle brackets and quotes have a meaning in XML markup, so they come back
    // unchanged only if the writer escapes them.
    const QVariantMap runAction{
        {QStringLiteral("commandString"), QStringLiteral("$(PROJECT_SOURCE_DIR)/main.py")},
        {QStringLiteral("pythonExePath"), QStringLiteral("/usr/bin/python3")},
        {QStringLiteral("environmentVariables"),
         QVariantList{QVariantMap{{QStringLiteral("name"), QStringLiteral("A&B")},
                                  {QStringLiteral("value"), QStringLiteral("<x> \"y\" 'z'")}}}}};
    // Picks values that are easy to lose: empty containers, the largest qint64, a character
    // outside the 16-bit range, bytes that are not text, and carriage returns. An XML parser turns
    // a literal "\r\n" or "\r" into "\n", so the carriage returns in lineEnds survive only if
    // written as character references.
    return {
        {QStringLiteral("version"), 2},
        {QStringLiteral("breakpoints"), QVariantMap{{QStringLiteral("all"), QVariantList{breakpoint}}}},
        {QStringLiteral("breakpointsEnabled"), false},
        {QStringLiteral("sourceDirName"), QStringLiteral("source")},
        {QStringLiteral("targets"),
         QVariantList{QVariantMap{{QStringLiteral("name"), QStringLiteral("Default")},
                                  {QStringLiteral("schemes"),
                                   QVariantList{QVariantMap{{QStringLiteral("runAction"), runAction}}}}}}},
        {QStringLiteral("selectedTargetName"), QStringLiteral("Défault ✓ 𝄞")},
        {QStringLiteral("tabs"), QVariantList{}},
        {QStringLiteral("empty"), QVariantMap{}},
        {QStringLiteral("selectedTabIndex"), QVariant::fromValue<qint64>(9223372036854775807LL)},
        {QStringLiteral("ratio"), 0.1},
        {QStringLiteral("negative"), -42},
        {QStringLiteral("stamp"), QVariant::fromValue(PropertyListDate::fromDateTime(
                                      QDateTime(QDate(2026, 12, 15), QTime(5, 31, 48), QTimeZone::utc())))},
        {QStringLiteral("blob"),
         QByteArray("\x00\x01\xfe\xff", 4) +
             QByteArray(" binary and long enough to wrap over more than one line of base64 text")},
        {QStringLiteral("lineEnds"), QStringLiteral("a\r\nb\rc\n")},
    };
}

} // namespace

TEST(PropertyList, ProjectLikeDictionaryRoundTripsAndIsWellFormed) {
    const QVariantMap original = projectLikeDictionary();
    const Result<QByteArray> data = propertyListToXml(original);
    ASSERT_TRUE(data.ok()) << qPrintable(data.error().failureReason);

    const Result<QVariant> back = propertyListFromXml(data.value());
    ASSERT_TRUE(back.ok()) << qPrintable(back.error().failureReason);
    EXPECT_EQ(back.value().toMap(), original);
    // QVariant's == compares numbers across types, so the int 2 that went in equals the 64-bit 2
    // that came out. The type is therefore checked on its own: integers read as qint64.
    EXPECT_EQ(back.value().toMap().value(QStringLiteral("version")).metaType().id(), QMetaType::LongLong);

    // A second opinion on well-formedness from a separate parser. It comes after the round trip,
    // so a machine without xmllint has still run the checks above before the test is marked as
    // skipped.
    const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    if (xmllint.isEmpty())
        GTEST_SKIP() << "xmllint is not installed";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Demo.korvane"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data.value());
    // Closing flushes the buffered bytes, so that xmllint, a separate process, sees the whole
    // file.
    file.close();
    QProcess lint;
    lint.start(xmllint, {QStringLiteral("--noout"), path});
    ASSERT_TRUE(lint.waitForFinished(30000));
    EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().constData();
}

TEST(PropertyList, WritesTheUsualLayout) {
    // The keys are given out of order; QVariantMap sorts them, which is why the expected text runs
    // a, b, c.
    const QVariantMap value{{QStringLiteral("b"), QVariantList{true, QStringLiteral("x")}},
                            {QStringLiteral("a"), QVariantMap{}},
                            {QStringLiteral("c"), QVariantList{}}};
    // The layout is compared byte for byte: one tab per level inside the outer dictionary, values
    // on the line after their key, empty containers as a single self-closing tag, and a newline at
    // the end. The outermost element itself is not indented.
    const QByteArray expected = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                                "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                                "<plist version=\"1.0\">\n"
                                "<dict>\n"
                                "\t<key>a</key>\n"
                                "\t<dict/>\n"
                                "\t<key>b</key>\n"
                                "\t<array>\n"
                                "\t\t<true/>\n"
                                "\t\t<string>x</string>\n"
                                "\t</array>\n"
                                "\t<key>c</key>\n"
                                "\t<array/>\n"
                                "</dict>\n"
                                "</plist>\n";
    const Result<QByteArray> data = propertyListToXml(value);
    ASSERT_TRUE(data.ok());
    EXPECT_EQ(data.value(), expected);
}

TEST(PropertyList, ReadsScalarsOfEveryKind) {
    struct Case {
        // Placed directly inside the plist element by the loop below.
        const char* body;
        QVariant expected;
    };
    // Integers allow surrounding spaces and hexadecimal, 0x1F being 31, and become quint64 only
    // when too large for qint64. White space inside data is skipped: AAEC gives 00 01 02 and /w==
    // gives ff. Dates count seconds from the start of 2001, so year 1 lies 2000 years earlier:
    // 730485 days of 86400 seconds, or -63113904000.
    const Case cases[] = {
        {"<integer> 17 </integer>", QVariant::fromValue<qint64>(17)},
        {"<integer>-9223372036854775808</integer>",
         QVariant::fromValue<qint64>(std::numeric_limits<qint64>::min())},
        {"<integer>18446744073709551615</integer>",
         QVariant::fromValue<quint64>(std::numeric_limits<quint64>::max())},
        {"<integer>0x1F</integer>", QVariant::fromValue<qint64>(31)},
        {"<real>2.5</real>", QVariant(2.5)},
        {"<real>-infinity</real>", QVariant(-std::numeric_limits<double>::infinity())},
        {"<string>a &lt;b&gt; &amp; &#233;</string>", QVariant(QStringLiteral("a <b> & é"))},
        {"<string/>", QVariant(QString())},
        {"<true/>", QVariant(true)},
        {"<false></false>", QVariant(false)},
        {"<data>AAEC\n  /w==</data>", QVariant(QByteArray("\x00\x01\x02\xff", 4))},
        {"<date>2001-01-01T00:00:00Z</date>", QVariant::fromValue(PropertyListDate(0))},
        {"<date>0001-01-01T00:00:00Z</date>", QVariant::fromValue(PropertyListDate(-63113904000.0))},
        {"<!-- a comment --><array><string>x</string><!-- more --></array>",
         QVariant(QVariantList{QStringLiteral("x")})},
    };
    for (const Case& c : cases) {
        const QByteArray doc =
            QByteArray("<?xml version=\"1.0\"?><plist version=\"1.0\">") + c.body + "</plist>";
        const Result<QVariant> value = propertyListFromXml(doc);
        ASSERT_TRUE(value.ok()) << c.body << ": " << qPrintable(value.error().failureReason);
        EXPECT_EQ(value.value(), c.expected) << c.body;
    }
    // NaN never equals itself, so it cannot be a row in the table above and is tested with isnan.
    const Result<QVariant> nan = propertyListFromXml("<plist><real>nan</real></plist>");
    ASSERT_TRUE(nan.ok());
    EXPECT_TRUE(std::isnan(nan.value().toDouble()));
    // An empty string is a string that is there, as the binary form reads it (found by fuzzing:
    // a project's empty value was saved once and dropped at the next save).
    for (const char* empty : {"<plist><string/></plist>", "<plist><string></string></plist>"}) {
        const Result<QVariant> value = propertyListFromXml(empty);
        ASSERT_TRUE(value.ok()) << empty;
        // The table above cannot catch a null string here, since null and empty strings compare
        // equal; isNull() tells them apart.
        EXPECT_FALSE(value.value().toString().isNull()) << empty;
    }
}

TEST(PropertyList, RefusesMalformedInputWithItsPosition) {
    struct Case {
        const char* what;
        QByteArray doc;
        qint64 line;
    };
    // Three layers are covered: text that is not well-formed XML, well-formed XML whose elements
    // are in the wrong place, such as a key in an array, and right elements with unusable content,
    // such as an integer one below the smallest qint64.
    const Case cases[] = {
        {"unclosed element", "<plist>\n<dict>\n<key>a</key>\n<string>x</string>\n</plist>", 5},
        {"truncated document", "<plist>\n<dict>\n<key>a</key>\n<string>x", 4},
        {"not XML", "just text", 1},
        {"empty", "", 1},
        {"wrong root", "<?xml version=\"1.0\"?>\n<plost><dict/></plost>", 2},
        {"key without value", "<plist>\n<dict>\n<key>a</key>\n</dict>\n</plist>", 4},
        {"value without key", "<plist><dict>\n<string>x</string></dict></plist>", 2},
        {"two keys in a row", "<plist><dict><key>a</key>\n<key>b</key><true/></dict></plist>", 2},
        {"unknown element", "<plist>\n<set/></plist>", 2},
        {"text in a dictionary", "<plist><dict>\nstray<key>a</key><true/></dict></plist>", 2},
        {"element inside a string", "<plist><string>a<b/>c</string></plist>", 1},
        {"bad integer", "<plist>\n\n<integer>12abc</integer></plist>", 3},
        {"integer out of range", "<plist><integer>-9223372036854775809</integer></plist>", 1},
        {"bad real", "<plist><real>one</real></plist>", 1},
        {"bad date", "<plist><date>yesterday</date></plist>", 1},
        {"bad base64", "<plist><data>!!!!</data></plist>", 1},
        {"non-empty true", "<plist><true>yes</true></plist>", 1},
        {"two root values", "<plist><true/>\n<false/></plist>", 2},
        {"empty plist", "<plist></plist>", 1},
        {"undeclared entity", "<plist><string>&nbsp;</string></plist>", 1},
        {"content after the end", "<plist><true/></plist>\n<plist/>", 2},
        {"key in an array", "<plist><array><key>a</key></array></plist>", 1},
    };
    for (const Case& c : cases) {
        const Result<QVariant> value = propertyListFromXml(c.doc);
        // Stops the test here if the input was accepted, as the next line takes the error out of
        // the result.
        ASSERT_FALSE(value.ok()) << c.what;
        const Error& error = value.error();
        EXPECT_EQ(error.domain, PropertyListErrorDomain) << c.what;
        EXPECT_EQ(error.userInfo.value(QStringLiteral("line")).toLongLong(), c.line)
            << c.what << ": " << qPrintable(error.failureReason);
        EXPECT_GE(error.userInfo.value(QStringLiteral("column")).toLongLong(), 0) << c.what;
        // The line has to appear in the message too, and agree with the number in userInfo, so
        // that a reader of the message alone can find the place.
        EXPECT_TRUE(error.failureReason.contains(QStringLiteral("line %1, column").arg(c.line)))
            << qPrintable(error.failureReason);
    }
}

TEST(PropertyList, RefusesToWriteWhatCannotBeReadBack) {
    struct Case {
        const char* what;
        QVariant value;
    };
    // XML 1.0 has no way to write U+0007, not even as a character reference, and a lone surrogate
    // has no UTF-8 form. QSize has no property list element. The last two rows put the fault
    // inside a dictionary, once in a value and once in a key, so the check has to reach both.
    const Case cases[] = {
        {"no value", QVariant()},
        {"a control character", QVariant(QStringLiteral("bell\x07"))},
        {"an unpaired surrogate", QVariant(QString(QChar(0xD800)))},
        {"a nested unsupported type",
         QVariant(QVariantMap{{QStringLiteral("a"), QVariant::fromValue(QSize(1, 2))}})},
        {"a control character in a key", QVariant(QVariantMap{{QStringLiteral("a\x01"), 1}})},
    };
    for (const Case& c : cases) {
        const Result<QByteArray> data = propertyListToXml(c.value);
        ASSERT_FALSE(data.ok()) << c.what;
        EXPECT_EQ(data.error().domain, PropertyListErrorDomain) << c.what;
    }
}

namespace {

// Joins ready-made object bytes and a ready-made offset table, both taken as they are, so a test
// can supply values that do not fit together. Offsets and references are one byte each. The header
// "bplist00" is 8 bytes long, so the first object lies at offset 8, which is why callers pass 0x08
// in the table.
QByteArray binaryPlist(const QByteArray& objects, const QByteArray& offsets, quint64 count, quint64 top) {
    QByteArray data = "bplist00" + objects;
    const quint64 tableAt = static_cast<quint64>(data.size());
    data += offsets;
    // The trailer is 32 bytes: six zero bytes, the two sizes, then the count, the top object and
    // the table's position as 8-byte numbers with the high byte first.
    QByteArray trailer(6, '\0');
    trailer += char(1); // offset size
    trailer += char(1); // reference size
    for (quint64 v : {count, top, tableAt})
        for (int shift = 56; shift >= 0; shift -= 8)
            trailer += char((v >> shift) & 0xFF);
    return data + trailer;
}

} // namespace

TEST(PropertyList, ReadsTheBinaryFormatThatOtherWritersProduce) {
    QProcess python;
    // The values are chosen to need different encodings: text outside ASCII is stored as UTF-16,
    // 2**63 + 5 is too large for a signed 8-byte integer, and the 40-character string is too long
    // for the length field in the marker byte, which holds at most 14, so its length follows
    // separately.
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral(
                      "import plistlib, sys, datetime\n"
                      "value = {'version': 2, 'name': 'D\\u00e9mo \\u2713', 'ascii': 'plain', 'ratio': 0.5,\n"
                      "         'big': 2**63 + 5, 'negative': -3, 'enabled': True, 'off': False,\n"
                      "         'blob': b'\\x00\\x01', 'when': datetime.datetime(2026, 12, 15, 5, 31, 48),\n"
                      "         'targets': [{'name': 'Default'}, [], {}], 'long': 'x' * 40}\n"
                      "sys.stdout.buffer.write(plistlib.dumps(value, fmt=plistlib.FMT_BINARY))\n")});
    // Exit is awaited before the output is read, so that the list is complete; the exit code is
    // checked next, as a Python error would otherwise look like a malformed list.
    ASSERT_TRUE(python.waitForFinished(30000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().constData();
    const QByteArray data = python.readAllStandardOutput();
    const Result<QVariant> value = propertyListFromData(data);
    ASSERT_TRUE(value.ok()) << qPrintable(value.error().failureReason);
    const QVariantMap map = value.value().toMap();
    EXPECT_EQ(map.value(QStringLiteral("version")).toLongLong(), 2);
    EXPECT_EQ(map.value(QStringLiteral("name")).toString(), QStringLiteral("Démo ✓"));
    EXPECT_EQ(map.value(QStringLiteral("ascii")).toString(), QStringLiteral("plain"));
    EXPECT_EQ(map.value(QStringLiteral("ratio")).toDouble(), 0.5);
    // Read as unsigned: the number is 6 above the largest qint64.
    EXPECT_EQ(map.value(QStringLiteral("big")).toULongLong(), 9223372036854775813ull);
    EXPECT_EQ(map.value(QStringLiteral("negative")).toLongLong(), -3);
    EXPECT_EQ(map.value(QStringLiteral("enabled")), QVariant(true));
    EXPECT_EQ(map.value(QStringLiteral("off")), QVariant(false));
    EXPECT_EQ(map.value(QStringLiteral("blob")).toByteArray(), QByteArray("\x00\x01", 2));
    EXPECT_EQ(map.value(QStringLiteral("when")).toDateTime(),
              QDateTime(QDate(2026, 12, 15), QTime(5, 31, 48), QTimeZone::utc()));
    EXPECT_EQ(map.value(QStringLiteral("long")).toString(), QString(40, QLatin1Char('x')));
    const QVariantList targets = map.value(QStringLiteral("targets")).toList();
    ASSERT_EQ(targets.size(), 3);
    EXPECT_EQ(targets[0].toMap().value(QStringLiteral("name")).toString(), QStringLiteral("Default"));

    // XML still goes to the XML reader.
    EXPECT_TRUE(propertyListFromData("<plist><true/></plist>").ok());
}

TEST(PropertyList, RefusesMalformedBinaryData) {
    struct Case {
        const char* what;
        QByteArray data;
    };
    // The marker's high half gives the type and the low half a length. A1 00 is an array of one
    // whose element is object 0, the array itself. Offset 0x60 is 96 in a list of 42 bytes. 5F 10
    // 7F announces 127 characters and then ends. In the last row a dictionary at 8 uses object 1
    // as its key, and that object, at 0x0b, is the integer 7.
    const Case cases[] = {
        {"too short", QByteArray("bplist00")},
        {"an array that contains itself",
         binaryPlist(QByteArray("\xA1\x00", 2), QByteArray("\x08", 1), 1, 0)},
        {"a reference out of range", binaryPlist(QByteArray("\xA1\x05", 2), QByteArray("\x08", 1), 1, 0)},
        {"an offset out of range", binaryPlist(QByteArray("\x09", 1), QByteArray("\x60", 1), 1, 0)},
        {"a string past the end", binaryPlist(QByteArray("\x5F\x10\x7F", 3), QByteArray("\x08", 1), 1, 0)},
        {"a top object out of range", binaryPlist(QByteArray("\x09", 1), QByteArray("\x08", 1), 1, 4)},
        {"an unknown marker", binaryPlist(QByteArray("\x70", 1), QByteArray("\x08", 1), 1, 0)},
        {"a number as a key",
         binaryPlist(QByteArray("\xD1\x01\x01\x10\x07", 5), QByteArray("\x08\x0b", 2), 2, 0)},
    };
    for (const Case& c : cases) {
        const Result<QVariant> value = propertyListFromData(c.data);
        ASSERT_FALSE(value.ok()) << c.what;
        // Binary errors are located by a byte offset, where the XML ones give a line and column.
        EXPECT_TRUE(value.error().userInfo.contains(QStringLiteral("offset"))) << c.what;
    }
    // The same helper with consistent fields gives a list that reads, which shows that the
    // refusals above come from the faults put in and not from the helper.
    EXPECT_EQ(propertyListFromBinary(binaryPlist(QByteArray("\x09", 1), QByteArray("\x08", 1), 1, 0)).value(),
              QVariant(true));
}

namespace {

// A binary list of `objects` (references inside them written with `width` bytes, as `ref` makes
// them), offsets of the same width, the top object `top`; `tableAt` replaces the offset
// table's true position when given.
QByteArray binaryPlistOf(const QList<QByteArray>& objects, int width, quint64 top,
                         std::optional<quint64> tableAt = std::nullopt) {
    // Writes the low `bytes` bytes of a number, high byte first: 600 in two bytes is 02 58.
    const auto number = [](quint64 v, int bytes) {
        QByteArray out;
        for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8)
            out += char((v >> shift) & 0xFF);
        return out;
    };
    QByteArray data = "bplist00";
    QByteArray offsets;
    for (const QByteArray& object : objects) {
        // The offset is noted before the object is added, so it points at the object's first byte;
        // the first one is 8, just past the header.
        offsets += number(static_cast<quint64>(data.size()), width);
        data += object;
    }
    const quint64 table = static_cast<quint64>(data.size());
    data += offsets;
    // The width goes in twice, as the size of an offset and as the size of a reference. References
    // inside the objects are written by the caller, who has to use the same width.
    data += QByteArray(6, '\0') + char(width) + char(width);
    // Only the position written in the trailer is replaced by `tableAt`; the table itself stays
    // where it was put, so a false position can be tested against an otherwise sound list.
    data +=
        number(static_cast<quint64>(objects.size()), 8) + number(top, 8) + number(tableAt.value_or(table), 8);
    return data;
}

// A reference for lists of width 2, high byte first. One byte would stop at object 255, and the
// nesting test goes up to object 600.
QByteArray ref2(quint64 n) {
    return QByteArray(1, char((n >> 8) & 0xFF)) + char(n & 0xFF);
}

// Arrays nested `depth` deep around one true: "<array><array>…<true/>…</array></array>".
QByteArray nestedXml(int depth, const char* open = "<array>", const char* close = "</array>") {
    // `open` and `close` are repeated as they stand, so they may hold more than a tag: a
    // dictionary level passes its key along with the opening tag, as a value must follow a key.
    QByteArray doc = "<?xml version=\"1.0\"?><plist version=\"1.0\">";
    for (int i = 0; i < depth; ++i)
        doc += open;
    doc += "<true/>";
    for (int i = 0; i < depth; ++i)
        doc += close;
    return doc + "</plist>";
}

} // namespace

TEST(PropertyList, DeepNestingIsRefusedWithAClearErrorInBothFormats) {
    // 30,000 levels overflowed the stack; the limit is 512 containers.
    for (const QByteArray& doc :
         {nestedXml(30000), nestedXml(30000, "<dict><key>k</key>", "</dict>"), nestedXml(513)}) {
        // The 513-deep document is one past the limit, and together with the 512-deep one below it
        // fixes the boundary exactly.
        const Result<QVariant> value = propertyListFromData(doc);
        ASSERT_FALSE(value.ok());
        EXPECT_TRUE(value.error().failureReason.contains(QStringLiteral("nested more than 512 deep")))
            << qPrintable(value.error().failureReason);
        EXPECT_EQ(value.error().userInfo.value(QStringLiteral("line")).toLongLong(), 1);
    }
    const Result<QVariant> deepest = propertyListFromXml(nestedXml(512));
    ASSERT_TRUE(deepest.ok()) << qPrintable(deepest.error().failureReason);
    QVariant inner = deepest.value();
    // Takes off one array per step. value(0) gives an invalid QVariant when a level is missing, so
    // a list that was cut short fails the comparison below and does not stop the program.
    for (int i = 0; i < 512; ++i)
        inner = inner.toList().value(0);
    EXPECT_EQ(inner, QVariant(true));

    // The binary form: object k is an array holding object k - 1.
    QList<QByteArray> objects{QByteArray("\x09", 1)};
    // A1 is an array of one. Object 0 is the value true, so the top object, 600, stands for 600
    // nested arrays and is past the limit.
    for (int k = 1; k <= 600; ++k)
        objects.append(QByteArray("\xA1", 1) + ref2(k - 1));
    const Result<QVariant> binary = propertyListFromData(binaryPlistOf(objects, 2, 600));
    ASSERT_FALSE(binary.ok());
    EXPECT_TRUE(binary.error().failureReason.contains(QStringLiteral("nested more than 512 deep")));
}

TEST(PropertyList, SharedBinaryReferencesAreDecodedOnceAndCapped) {
    // Object k is an array of two references to object k - 1: each level doubles what the
    // list expands to. 40 levels would be 2^40 values; the list is a few hundred bytes.
    const auto diamonds = [](int levels) {
        // A2 is an array of two. With 40 levels the list takes 8 + 1 + 40 * 5 bytes for header and
        // objects, 41 * 2 for the table and 32 for the trailer: 323 in all, below the 400 checked
        // here.
        QList<QByteArray> objects{QByteArray("\x09", 1)};
        for (int k = 1; k <= levels; ++k)
            objects.append(QByteArray("\xA2", 1) + ref2(k - 1) + ref2(k - 1));
        return binaryPlistOf(objects, 2, static_cast<quint64>(levels));
    };
    const QByteArray hostile = diamonds(40);
    EXPECT_LT(hostile.size(), 400);
    const Result<QVariant> refused = propertyListFromData(hostile);
    ASSERT_FALSE(refused.ok());
    // The refusal has to come from counting the expanded values, not the objects, of which there
    // are just 41. The limit would already be passed at 20 levels, where the leaves alone number
    // 1,048,576.
    EXPECT_TRUE(refused.error().failureReason.contains(QStringLiteral("expand to more than 1000000 values")))
        << qPrintable(refused.error().failureReason);

    // Ten levels (1,024 leaves) stay within the cap and read whole.
    const Result<QVariant> small = propertyListFromData(diamonds(10));
    ASSERT_TRUE(small.ok()) << qPrintable(small.error().failureReason);
    QVariant leaf = small.value();
    for (int i = 0; i < 10; ++i) {
        ASSERT_EQ(leaf.toList().size(), 2);
        // Follows the second reference at each level. That one meets an object already decoded
        // through the first, so this shows that a reused value is as complete as a fresh one.
        leaf = leaf.toList().at(1);
    }
    EXPECT_EQ(leaf, QVariant(true));

    // An array may hold more references than the list has objects, all to one value.
    const Result<QVariant> repeated =
        propertyListFromData(binaryPlistOf({QByteArray("\x09", 1), QByteArray("\xAF\x10\x05", 3) + ref2(0) +
                                                                       ref2(0) + ref2(0) + ref2(0) + ref2(0)},
                                           2, 1));
    ASSERT_TRUE(repeated.ok()) << qPrintable(repeated.error().failureReason);
    // AF says that the length follows as an integer object, here 10 05, so the array holds five
    // references, each to object 0, in a list of two objects.
    EXPECT_EQ(repeated.value().toList(), QVariantList(5, true));
}

TEST(PropertyList, BinaryTrailersWhoseSumsWouldWrapAroundAreRefused) {
    const QList<QByteArray> objects{QByteArray("\x09", 1), QByteArray("\x08", 1)};
    struct Case {
        const char* what;
        QByteArray data;
    };
    // The table holds 2 offsets of 2 bytes, so a position of 2^64 - 1 plus 4 wraps to 3, and 2^64
    // - 3 plus 4 wraps to 1. Both look like ends well inside the list, so a bound check has to
    // avoid the sum, for example by subtracting from the list's size. The last row is the largest
    // finite double, far outside the years that a date may have.
    const Case cases[] = {
        // table + count * size wrapped past 2^64 to a small number and passed the bound check.
        {"an offset table at the top of the address range", binaryPlistOf(objects, 2, 0, ~quint64(0))},
        {"an offset table just past the objects' end", binaryPlistOf(objects, 2, 0, ~quint64(0) - 2)},
        {"a huge object count",
         [&] {
             // The count is the first of the three 8-byte numbers that end the trailer, hence 24
             // from the end. With 2-byte offsets and the table at 10, the end would be 10 + 2^64 -
             // 2, which wraps to 8.
             QByteArray data = binaryPlistOf(objects, 2, 0);
             data.replace(data.size() - 24, 8, QByteArray::fromHex("7fffffffffffffff"));
             return data;
         }()},
        {"a length of 2^63",
         binaryPlistOf({QByteArray::fromHex("5f13") + QByteArray::fromHex("8000000000000000")}, 2, 0)},
        {"a UTF-16 length that doubles past 2^64",
         binaryPlistOf({QByteArray::fromHex("6f13") + QByteArray::fromHex("8000000000000001")}, 2, 0)},
        {"an array length of 2^62",
         binaryPlistOf({QByteArray::fromHex("af13") + QByteArray::fromHex("4000000000000000")}, 2, 0)},
        {"a date beyond any calendar", binaryPlistOf({QByteArray::fromHex("337fefffffffffffff")}, 2, 0)},
    };
    for (const Case& c : cases) {
        const Result<QVariant> value = propertyListFromData(c.data);
        ASSERT_FALSE(value.ok()) << c.what;
        // The wording is checked so that each row is known to fail in the binary reader, with a
        // position, and not by being taken for XML.
        EXPECT_TRUE(value.error().failureReason.startsWith(
            QStringLiteral("The binary property list is malformed at byte")))
            << c.what << ": " << qPrintable(value.error().failureReason);
    }
}

TEST(PropertyList, ExternalEntitiesAreRefusedAndExpansionIsBounded) {
    const QByteArray external =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE plist [<!ENTITY secret SYSTEM \"file:///etc/hostname\">]>\n"
        "<plist><string>a&secret;b</string></plist>";
    const Result<QVariant> refused = propertyListFromXml(external);
    // Failing to read is the required outcome: dropping the reference would turn the string into
    // "ab" without notice. The message after << is evaluated only when the assertion fails, which
    // is when the result does hold a value.
    ASSERT_FALSE(refused.ok()) << "the reference was dropped and read as "
                               << qPrintable(refused.value().toString());
    EXPECT_TRUE(refused.error().failureReason.contains(QStringLiteral("external entity \"secret\"")))
        << qPrintable(refused.error().failureReason);

    // Entities that expand to millions of characters stop at the reader's limit.
    QByteArray laughs = "<?xml version=\"1.0\"?><!DOCTYPE plist [<!ENTITY a0 \"xxxxxxxxxx\">";
    // Each entity refers ten times to the one before it. a0 is 10 characters, a1 is 100, and a7
    // comes to 10^8, from a document of a few hundred bytes.
    for (int i = 1; i < 8; ++i) {
        laughs += "<!ENTITY a" + QByteArray::number(i) + " \"";
        for (int j = 0; j < 10; ++j)
            laughs += "&a" + QByteArray::number(i - 1) + ";";
        laughs += "\">";
    }
    laughs += "]><plist><string>&a7;</string></plist>";
    EXPECT_FALSE(propertyListFromXml(laughs).ok());

    // The usual DOCTYPE with its public identifier still reads.
    EXPECT_TRUE(propertyListFromXml(propertyListToXml(QVariantMap{{QStringLiteral("a"), 1}}).value()).ok());
}

namespace {

// A binary list of one object.
QByteArray binaryPlistOfOne(const QByteArray& object) {
    // One-byte offsets are enough however long the object is, as the single offset is 8 and the
    // table's position has its own 8-byte field.
    return binaryPlistOf({object}, 1, 0);
}

// A 16-byte integer object holding `high` and `low` halves.
QByteArray wideInteger(quint64 high, quint64 low) {
    // The low half of the marker is a power of two: 4 means 2^4, or 16 bytes. The high half of the
    // number goes first, so wideInteger(1, 5) is 2^64 + 5, and two halves of all ones are -1 in
    // two's complement.
    QByteArray object("\x14", 1);
    for (quint64 half : {high, low})
        for (int shift = 56; shift >= 0; shift -= 8)
            object += char((half >> shift) & 0xFF);
    return object;
}

// Copies the double's bit pattern into an integer and writes it high byte first; going through
// shifts gives the same bytes whatever the machine's byte order. The marker 0x33 is a date of 2^3
// bytes.
QByteArray binaryDate(double seconds) {
    quint64 bits;
    std::memcpy(&bits, &seconds, sizeof bits);
    QByteArray object("\x33", 1);
    for (int shift = 56; shift >= 0; shift -= 8)
        object += char((bits >> shift) & 0xFF);
    return object;
}

// Leaves out the closing </plist>, which the caller gives in `body`. That lets a case put text
// after the end of the list.
QByteArray xmlPlist(const QByteArray& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" + body;
}

} // namespace

TEST(PropertyList, BinaryIntegersAreReadExactlyOrRefused) {
    struct Case {
        const char* what;
        QByteArray object;
        QVariant expected; // none: refused
    };
    const quint64 all = ~quint64(0);
    const quint64 sign = quint64(1) << 63;
    // Sixteen bytes are taken as one signed number and accepted if it fits qint64 or, failing
    // that, quint64: 2^63 reads as quint64, while 2^64 + 5 fits neither. Eight bytes are signed,
    // so all ones are -1, but four bytes are unsigned, so all ones are 4294967295. The 32-byte
    // integer is refused for its size, although its value is zero.
    const Case cases[] = {
        {"128-bit 5", wideInteger(0, 5), QVariant::fromValue<qint64>(5)},
        {"128-bit -1", wideInteger(all, all), QVariant::fromValue<qint64>(-1)},
        {"128-bit 2^63", wideInteger(0, sign), QVariant::fromValue<quint64>(sign)},
        {"128-bit 2^64 - 1", wideInteger(0, all), QVariant::fromValue<quint64>(all)},
        {"128-bit -2^63", wideInteger(all, sign),
         QVariant::fromValue<qint64>(std::numeric_limits<qint64>::min())},
        // These read as their low halves before: 5, 2^64 - 1 and 0.
        {"128-bit 2^64 + 5", wideInteger(1, 5), QVariant()},
        {"128-bit -2^63 - 1", wideInteger(all, sign - 1), QVariant()},
        {"128-bit 2^64", wideInteger(1, 0), QVariant()},
        {"128-bit -2^127", wideInteger(sign, 0), QVariant()},
        {"64-bit -1", QByteArray::fromHex("13ffffffffffffffff"), QVariant::fromValue<qint64>(-1)},
        {"32-bit all ones", QByteArray::fromHex("12ffffffff"), QVariant::fromValue<qint64>(4294967295)},
        {"256-bit", QByteArray::fromHex("15") + QByteArray(32, '\0'), QVariant()},
    };
    for (const Case& c : cases) {
        const Result<QVariant> value = propertyListFromBinary(binaryPlistOfOne(c.object));
        // An invalid QVariant marks a row that must be refused; the loop then moves on, since
        // there is no value to compare.
        if (!c.expected.isValid()) {
            ASSERT_FALSE(value.ok()) << c.what << " read as " << qPrintable(value.value().toString());
            EXPECT_TRUE(value.error().userInfo.contains(QStringLiteral("offset"))) << c.what;
            continue;
        }
        ASSERT_TRUE(value.ok()) << c.what << ": " << qPrintable(value.error().failureReason);
        // The type is compared before the value because QVariant's == lets a qint64 equal a
        // quint64 of the same value.
        EXPECT_EQ(value.value().metaType(), c.expected.metaType()) << c.what;
        EXPECT_EQ(value.value(), c.expected) << c.what;
    }
    const Result<QVariant> refused = propertyListFromBinary(binaryPlistOfOne(wideInteger(1, 5)));
    EXPECT_TRUE(refused.error().failureReason.contains(QStringLiteral("does not fit in 64 bits")))
        << qPrintable(refused.error().failureReason);
}

TEST(PropertyList, BinaryDatesKeepTheirFractionOfASecond) {
    struct Case {
        double seconds;
        const char* xml;     // the whole seconds the XML form keeps
        qint64 milliseconds; // of the QDateTime, from 2001-01-01
    };
    // Both narrower forms round down, toward the past. 0.9996 seconds is 999 milliseconds and
    // second 0, not second 1. -0.0004 is -1 millisecond, and its whole second is the last one of
    // the year 2000; rounding toward zero would move it into 2001.
    const Case cases[] = {
        {0.9996, "2001-01-01T00:00:00Z", 999}, // read as 00:00:01 before, and saved so
        {-0.0004, "2000-12-31T23:59:59Z", -1},
        {1e-6, "2001-01-01T00:00:00Z", 0},
        {599208708.125, "2019-12-28T06:51:48Z", 599208708125},
    };
    const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc());
    for (const Case& c : cases) {
        const Result<QVariant> value = propertyListFromBinary(binaryPlistOfOne(binaryDate(c.seconds)));
        ASSERT_TRUE(value.ok()) << c.seconds << ": " << qPrintable(value.error().failureReason);
        ASSERT_EQ(value.value().metaType(), QMetaType::fromType<PropertyListDate>()) << c.seconds;
        // Exact equality of doubles is meant here: the stored number has to come through
        // untouched, with rounding left to the conversions checked below.
        EXPECT_EQ(value.value().value<PropertyListDate>().secondsSinceReference(), c.seconds);
        EXPECT_EQ(reference.msecsTo(value.value().toDateTime()), c.milliseconds) << c.seconds;
        const Result<QByteArray> xml = propertyListToXml(value.value());
        ASSERT_TRUE(xml.ok());
        EXPECT_TRUE(xml.value().contains(QByteArray("<date>") + c.xml + "</date>"))
            << xml.value().constData();
    }
    // The years 1 to 9999, which the XML form can name, read; others are refused.
    EXPECT_TRUE(propertyListFromBinary(binaryPlistOfOne(binaryDate(-63113904000.0))).ok());
    // Half a second before the year 10000 still reads; 252423993600, the first moment of that
    // year, does not.
    EXPECT_TRUE(propertyListFromBinary(binaryPlistOfOne(binaryDate(252423993599.5))).ok());
    EXPECT_FALSE(propertyListFromBinary(binaryPlistOfOne(binaryDate(252423993600.0))).ok());
    // Half a second before the year 1 is refused, so the lower limit applies to the fraction as
    // well and not just to whole seconds.
    EXPECT_FALSE(propertyListFromBinary(binaryPlistOfOne(binaryDate(-63113904000.5))).ok());
    // A QDateTime is written as the same date.
    EXPECT_EQ(propertyListToXml(reference.addSecs(1)).value(),
              propertyListToXml(QVariant::fromValue(PropertyListDate(1.75))).value());
}

// Every input here is refused by CPython's plistlib, run as a black box; each must be refused
// here too, and the controls, which it reads, must read.
TEST(PropertyList, RefusesWhatAnotherStrictReaderRefuses) {
    struct Case {
        const char* what;
        QByteArray data;
        // The verdict expected of both readers.
        bool refused;
    };
    // In binary strings, 52 is two ASCII characters and 61 and 62 are one and two UTF-16 units;
    // D834 DD1E is a proper pair, and reversed it is not. Base64 goes in groups of four, so the
    // five characters of AAECA leave one over, and the six of AAEC/w need two padding signs. Each
    // control is a near neighbour of a refused row, so that refusing too much fails as well.
    const Case cases[] = {
        {"a byte 0x80 in an ASCII string", binaryPlistOfOne(QByteArray("\x52\x61\x80", 3)), true},
        {"a byte 0xff in an ASCII string", binaryPlistOfOne(QByteArray("\x51\xff", 2)), true},
        {"control: 0x7f in an ASCII string", binaryPlistOfOne(QByteArray("\x52\x61\x7f", 3)), false},
        {"a lone high surrogate", binaryPlistOfOne(QByteArray("\x61\xd8\x00", 3)), true},
        {"a lone low surrogate", binaryPlistOfOne(QByteArray("\x62\x00\x41\xdc\x00", 5)), true},
        {"surrogates in the wrong order", binaryPlistOfOne(QByteArray("\x62\xdd\x1e\xd8\x34", 5)), true},
        {"control: a surrogate pair", binaryPlistOfOne(QByteArray("\x62\xd8\x34\xdd\x1e", 5)), false},
        {"a date in the year 10000", binaryPlistOfOne(binaryDate(252423993600.0)), true},
        {"text after </plist>", xmlPlist("<true/></plist>x"), true},
        {"an element after </plist>", xmlPlist("<true/></plist><plist/>"), true},
        {"CDATA after </plist>", xmlPlist("<true/></plist><![CDATA[x]]>"), true},
        {"an entity after </plist>", xmlPlist("<true/></plist>&amp;"), true},
        {"a document type after </plist>", xmlPlist("<true/></plist>\n<!DOCTYPE plist>"),
         true}, // read before
        {"a second declaration after </plist>", xmlPlist("<true/></plist><?xml version=\"1.0\"?>"), true},
        {"control: a comment after </plist>", xmlPlist("<true/></plist>\n<!-- c -->\n"), false},
        {"control: a processing instruction after </plist>", xmlPlist("<true/></plist><?pi x?>"), false},
        {"base64 with one stray character", xmlPlist("<data>AAECA</data></plist>"), true},
        {"base64 of one character", xmlPlist("<data>A</data></plist>"), true},
        {"base64 with a stray character and padding", xmlPlist("<data>AAECA===</data></plist>"), true},
        {"base64 without its padding", xmlPlist("<data>AAEC/w</data></plist>"), true},
        {"base64 with half its padding", xmlPlist("<data>AAEC/w=</data></plist>"), true},
        {"control: base64 in two lines", xmlPlist("<data>\n\tAAEC\n\t/w==\n</data></plist>"), false},
        {"control: empty data", xmlPlist("<data></data></plist>"), false},
        {"a document type inside the list", xmlPlist("<array><!DOCTYPE x></array></plist>"),
         true}, // read before
        {"a control character in an attribute name", xmlPlist("<string ver\x01sion=\"1\">x</string></plist>"),
         true}, // read before
        {"a control character in the document type's name",
         "<?xml version=\"1.0\"?><!DOCTYPE pl\x0bist><plist><true/></plist>", true}, // read before
        {"a control character in an entity's name",
         "<?xml version=\"1.0\"?><!DOCTYPE plist [<!ENTITY b\x01 \"y\">]><plist><true/></plist>",
         true}, // read before
        {"control: an attribute on a value", xmlPlist("<true a=\"1\"/></plist>"), false},
        {"a surrogate by reference", xmlPlist("<string>&#xD800;</string></plist>"), true},
        {"a surrogate in UTF-8", xmlPlist("<string>\xed\xa0\x80</string></plist>"), true},
    };

    QProcess python;
    // One process judges the whole table: it takes one document per line and prints one word for
    // each. Hexadecimal keeps the arbitrary bytes, newlines among them, from breaking that line
    // format.
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"), QStringLiteral("import plistlib, sys\n"
                                                       "for line in sys.stdin:\n"
                                                       "    try:\n"
                                                       "        plistlib.loads(bytes.fromhex(line.strip()))\n"
                                                       "        print('read')\n"
                                                       "    except Exception:\n"
                                                       "        print('refused')\n")});
    ASSERT_TRUE(python.waitForStarted(30000));
    for (const Case& c : cases)
        python.write(c.data.toHex() + '\n');
    // Ends the script's input. Its loop over stdin stops only at the end of the input, so without
    // this the wait below would run into its time limit.
    python.closeWriteChannel();
    ASSERT_TRUE(python.waitForFinished(30000));
    const QList<QByteArray> verdicts = python.readAllStandardOutput().trimmed().split('\n');
    // Verdicts are matched to cases by position, so their number has to be right before the loop
    // indexes into them.
    ASSERT_EQ(verdicts.size(), qsizetype(std::size(cases))) << python.readAllStandardError().constData();

    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        // First the table is checked against plistlib, then this reader against the table. A
        // failure on this line means that the installed Python judges the input differently, and
        // says nothing about the reader here.
        EXPECT_EQ(verdicts[qsizetype(i)], c.refused ? QByteArray("refused") : QByteArray("read")) << c.what;
        const Result<QVariant> value = propertyListFromData(c.data);
        EXPECT_EQ(!value.ok(), c.refused) << c.what << (value.ok() ? "" : ": ")
                                          << (value.ok() ? "" : qPrintable(value.error().failureReason));
    }
}
