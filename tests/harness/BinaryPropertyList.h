// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// Binary and text property lists as other programs and people write them, for tests of reading
// those formats.
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

// What the system's Python prints for `script` given `xml` on its input; empty when that fails.
inline QByteArray convertedPropertyList(const QByteArray& xml, const QString& script) {
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script});
    if (!python.waitForStarted(60000))
        return QByteArray();
    python.write(xml);
    python.closeWriteChannel();
    if (!python.waitForFinished(60000) || python.exitStatus() != QProcess::NormalExit ||
        python.exitCode() != 0)
        return QByteArray();
    return python.readAllStandardOutput();
}

// The binary form ("bplist00") of the XML property list `xml`; empty when that fails.
inline QByteArray binaryFormOfPropertyList(const QByteArray& xml) {
    return convertedPropertyList(
        xml, QStringLiteral("import plistlib, sys\n"
                            "value = plistlib.loads(sys.stdin.buffer.read())\n"
                            "sys.stdout.buffer.write(plistlib.dumps(value, fmt=plistlib.FMT_BINARY))\n"));
}

// The old text form of the XML property list `xml`, as written by hand: strings quoted where they
// must be, numbers and yes/no as text (the format has nothing else); empty when that fails.
inline QByteArray textFormOfPropertyList(const QByteArray& xml) {
    return convertedPropertyList(
        xml,
        QStringLiteral(
            "import plistlib, sys\n"
            "def form(v):\n"
            "    if isinstance(v, dict):\n"
            "        return '{ ' + ' '.join('%s = %s;' % (quoted(k), form(x)) for k, x in v.items()) + ' }'\n"
            "    if isinstance(v, list):\n"
            "        return '(' + ', '.join(form(x) for x in v) + ')'\n"
            "    if isinstance(v, bytes):\n"
            "        return '<' + v.hex() + '>'\n"
            "    if isinstance(v, bool):\n"
            "        return 'YES' if v else 'NO'\n"
            "    return quoted(str(v))\n"
            "def quoted(s):\n"
            "    if s and all(c.isascii() and (c.isalnum() or c in '_$/:.-') for c in s):\n"
            "        return s\n"
            "    return '\"' + s.replace('\\\\', '\\\\\\\\').replace('\"', '\\\\\"') + '\"'\n"
            "value = plistlib.loads(sys.stdin.buffer.read())\n"
            "sys.stdout.buffer.write(('// by hand\\n' + form(value) + '\\n').encode())\n"));
}
