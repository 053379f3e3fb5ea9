// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// korvane-detect-encoding FILE: prints the text encoding Korvane detects for FILE as
// "<number> <name>" ("4 utf-8"); "0 unknown" (exit status 2) when it cannot tell.
#include "model/encoding/KVFileEncodingDetector.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2) {
        std::fprintf(stderr, "usage: korvane-detect-encoding FILE\n");
        return 64;
    }
    const QString path = arguments.at(1);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "korvane-detect-encoding: %s: %s\n", qUtf8Printable(path),
                     qUtf8Printable(file.errorString()));
        return 1;
    }
    const QByteArray prefix = file.read(KVFileEncodingDetector::prefixLength + 1);
    const platform::StringEncoding encoding =
        KVFileEncodingDetector::instance().stringEncodingForDataFromPath(prefix, path);
    const QString name =
        encoding ? platform::ianaNameFromStringEncoding(encoding) : QStringLiteral("unknown");
    std::printf("%llu %s\n", static_cast<unsigned long long>(encoding), qUtf8Printable(name));
    return encoding ? 0 : 2;
}
