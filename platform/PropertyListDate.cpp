// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "platform/PropertyListDate.h"

#include <QTimeZone>

#include <cmath>

namespace platform {

namespace {

const QDateTime& referenceDate() {
    static const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc());
    return reference;
}

// QVariant::toDateTime() and value<QDateTime>() of a date read from a property list; made
// before the first date exists, so no caller has to remember it.
void registerConversion() {
    static const bool registered =
        QMetaType::registerConverter<PropertyListDate, QDateTime>(&PropertyListDate::toDateTime);
    (void)registered;
}

} // namespace

PropertyListDate::PropertyListDate() {
    registerConversion();
}

PropertyListDate::PropertyListDate(double secondsSinceReference) : m_seconds(secondsSinceReference) {
    registerConversion();
}

PropertyListDate PropertyListDate::fromDateTime(const QDateTime& dateTime) {
    return PropertyListDate(static_cast<double>(referenceDate().msecsTo(dateTime)) / 1000.0);
}

QDateTime PropertyListDate::toDateTime() const {
    const double milliseconds = std::floor(m_seconds * 1000.0);
    // About ±280,000 years: beyond that the milliseconds leave a 64-bit integer.
    if (!std::isfinite(milliseconds) || std::fabs(milliseconds) > 9.0e15)
        return QDateTime();
    return referenceDate().addMSecs(static_cast<qint64>(milliseconds));
}

bool PropertyListDate::isWithinWritableYears(double secondsSinceReference) {
    // 0001-01-01T00:00:00Z and the first moment of the year 10000, proleptic Gregorian.
    constexpr double first = -63113904000.0;
    constexpr double end = 252423993600.0;
    return secondsSinceReference >= first && secondsSinceReference < end;
}

} // namespace platform
