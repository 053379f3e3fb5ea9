// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "platform/SettingsStore.h"

#include <QStringList>
#include <QVariantMap>

// Puts the user's values of some settings back as they were (absent ones removed) when the
// test ends.
class SettingsKeysGuard {
public:
    explicit SettingsKeysGuard(const QStringList& keys) : m_keys(keys) {
        const auto& settings = platform::SettingsStore::instance();
        for (const QString& key : keys) {
            if (settings.contains(key))
                m_saved.insert(key, settings.value(key));
        }
    }
    ~SettingsKeysGuard() {
        auto& settings = platform::SettingsStore::instance();
        for (const QString& key : m_keys) {
            if (m_saved.contains(key))
                settings.setValue(key, m_saved.value(key));
            else
                settings.remove(key);
        }
    }
    SettingsKeysGuard(const SettingsKeysGuard&) = delete;
    SettingsKeysGuard& operator=(const SettingsKeysGuard&) = delete;

private:
    QStringList m_keys;
    QVariantMap m_saved;
};
