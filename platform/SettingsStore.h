// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

// The user's settings: a registered-defaults layer under a user layer that is kept as an XML
// property list ($XDG_CONFIG_HOME/Korvane/Korvane.plist).
//
//   auto& settings = platform::SettingsStore::instance();
//   settings.registerDefaults({{"LXTabWidth", 4}});
//   int width = settings.integerValue("LXTabWidth");     // user value, else default, else 0
//   settings.setValue("LXTabWidth", 8);                   // written soon, atomically
//   bool stored = settings.contains("IDEHasRun");         // the user layer only
//   connect(&settings, &platform::SettingsStore::valueChanged, this, [](const QString& key) { ... });
//
// Writes are coalesced into one atomic replacement of the file shortly after the last change,
// and flushed at quit and on destruction. A file that cannot be read as a dictionary (damaged,
// nested too deeply, unreadable, not a regular file) is set aside (renamed with a
// ".corrupt-<time>" suffix) with a log line, the store starts empty, and readFailure() says
// so, for the application to tell the user. When it cannot even be set aside, the store
// never writes over it.
// Tests point the store at a file of their own with setFilePath() or replace the shared
// instance with exchangeInstance(). Reads are safe from any thread; changes belong to the
// main thread.

#include "platform/Error.h"

#include <QMutex>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariant>
#include <QVariantMap>

#include <memory>
#include <optional>

namespace platform {

class SettingsStore : public QObject {
    Q_OBJECT
public:
    // The shared store, made on first use at defaultFilePath().
    static SettingsStore& instance();
    // Puts `store` in place of the shared store and hands back the previous one (which may
    // be none when it was never made). Passing none makes the next instance() call anew.
    static std::unique_ptr<SettingsStore> exchangeInstance(std::unique_ptr<SettingsStore> store);
    // configFolder() + "/Korvane.plist".
    static QString defaultFilePath();

    explicit SettingsStore(const QString& filePath, QObject* parent = nullptr);
    ~SettingsStore() override;

    QString filePath() const;
    // Writes pending changes to the old file, then reads the user layer from `path`
    // (registered defaults stay). Emits valueChanged for every key whose value changed.
    void setFilePath(const QString& path);

    // Adds to the defaults layer (later registrations win key by key). Never written to disk.
    void registerDefaults(const QVariantMap& defaults);
    QVariantMap registeredDefaults() const;

    // The user's value, else the registered default, else an invalid QVariant.
    QVariant value(const QString& key) const;
    // True when the user layer holds the key; registered defaults do not count.
    bool contains(const QString& key) const;
    // The user layer alone.
    QVariantMap userValues() const;

    // Absent values read as false, 0, 0.0 and the empty string.
    bool boolValue(const QString& key) const;
    qint64 integerValue(const QString& key) const;
    double doubleValue(const QString& key) const;
    QString stringValue(const QString& key) const;

    // Stores `value` in the user layer; an invalid QVariant removes the key.
    void setValue(const QString& key, const QVariant& value);
    void remove(const QString& key);

    // Why the last read of the file failed; none when it was read or did not exist.
    struct ReadFailure {
        QString path;
        QString asidePath; // empty when the file could not be set aside
        QString reason;
    };
    std::optional<ReadFailure> readFailure() const;

    // Writes pending changes now. Fails when the file cannot be written (the values stay, and
    // the old file is as it was).
    bool flush();
    bool hasPendingWrite() const;
    // Why the last write failed (the file and the system's reason, as the error's "path" and
    // failure reason); none once a write succeeds.
    std::optional<Error> writeFailure() const;

    // Delay between a change and the write it causes, in milliseconds.
    static constexpr int writeDelayMs = 200;

Q_SIGNALS:
    // After every change of the value `key` reads as.
    void valueChanged(const QString& key);
    // Once after every change (one setValue, one registerDefaults, one setFilePath).
    void changed();
    // A write failed after writes that succeeded (or none): the first failure of a spell,
    // for the application to tell the user; writeFailure() says why. Later failures of the
    // same spell are not signalled.
    void writeDidFail();

private:
    void load();
    void scheduleWrite();
    void emitChanges(const QVariantMap& beforeUser, const QVariantMap& beforeDefaults);
    void noteWriteFailure(const Error& error);

    mutable QMutex m_mutex;
    QString m_filePath;
    QVariantMap m_user;
    QVariantMap m_defaults;
    bool m_dirty = false;
    std::optional<ReadFailure> m_readFailure;
    std::optional<Error> m_writeFailure;
    bool m_mayWrite = true; // false while a damaged file that could not be set aside is in the way
    QTimer m_writeTimer;
};

} // namespace platform
