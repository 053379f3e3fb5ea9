// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "model/breakpoints/LXBreakpoint.h"

#include "model/support/KVPlistReader.h"

#include <QCoreApplication>

namespace {

// Builds a breakpoint from values or from a property-list dictionary, writes it back, and gives
// its texts and its sort order. Reading needs a usable file and fills the other fields with
// defaults. The helper here shortens the path for description(): trailing slashes go first, so
// "/src/main.py/" gives "main.py", while "/" stays as it is.
QString lastPathComponent(const QString& path) {
    QString trimmed = path;
    while (trimmed.size() > 1 && trimmed.endsWith(QLatin1Char('/')))
        trimmed.chop(1);
    const qsizetype slash = trimmed.lastIndexOf(QLatin1Char('/'));
    return (slash < 0 || trimmed.size() == 1) ? trimmed : trimmed.mid(slash + 1);
}

} // namespace

LXBreakpoint::LXBreakpoint(quint64 type, const QString& file, const QString& name, quint64 lineNumber,
                           bool enabled)
    : m_type(type), m_file(file), m_lineNumber(lineNumber), m_enabled(enabled) {
    setName(name);
}

bool LXBreakpoint::isUsableFile(const QString& file) {
    // Only a null string counts as no file; an empty one passes.
    return !file.isNull() && !file.contains(QLatin1Char('\n')) && !file.contains(QLatin1Char('\r'));
}

QString LXBreakpoint::fileForPath(const QString& path, const QString& sourceDirPath) {
    // The slash at the end keeps the match on a folder boundary: "/p/src/" turns "/p/src/a/b.py"
    // into "a/b.py" and leaves "/p/src2/b.py" alone, which a bare "/p/src" would match too.
    if (!sourceDirPath.isEmpty() && sourceDirPath.endsWith(QLatin1Char('/')) &&
        path.startsWith(sourceDirPath))
        return path.mid(sourceDirPath.size());
    return path;
}

std::optional<LXBreakpoint> LXBreakpoint::fromPlist(const QVariantMap& plist) {
    KVPlistReadScope scope(QStringLiteral("breakpoint"));
    const KVPlistReader reader(plist, "LXBreakpoint");
    const std::optional<QString> file = reader.string(QStringLiteral("file"));
    if (!file) {
        // This records a problem only for an absent key; a present value that does not read as a
        // string is dropped without a record at this point.
        if (!reader.contains(QStringLiteral("file")))
            reader.recordProblem(QStringLiteral("file"), "missing; breakpoint dropped");
        return std::nullopt;
    }
    if (!isUsableFile(*file)) {
        reader.recordProblem(QStringLiteral("file"), "holds a line break; breakpoint dropped");
        return std::nullopt;
    }
    return LXBreakpoint(reader.unsignedInteger(QStringLiteral("type")).value_or(0), *file,
                        reader.stringOrNull(QStringLiteral("name")),
                        reader.unsignedInteger(QStringLiteral("lineNumber")).value_or(0),
                        reader.boolean(QStringLiteral("enabled")).value_or(false));
}

QVariantMap LXBreakpoint::asPlist() const {
    // A default-constructed breakpoint has a null file, which is written as an empty string.
    return {
        {QStringLiteral("type"), KVPlistUnsigned(m_type)},
        {QStringLiteral("file"), m_file.isNull() ? QStringLiteral("") : m_file},
        {QStringLiteral("name"), m_name},
        {QStringLiteral("lineNumber"), KVPlistUnsigned(m_lineNumber)},
        {QStringLiteral("enabled"), m_enabled},
    };
}

QString LXBreakpoint::displayString() const {
    return QCoreApplication::translate("LXBreakpoint", "line %1").arg(m_lineNumber);
}

QString LXBreakpoint::description() const {
    return QStringLiteral("<LXBreakpoint 0x%1 %2 %3 %4>")
        .arg(quintptr(this), 0, 16)
        .arg(lastPathComponent(m_file))
        .arg(m_lineNumber)
        .arg(m_enabled ? QStringLiteral("enabled") : QStringLiteral("disabled"));
}

// The ordering is weak because type and name play no part: two breakpoints on one line with
// different names are equivalent here, yet operator== tells them apart.
std::weak_ordering LXBreakpoint::compare(const LXBreakpoint& other) const {
    const int byFile = m_file.compare(other.m_file, Qt::CaseSensitive);
    if (byFile != 0)
        return byFile < 0 ? std::weak_ordering::less : std::weak_ordering::greater;
    return m_lineNumber <=> other.m_lineNumber;
}
