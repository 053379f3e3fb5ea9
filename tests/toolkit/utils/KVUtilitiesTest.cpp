// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "toolkit/utils/KVUtilities.h"

#include "platform/Images.h"
#include "tests/harness/BinaryPropertyList.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <limits>

#include <sys/xattr.h>

namespace {

// Covers each kind of value the tests rely on: whole numbers of two C++ types, a fraction, true
// and false, nested maps and lists, text with characters that XML must escape, and text outside
// ASCII.
QVariantMap projectLikeDictionary() {
    return QVariantMap{
        {QStringLiteral("version"), 2},
        {QStringLiteral("sourceDirName"), QStringLiteral("src & <more>")},
        {QStringLiteral("breakpointsEnabled"), true},
        {QStringLiteral("selectedTabIndex"), qint64(1)},
        {QStringLiteral("breakpoints"),
         QVariantMap{{QStringLiteral("all"),
                      QVariantList{QVariantMap{{QStringLiteral("file"), QStringLiteral("main.py")},
                                               {QStringLiteral("lineNumber"), 12},
                                               {QStringLiteral("enabled"), false}}}}}},
        {QStringLiteral("tabs"),
         QVariantList{QVariantMap{{QStringLiteral("URLString"), QStringLiteral("main.py")},
                                  {QStringLiteral("title"), QStringLiteral("main.py ✓")}}}},
        {QStringLiteral("ratio"), 0.25},
    };
}

// False when the file cannot be opened or fewer bytes are taken than given. The file is closed on
// return, so another process can read it at once.
bool writeFile(const QString& path, const QByteArray& data) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

} // namespace

TEST(KVUtilitiesTest, PropertyListRoundTripIsWellFormedXml) {
    platform::Error error;
    const QByteArray data = KVPlistDataFromObject(projectLikeDictionary(), &error);
    ASSERT_FALSE(data.isEmpty()) << qPrintable(error.failureReason);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("project.korvane"));
    ASSERT_TRUE(writeFile(path, data));
    QProcess lint;
    // Needs the xmllint program on the machine. If it cannot be started, waitForFinished() returns
    // false and the test stops there. With --noout it prints only errors.
    lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), path});
    ASSERT_TRUE(lint.waitForFinished(10000));
    EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().constData();

    QVariant back = KVPlistObjectFromData(data, &error);
    ASSERT_TRUE(back.isValid());
    // A separate value that shares its data with `back` until one of them changes. The last check
    // of this test depends on that.
    const QVariantMap map = back.toMap();
    EXPECT_EQ(map.value(QStringLiteral("sourceDirName")).toString(), QStringLiteral("src & <more>"));
    // Read through toLongLong(), so the test does not depend on which integer type the reader
    // chooses.
    EXPECT_EQ(map.value(QStringLiteral("version")).toLongLong(), 2);
    EXPECT_TRUE(map.value(QStringLiteral("breakpointsEnabled")).toBool());
    EXPECT_EQ(map.value(QStringLiteral("ratio")).toDouble(), 0.25);
    const QVariantList all =
        map.value(QStringLiteral("breakpoints")).toMap().value(QStringLiteral("all")).toList();
    ASSERT_EQ(all.size(), 1);
    EXPECT_EQ(all.first().toMap().value(QStringLiteral("lineNumber")).toLongLong(), 12);
    EXPECT_EQ(
        map.value(QStringLiteral("tabs")).toList().first().toMap().value(QStringLiteral("title")).toString(),
        QStringLiteral("main.py ✓"));

    // What comes back is made of QVariantMap and QVariantList all the way down, so it can be
    // changed in place, through the variants themselves, and written again.
    ASSERT_EQ(back.typeId(), QMetaType::QVariantMap);
    auto* root = static_cast<QVariantMap*>(back.data());
    // operator[] gives a reference into the map itself, so the later append reaches `back`. Going
    // through toMap() would change only a copy. A missing key would insert an invalid variant,
    // which the type check then catches.
    QVariant& breakpoints = (*root)[QStringLiteral("breakpoints")];
    ASSERT_EQ(breakpoints.typeId(), QMetaType::QVariantMap);
    QVariant& allBreakpoints = (*static_cast<QVariantMap*>(breakpoints.data()))[QStringLiteral("all")];
    ASSERT_EQ(allBreakpoints.typeId(), QMetaType::QVariantList);
    static_cast<QVariantList*>(allBreakpoints.data())
        ->append(QVariantMap{{QStringLiteral("file"), QStringLiteral("b.py")}});
    root->insert(QStringLiteral("extra"), 1);
    // If writing fails, the reader gets empty data and returns an invalid value, so one check
    // covers both steps.
    const QVariant again = KVPlistObjectFromData(KVPlistDataFromObject(back, &error), &error);
    ASSERT_TRUE(again.isValid()) << qPrintable(error.failureReason);
    // QVariant compares numbers by value, so the int 1 inserted above equals the integer read back
    // even if its type differs.
    EXPECT_EQ(again, back);
    // One breakpoint from the sample and the one appended.
    EXPECT_EQ(again.toMap()
                  .value(QStringLiteral("breakpoints"))
                  .toMap()
                  .value(QStringLiteral("all"))
                  .toList()
                  .size(),
              2);
    EXPECT_EQ(again.toMap().value(QStringLiteral("extra")).toLongLong(), 1);
    // The value first read is not touched by changes to the second.
    EXPECT_EQ(map.value(QStringLiteral("breakpoints")).toMap().value(QStringLiteral("all")).toList().size(),
              1);
}

TEST(KVUtilitiesTest, PropertyListsOfTheBinaryFormatReadToo) {
    platform::Error error;
    const QByteArray binary =
        binaryFormOfPropertyList(KVPlistDataFromObject(projectLikeDictionary(), &error));
    // Makes sure the helper really produced the binary form. Otherwise the XML reader could pass
    // this test by itself.
    ASSERT_TRUE(binary.startsWith("bplist00"));
    const QVariant value = KVPlistObjectFromData(binary, &error);
    ASSERT_TRUE(value.isValid()) << qPrintable(error.failureReason);
    // Both sides have been through the reader, so the comparison is between the two formats and
    // not with the types used in the sample.
    EXPECT_EQ(value.toMap(),
              KVPlistObjectFromData(KVPlistDataFromObject(projectLikeDictionary(), &error), &error).toMap());

    // A damaged binary list reports where.
    error = {};
    // A binary property list ends in a fixed trailer that says where its objects are. Cutting 3
    // bytes off the end damages it while the signature at the start stays intact.
    EXPECT_FALSE(KVPlistObjectFromData(binary.left(binary.size() - 3), &error).isValid());
    EXPECT_TRUE(error.userInfo.contains(QStringLiteral("offset")));
}

TEST(KVUtilitiesTest, MalformedPropertyListsAreRefusedWithTheirPosition) {
    // The good start shared by the first four cases, so that each fails because of its body. The
    // last case has no markup at all.
    const QByteArray header = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n";
    const QByteArray cases[] = {
        header + "<dict>\n\t<key>a</key>\n\t<string>x</dict>\n</plist>\n", // mismatched tag
        header + "<dict>\n\t<key>a</key>\n</dict>\n</plist>\n",            // key without value
        header + "<array><integer>12x</integer></array></plist>",          // not a number
        header + "<dict>",                                                 // truncated
        QByteArray("not xml at all"),
    };
    for (const QByteArray& data : cases) {
        // A new error for each case, so a position left from the case before cannot satisfy the
        // checks.
        platform::Error error;
        const QVariant object = KVPlistObjectFromData(data, &error);
        EXPECT_FALSE(object.isValid()) << data.constData();
        EXPECT_FALSE(error.failureReason.isEmpty()) << data.constData();
        // A missing entry converts to 0, so a value above 0 shows both that the position was
        // reported and that it counts from 1.
        EXPECT_GT(error.userInfo.value(QStringLiteral("line")).toInt(), 0) << data.constData();
        EXPECT_GT(error.userInfo.value(QStringLiteral("column")).toInt(), 0) << data.constData();
    }
    EXPECT_FALSE(KVPlistObjectFromData("<plist", nullptr).isValid()) << "no error slot is fine";
    platform::Error error;
    // A point has no property list type. The writer refuses the whole value with a null array and
    // gives the reason.
    EXPECT_TRUE(KVPlistDataFromObject(QVariant::fromValue(QPointF(1, 2)), &error).isNull());
    EXPECT_FALSE(error.failureReason.isEmpty());
}

TEST(KVUtilitiesTest, ExtendedAttributesReadAsText) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.py"));
    ASSERT_TRUE(writeFile(path, "print(1)\n"));
    const QByteArray file = QFile::encodeName(path);
    const QByteArray value = "utf-8;134217984";
    // Linux keeps attributes set by ordinary programs under the "user." prefix. The test writes
    // the full name here and reads it below without the prefix, which the function adds. Some file
    // systems have no such attributes, hence the skip.
    if (::setxattr(file.constData(), "user.com.apple.TextEncoding", value.constData(), value.size(), 0) != 0)
        GTEST_SKIP() << "the temporary folder's file system keeps no user attributes";

    platform::Error error;
    EXPECT_EQ(KVGetExtendedAttributeString(path, QStringLiteral("com.apple.TextEncoding"), &error),
              QStringLiteral("utf-8;134217984"));

    // Missing: none, with the error only when a slot is given.
    const QString missing = KVGetExtendedAttributeString(path, QStringLiteral("com.example.Missing"), &error);
    EXPECT_TRUE(missing.isNull());
    // The code stays 0 for a missing attribute. Callers have to look at the domain and the reason
    // to tell that something failed.
    EXPECT_EQ(error.code, 0);
    EXPECT_FALSE(error.domain.isEmpty());
    // Only the start is compared, because the text after the colon is left open.
    EXPECT_TRUE(
        error.failureReason.startsWith(QStringLiteral("Couldn't get extended attribute of %1: ").arg(path)))
        << qPrintable(error.failureReason);
    EXPECT_TRUE(KVGetExtendedAttributeString(path, QStringLiteral("com.example.Missing"), nullptr).isNull());

    // Three values that exist but cannot be returned as text: one too long, one empty and one with
    // bytes that never occur in UTF-8.
    const struct {
        const char* name;
        QByteArray bytes;
    } unreadable[] = {
        {"user.long", QByteArray(200, 'x')},
        {"user.empty", QByteArray()},
        {"user.notutf8", QByteArray("\xff\xfe\x41", 3)},
    };
    // These names already start with "user." and have to be used as they are. With a second prefix
    // the attribute would count as missing, and an error would be reported.
    for (const auto& c : unreadable) {
        ASSERT_EQ(::setxattr(file.constData(), c.name, c.bytes.constData(), c.bytes.size(), 0), 0);
        platform::Error none;
        EXPECT_TRUE(KVGetExtendedAttributeString(path, QString::fromLatin1(c.name), &none).isNull())
            << c.name;
        EXPECT_TRUE(none.failureReason.isEmpty()) << c.name << ": only a missing attribute is reported";
    }
    // Not there yet, so the value read further down can only come from the setter.
    EXPECT_TRUE(KVGetExtendedAttributeString(path, QStringLiteral("user.exactly"), nullptr).isNull());
    // 128 bytes are written and read back whole, while the 200 bytes above were refused, so the
    // longest accepted value is at least 128 and below 200.
    ASSERT_TRUE(KVSetExtendedAttributeString(path, QStringLiteral("exactly"), QString(128, QLatin1Char('y')),
                                             nullptr));
    EXPECT_EQ(KVGetExtendedAttributeString(path, QStringLiteral("exactly"), nullptr),
              QString(128, QLatin1Char('y')));

    // Setting an attribute does not create the file, so a path with nothing at it fails.
    EXPECT_FALSE(KVSetExtendedAttributeString(dir.filePath(QStringLiteral("gone.py")), QStringLiteral("x"),
                                              QStringLiteral("v"), &error));
    EXPECT_FALSE(error.failureReason.isEmpty());
}

TEST(KVUtilitiesTest, URLWithTitleGoesOnTheClipboardInThreeForms) {
    // The function returns a bare pointer that the caller has to delete, so it goes straight into
    // a unique_ptr.
    std::unique_ptr<QMimeData> mime(KVNewURLWithTitleMimeData(QStringLiteral("https://docs.python.org/3/"),
                                                              QStringLiteral("Python docs"), false));
    EXPECT_EQ(mime->text(), QStringLiteral("https://docs.python.org/3/"));
    ASSERT_EQ(mime->urls().size(), 1);
    EXPECT_EQ(mime->urls().first(), QUrl(QStringLiteral("https://docs.python.org/3/")));
    // The custom form is two parallel lists, first the URLs and then the titles, not a list of
    // pairs. Entry 0 of one belongs to entry 0 of the other.
    const QVariant form = KVPlistObjectFromData(mime->data(KVWebURLsWithTitlesPboardType), nullptr);
    EXPECT_EQ(form.toList(), (QVariantList{QVariantList{QStringLiteral("https://docs.python.org/3/")},
                                           QVariantList{QStringLiteral("Python docs")}}));

    // With the last argument true, the plain text and URL forms are left out and only the custom
    // one remains.
    std::unique_ptr<QMimeData> webOnly(
        KVNewURLWithTitleMimeData(QStringLiteral("a"), QStringLiteral("b"), true));
    EXPECT_EQ(webOnly->formats(), QStringList{KVWebURLsWithTitlesPboardType});

    KVWriteURLWithTitleToPasteboard(QStringLiteral("https://example.org/"), QStringLiteral("Example"));
    // The clipboard owns this object, so it is only looked at here and not deleted.
    const QMimeData* onClipboard = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(onClipboard, nullptr);
    EXPECT_EQ(onClipboard->text(), QStringLiteral("https://example.org/"));
}

TEST(KVUtilitiesTest, FileIconsAndTheirDarkenedCache) {
    // Null when the image cannot be loaded. The checks that compare pixels are then left out, and
    // the ones on cache keys still run.
    const QPixmap pyDoc = platform::imageNamed(QStringLiteral("PyDoc"));
    const QIcon pyIcon = KVIconForFilePath(QStringLiteral("/tmp/x/a.py"));
    if (!pyDoc.isNull()) {
        // Both images are brought to one format first, since QImage can call equal pictures
        // different when their formats differ.
        EXPECT_EQ(pyIcon.pixmap(pyDoc.size()).toImage().convertToFormat(QImage::Format_ARGB32),
                  pyDoc.toImage().convertToFormat(QImage::Format_ARGB32));
    }
    const QIcon upper = KVIconForFilePath(QStringLiteral("/tmp/x/a.PY"));
    EXPECT_NE(upper.cacheKey(), pyIcon.cacheKey()) << "the extension is compared exactly";

    const QIcon first = KVDarkenedIconForFilePath(QStringLiteral("/tmp/one.txt"));
    const QIcon second = KVDarkenedIconForFilePath(QStringLiteral("/elsewhere/two.txt"));
    // Equal cache keys mean that both icons share the same data, not just that they look alike.
    // Folder and base name differ, so only the extension ".txt" can have led to the cached icon.
    EXPECT_EQ(first.cacheKey(), second.cacheKey()) << "one darkened icon per extension";

    if (!pyDoc.isNull()) {
        const QImage darkened =
            KVDarkenedIconForFilePath(QStringLiteral("b.py")).pixmap(pyDoc.size()).toImage();
        const QImage plain = pyDoc.toImage();
        // Find an opaque pixel of the original: it is darker in the copy; clear pixels stay clear.
        for (int y = 0; y < plain.height(); ++y) {
            for (int x = 0; x < plain.width(); ++x) {
                const QRgb p = plain.pixel(x, y);
                // Half-transparent pixels are passed over, and so are dark ones, which leave
                // little room to become darker.
                if (qAlpha(p) == 255 && qGray(p) > 100) {
                    EXPECT_LT(qGray(darkened.pixel(x, y)), qGray(p));
                    // Leaves the whole test at the first suitable pixel, so checks added after the
                    // loops would not be reached.
                    return;
                }
            }
        }
    }
}

TEST(KVUtilitiesTest, ColourSwatchShowsAWedgeOnlyForSeeThroughColours) {
    // Paints the swatch over white from 2 to 18 in both directions, leaving a margin of 2 around
    // it.
    const auto render = [](const QColor& colour) {
        QImage image(20, 20, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        KVDrawColorSwatch(painter, colour, Qt::black, QRectF(2, 2, 16, 16));
        return image;
    };
    const QImage opaque = render(QColor(255, 0, 0));
    // The swatch's diagonal runs where x + y = 20. The point (15, 14) sums to 29 and lies in the
    // lower right half, and (5, 5) sums to 10 and lies in the upper left. Without a wedge both
    // show the same red.
    EXPECT_EQ(opaque.pixel(15, 14), opaque.pixel(5, 5)) << "no wedge";
    const QImage half = render(QColor(255, 0, 0, 128));
    EXPECT_LT(qGray(half.pixel(15, 14)), qGray(half.pixel(5, 5))) << "the wedge darkens the lower right half";
}

TEST(KVUtilitiesTest, BreakpointArrowFillsItsOutline) {
    QImage image(40, 20, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // Both ends of the gradient are the same blue, so the inside has one exact colour to compare
    // with, wherever the pixel lies.
    KVDrawBreakpointArrow(painter, ZRGradient(Qt::blue, Qt::blue), Qt::black, std::nullopt, 0, 0,
                          QRectF(0, 0, 40, 20), 3, 0, 3, 0);
    // Painting has to be finished before the pixels are read.
    painter.end();
    EXPECT_EQ(image.pixel(20, 10), QColor(Qt::blue).rgb());
    EXPECT_EQ(image.pixel(20, 1), QColor(Qt::white).rgb()) << "above the top inset";
    // The arrow narrows to its point at the right edge, so in the last column a pixel as high as y
    // = 4 is outside it.
    EXPECT_EQ(image.pixel(39, 4), QColor(Qt::white).rgb()) << "outside the point";
}

TEST(KVUtilitiesTest, RectangleHelpers) {
    // Every float converts to double exactly, so the comparison needs no tolerance.
    constexpr double maxFloat = std::numeric_limits<float>::max();
    EXPECT_TRUE(KVSizeIsMaxFloat(maxFloat, maxFloat));
    EXPECT_FALSE(KVSizeIsMaxFloat(maxFloat, 1));
    EXPECT_TRUE(KVRectIsZero(QRectF()));
    // The origin counts too: a rectangle without size is not zero if it lies elsewhere.
    EXPECT_FALSE(KVRectIsZero(QRectF(1, 0, 0, 0)));
    EXPECT_TRUE(KVSizeIsAtLeastSize(3, 4, 3, 4));
    // Width and height are compared separately. The equal width does not make up for 4 being less
    // than 5.
    EXPECT_FALSE(KVSizeIsAtLeastSize(3, 4, 3, 5));
    // Each side moves outwards, so the origin becomes 10 − 2 and 10 − 3, and the size grows by
    // twice the amounts to 20 + 4 and 20 + 6.
    EXPECT_EQ(KVRectOutset(QRectF(10, 10, 20, 20), 2, 3), QRectF(8, 7, 24, 26));

    const QRectF a(0, 0, 10, 10), b(20, 5, 5, 10);
    EXPECT_EQ(KVRectUnionIgnoringZero(QRectF(), QRectF()), QRectF());
    // Counted as a point at the origin, the zero rectangle would stretch the result to (0, 0, 25,
    // 15).
    EXPECT_EQ(KVRectUnionIgnoringZero(QRectF(), b), b);
    EXPECT_EQ(KVRectUnionIgnoringZero(a, QRectF()), a);
    // The right edge is the larger of 10 and 20 + 5, the bottom the larger of 10 and 5 + 10.
    EXPECT_EQ(KVRectUnionIgnoringZero(a, b), QRectF(0, 0, 25, 15));

    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Flooring goes down and not towards zero, so −1.2 becomes −2. The width 0.5 floors to 0 and
    // is raised to 1, and 3.9 becomes 3.
    EXPECT_EQ(KVRectFloorMinOne(QRectF(1.7, -1.2, 0.5, 3.9)), QRectF(1, -2, 1, 3));
    // Sizes that are not finite become the minimum, so they cannot spread into later arithmetic.
    EXPECT_EQ(KVRectFloorMinOne(QRectF(0, 0, inf, nan)), QRectF(0, 0, 1, 1));
    // The same rule with a minimum of 0, which also catches negative sizes such as −4.
    EXPECT_EQ(KVRectFloorMinZero(QRectF(1.7, 2.2, -4, nan)), QRectF(1, 2, 0, 0));
    EXPECT_EQ(KVRectFloorOrigin(QRectF(1.7, 2.2, 3.5, 4.5)), QRectF(1, 2, 3.5, 4.5));
    // The origin is floored and 0.5 is added, so 1.7 becomes 1.5 and 2.2 becomes 2.5. The size is
    // kept.
    EXPECT_EQ(KVRectFloorOriginToPixelCenter(QRectF(1.7, 2.2, 3, 4)), QRectF(1.5, 2.5, 3, 4));
    EXPECT_EQ(KVRectRoundOrigin(QRectF(1.5, -2.5, 3, 4)), QRectF(2, -3, 3, 4)) << "halves away from zero";
    // Rounded first and then moved by 0.5: 1.4 goes to 1 and 1.5, 2.6 goes to 3 and 3.5.
    EXPECT_EQ(KVRectRoundOriginToPixelCenter(QRectF(1.4, 2.6, 3, 4)), QRectF(1.5, 3.5, 3, 4));

    // Spans x from 10 to 40 and y from 20 to 60, with its middle at (25, 40). Width and height
    // differ, so a helper that mixes up the axes fails.
    const QRectF r(10, 20, 30, 40);
    EXPECT_EQ(KVRectCenter(r), QPointF(25, 40));
    EXPECT_EQ(KVRectMinXMinY(r), QPointF(10, 20));
    EXPECT_EQ(KVRectMidXMinY(r), QPointF(25, 20));
    EXPECT_EQ(KVRectMaxXMinY(r), QPointF(40, 20));
    EXPECT_EQ(KVRectMinXMidY(r), QPointF(10, 40));
    EXPECT_EQ(KVRectMaxXMidY(r), QPointF(40, 40));
    EXPECT_EQ(KVRectMinXMaxY(r), QPointF(10, 60));
    EXPECT_EQ(KVRectMidXMaxY(r), QPointF(25, 60));
    EXPECT_EQ(KVRectMaxXMaxY(r), QPointF(40, 60));
}
