// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "platform/InstanceChannel.h"

#include "platform/Assert.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QtEndian>

#include <algorithm>
#include <optional>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/un.h>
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
bool peerIsThisUser(int fd) {
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (fd < 0 || ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return false;
    return credentials.uid == ::getuid();
}

// The address of the socket at `path`; false when the path is too long for one.
bool socketAddress(const QString& path, sockaddr_un* address) {
    const QByteArray name = QFile::encodeName(path);
    *address = sockaddr_un{};
    address->sun_family = AF_UNIX;
    if (name.isEmpty() || size_t(name.size()) >= sizeof address->sun_path)
        return false;
    std::memcpy(address->sun_path, name.constData(), size_t(name.size()));
    return true;
}

// Waits until `fd` is ready for `events`, `timeoutMs` after `clock` started at most; false on a
// timeout or error.
bool waitFor(int fd, short events, const QElapsedTimer& clock, int timeoutMs) {
    for (;;) {
        const int left = std::max<qint64>(0, timeoutMs - clock.elapsed());
        pollfd entry{fd, events, 0};
        const int ready = ::poll(&entry, 1, left);
        if (ready > 0)
            return (entry.revents & (events | POLLHUP)) != 0;
        if (ready == 0 || errno != EINTR)
            return false;
    }
}

// A socket connected to the listener at `path` within the time, or -1.
int connectTo(const QString& path, const QElapsedTimer& clock, int timeoutMs) {
    sockaddr_un address;
    if (!socketAddress(path, &address))
        return -1;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return -1;
    for (;;) {
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
            return fd;
        if (errno == EINTR)
            continue;
        // EAGAIN: the listener's queue is full; it may take this one in a moment.
        if (errno != EAGAIN || clock.elapsed() >= timeoutMs)
            break;
        ::poll(nullptr, 0, 10);
    }
    ::close(fd);
    return -1;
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

struct InstanceChannel::Connection {
    int fd = -1;
    QSocketNotifier* notifier = nullptr;
    QByteArray received;
};

InstanceChannel::InstanceChannel(const QString& socketPath, QObject* parent)
    : QObject(parent), m_socketPath(socketPath) {}

InstanceChannel::~InstanceChannel() {
    close();
}

void InstanceChannel::close() {
    while (!m_connections.empty())
        drop(m_connections.back().get());
    if (m_listener < 0)
        return;
    delete m_listenerNotifier;
    m_listenerNotifier = nullptr;
    ::close(m_listener);
    m_listener = -1;
    QFile::remove(m_socketPath);
}

bool InstanceChannel::isListening() const {
    return m_listener >= 0;
}

bool InstanceChannel::listen() {
    if (isListening())
        return true;
    sockaddr_un address;
    if (m_socketPath.isEmpty() || !socketAddress(m_socketPath, &address))
        return false;
    if (QFileInfo::exists(m_socketPath) || QFileInfo(m_socketPath).isSymLink()) {
        QElapsedTimer clock;
        clock.start();
        if (const int probe = connectTo(m_socketPath, clock, 1000); probe >= 0) {
            ::close(probe);
            return false; // someone listens already
        }
        QFile::remove(m_socketPath); // left behind by a process that is gone
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    const QByteArray name = QFile::encodeName(m_socketPath);
    // The socket is the user's alone; the folder it is in is already.
    if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::chmod(name.constData(), 0600) != 0 || ::listen(fd, SOMAXCONN) != 0) {
        const int error = errno;
        qCWarning(korvanePlatformLog, "Could not listen at %s: %s", qUtf8Printable(m_socketPath),
                  std::strerror(error));
        if (fd >= 0) {
            ::close(fd);
            if (error != EADDRINUSE)
                ::unlink(name.constData());
        }
        return false;
    }
    m_listener = fd;
    m_listenerNotifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_listenerNotifier, &QSocketNotifier::activated, this, &InstanceChannel::acceptConnections);
    return true;
}

void InstanceChannel::acceptConnections() {
    for (;;) {
        const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return; // none pending (or the listener failed: nothing to accept)
        }
        if (!peerIsThisUser(fd)) {
            qCWarning(korvanePlatformLog, "%s", "Refused a connection from another user");
            ::close(fd);
            continue;
        }
        auto connection = std::make_unique<Connection>();
        connection->fd = fd;
        connection->notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        Connection* const added = connection.get();
        connect(connection->notifier, &QSocketNotifier::activated, this, [this, added] { readFrom(added); });
        m_connections.push_back(std::move(connection));
        readFrom(added);
    }
}

void InstanceChannel::readFrom(Connection* connection) {
    // Never more than one message's bytes are read: a sender cannot make this process hold more.
    const auto wanted = [&]() -> qsizetype {
        if (connection->received.size() < 4)
            return 4 - connection->received.size();
        const quint32 size = qFromBigEndian<quint32>(connection->received.constData());
        return size > maximumMessageSize ? 0 : 4 + qsizetype(size) - connection->received.size();
    };
    for (;;) {
        if (connection->received.size() >= 4 &&
            qFromBigEndian<quint32>(connection->received.constData()) > maximumMessageSize) {
            qCWarning(korvanePlatformLog, "%s", "Refused an oversized message from another Korvane process");
            drop(connection);
            return;
        }
        const qsizetype missing = wanted();
        if (missing == 0)
            break;
        char buffer[16384];
        const ssize_t got =
            ::recv(connection->fd, buffer, size_t(std::min<qsizetype>(missing, sizeof buffer)), 0);
        if (got > 0) {
            connection->received.append(buffer, qsizetype(got));
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;       // the rest comes later
        drop(connection); // the sender left before its message was whole
        return;
    }
    const std::optional<QStringList> arguments = decode(connection->received.mid(4));
    if (!arguments) {
        qCWarning(korvanePlatformLog, "%s", "Ignored a malformed message from another Korvane process");
        drop(connection);
        return;
    }
    // Two bytes fit in any socket's buffer: the send does not wait.
    (void)::send(connection->fd, "ok", 2, MSG_NOSIGNAL);
    drop(connection);
    Q_EMIT argumentsReceived(*arguments);
}

void InstanceChannel::drop(Connection* connection) {
    const auto found = std::find_if(m_connections.begin(), m_connections.end(),
                                    [connection](const auto& owned) { return owned.get() == connection; });
    if (found == m_connections.end())
        return;
    // Its notifier may be the one whose signal runs now: it goes once that is over.
    connection->notifier->setEnabled(false);
    connection->notifier->deleteLater();
    ::close(connection->fd);
    m_connections.erase(found);
}

bool InstanceChannel::sendArguments(const QStringList& arguments, const QString& socketPath, int timeoutMs) {
    if (socketPath.isEmpty())
        return false;
    QElapsedTimer clock;
    clock.start();
    const int fd = connectTo(socketPath, clock, timeoutMs);
    if (fd < 0)
        return false;
    const auto finish = [fd](bool sent) {
        ::close(fd);
        return sent;
    };
    if (!peerIsThisUser(fd)) {
        qCWarning(korvanePlatformLog, "%s",
                  "The process listening for Korvane belongs to another user; nothing was sent");
        return finish(false);
    }
    const QByteArray message = encode(arguments);
    for (qsizetype at = 0; at < message.size();) {
        const ssize_t put = ::send(fd, message.constData() + at, size_t(message.size() - at), MSG_NOSIGNAL);
        if (put > 0) {
            at += put;
        } else if (put < 0 && errno == EINTR) {
            continue;
        } else if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!waitFor(fd, POLLOUT, clock, timeoutMs))
                return finish(false);
        } else {
            return finish(false);
        }
    }
    QByteArray reply;
    while (reply.size() < 2) {
        char buffer[2];
        const ssize_t got = ::recv(fd, buffer, size_t(2 - reply.size()), 0);
        if (got > 0)
            reply.append(buffer, qsizetype(got));
        else if (got < 0 && errno == EINTR)
            continue;
        else if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) &&
                 waitFor(fd, POLLIN, clock, timeoutMs))
            continue;
        else
            break;
    }
    return finish(reply == "ok");
}

} // namespace platform
