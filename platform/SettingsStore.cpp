// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "platform/SettingsStore.h"

#include "platform/AppPaths.h"
#include "platform/Assert.h"
#include "platform/FileReader.h"
#include "platform/FileWriter.h"
#include "platform/PropertyList.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QSet>
#include <QThread>

namespace platform {

namespace {
// The one owner of the shared store, reached by both instance() and exchangeInstance().
std::unique_ptr<SettingsStore>& sharedStore() {
    static std::unique_ptr<SettingsStore> store;
    return store;
}
} // namespace

// Created, and its file read, on the first call. References handed out earlier still mean the old
// store after exchangeInstance().
SettingsStore& SettingsStore::instance() {
    auto& store = sharedStore();
    if (!store)
        store = std::make_unique<SettingsStore>(defaultFilePath());
    return *store;
}

// Returns the previous store, which the caller now owns. Passing null makes the next instance()
// build a new one on the default path.
std::unique_ptr<SettingsStore> SettingsStore::exchangeInstance(std::unique_ptr<SettingsStore> store) {
    std::swap(sharedStore(), store);
    return store;
}

QString SettingsStore::defaultFilePath() {
    return configFolder() + QStringLiteral("/Korvane.plist");
}

SettingsStore::SettingsStore(const QString& filePath, QObject* parent)
    : QObject(parent), m_filePath(filePath) {
    // Single-shot: scheduleWrite() starts it again when there is something new to write.
    m_writeTimer.setSingleShot(true);
    m_writeTimer.setInterval(writeDelayMs);
    connect(&m_writeTimer, &QTimer::timeout, this, [this] { flush(); });
    if (QCoreApplication* app = QCoreApplication::instance()) {
        connect(app, &QCoreApplication::aboutToQuit, this, [this] { flush(); });
        // Also when the application object goes without an event loop having run (tests, tools).
        connect(app, &QObject::destroyed, this, [this] { flush(); });
    }
    // Last, and without signals: nothing can be connected to this object yet.
    load();
}

SettingsStore::~SettingsStore() {
    flush();
}

QString SettingsStore::filePath() const {
    QMutexLocker lock(&m_mutex);
    return m_filePath;
}

void SettingsStore::setFilePath(const QString& path) {
    // Pending changes go to the old path first, since load() replaces the user values and clears
    // m_dirty.
    flush();
    QVariantMap beforeUser;
    QVariantMap beforeDefaults;
    {
        QMutexLocker lock(&m_mutex);
        beforeUser = m_user;
        beforeDefaults = m_defaults;
        m_filePath = path;
    }
    load();
    emitChanges(beforeUser, beforeDefaults);
}

// Replaces the user values with those in the file; a missing file gives none. The file is read
// without the lock, and the results are then stored under a single lock, so other threads see them
// change together. Emits nothing: setFilePath() compares and signals afterwards.
void SettingsStore::load() {
    const QString path = filePath();
    QVariantMap values;
    std::optional<ReadFailure> failure;
    const QFileInfo info(path);
    // exists() follows links and is false for one whose target is gone. The second test sends such
    // a link to the reader instead of taking it for a missing file.
    if (info.exists() || info.isSymLink()) {
        QString reason;
        // Only a regular file: a FIFO or a device would block start-up or read without end.
        const Result<QByteArray> data = readRegularFile(path);
        if (!data.ok()) {
            reason = data.error().failureReason;
        } else {
            const Result<QVariant> plist = propertyListFromXml(data.value());
            if (plist.ok() && plist.value().metaType().id() == QMetaType::QVariantMap)
                values = plist.value().toMap();
            else
                reason = plist.ok() ? QStringLiteral("its top level is not a dictionary")
                                    : plist.error().failureReason;
        }
        if (!reason.isEmpty()) {
            // Keep the damaged file for the user to inspect; start from the defaults.
            const QString aside = path + QStringLiteral(".corrupt-") +
                                  QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
            const bool moved = QFile::rename(path, aside);
            qCWarning(korvanePlatformLog, "The settings file %s could not be read (%s); %s",
                      qUtf8Printable(path), qUtf8Printable(reason),
                      moved ? qUtf8Printable(QStringLiteral("it was set aside as ") + aside)
                            : "it could not be set aside and is left as it is");
            failure = ReadFailure{path, moved ? aside : QString(), reason};
        }
    }
    QMutexLocker lock(&m_mutex);
    m_user = values;
    m_dirty = false;
    m_readFailure = failure;
    // An unreadable file that could not be moved away must not be overwritten; flush() then
    // refuses to write.
    m_mayWrite = !failure || !failure->asidePath.isEmpty();
}

std::optional<SettingsStore::ReadFailure> SettingsStore::readFailure() const {
    QMutexLocker lock(&m_mutex);
    return m_readFailure;
}

// Merges into the defaults already registered: a key given again takes the new value, the others
// stay. Defaults are not written to the file. A key the user has set causes no signal, as its
// value in effect is unchanged.
void SettingsStore::registerDefaults(const QVariantMap& defaults) {
    QVariantMap beforeUser;
    QVariantMap beforeDefaults;
    {
        QMutexLocker lock(&m_mutex);
        beforeUser = m_user;
        beforeDefaults = m_defaults;
        for (auto it = defaults.begin(); it != defaults.end(); ++it)
            m_defaults.insert(it.key(), it.value());
    }
    emitChanges(beforeUser, beforeDefaults);
}

QVariantMap SettingsStore::registeredDefaults() const {
    QMutexLocker lock(&m_mutex);
    return m_defaults;
}

// The user's value wins over the registered default; with neither, the result is an invalid
// QVariant.
QVariant SettingsStore::value(const QString& key) const {
    QMutexLocker lock(&m_mutex);
    const auto it = m_user.constFind(key);
    if (it != m_user.constEnd())
        return *it;
    return m_defaults.value(key);
}

// Looks at the user's values only; a registered default does not count.
bool SettingsStore::contains(const QString& key) const {
    QMutexLocker lock(&m_mutex);
    return m_user.contains(key);
}

QVariantMap SettingsStore::userValues() const {
    QMutexLocker lock(&m_mutex);
    return m_user;
}

bool SettingsStore::boolValue(const QString& key) const {
    const QVariant v = value(key);
    // QVariant::toBool() takes every string but "", "0" and "false" as true, so "no" would switch
    // a setting on. Here only "yes", "true" and whole numbers other than 0 do, in any case and
    // with spaces around them.
    if (v.metaType().id() == QMetaType::QString) {
        const QString s = v.toString().trimmed().toLower();
        return s == QLatin1String("yes") || s == QLatin1String("true") || s.toLongLong() != 0;
    }
    return v.toBool();
}

qint64 SettingsStore::integerValue(const QString& key) const {
    const QVariant v = value(key);
    // Cut toward zero, where QVariant::toLongLong() would round: 2.7 gives 2, not 3.
    if (v.metaType().id() == QMetaType::Double)
        return static_cast<qint64>(v.toDouble());
    return v.toLongLong();
}

double SettingsStore::doubleValue(const QString& key) const {
    return value(key).toDouble();
}

// Strings and numbers only. A boolean, a date or a container gives an empty string rather than
// Qt's text for it.
QString SettingsStore::stringValue(const QString& key) const {
    const QVariant v = value(key);
    switch (v.metaType().id()) {
    case QMetaType::QString:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return v.toString();
    default:
        return QString();
    }
}

void SettingsStore::setValue(const QString& key, const QVariant& value) {
    // scheduleWrite() starts a QTimer, which has to happen on the thread the timer lives in. The
    // condition also holds when there is no application object.
    KORVANE_ASSERT(QCoreApplication::instance() == nullptr || thread() == QThread::currentThread(),
                   InternalInconsistency, QStringLiteral("settings changed off the main thread"), );
    if (!value.isValid()) {
        remove(key);
        return;
    }
    {
        QMutexLocker lock(&m_mutex);
        const auto it = m_user.constFind(key);
        // QVariant compares numbers across types, so 1 equals 1.0; the type is compared as well to
        // let a change from integer to real through. Only the user's value is looked at: one equal
        // to the default is still stored.
        if (it != m_user.constEnd() && *it == value && it->metaType() == value.metaType())
            return;
        m_user.insert(key, value);
        m_dirty = true;
    }
    scheduleWrite();
    // Signals go out after the lock is released, so that a slot can read the store.
    Q_EMIT valueChanged(key);
    Q_EMIT changed();
}

void SettingsStore::remove(const QString& key) {
    QVariant before;
    {
        QMutexLocker lock(&m_mutex);
        if (!m_user.contains(key))
            return;
        before = m_user.take(key);
        m_dirty = true;
    }
    scheduleWrite();
    // What now holds is the default, if there is one. Removing a user value equal to it leaves the
    // setting as it was, so only changed() is sent.
    const QVariant after = value(key);
    if (before != after || before.metaType() != after.metaType())
        Q_EMIT valueChanged(key);
    Q_EMIT changed();
}

// A running timer is not restarted, so a steady stream of changes cannot keep putting the write
// off.
void SettingsStore::scheduleWrite() {
    // The first change starts the timer; later ones join the same write.
    if (!m_writeTimer.isActive())
        m_writeTimer.start();
}

// Stays true after a failed write, until a later flush() succeeds.
bool SettingsStore::hasPendingWrite() const {
    QMutexLocker lock(&m_mutex);
    return m_dirty;
}

// Writes the user values if they have changed; true also when there was nothing to write. It works
// on a copy, so the lock is not held during conversion and disk access. After a failure the timer
// stays stopped, and the next change or call tries again.
bool SettingsStore::flush() {
    m_writeTimer.stop();
    QString path;
    QVariantMap values;
    {
        QMutexLocker lock(&m_mutex);
        if (!m_dirty)
            return true;
        if (!m_mayWrite) {
            qCWarning(korvanePlatformLog,
                      "The settings are not written: the unreadable file %s is still in the way",
                      qUtf8Printable(m_filePath));
            return false;
        }
        path = m_filePath;
        values = m_user;
    }
    const Result<QByteArray> data = propertyListToXml(values);
    if (!data.ok()) {
        qCWarning(korvanePlatformLog, "The settings could not be written: %s",
                  qUtf8Printable(data.error().failureReason));
        // The same error with the path added, so that whoever reads writeFailure() can name the
        // file.
        noteWriteFailure(Error{data.error().domain,
                               data.error().code,
                               data.error().failureReason,
                               {},
                               {{QStringLiteral("path"), path}}});
        return false;
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    // On any failure (a full disk) the old file stays as it was, and the settings stay to be written.
    const Result<void> written = writeFileAtomically(path, data.value());
    if (!written.ok()) {
        qCWarning(korvanePlatformLog, "The settings could not be written to %s: %s", qUtf8Printable(path),
                  qUtf8Printable(written.error().failureReason));
        noteWriteFailure(written.error());
        return false;
    }
    QMutexLocker lock(&m_mutex);
    // If a value changed while the file was being written, the file is already behind, and m_dirty
    // stays set for the next write.
    if (values == m_user)
        m_dirty = false;
    // Also lets the next failure send writeDidFail() again.
    m_writeFailure.reset();
    return true;
}

std::optional<Error> SettingsStore::writeFailure() const {
    QMutexLocker lock(&m_mutex);
    return m_writeFailure;
}

// Keeps the latest error but signals only the first since the last successful write, so a disk
// that stays full does not raise the signal at every attempt.
void SettingsStore::noteWriteFailure(const Error& error) {
    bool first = false;
    {
        QMutexLocker lock(&m_mutex);
        first = !m_writeFailure.has_value();
        m_writeFailure = error;
    }
    if (first)
        Q_EMIT writeDidFail();
}

// Compares the values in effect before and after, not the maps: with a user value of 5, a default
// going from 3 to 4 signals nothing. The caller takes the "before" copies ahead of its change.
void SettingsStore::emitChanges(const QVariantMap& beforeUser, const QVariantMap& beforeDefaults) {
    // Keys from all four maps, so that values which appeared or vanished are found as well; the
    // set drops repeats.
    QSet<QString> keys;
    for (auto it = beforeUser.begin(); it != beforeUser.end(); ++it)
        keys.insert(it.key());
    for (auto it = beforeDefaults.begin(); it != beforeDefaults.end(); ++it)
        keys.insert(it.key());
    QVariantMap afterUser;
    QVariantMap afterDefaults;
    {
        QMutexLocker lock(&m_mutex);
        afterUser = m_user;
        afterDefaults = m_defaults;
    }
    for (auto it = afterUser.begin(); it != afterUser.end(); ++it)
        keys.insert(it.key());
    for (auto it = afterDefaults.begin(); it != afterDefaults.end(); ++it)
        keys.insert(it.key());
    const auto effective = [](const QVariantMap& user, const QVariantMap& defaults, const QString& key) {
        const auto it = user.constFind(key);
        return it != user.constEnd() ? *it : defaults.value(key);
    };
    QStringList changedKeys;
    for (const QString& key : keys) {
        const QVariant before = effective(beforeUser, beforeDefaults, key);
        const QVariant after = effective(afterUser, afterDefaults, key);
        if (before != after || before.metaType() != after.metaType())
            changedKeys.append(key);
    }
    if (changedKeys.isEmpty())
        return;
    // A QSet has no fixed order; sorting makes the order of the signals repeatable.
    changedKeys.sort();
    for (const QString& key : changedKeys)
        Q_EMIT valueChanged(key);
    Q_EMIT changed();
}

} // namespace platform

// Its own meta-object code, so that a program that reads settings does not link every class
// of the platform library with it.
#include "moc_SettingsStore.cpp"
