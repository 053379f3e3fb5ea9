// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "model/support/KVPlistReader.h"

#include "model/support/ModelLog.h"

#include <cmath>
#include <limits>

namespace {

// Reads typed values out of property-list dictionaries and gathers complaints about the unusable
// ones. Each typed getter of KVPlistReader goes through read(), which looks the key up, runs one
// of the static conversions and reports a failure to KVPlistReadScope. The scopes of a thread
// share this pointer: the first one opened sets it, nested ones leave it alone, and problems from
// any depth are counted there until that first scope ends and logs them. The conversions
// themselves report nothing, so callers that use them directly on array members must record
// failures themselves.
thread_local KVPlistReadScope* t_outermostScope = nullptr;

const char* kindName(const QVariant& value) {
    if (!value.isValid())
        return "nothing";
    return value.typeName();
}

// The text property-list format has strings only: a number or a yes/no written there is read
// through the value its text names. Only a whole text of that kind counts; whole numbers stay
// exact.
std::optional<QVariant> numberInText(const QVariant& value) {
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    const QString text = value.toString().trimmed();
    bool ok = false;
    // The order matters: signed first, then unsigned for what is too large, then real.
    // "9223372036854775808" is one past the signed range and is kept exactly by the second step,
    // where a double could not hold every such number; "1.5" reaches the third.
    if (const qlonglong whole = text.toLongLong(&ok); ok)
        return QVariant(whole);
    if (const qulonglong large = text.toULongLong(&ok); ok)
        return QVariant(large);
    const double d = text.toDouble(&ok);
    if (!ok || std::isnan(d) || std::isinf(d))
        return std::nullopt;
    return QVariant(d);
}

// The words are tried before numbers, without regard to case or surrounding spaces. "yes" gives
// true, "0" gives false, "2.5" gives true, and "maybe" gives no value.
std::optional<bool> booleanInText(const QVariant& value) {
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    const QString text = value.toString().trimmed();
    for (const char* yes : {"YES", "true"})
        if (text.compare(QLatin1String(yes), Qt::CaseInsensitive) == 0)
            return true;
    for (const char* no : {"NO", "false"})
        if (text.compare(QLatin1String(no), Qt::CaseInsensitive) == 0)
            return false;
    if (const std::optional<QVariant> number = numberInText(value))
        return number->toDouble() != 0.0;
    return std::nullopt;
}

// Guards the QVariant conversions, which answer 0 for a kind they cannot convert and so would hide
// the mistake. Bool is included, so true reads as 1 where a number is wanted.
bool isNumber(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

} // namespace

KVPlistReadScope::KVPlistReadScope(QString what) : m_what(std::move(what)) {
    // A nested scope leaves m_outermost false, so its destructor does nothing and its `what` is
    // not logged.
    if (!t_outermostScope) {
        t_outermostScope = this;
        m_outermost = true;
    }
}

KVPlistReadScope::~KVPlistReadScope() {
    if (!m_outermost)
        return;
    // The pointer refers to this object, so it must be cleared before the object is gone; later
    // problems are then logged at once. A scope has to end on the thread that opened it, since the
    // pointer is per thread.
    t_outermostScope = nullptr;
    if (m_count > 0)
        qCWarning(korvaneModelLog, "%s: ignored %d unusable value(s); first: %s", qUtf8Printable(m_what),
                  m_count, qUtf8Printable(m_first));
}

void KVPlistReadScope::recordProblem(const QString& problem) {
    KVPlistReadScope* scope = t_outermostScope;
    if (!scope) {
        qCWarning(korvaneModelLog, "property list: ignored a value of the wrong kind: %s",
                  qUtf8Printable(problem));
        return;
    }
    // Only the first problem's text is kept; later ones just raise the count.
    if (scope->m_count++ == 0)
        scope->m_first = problem;
}

int KVPlistReadScope::problemCount() {
    return t_outermostScope ? t_outermostScope->m_count : 0;
}

std::optional<QVariantMap> KVPlistReader::asDictionary(const QVariant& value) {
    if (value.typeId() == QMetaType::QVariantMap)
        return value.toMap();
    if (value.typeId() == QMetaType::QVariantHash) {
        QVariantMap map;
        const QVariantHash hash = value.toHash();
        for (auto it = hash.begin(); it != hash.end(); ++it)
            map.insert(it.key(), it.value());
        return map;
    }
    return std::nullopt;
}

std::optional<QString> KVPlistReader::asString(const QVariant& value) {
    if (value.typeId() == QMetaType::QString)
        return value.toString();
    return std::nullopt;
}

std::optional<qint64> KVPlistReader::asInteger(const QVariant& value) {
    // The recursion goes one level deep, because numberInText returns a number and not another
    // string. The text "1.9" becomes the double 1.9 and then the integer 1.
    if (const std::optional<QVariant> number = numberInText(value))
        return asInteger(*number);
    if (!isNumber(value))
        return std::nullopt;
    switch (value.typeId()) {
    case QMetaType::UInt:
    case QMetaType::ULongLong: {
        const qulonglong u = value.toULongLong();
        // An unsigned value above the signed maximum is held to it, so 18446744073709551615 reads
        // as 9223372036854775807 instead of turning negative.
        return u > quint64(std::numeric_limits<qint64>::max()) ? std::numeric_limits<qint64>::max()
                                                               : qint64(u);
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        if (std::isnan(d))
            return std::nullopt;
        // Saturate instead of converting out of range, which C++ leaves undefined.
        if (d >= 9223372036854775807.0)
            return std::numeric_limits<qint64>::max();
        if (d <= -9223372036854775808.0)
            return std::numeric_limits<qint64>::min();
        // In range by now; the cast drops the fraction towards zero, so 2.9 gives 2 and -2.9 gives
        // -2.
        return qint64(d);
    }
    default:
        return value.toLongLong();
    }
}

std::optional<quint64> KVPlistReader::asUnsignedInteger(const QVariant& value) {
    // A negative text takes the same path as a negative number: "-1" becomes a signed -1, reaches
    // the default case below and gives no value.
    if (const std::optional<QVariant> number = numberInText(value))
        return asUnsignedInteger(*number);
    if (!isNumber(value))
        return std::nullopt;
    switch (value.typeId()) {
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return value.toULongLong();
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        // Tested before the cast, so -0.5 is refused and not truncated to 0.
        if (std::isnan(d) || d < 0)
            return std::nullopt;
        // As a double this literal rounds up to 2^64, the first value that no longer fits; from
        // there on the result saturates.
        if (d >= 18446744073709551615.0)
            return std::numeric_limits<quint64>::max();
        return quint64(d);
    }
    default: {
        const qlonglong s = value.toLongLong();
        if (s < 0)
            return std::nullopt;
        return quint64(s);
    }
    }
}

std::optional<bool> KVPlistReader::asBoolean(const QVariant& value) {
    if (const std::optional<bool> inText = booleanInText(value))
        return inText;
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    // Compared as a real number, since a whole-number conversion would turn 0.4 into 0 and so into
    // false.
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
        return value.toDouble() != 0.0;
    if (!isNumber(value))
        return std::nullopt;
    return value.toLongLong() != 0 || value.toULongLong() != 0;
}

void KVPlistReader::recordProblem(const QString& key, const char* what) const {
    KVPlistReadScope::recordProblem(
        QStringLiteral("%1 \"%2\": %3").arg(QString::fromLatin1(m_owner), key, QString::fromLatin1(what)));
}

// The shared path of the typed getters. An absent key is silent, while a key that is present but
// cannot be converted is recorded, for example as: KVTabModel "index": expected an unsigned
// integer, found QString. Both give no value, so a caller that must tell them apart needs
// contains(). The dictionary is held by reference and must outlive the reader.
template <typename T>
std::optional<T> KVPlistReader::read(const QString& key, std::optional<T> (*convert)(const QVariant&),
                                     const char* expected) const {
    const auto it = m_dict.constFind(key);
    if (it == m_dict.constEnd())
        return std::nullopt;
    std::optional<T> result = convert(*it);
    if (!result) {
        KVPlistReadScope::recordProblem(QStringLiteral("%1 \"%2\": expected %3, found %4")
                                            .arg(QString::fromLatin1(m_owner), key,
                                                 QString::fromLatin1(expected),
                                                 QString::fromLatin1(kindName(*it))));
    }
    return result;
}

std::optional<QString> KVPlistReader::string(const QString& key) const {
    return read<QString>(key, &asString, "a string");
}

std::optional<qint64> KVPlistReader::integer(const QString& key) const {
    return read<qint64>(key, &asInteger, "an integer");
}

std::optional<quint64> KVPlistReader::unsignedInteger(const QString& key) const {
    return read<quint64>(key, &asUnsignedInteger, "an unsigned integer");
}

std::optional<bool> KVPlistReader::boolean(const QString& key) const {
    return read<bool>(key, &asBoolean, "a boolean");
}

std::optional<QVariantMap> KVPlistReader::dictionary(const QString& key) const {
    return read<QVariantMap>(key, &asDictionary, "a dictionary");
}

std::optional<QVariantList> KVPlistReader::array(const QString& key) const {
    return read<QVariantList>(
        key,
        [](const QVariant& value) -> std::optional<QVariantList> {
            if (value.typeId() == QMetaType::QVariantList)
                return value.toList();
            // A string list is a type of its own in QVariant; toList turns it into a list of
            // string variants, so callers handle one form.
            if (value.typeId() == QMetaType::QStringList)
                return value.toList();
            return std::nullopt;
        },
        "an array");
}

// asUnsignedInteger reads both forms back to the same number: 5 is written as a signed value,
// while 9223372036854775808 does not fit and stays unsigned.
QVariant KVPlistUnsigned(quint64 value) {
    if (value <= quint64(std::numeric_limits<qint64>::max()))
        return QVariant::fromValue(qint64(value));
    return QVariant::fromValue(value);
}
