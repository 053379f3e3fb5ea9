// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "platform/InstanceChannel.h"

#include "platform/Assert.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QtEndian>

#include <optional>

#include <cerrno>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace platform {

namespace {

// Message: a 4-byte big-endian body length, then the body: the number of arguments, and each
// argument as its UTF-8 length and bytes (all numbers 4-byte big-endian).
void appendNumber(QByteArray& out, quint32 value) {
    char bytes[4];
    qToBigEndian<quint32>(value, bytes);
    out.append(bytes, 4);
}

QByteArray encode(const QStringList& arguments) {
    QByteArray body;
    appendNumber(body, static_cast<quint32>(arguments.size()));
    for (const QString& argument : arguments) {
        const QByteArray utf8 = argument.toUtf8();
        appendNumber(body, static_cast<quint32>(utf8.size()));
        body += utf8;
    }
    QByteArray message;
    appendNumber(message, static_cast<quint32>(body.size()));
    return message + body;
}

// Every count and length is checked against the bytes that are really there.
std::optional<QStringList> decode(const QByteArray& body) {
    qsizetype at = 0;
    const auto number = [&]() -> std::optional<quint32> {
        if (body.size() - at < 4)
            return std::nullopt;
        const quint32 value = qFromBigEndian<quint32>(body.constData() + at);
        at += 4;
        return value;
    };
    const std::optional<quint32> count = number();
    if (!count || *count > static_cast<quint32>(body.size() / 4))
        return std::nullopt;
    QStringList arguments;
    for (quint32 i = 0; i < *count; ++i) {
        const std::optional<quint32> length = number();
        if (!length || *length > static_cast<quint32>(body.size() - at))
            return std::nullopt;
        arguments.append(QString::fromUtf8(body.constData() + at, static_cast<qsizetype>(*length)));
        at += *length;
    }
    if (at != body.size())
        return std::nullopt;
    return arguments;
}

// Both ends ask the kernel who is at the other end: the server of its clients, the client of
// the server, so neither hands a path to, nor takes one from, another user.
bool peerIsThisUser(QLocalSocket* socket) {
    ucred credentials{};
    socklen_t length = sizeof credentials;
    const int fd = static_cast<int>(socket->socketDescriptor());
    if (fd < 0 || ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return false;
    return credentials.uid == ::getuid();
}

// A folder no other user can write to, nor replace: a real directory (not a link) owned by
// this user with no permission for group or others. Made with mode 0700 when it is missing.
bool isPrivateFolder(const QString& path, bool create) {
    const QByteArray name = QFile::encodeName(path);
    if (create && ::mkdir(name.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat info {};
    if (::lstat(name.constData(), &info) != 0)
        return false;
    return S_ISDIR(info.st_mode) && info.st_uid == ::getuid() && (info.st_mode & 077) == 0;
}

} // namespace

QString InstanceChannel::defaultSocketPath() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // Without a usable runtime folder, a folder of this user's own in the temporary folder;
    // never the shared temporary folder itself, where another user could listen first.
    if (folder.isEmpty() || !isPrivateFolder(folder, false)) {
        folder = QDir::tempPath() + QStringLiteral("/korvane-%1").arg(::getuid());
        if (!isPrivateFolder(folder, true)) {
            qCWarning(korvanePlatformLog,
                      "No private folder for the single-instance channel (%s is not this user's "
                      "alone); each Korvane process runs on its own",
                      qUtf8Printable(folder));
            return QString();
        }
    }
    return folder + QStringLiteral("/korvane-%1.socket").arg(::getuid());
}

InstanceChannel::InstanceChannel(const QString& socketPath, QObject* parent)
    : QObject(parent), m_socketPath(socketPath) {}

InstanceChannel::~InstanceChannel() {
    if (m_server)
        m_server->close();
}

bool InstanceChannel::isListening() const {
    return m_server && m_server->isListening();
}

bool InstanceChannel::listen() {
    if (isListening())
        return true;
    if (m_socketPath.isEmpty())
        return false;
    if (QFile::exists(m_socketPath)) {
        QLocalSocket probe;
        probe.connectToServer(m_socketPath);
        if (probe.waitForConnected(1000)) {
            probe.disconnectFromServer();
            return false; // someone listens already
        }
        QLocalServer::removeServer(m_socketPath);
    }
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_socketPath)) {
        qCWarning(korvanePlatformLog, "Could not listen at %s: %s", qUtf8Printable(m_socketPath),
                  qUtf8Printable(m_server->errorString()));
        delete m_server;
        m_server = nullptr;
        return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, &InstanceChannel::acceptConnection);
    return true;
}

void InstanceChannel::acceptConnection() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        if (!peerIsThisUser(socket)) {
            qCWarning(korvanePlatformLog, "%s", "Refused a connection from another user");
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        readFrom(socket);
    }
}

void InstanceChannel::readFrom(QLocalSocket* socket) {
    if (socket->bytesAvailable() < 4)
        return;
    QByteArray header = socket->peek(4);
    const quint32 size = qFromBigEndian<quint32>(header.constData());
    if (size > maximumMessageSize) {
        qCWarning(korvanePlatformLog, "%s", "Refused an oversized message from another Korvane process");
        socket->abort();
        return;
    }
    if (socket->bytesAvailable() < 4 + static_cast<qint64>(size))
        return;
    socket->read(4);
    const QByteArray body = socket->read(size);
    const std::optional<QStringList> arguments = decode(body);
    if (!arguments) {
        qCWarning(korvanePlatformLog, "%s", "Ignored a malformed message from another Korvane process");
        socket->abort();
        return;
    }
    socket->write("ok");
    socket->flush();
    Q_EMIT argumentsReceived(*arguments);
}

bool InstanceChannel::sendArguments(const QStringList& arguments, const QString& socketPath, int timeoutMs) {
    if (socketPath.isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    if (!peerIsThisUser(&socket)) {
        qCWarning(korvanePlatformLog, "%s",
                  "The process listening for Korvane belongs to another user; nothing was sent");
        socket.abort();
        return false;
    }
    socket.write(encode(arguments));
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    QByteArray reply;
    while (reply.size() < 2 && socket.waitForReadyRead(timeoutMs))
        reply += socket.readAll();
    socket.disconnectFromServer();
    return reply.startsWith("ok");
}

} // namespace platform
