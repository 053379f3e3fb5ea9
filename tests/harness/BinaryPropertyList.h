// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// Binary property lists as other programs write them, for tests of reading that format.
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

// The binary form ("bplist00") of the XML property list `xml`, written by the system's Python;
// empty when that fails.
inline QByteArray binaryFormOfPropertyList(const QByteArray& xml)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import plistlib, sys\n"
                                 "value = plistlib.loads(sys.stdin.buffer.read())\n"
                                 "sys.stdout.buffer.write(plistlib.dumps(value, fmt=plistlib.FMT_BINARY))\n")});
    if (!python.waitForStarted(60000))
        return QByteArray();
    python.write(xml);
    python.closeWriteChannel();
    if (!python.waitForFinished(60000) || python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0)
        return QByteArray();
    return python.readAllStandardOutput();
}
