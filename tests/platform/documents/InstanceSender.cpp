// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// Usage: korvane_instance_sender <socket path> <arguments...>
// Exits 0 when the process listening at the socket took the arguments.
#include "platform/InstanceChannel.h"

#include <QCoreApplication>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    if (arguments.isEmpty())
        return 2;
    const QString socket = arguments.takeFirst();
    return platform::InstanceChannel::sendArguments(arguments, socket) ? 0 : 1;
}
