// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "platform/ExtendedAttributes.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <sys/xattr.h>

using namespace platform;

namespace {

// A file with user attributes, or none when the file system refuses them.
QString makeFile(const QTemporaryDir& dir, const char* name) {
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("print('hi')\n");
    file.close();
    return path;
}

bool supportsUserAttributes(const QString& path) {
    const QByteArray file = QFile::encodeName(path);
    // Tries a real write, since support depends on the file system that holds the temporary
    // folder. The tests skip when it is refused. The flags value 0 means create or replace.
    if (::setxattr(file.constData(), "user.korvane.probe", "1", 1, 0) != 0)
        return false;
    ::removexattr(file.constData(), "user.korvane.probe");
    return true;
}

} // namespace

TEST(ExtendedAttributes, PlatformNamesLiveInTheUserNamespace) {
    // Linux wants a namespace in front of each attribute name. A plain name gets "user." added,
    // while one that already starts with user. or security. is left as it is.
    EXPECT_EQ(linuxAttributeName(QStringLiteral("com.apple.TextEncoding")),
              QByteArray("user.com.apple.TextEncoding"));
    EXPECT_EQ(linuxAttributeName(QStringLiteral("user.x")), QByteArray("user.x"));
    EXPECT_EQ(linuxAttributeName(QStringLiteral("security.selinux")), QByteArray("security.selinux"));
}

TEST(ExtendedAttributes, ReadsWhatSetxattrWrote) {
    QTemporaryDir dir;
    const QString path = makeFile(dir, "main.py");
    if (!supportsUserAttributes(path))
        GTEST_SKIP() << "no user attributes on this file system";
    const QByteArray value = "utf-8;134217984";
    // Written with the system call itself, so the reader is checked against the system and not
    // against this library's own writer. The size leaves out the terminating null.
    ASSERT_EQ(::setxattr(QFile::encodeName(path).constData(), "user.com.apple.TextEncoding",
                         value.constData(), static_cast<size_t>(value.size()), 0),
              0);
    // The last argument is the largest value accepted, in bytes; this one has 15.
    const Result<QByteArray> read = readExtendedAttribute(path, TextEncodingAttributeName, 128);
    ASSERT_TRUE(read.ok()) << qPrintable(read.error().failureReason);
    EXPECT_EQ(read.value(), value);

    // Replaces the longer value from above, and the exact comparison below shows that none of its
    // tail remains.
    ASSERT_TRUE(writeExtendedAttribute(path, TextEncodingAttributeName, "iso-8859-1;513").ok());
    EXPECT_EQ(readExtendedAttribute(path, TextEncodingAttributeName).value(), QByteArray("iso-8859-1;513"));
    ASSERT_TRUE(removeExtendedAttribute(path, TextEncodingAttributeName).ok());
    EXPECT_FALSE(readExtendedAttribute(path, TextEncodingAttributeName).ok());
}

TEST(ExtendedAttributes, FailuresCarryTheSystemText) {
    QTemporaryDir dir;
    const QString path = makeFile(dir, "plain.py");
    if (!supportsUserAttributes(path))
        GTEST_SKIP() << "no user attributes on this file system";
    struct Case {
        const char* what;
        QString path;
        int expectedErrno;
    };
    // 200 bytes, more than the limit of 128 used further down.
    ASSERT_TRUE(writeExtendedAttribute(path, QStringLiteral("long"), QByteArray(200, 'x')).ok());
    // Both reads fail, but for different reasons: the first file exists without the attribute, the
    // second does not exist at all.
    const Case cases[] = {
        {"missing attribute", path, ENODATA},
        {"missing file", dir.filePath(QStringLiteral("gone.py")), ENOENT},
    };
    for (const Case& c : cases) {
        const Result<QByteArray> read = readExtendedAttribute(c.path, TextEncodingAttributeName, 128);
        ASSERT_FALSE(read.ok()) << c.what;
        EXPECT_EQ(read.error().code, c.expectedErrno) << c.what;
        EXPECT_EQ(read.error().failureReason, QString::fromLocal8Bit(std::strerror(c.expectedErrno)))
            << c.what;
        EXPECT_EQ(read.error().domain, QCoreApplication::applicationName()) << c.what;
        // Just ENODATA counts as a missing attribute. A missing file must stay an ordinary error,
        // so that callers can tell the two apart.
        EXPECT_EQ(isMissingAttributeError(read.error()), c.expectedErrno == ENODATA) << c.what;
    }
    // 200 bytes against a limit of 128 must fail with ERANGE instead of returning a shortened
    // value.
    const Result<QByteArray> tooLong = readExtendedAttribute(path, QStringLiteral("long"), 128);
    ASSERT_FALSE(tooLong.ok());
    EXPECT_EQ(tooLong.error().code, ERANGE);
    // For getxattr itself a size of 0 asks for the value's length and succeeds, so a limit of 0
    // needs its own check to end in ERANGE.
    EXPECT_EQ(readExtendedAttribute(path, QStringLiteral("long"), 0).error().code, ERANGE);
}

TEST(ExtendedAttributes, CopyCarriesTheAttributeOrNothing) {
    QTemporaryDir dir;
    const QString from = makeFile(dir, "from.py");
    const QString to = makeFile(dir, "to.py");
    const QString bare = makeFile(dir, "bare.py");
    if (!supportsUserAttributes(from))
        GTEST_SKIP() << "no user attributes on this file system";
    ASSERT_TRUE(writeExtendedAttribute(from, TextEncodingAttributeName, "macintosh;0").ok());
    ASSERT_TRUE(copyExtendedAttribute(from, to, TextEncodingAttributeName).ok());
    EXPECT_EQ(readExtendedAttribute(to, TextEncodingAttributeName).value(), QByteArray("macintosh;0"));
    // The source has no such attribute, which counts as success and creates nothing on the target.
    EXPECT_TRUE(copyExtendedAttribute(bare, to, QStringLiteral("other")).ok());
    EXPECT_FALSE(readExtendedAttribute(to, QStringLiteral("other")).ok());
}
