// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "model/encoding/KVChosenFileEncodings.h"

#include "platform/SettingsStore.h"

#include <QVariantList>
#include <QVariantMap>

namespace {

// Keeps a newest-first list of path and encoding-name pairs under one settings key. Nothing is
// cached here: a lookup scans the stored list, while remembering or forgetting a file filters its
// path out of the whole list and writes the result back.
const QString PathKey = QStringLiteral("path");
const QString EncodingKey = QStringLiteral("encoding");

// The choices, newest first, without the one for `path`.
QVariantList choicesWithout(const QString& path) {
    QVariantList kept;
    const QVariant all = platform::SettingsStore::instance().value(KVChosenFileEncodings::SettingsKey);
    for (const QVariant& entry : all.toList()) {
        if (entry.toMap().value(PathKey).toString() != path)
            kept.append(entry);
    }
    return kept;
}

} // namespace

namespace KVChosenFileEncodings {

const QString SettingsKey = QStringLiteral("KVChosenFileEncodings");

platform::StringEncoding encodingForPath(const QString& path) {
    for (const QVariant& entry : platform::SettingsStore::instance().value(SettingsKey).toList()) {
        const QVariantMap choice = entry.toMap();
        if (choice.value(PathKey).toString() == path)
            return platform::stringEncodingFromIANAName(choice.value(EncodingKey).toString());
    }
    return 0;
}

void remember(const QString& path, platform::StringEncoding encoding) {
    const QString name = platform::ianaNameFromStringEncoding(encoding);
    // Returning before the list is touched leaves an earlier choice for the path in place when the
    // new encoding has no IANA name.
    if (path.isEmpty() || name.isEmpty())
        return;
    QVariantList choices = choicesWithout(path);
    choices.prepend(QVariantMap{{PathKey, path}, {EncodingKey, name}});
    // With 200 other files kept, a new one makes 201 and the oldest goes; a file already kept only
    // moves to the front.
    while (choices.size() > MaximumCount)
        choices.removeLast();
    platform::SettingsStore::instance().setValue(SettingsKey, choices);
}

void forget(const QString& path) {
    const QVariantList all = platform::SettingsStore::instance().value(SettingsKey).toList();
    const QVariantList kept = choicesWithout(path);
    // Equal sizes mean no entry had this path, so the settings are not written.
    if (kept.size() == all.size())
        return;
    platform::SettingsStore::instance().setValue(SettingsKey, kept.isEmpty() ? QVariant() : QVariant(kept));
}

} // namespace KVChosenFileEncodings
