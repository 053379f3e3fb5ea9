// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "platform/PropertyList.h"

#include <QStringEncoder>

#include <gtest/gtest.h>

using namespace platform;

// Checks the hand-written text form of property lists from both sides: what it must read and what
// it must refuse. Input goes either to propertyListFromText, which takes text alone, or to
// propertyListFromData, which first tells text from XML and handles byte-order marks. Both return
// a Result, so the tests check ok() before comparing the QVariant or examining the error. The
// later tests run tables of cases in a loop, with a label or the input itself streamed into the
// assertions to identify a failing row.
TEST(PropertyListText, ReadsAProjectFileWrittenByHand) {
    // The literals join into one byte array, so the \n closing the first line matters: without it
    // the // comment would swallow the dictionary. Bare paths such as /usr/bin/python3 start with
    // the same character as a comment, so a slash opens a comment only when another slash or a
    // star follows it. The list in tabs also ends with a comma before its bracket.
    const QByteArray text =
        "// Hello, as someone typed it\n"
        "{\n"
        "    version = 2;\n"
        "    breakpointsEnabled = 0;\n"
        "    sourceDirName = source;   /* bare word */\n"
        "    selectedTargetName = \"Default\";\n"
        "    \"quoted key\" = 'single \"quotes\"';\n"
        "    breakpoints = { all = (); };\n"
        "    tabs = (\n"
        "        { URLString = main.py; title = \"main.py\"; type = KVTabModelTypeSourceCodeFile; },\n"
        "    );\n"
        "    targets = ({ name = Default; scheme = { runAction = {\n"
        "        commandString = \"$(PROJECT_SOURCE_DIR)/main.py\";\n"
        "        pythonExePath = /usr/bin/python3;\n"
        "        environmentVariables = ({ name = PATH; value = /usr/local/bin:/usr/bin:/bin; });\n"
        "    }; }; });\n"
        "    icon = <0001 fe FF>;\n"
        "    empty = <>;\n"
        "    \"\" = \"\";\n"
        "    name = \"Démo ✓ 𝄞\";\n"
        "}\n";
    // The $(PROJECT_SOURCE_DIR) part stays as written: reading a list does not expand variables.
    const QVariantMap runAction{
        {QStringLiteral("commandString"), QStringLiteral("$(PROJECT_SOURCE_DIR)/main.py")},
        {QStringLiteral("pythonExePath"), QStringLiteral("/usr/bin/python3")},
        {QStringLiteral("environmentVariables"),
         QVariantList{
             QVariantMap{{QStringLiteral("name"), QStringLiteral("PATH")},
                         {QStringLiteral("value"), QStringLiteral("/usr/local/bin:/usr/bin:/bin")}}}}};
    // Scalars in the text form have no number or boolean type, so version = 2 must come back as
    // the string "2". Angle brackets give bytes instead: <> is an empty QByteArray, while "" is an
    // empty string, valid even as a key. The icon needs its explicit length of 4, because its
    // first byte is zero and would otherwise end the array at once. QVariantMap sorts by key, so
    // the order of entries here does not matter.
    const QVariantMap expected{
        {QStringLiteral("version"), QStringLiteral("2")},
        {QStringLiteral("breakpointsEnabled"), QStringLiteral("0")},
        {QStringLiteral("sourceDirName"), QStringLiteral("source")},
        {QStringLiteral("selectedTargetName"), QStringLiteral("Default")},
        {QStringLiteral("quoted key"), QStringLiteral("single \"quotes\"")},
        {QStringLiteral("breakpoints"), QVariantMap{{QStringLiteral("all"), QVariantList{}}}},
        {QStringLiteral("tabs"),
         QVariantList{QVariantMap{{QStringLiteral("URLString"), QStringLiteral("main.py")},
                                  {QStringLiteral("title"), QStringLiteral("main.py")},
                                  {QStringLiteral("type"), QStringLiteral("KVTabModelTypeSourceCodeFile")}}}},
        {QStringLiteral("targets"),
         QVariantList{
             QVariantMap{{QStringLiteral("name"), QStringLiteral("Default")},
                         {QStringLiteral("scheme"), QVariantMap{{QStringLiteral("runAction"), runAction}}}}}},
        {QStringLiteral("icon"), QByteArray("\x00\x01\xfe\xff", 4)},
        {QStringLiteral("empty"), QByteArray()},
        {QString(), QString()},
        {QStringLiteral("name"), QStringLiteral("Démo ✓ 𝄞")},
    };
    // The second pass puts the UTF-8 byte-order mark in front, which must be skipped and not taken
    // for part of the first token.
    for (const QByteArray& data : {text, QByteArray("\xEF\xBB\xBF") + text}) {
        const Result<QVariant> value = propertyListFromData(data);
        // ASSERT leaves the test on failure, so value() below is reached only when there is a
        // value.
        ASSERT_TRUE(value.ok()) << qPrintable(value.error().failureReason);
        EXPECT_EQ(value.value(), QVariant(expected));
    }

    // UTF-16 with its byte-order mark reads the same.
    QStringEncoder encode(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    // The encoder returns a lazy proxy object; naming QByteArray as the type makes the conversion
    // happen here.
    const QByteArray utf16 = encode(QString::fromUtf8(text));
    const Result<QVariant> wide = propertyListFromData(utf16);
    ASSERT_TRUE(wide.ok()) << qPrintable(wide.error().failureReason);
    EXPECT_EQ(wide.value(), QVariant(expected));

    // What is read is written as XML and reads back as the same values.
    const Result<QByteArray> xml = propertyListToXml(wide.value());
    ASSERT_TRUE(xml.ok()) << qPrintable(xml.error().failureReason);
    EXPECT_TRUE(xml.value().startsWith("<?xml"));
    EXPECT_EQ(propertyListFromData(xml.value()).value(), QVariant(expected));
}

TEST(PropertyListText, ReadsTheEscapesOfQuotedStrings) {
    struct Case {
        const char* text;
        QString expected;
    };
    // Octal escapes give character codes: \101 is 65, "A", and \60 is 48, "0". Digit runs stop at
    // their limit or at the first character that does not fit, so \1012 is "A" then "2", and \Ue9!
    // is "é" then "!". Two \U escapes that form a surrogate pair make one character. A backslash
    // before a line break keeps the break, and an unknown escape such as \q yields the letter
    // itself.
    const Case cases[] = {
        {R"("\a\b\f\n\r\t\v")", QStringLiteral("\a\b\f\n\r\t\v")},
        {R"("\"\'\\")", QStringLiteral("\"'\\")},
        {R"('it\'s')", QStringLiteral("it's")},
        {R"("\101\60x\0")", QString(QStringLiteral("A0x")) + QChar(0)},
        {R"("\1012")", QStringLiteral("A2")}, // three octal digits at most
        {R"("\U00e9\u00E9\Ue9!")", QStringLiteral("ééé!")},
        {R"("\UD834\UDD1E")", QStringLiteral("𝄞")},
        {R"("\U00411")", QStringLiteral("A1")}, // four hexadecimal digits at most
        {"\"a\\\nb\"", QStringLiteral("a\nb")},
        {R"("\q\?")", QStringLiteral("q?")},
        {"\"line\nbreak and\ttab\"", QStringLiteral("line\nbreak and\ttab")},
        {"'//not a comment /* nor this */'", QStringLiteral("//not a comment /* nor this */")},
        {"a.b-c_d$e:f/g", QStringLiteral("a.b-c_d$e:f/g")},
        {"/* a */ x // b", QStringLiteral("x")},
    };
    for (const Case& c : cases) {
        const Result<QVariant> value = propertyListFromText(c.text);
        ASSERT_TRUE(value.ok()) << c.text << ": " << qPrintable(value.error().failureReason);
        EXPECT_EQ(value.value(), QVariant(c.expected)) << c.text;
    }
    // Arrays may end with a comma; an empty dictionary and array read as such.
    EXPECT_EQ(propertyListFromText("(a, (b,), {},)").value(),
              QVariant(QVariantList{QStringLiteral("a"), QVariantList{QStringLiteral("b")}, QVariantMap{}}));
}

TEST(PropertyListText, RefusesMalformedTextWithItsPosition) {
    struct Case {
        const char* what;
        QByteArray text;
        // Lines and columns count from 1.
        qint64 line;
        qint64 column;
    };
    // The position depends on the kind of error. Something left unclosed is reported where it
    // opened, so "{ a = b" gives column 1 and not the end of the text. A missing or unexpected
    // token is reported at the token found instead: in "{ a = b }" that is the brace at column 9.
    // A bad octal escape points at its backslash, but unpaired surrogates point at the opening
    // quote of their string.
    const Case cases[] = {
        {"empty", "", 1, 1},
        {"only a comment", "  // nothing\n", 2, 1},
        {"unclosed string", "{\n  name = \"Hello;\n}\n", 2, 10},
        {"unclosed dictionary", "\n  { a = b;\n", 2, 3},
        {"dictionary cut after a value", "{ a = b", 1, 1},
        {"missing semicolon", "{ a = b\n  c = d; }", 2, 3},
        {"missing semicolon before the brace", "{ a = b }", 1, 9},
        {"missing equals", "{ a b; }", 1, 5},
        {"dictionary as a key", "{ {} = b; }", 1, 3},
        {"value missing", "{ a = ; }", 1, 7},
        {"comma missing in an array", "(a b)", 1, 4},
        {"unclosed array", "(a,", 1, 1},
        {"odd number of hex digits", "<0a1>", 1, 5},
        {"not hex", "{ d = <0a zz>; }", 1, 11},
        {"unclosed data", "\n<0a", 2, 1},
        {"unclosed comment", "{ } /* no end", 1, 5},
        {"content after the value", "{ }\n{ }", 2, 1},
        {"two words", "just text", 1, 6},
        {"lone surrogate", "{\n a = \"x\\UD800\"; }", 2, 6},
        {"reversed surrogates", "\"\\UDD1E\\UD834\"", 1, 1},
        {"octal above 177", "\"\\200\"", 1, 2},
        {"\\U without digits", "\"\\Ux\"", 1, 2},
        {"ends inside an escape", "\"\\", 1, 2},
        {"invalid UTF-8", "{ a = \"\xC3\x28\"; }", 1, 8},
        {"UTF-8 of a surrogate", "\n\"\xED\xA0\x80\"", 2, 2},
        {"a stray character", "{ a = b; } ;", 1, 12},
        {"a character no bare string holds", "{ a = b+c; }", 1, 8},
        {"CR LF counts as one line", "{\r\n\r\n a = ; }", 3, 6},
    };
    for (const Case& c : cases) {
        const Result<QVariant> value = propertyListFromText(c.text);
        ASSERT_FALSE(value.ok()) << c.what;
        const Error& error = value.error();
        EXPECT_EQ(error.domain, PropertyListErrorDomain) << c.what;
        EXPECT_EQ(error.code, PropertyListReadCorruptError) << c.what;
        // toLongLong() gives 0 for an absent entry, and no case expects 0, so an error without its
        // position fails here too.
        EXPECT_EQ(error.userInfo.value(QStringLiteral("line")).toLongLong(), c.line)
            << c.what << ": " << qPrintable(error.failureReason);
        EXPECT_EQ(error.userInfo.value(QStringLiteral("column")).toLongLong(), c.column)
            << c.what << ": " << qPrintable(error.failureReason);
        // Only the prefix is compared, because the rest of the message differs from case to case.
        EXPECT_TRUE(error.failureReason.startsWith(
            QStringLiteral("The property list is malformed at line %1, column %2: ")
                .arg(c.line)
                .arg(c.column)))
            << qPrintable(error.failureReason);
    }
    // The message names the word where the ";" should be, as a reader of the file sees it.
    const Result<QVariant> missing =
        propertyListFromText("{\n    sourceDirName = source   /* no ; */\n    tabs = (); }");
    ASSERT_FALSE(missing.ok());
    // The semicolon inside the comment does not end the entry, so the reader goes on to "tabs",
    // after four spaces on the third line: column 5.
    EXPECT_EQ(
        missing.error().failureReason,
        QStringLiteral(
            "The property list is malformed at line 3, column 5: unexpected \"tabs\" after the value of "
            "\"sourceDirName\", where \";\" was expected."));
}

TEST(PropertyListText, DeepNestingIsRefused) {
    // The brackets balance, so depth is the only reason to refuse this text.
    const QByteArray deep = QByteArray(30000, '(') + QByteArray(30000, ')');
    const Result<QVariant> refused = propertyListFromText(deep);
    ASSERT_FALSE(refused.ok());
    EXPECT_TRUE(refused.error().failureReason.contains(QStringLiteral("nested more than 512 deep")))
        << qPrintable(refused.error().failureReason);
    // Exactly 512 levels are still accepted, which fixes the limit as inclusive.
    EXPECT_TRUE(propertyListFromText(QByteArray(512, '(') + QByteArray(512, ')')).ok());
    QByteArray dictionaries;
    // These 513 dictionaries are never closed. The depth message must still win, so the limit has
    // to be checked on the way in, before the reader meets the end of the text.
    for (int i = 0; i < 513; ++i)
        dictionaries += "{a=";
    const Result<QVariant> deepDictionaries = propertyListFromText(dictionaries);
    ASSERT_FALSE(deepDictionaries.ok());
    EXPECT_TRUE(deepDictionaries.error().failureReason.contains(QStringLiteral("nested more than 512 deep")));
}

TEST(PropertyListText, AnyFormatIsToldApartByItsFirstCharacters) {
    struct Case {
        const char* what;
        QByteArray data;
        QVariant expected;
        const char* reasonPart; // when given, the data is refused for this reason
    };
    // A leading "<" may open either data or XML. One more character is not enough to decide: the
    // "d" of <dict/> is also a hex digit, yet that input must be treated as XML and refused for
    // its root element. The unclosed <4869 must stay text and get the text reader's message. In
    // the data case, 48 and 69 are the bytes of "Hi". XML keeps types, so <true/> gives a bool
    // where text gives strings.
    const Case cases[] = {
        {"text dictionary", "{ version = 2; }",
         QVariant(QVariantMap{{QStringLiteral("version"), QStringLiteral("2")}}), nullptr},
        {"text data", "  <48 69>", QVariant(QByteArray("Hi")), nullptr},
        {"text data that is not closed", "<4869", QVariant(), "the data that begins here is not closed"},
        {"text with a leading comment", "/* c */ (x)", QVariant(QVariantList{QStringLiteral("x")}), nullptr},
        {"XML", "<?xml version=\"1.0\"?><plist><true/></plist>", QVariant(true), nullptr},
        {"XML after white space", "\n  <plist version=\"1.0\"><string>a</string></plist>",
         QVariant(QStringLiteral("a")), nullptr},
        {"XML comment first", "<!-- c --><plist><false/></plist>", QVariant(false), nullptr},
        {"XML with another root", "<dict/>", QVariant(), "the document element is <dict>"},
    };
    for (const Case& c : cases) {
        const Result<QVariant> value = propertyListFromData(c.data);
        // A row with a reason expects refusal, and its expected value is then not looked at.
        if (c.reasonPart) {
            ASSERT_FALSE(value.ok()) << c.what;
            EXPECT_TRUE(value.error().failureReason.contains(QString::fromUtf8(c.reasonPart)))
                << c.what << ": " << qPrintable(value.error().failureReason);
        } else {
            ASSERT_TRUE(value.ok()) << c.what << ": " << qPrintable(value.error().failureReason);
            EXPECT_EQ(value.value(), c.expected) << c.what;
        }
    }
}
