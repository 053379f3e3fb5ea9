// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "model/locations/KVFileLocation.h"

#include "model/locations/KVRangeText.h"
#include "model/support/KVPlistReader.h"

#include <typeinfo>

// Describes a place in a file by URL string, line number, selected range and visible range, and
// carries it to and from a property list. The factories start from the URL constructor and fill in
// just the fields they are given. Ordering and equality look at different fields, so two locations
// can be equivalent in a sort and still be unequal. The last path component gives the title its
// file name, and the description reuses that title.
QString KVLastPathComponent(const QString& path) {
    QString trimmed = path;
    // The size check keeps a lone slash: "/a/b//" is cut to "/a/b" and gives "b", while "//" is
    // cut to "/" and returned as it is.
    while (trimmed.size() > 1 && trimmed.endsWith(QLatin1Char('/')))
        trimmed.chop(1);
    if (trimmed == QLatin1String("/"))
        return trimmed;
    const qsizetype slash = trimmed.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? trimmed : trimmed.mid(slash + 1);
}

KVFileLocation::KVFileLocation(const QString& URLString) : m_URLString(URLString), m_selected(true) {}

KVFileLocation KVFileLocation::fileLocationWithURLString(const QString& URLString) {
    return fileLocationWithURLStringLineNumber(URLString, 1);
}

KVFileLocation KVFileLocation::fileLocationWithURLStringLineNumber(const QString& URLString,
                                                                   quint64 lineNumber) {
    KVFileLocation location(URLString);
    location.m_lineNumber = lineNumber;
    return location;
}

KVFileLocation KVFileLocation::fileLocationWithURLStringSelectedRange(const QString& URLString,
                                                                      platform::Range selectedRange) {
    // The line number is not derived from the range; it keeps its default.
    KVFileLocation location(URLString);
    location.m_selectedRange = selectedRange;
    return location;
}

KVFileLocation KVFileLocation::fileLocationWithURLStringSelectedRangeVisibleRange(
    const QString& URLString, platform::Range selectedRange, platform::Range visibleRange) {
    KVFileLocation location(URLString);
    location.m_selectedRange = selectedRange;
    location.m_visibleRange = visibleRange;
    return location;
}

KVFileLocation KVFileLocation::fromPlist(const QVariantMap& plist) {
    KVPlistReadScope scope(QStringLiteral("file location"));
    const KVPlistReader reader(plist, "KVFileLocation");
    KVFileLocation location;
    location.m_URLString = reader.stringOrNull(QStringLiteral("URLString"));
    // A line number the reader cannot supply becomes 0, not the 1 that the URL-only factory uses.
    location.m_lineNumber = reader.unsignedInteger(QStringLiteral("lineNumber")).value_or(0);
    location.m_selectedRange = KVRangeFromString(reader.stringOrNull(QStringLiteral("selectedRange")));
    location.m_visibleRange = KVRangeFromString(reader.stringOrNull(QStringLiteral("visibleRange")));
    return location;
}

QVariantMap KVFileLocation::asPlist() const {
    // A null URL is written as an empty string; the two compare equal as QStrings, so equality
    // survives the round trip. The selected flag is not stored.
    return {
        {QStringLiteral("URLString"), m_URLString.isNull() ? QStringLiteral("") : m_URLString},
        {QStringLiteral("lineNumber"), KVPlistUnsigned(m_lineNumber)},
        {QStringLiteral("selectedRange"), KVStringFromRange(m_selectedRange)},
        {QStringLiteral("visibleRange"), KVStringFromRange(m_visibleRange)},
    };
}

QString KVFileLocation::title() const {
    return QStringLiteral("%1:%2").arg(KVLastPathComponent(m_URLString)).arg(m_lineNumber);
}

QString KVFileLocation::description() const {
    return QStringLiteral("<KVFileLocation 0x%1 %2 sel:%3  viz:%4>")
        .arg(quintptr(this), 0, 16)
        .arg(title(), KVStringFromRange(m_selectedRange), KVStringFromRange(m_visibleRange));
}

std::weak_ordering KVFileLocation::compare(const KVFileLocation& other) const {
    const int byURL = m_URLString.compare(other.m_URLString, Qt::CaseSensitive);
    if (byURL != 0)
        return byURL < 0 ? std::weak_ordering::less : std::weak_ordering::greater;
    // Only the start of the selection breaks a tie. In one file, selections at 10 of length 0 and
    // of length 5 are equivalent here, though operator== tells them apart, hence the weak
    // ordering.
    return m_selectedRange.location <=> other.m_selectedRange.location;
}

bool operator==(const KVFileLocation& a, const KVFileLocation& b) {
    if (typeid(a) != typeid(KVFileLocation) || typeid(b) != typeid(KVFileLocation))
        return false;
    // The visible range takes no part, so locations that differ only in what was scrolled into
    // view are equal.
    return a.m_lineNumber == b.m_lineNumber && a.m_selectedRange == b.m_selectedRange &&
           a.m_URLString == b.m_URLString;
}
