// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

// A date as property lists keep it: seconds since 2001-01-01 00:00:00 UTC in double
// precision. A binary list carries fractions of a second far finer than the milliseconds of a
// QDateTime; this value keeps them, and converts to a QDateTime where a caller wants one.
//
//   const platform::PropertyListDate date = value.value<platform::PropertyListDate>();
//   QDateTime when = date.toDateTime();            // to the millisecond, rounded down
//   QDateTime alsoWhen = value.toDateTime();       // the same, through QVariant

#include <QDateTime>
#include <QMetaType>

namespace platform {

class PropertyListDate {
public:
    PropertyListDate();
    explicit PropertyListDate(double secondsSinceReference);
    static PropertyListDate fromDateTime(const QDateTime& dateTime);

    double secondsSinceReference() const { return m_seconds; }
    // The moment to the millisecond, rounded toward the past (UTC); invalid outside the
    // calendar QDateTime can hold.
    QDateTime toDateTime() const;
    // Whether the moment lies in the years 1 to 9999 (UTC), the only ones the XML form of a
    // date can name.
    static bool isWithinWritableYears(double secondsSinceReference);

    friend bool operator==(const PropertyListDate& a, const PropertyListDate& b) {
        return a.m_seconds == b.m_seconds;
    }
    friend bool operator!=(const PropertyListDate& a, const PropertyListDate& b) { return !(a == b); }

private:
    double m_seconds = 0;
};

} // namespace platform

Q_DECLARE_METATYPE(platform::PropertyListDate)
