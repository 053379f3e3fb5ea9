// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// Reading the settings file: no content crashes the store; a file it cannot read is set aside
// whole and the store starts empty; one it reads can be written again.
#include "platform/SettingsStore.h"
#include "fuzz/FuzzSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    korvane::fuzz::setUp(korvane::fuzz::Application::Core);
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Korvane.plist"));
    for (const QString& left : QDir(dir.path()).entryList(QDir::Files))
        QFile::remove(dir.filePath(left));
    const QByteArray content = korvane::fuzz::bytes(data, size);
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            return 0;
    }
    platform::SettingsStore store(path);
    if (const auto failure = store.readFailure()) {
        KORVANE_FUZZ_EXPECT(store.userValues().isEmpty());
        QFile aside(failure->asidePath);
        KORVANE_FUZZ_EXPECT(aside.open(QIODevice::ReadOnly) && aside.readAll() == content);
        return 0;
    }
    store.setValue(QStringLiteral("KVFuzzed"), true);
    KORVANE_FUZZ_EXPECT(store.flush());
    return 0;
}
