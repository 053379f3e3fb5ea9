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

using namespace platform;

namespace {

QVariantMap projectLikeDictionary()
{
    const QVariantMap breakpoint{{QStringLiteral("type"), QStringLiteral("line")},
                                 {QStringLiteral("file"), QStringLiteral("main.py")},
                                 {QStringLiteral("name"), QString()},
                                 {QStringLiteral("lineNumber"), 12},
                                 {QStringLiteral("enabled"), true}};
    const QVariantMap runAction{{QStringLiteral("commandString"), QStringLiteral("$(PROJECT_SOURCE_DIR)/main.py")},
                                {QStringLiteral("pythonExePath"), QStringLiteral("/usr/bin/python3")},
                                {QStringLiteral("environmentVariables"),
                                 QVariantList{QVariantMap{{QStringLiteral("name"), QStringLiteral("A&B")},
                                                          {QStringLiteral("value"), QStringLiteral("<x> \"y\" 'z'")}}}}};
    return {
        {QStringLiteral("version"), 2},
        {QStringLiteral("breakpoints"), QVariantMap{{QStringLiteral("all"), QVariantList{breakpoint}}}},
        {QStringLiteral("breakpointsEnabled"), false},
        {QStringLiteral("sourceDirName"), QStringLiteral("source")},
        {QStringLiteral("targets"),
         QVariantList{QVariantMap{{QStringLiteral("name"), QStringLiteral("Default")},
                                  {QStringLiteral("schemes"), QVariantList{QVariantMap{{QStringLiteral("runAction"), runAction}}}}}}},
        {QStringLiteral("selectedTargetName"), QStringLiteral("Défault ✓ 𝄞")},
        {QStringLiteral("tabs"), QVariantList{}},
        {QStringLiteral("empty"), QVariantMap{}},
        {QStringLiteral("selectedTabIndex"), QVariant::fromValue<qint64>(9223372036854775807LL)},
        {QStringLiteral("ratio"), 0.1},
        {QStringLiteral("negative"), -42},
        {QStringLiteral("stamp"), QDateTime(QDate(2026, 12, 15), QTime(5, 31, 48), QTimeZone::utc())},
        {QStringLiteral("blob"), QByteArray("\x00\x01\xfe\xff binary and long enough to wrap over more than one line of base64 text", 86)},
        {QStringLiteral("lineEnds"), QStringLiteral("a\r\nb\rc\n")},
    };
}

} // namespace

TEST(PropertyList, ProjectLikeDictionaryRoundTripsAndIsWellFormed)
{
    const QVariantMap original = projectLikeDictionary();
    const Result<QByteArray> data = propertyListToXml(original);
    ASSERT_TRUE(data.ok()) << qPrintable(data.error().failureReason);

    const Result<QVariant> back = propertyListFromXml(data.value());
    ASSERT_TRUE(back.ok()) << qPrintable(back.error().failureReason);
    EXPECT_EQ(back.value().toMap(), original);
    EXPECT_EQ(back.value().toMap().value(QStringLiteral("version")).metaType().id(), QMetaType::LongLong);

    const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    if (xmllint.isEmpty())
        GTEST_SKIP() << "xmllint is not installed";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Demo.korvane"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data.value());
    file.close();
    QProcess lint;
    lint.start(xmllint, {QStringLiteral("--noout"), path});
    ASSERT_TRUE(lint.waitForFinished(30000));
    EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().constData();
}

TEST(PropertyList, WritesTheUsualLayout)
{
    const QVariantMap value{{QStringLiteral("b"), QVariantList{true, QStringLiteral("x")}},
                            {QStringLiteral("a"), QVariantMap{}},
                            {QStringLiteral("c"), QVariantList{}}};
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

TEST(PropertyList, ReadsScalarsOfEveryKind)
{
    struct Case {
        const char* body;
        QVariant expected;
    };
    const Case cases[] = {
        {"<integer> 17 </integer>", QVariant::fromValue<qint64>(17)},
        {"<integer>-9223372036854775808</integer>", QVariant::fromValue<qint64>(std::numeric_limits<qint64>::min())},
        {"<integer>18446744073709551615</integer>", QVariant::fromValue<quint64>(std::numeric_limits<quint64>::max())},
        {"<integer>0x1F</integer>", QVariant::fromValue<qint64>(31)},
        {"<real>2.5</real>", QVariant(2.5)},
        {"<real>-infinity</real>", QVariant(-std::numeric_limits<double>::infinity())},
        {"<string>a &lt;b&gt; &amp; &#233;</string>", QVariant(QStringLiteral("a <b> & é"))},
        {"<string/>", QVariant(QString())},
        {"<true/>", QVariant(true)},
        {"<false></false>", QVariant(false)},
        {"<data>AAEC\n  /w==</data>", QVariant(QByteArray("\x00\x01\x02\xff", 4))},
        {"<date>2001-01-01T00:00:00Z</date>", QVariant(QDateTime(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc()))},
        {"<!-- a comment --><array><string>x</string><!-- more --></array>", QVariant(QVariantList{QStringLiteral("x")})},
    };
    for (const Case& c : cases) {
        const QByteArray doc = QByteArray("<?xml version=\"1.0\"?><plist version=\"1.0\">") + c.body + "</plist>";
        const Result<QVariant> value = propertyListFromXml(doc);
        ASSERT_TRUE(value.ok()) << c.body << ": " << qPrintable(value.error().failureReason);
        EXPECT_EQ(value.value(), c.expected) << c.body;
    }
    const Result<QVariant> nan = propertyListFromXml("<plist><real>nan</real></plist>");
    ASSERT_TRUE(nan.ok());
    EXPECT_TRUE(std::isnan(nan.value().toDouble()));
}

TEST(PropertyList, RefusesMalformedInputWithItsPosition)
{
    struct Case {
        const char* what;
        QByteArray doc;
        qint64 line;
    };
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
        ASSERT_FALSE(value.ok()) << c.what;
        const Error& error = value.error();
        EXPECT_EQ(error.domain, PropertyListErrorDomain) << c.what;
        EXPECT_EQ(error.userInfo.value(QStringLiteral("line")).toLongLong(), c.line) << c.what << ": " << qPrintable(error.failureReason);
        EXPECT_GE(error.userInfo.value(QStringLiteral("column")).toLongLong(), 0) << c.what;
        EXPECT_TRUE(error.failureReason.contains(QStringLiteral("line %1, column").arg(c.line))) << qPrintable(error.failureReason);
    }
}

TEST(PropertyList, RefusesToWriteWhatCannotBeReadBack)
{
    struct Case {
        const char* what;
        QVariant value;
    };
    const Case cases[] = {
        {"no value", QVariant()},
        {"a control character", QVariant(QStringLiteral("bell\x07"))},
        {"an unpaired surrogate", QVariant(QString(QChar(0xD800)))},
        {"a nested unsupported type", QVariant(QVariantMap{{QStringLiteral("a"), QVariant::fromValue(QSize(1, 2))}})},
        {"a control character in a key", QVariant(QVariantMap{{QStringLiteral("a\x01"), 1}})},
    };
    for (const Case& c : cases) {
        const Result<QByteArray> data = propertyListToXml(c.value);
        ASSERT_FALSE(data.ok()) << c.what;
        EXPECT_EQ(data.error().domain, PropertyListErrorDomain) << c.what;
    }
}
