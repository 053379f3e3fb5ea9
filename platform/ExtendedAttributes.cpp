// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "platform/ExtendedAttributes.h"

#include "platform/StringEncodings.h"

#include <QCoreApplication>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <sys/xattr.h>

namespace platform {

namespace {

// Reads, writes, removes and copies extended attributes through the Linux xattr calls. The
// functions that take a platform name turn it into a Linux name first and report failures as an
// Error built from errno. The two quiet readers take the Linux name as it is and answer none for
// any failure, sparing the cost of building an error. Both kinds of reader treat the size limit as
// strict: a longer value fails and is never cut short.
Error errnoError(int code) {
    const QString domain = QCoreApplication::applicationName().isEmpty()
                               ? QStringLiteral("Korvane")
                               : QCoreApplication::applicationName();
    // The code is also stored under "errno" in userInfo, which isMissingAttributeError looks for
    // before it trusts the number.
    return Error{
        domain, code, QString::fromLocal8Bit(std::strerror(code)), {}, {{QStringLiteral("errno"), code}}};
}

} // namespace

QByteArray linuxAttributeName(const QString& name) {
    const QByteArray utf8 = name.toUtf8();
    // The dot is part of the match: "user.note" stays as it is, while "username" becomes
    // "user.username".
    for (const char* space : {"user.", "trusted.", "security.", "system."}) {
        if (utf8.startsWith(space))
            return utf8;
    }
    return "user." + utf8;
}

Result<QByteArray> readExtendedAttribute(const QString& path, const QString& name, qsizetype maxSize) {
    const QByteArray file = QFile::encodeName(path);
    const QByteArray attribute = linuxAttributeName(name);
    // A negative limit counts as zero. With a zero limit an empty value still succeeds, while a
    // five-byte one reports size 5 and fails with ERANGE below.
    QByteArray buffer(qMax<qsizetype>(maxSize, 0), '\0');
    const ssize_t size = ::getxattr(file.constData(), attribute.constData(), buffer.data(),
                                    static_cast<size_t>(buffer.size()));
    if (size < 0)
        return errnoError(errno);
    if (size > buffer.size()) // a zero-sized buffer makes getxattr report the size instead
        return errnoError(ERANGE);
    buffer.truncate(size);
    return buffer;
}

namespace {

// Reads into a small buffer on the stack unless more room is allowed; `get` is getxattr or
// fgetxattr bound to its file.
template <typename Get> std::optional<QByteArray> readAttributeQuietly(qsizetype maxSize, Get get) {
    char small[256];
    QByteArray large;
    char* buffer = small;
    const auto room = std::size_t(std::max<qsizetype>(maxSize, 0));
    // A limit of 256 stays on the stack and 257 goes to the heap. The call is given the limit, not
    // the buffer's size, so 120 bytes under a limit of 100 still fail.
    if (room > sizeof small) {
        large.resize(qsizetype(room));
        buffer = large.data();
    }
    const ssize_t size = get(buffer, room);
    if (size < 0 || std::size_t(size) > room)
        return std::nullopt;
    // Copies the bytes out, as the stack buffer ends with this call. An attribute that is present
    // but empty gives an empty array, distinct from none.
    return QByteArray(buffer, qsizetype(size));
}

} // namespace

std::optional<QByteArray> readExtendedAttributeOfOpenFile(int fd, const char* linuxName, qsizetype maxSize) {
    return readAttributeQuietly(
        maxSize, [&](char* buffer, std::size_t room) { return ::fgetxattr(fd, linuxName, buffer, room); });
}

std::optional<QByteArray> readExtendedAttributeIfPresent(const QString& path, const char* linuxName,
                                                         qsizetype maxSize) {
    const QByteArray file = QFile::encodeName(path);
    return readAttributeQuietly(maxSize, [&](char* buffer, std::size_t room) {
        return ::getxattr(file.constData(), linuxName, buffer, room);
    });
}

QString extendedAttributeText(QByteArrayView value) {
    // Empty and undecodable values both give a null text, so a caller who must tell them apart has
    // to look at the bytes.
    return value.isEmpty() ? QString() : decodeStrictUtf8(value).value_or(QString());
}

Result<void> writeExtendedAttribute(const QString& path, const QString& name, const QByteArray& value) {
    const QByteArray file = QFile::encodeName(path);
    const QByteArray attribute = linuxAttributeName(name);
    // Flags of zero let the call create the attribute or replace an existing value.
    if (::setxattr(file.constData(), attribute.constData(), value.constData(),
                   static_cast<size_t>(value.size()), 0) != 0)
        return errnoError(errno);
    return {};
}

Result<void> removeExtendedAttribute(const QString& path, const QString& name) {
    const QByteArray file = QFile::encodeName(path);
    const QByteArray attribute = linuxAttributeName(name);
    if (::removexattr(file.constData(), attribute.constData()) != 0)
        return errnoError(errno);
    return {};
}

Result<void> copyExtendedAttribute(const QString& from, const QString& to, const QString& name) {
    const Result<QByteArray> value = readExtendedAttribute(from, name);
    // A missing source attribute counts as success and nothing is written to the destination.
    // Other failures are passed on, including ERANGE for a value over the default 65536 bytes.
    if (!value.ok())
        return isMissingAttributeError(value.error()) ? Result<void>() : Result<void>(value.error());
    return writeExtendedAttribute(to, name, value.value());
}

bool isMissingAttributeError(const Error& error) {
    // ENODATA means "no such attribute" only as an errno value; the userInfo entry rules out
    // errors whose code merely has the same number.
    return error.userInfo.contains(QStringLiteral("errno")) && error.code == ENODATA;
}

} // namespace platform
