// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

// Lets a second `korvane` process hand its arguments to the one already running, over a
// local socket only the user can reach ($XDG_RUNTIME_DIR/korvane-<uid>.socket, else in a
// folder of the user's own, $TMPDIR/korvane-<uid>, mode 0700; never in a folder that other
// users can write to: with none, there is no channel and each process runs on its own).
//
//   platform::InstanceChannel channel;
//   if (platform::InstanceChannel::sendArguments(paths)) return 0; // the running one has them
//   channel.listen();
//   connect(&channel, &platform::InstanceChannel::argumentsReceived, ...);
//
// Each end checks the other's user id (the running process before reading anything, the
// second one before sending), the running process bounds what it reads and ignores messages
// that are not a well-formed list of texts. Send absolute paths: the
// running process has its own working folder.

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QSocketNotifier;

namespace platform {

class InstanceChannel : public QObject {
    Q_OBJECT
public:
    // Empty when no private folder can be had.
    static QString defaultSocketPath();
    // Largest message accepted, in bytes.
    static constexpr qint64 maximumMessageSize = 1 << 20;

    explicit InstanceChannel(const QString& socketPath = defaultSocketPath(), QObject* parent = nullptr);
    ~InstanceChannel() override;

    QString socketPath() const { return m_socketPath; }
    // Starts listening; a socket left behind by a process that is gone is replaced.
    // Fails when another process listens already.
    bool listen();
    bool isListening() const;

    // Hands `arguments` to the process listening at `socketPath`; false when none answers.
    static bool sendArguments(const QStringList& arguments, const QString& socketPath = defaultSocketPath(),
                              int timeoutMs = 5000);

Q_SIGNALS:
    void argumentsReceived(const QStringList& arguments);

private:
    // A connected sender, read as its bytes come.
    struct Connection;
    void close();
    void acceptConnections();
    void readFrom(Connection* connection);
    void drop(Connection* connection);

    QString m_socketPath;
    // The channel is the system's own local socket, not a network module's: the program would
    // map that library and its own (proxies, Kerberos) at every start for this one socket.
    int m_listener = -1;
    QSocketNotifier* m_listenerNotifier = nullptr;
    std::vector<std::unique_ptr<Connection>> m_connections;
};

} // namespace platform
