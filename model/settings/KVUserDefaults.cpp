// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "model/settings/KVUserDefaults.h"

#include "model/support/KVPlistReader.h"
#include "model/support/ModelLog.h"
#include "platform/PropertyList.h"
#include "platform/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QUrl>

#include <cmath>

namespace {

// Connects the typed settings accessors to the settings store and keeps two things derived from
// it. At start, setUpUserDefaults reads the default values from a resource, adjusts the
// documentation home and registers them with the store. Each getter then reads the store afresh
// through the reader of its kind, so no setting is cached here. The exception is the exclude
// patterns, which are parsed again when their text changes and handed out under a mutex.
const QString kDefaultValuesResource = QStringLiteral(":/Korvane-DefaultValues.plist");

QVariantMap& registeredDefaultValues() {
    static QVariantMap values;
    return values;
}

QVariant storedValue(const QString& key) {
    return platform::SettingsStore::instance().value(key);
}

bool readBool(const QString& key) {
    return KVPlistReader::asBoolean(storedValue(key)).value_or(false);
}

QString readString(const QString& key) {
    return KVPlistReader::asString(storedValue(key)).value_or(QString());
}

QVariantList readArray(const QString& key) {
    const QVariant value = storedValue(key);
    // A list made only of strings may be held as a QStringList, so both types are accepted and
    // toList turns either into variants.
    if (value.typeId() == QMetaType::QVariantList || value.typeId() == QMetaType::QStringList)
        return value.toList();
    return {};
}

qint64 readInteger(const QString& key) {
    return KVPlistReader::asInteger(storedValue(key)).value_or(0);
}

double readDouble(const QString& key) {
    const QVariant value = storedValue(key);
    // The integer conversion only decides whether the value counts as a number; the result comes
    // from the value itself, so no rounding of that conversion reaches the caller.
    if (!KVPlistReader::asInteger(value))
        return 0.0;
    return value.toDouble();
}

void store(const QString& key, const QVariant& value) {
    platform::SettingsStore::instance().setValue(key, value);
}

} // namespace

QVariantMap KVUserDefaults::readDefaultValues(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(korvaneModelLog, "The default settings %s cannot be opened: %s; running on empty defaults.",
                  qUtf8Printable(path), qUtf8Printable(file.errorString()));
        return {};
    }
    const platform::Result<QVariant> plist = platform::propertyListFromXml(file.readAll());
    if (!plist) {
        qCWarning(korvaneModelLog, "The default settings %s cannot be read: %s; running on empty defaults.",
                  qUtf8Printable(path), qUtf8Printable(plist.error().description()));
        return {};
    }
    const std::optional<QVariantMap> dict = KVPlistReader::asDictionary(plist.value());
    if (!dict) {
        qCWarning(korvaneModelLog, "The default settings %s hold no dictionary; running on empty defaults.",
                  qUtf8Printable(path));
        return {};
    }
    return *dict;
}

void KVUserDefaults::setUpUserDefaults() {
    // Must run before the ":/" path is opened: resources linked in from a static library are not
    // registered by themselves.
    Q_INIT_RESOURCE(korvane);
    QVariantMap defaults = readDefaultValues(kDefaultValuesResource);
    const QString homeKey = QStringLiteral("KVDocumentationHomeURLString");
    // Replaced before the map is kept and registered, so the store's defaults and defaultValues()
    // agree on the documentation home.
    defaults.insert(homeKey, documentationHomeDefault(LocalPythonDocumentationFolder,
                                                      defaults.value(homeKey).toString()));
    registeredDefaultValues() = defaults;
    platform::SettingsStore::instance().registerDefaults(registeredDefaultValues());
}

QString KVUserDefaults::documentationHomeDefault(const QString& localFolder, const QString& site) {
    const QDir folder(localFolder);
    // The front page itself: the folder's address would show a listing of its files.
    const QString index = folder.filePath(QStringLiteral("index.html"));
    // An empty folder name would make QDir mean the current directory, and an index.html lying
    // there would be taken for the documentation.
    if (!localFolder.isEmpty() && QFileInfo(index).isFile())
        return QUrl::fromLocalFile(QDir::cleanPath(QFileInfo(index).absoluteFilePath())).toString();
    return site;
}

QVariantMap KVUserDefaults::defaultValues() {
    return registeredDefaultValues();
}

QStringList KVUserDefaults::keys() {
    return {
#define KV_USER_DEFAULTS_KEY(kind, getter, setter, key) QStringLiteral(key),
        KV_USER_DEFAULTS_TABLE(KV_USER_DEFAULTS_KEY)
#undef KV_USER_DEFAULTS_KEY
    };
}

// The facade is never deleted, so it can still be used while other static objects are destroyed at
// exit.
KVUserDefaults& KVUserDefaults::instance() {
    // Made once, also when the first requests come from two threads at once.
    static KVUserDefaults* const defaults = new KVUserDefaults();
    return *defaults;
}

KVUserDefaults::KVUserDefaults() {
    connect(&platform::SettingsStore::instance(), &platform::SettingsStore::changed, this,
            &KVUserDefaults::userDefaultsDidChange);
    // The signal tells only of later changes, so the patterns for the text already stored are
    // built here.
    userDefaultsDidChange();
}

// The row for "KVStatusBarVisible" becomes a bool statusBarVisible() that returns readBool of that
// key, and a setter that calls store. A new kind therefore needs both a KVUserDefaults type alias
// and a read function of the same suffix.
#define KV_USER_DEFAULTS_DEFINE(kind, getter, setter, key)                                                   \
    KVUserDefaults##kind KVUserDefaults::getter() const {                                                    \
        return read##kind(QStringLiteral(key));                                                              \
    }                                                                                                        \
    void KVUserDefaults::setter(const KVUserDefaults##kind& value) {                                         \
        store(QStringLiteral(key), value);                                                                   \
    }
KV_USER_DEFAULTS_TABLE(KV_USER_DEFAULTS_DEFINE)
#undef KV_USER_DEFAULTS_DEFINE

double KVUserDefaults::editorFontSize() const {
    // As the font catalogue takes sizes: from 1 to 1,000.
    const auto usable = [](double size) { return std::isfinite(size) && size >= 1 && size <= 1000; };
    const double selected = selectedFontSize();
    if (usable(selected))
        return selected;
    // With a selected size of 0 and a default of 14 the result is 14; if the default is 0 too, it
    // is 12.
    const double fallback = usable(defaultFontSize()) ? defaultFontSize() : 12.0;
    // Said once for each value that is passed over, not at every repaint.
    static QString warned;
    // Guards the static text above. The mutex is not recursive, so nothing called below may use
    // the exclude pattern accessors, which lock it too.
    QMutexLocker lock(&m_mutex);
    const QString stored = storedValue(QStringLiteral("LXSelectedFontSize")).toString();
    // A setting that is absent gives the fallback silently. Only the last warned text is
    // remembered: "big", then "0", then "big" again warns three times.
    if (storedValue(QStringLiteral("LXSelectedFontSize")).isValid() && warned != stored) {
        warned = stored;
        qCWarning(korvaneModelLog,
                  "The font size in the settings (LXSelectedFontSize, “%s”) is no size from 1 to 1000; "
                  "the text is shown at %g until a font is chosen in Preferences.",
                  qUtf8Printable(stored), fallback);
    }
    return fallback;
}

// The lock covers only the copying of the pointer; the list behind it is const, so a reader walks
// it without the lock.
std::shared_ptr<const KVPatternList> KVUserDefaults::excludeFilePatterns() const {
    QMutexLocker lock(&m_mutex);
    return m_excludeFilePatterns;
}

void KVUserDefaults::setExcludeFilePatterns(std::shared_ptr<const KVPatternList> patterns) {
    // Readers can use the pointer without a null check because null is turned into an empty list
    // here.
    if (!patterns)
        patterns = std::make_shared<const KVPatternList>();
    QMutexLocker lock(&m_mutex);
    m_excludeFilePatterns = std::move(patterns);
}

QString KVUserDefaults::lastExcludeFilePatternString() const {
    QMutexLocker lock(&m_mutex);
    return m_lastExcludeFilePatternString;
}

void KVUserDefaults::setLastExcludeFilePatternString(const QString& string) {
    QMutexLocker lock(&m_mutex);
    m_lastExcludeFilePatternString = string;
}

// Runs for a change of any setting, so the text is compared first and the patterns are parsed only
// when it differs.
void KVUserDefaults::userDefaultsDidChange() {
    const QString string = excludeFilePatternString();
    // Nothing remembered yet (null) equals no text, so the first call always builds the list.
    const QString last = lastExcludeFilePatternString();
    if (!last.isNull() && string == last)
        return;
    updateExcludeFilePatternsFromString(string);
    // Null means "nothing built yet", so an unset setting is remembered as empty text; otherwise
    // every later change would rebuild the list.
    setLastExcludeFilePatternString(string.isNull() ? QStringLiteral("") : string);
}

// For " *.pyc, ,build" the pieces "*.pyc" and "build" are passed on in that order. The list is
// filled without the lock and then swapped in whole, so readers never see it half built.
void KVUserDefaults::updateExcludeFilePatternsFromString(const QString& string) {
    auto patterns = std::make_shared<KVPatternList>();
    for (const QString& piece : string.split(QLatin1Char(','))) {
        const QString trimmed = piece.trimmed();
        if (trimmed.isEmpty())
            continue;
        // A piece for which no pattern is returned is left out, and the others still take effect.
        if (std::unique_ptr<KVPattern> pattern = KVPattern::patternWithString(trimmed))
            patterns->append(std::shared_ptr<const KVPattern>(std::move(pattern)));
    }
    setExcludeFilePatterns(std::move(patterns));
}
