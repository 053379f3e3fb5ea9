// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

// Collects what went wrong while one property list is read, and logs it as one line when the
// outermost scope of the current thread ends. Every model reader opens one; only the outermost
// (for example the project document reading its file) counts and logs, so reading a whole file
// gives at most one line however many values were skipped.
class KVPlistReadScope {
public:
    explicit KVPlistReadScope(QString what);
    ~KVPlistReadScope();
    KVPlistReadScope(const KVPlistReadScope&) = delete;
    KVPlistReadScope& operator=(const KVPlistReadScope&) = delete;

    // Records one skipped or ignored value in the outermost scope of this thread (logged at once
    // when no scope is open).
    static void recordProblem(const QString& problem);

    // The number of problems the outermost open scope holds so far (0 without one).
    static int problemCount();

private:
    QString m_what;
    int m_count = 0;
    QString m_first;
    bool m_outermost = false;
};

// Typed reads from a property-list dictionary. A key that is absent answers no value; a value of
// the wrong kind also answers no value and is recorded in the current KVPlistReadScope. Numbers
// of any kind (integer, real, boolean) are accepted where a number or a boolean is read.
class KVPlistReader {
public:
    // `owner` names the form being read ("KVTarget") for the problem record.
    KVPlistReader(const QVariantMap& dict, const char* owner) : m_dict(dict), m_owner(owner) {}

    bool contains(const QString& key) const { return m_dict.contains(key); }

    std::optional<QString> string(const QString& key) const;
    // The string, or a null QString when it is absent or not a string.
    QString stringOrNull(const QString& key) const { return string(key).value_or(QString()); }
    std::optional<qint64> integer(const QString& key) const;
    // Negative numbers are of the wrong kind here.
    std::optional<quint64> unsignedInteger(const QString& key) const;
    std::optional<bool> boolean(const QString& key) const;
    std::optional<QVariantMap> dictionary(const QString& key) const;
    std::optional<QVariantList> array(const QString& key) const;

    // Element conversions, for the members of an array read above.
    static std::optional<QVariantMap> asDictionary(const QVariant& value);
    static std::optional<QString> asString(const QVariant& value);
    static std::optional<qint64> asInteger(const QVariant& value);
    static std::optional<quint64> asUnsignedInteger(const QVariant& value);
    static std::optional<bool> asBoolean(const QVariant& value);

    // Records a problem with this form's `key` (`what` says what was wrong).
    void recordProblem(const QString& key, const char* what) const;

private:
    template <typename T>
    std::optional<T> read(const QString& key, std::optional<T> (*convert)(const QVariant&),
                          const char* expected) const;

    const QVariantMap& m_dict;
    const char* m_owner;
};

// Writes an unsigned number into a property list: as a signed 64-bit integer when it fits
// (as every value the system writes does), else as an unsigned one.
QVariant KVPlistUnsigned(quint64 value);
