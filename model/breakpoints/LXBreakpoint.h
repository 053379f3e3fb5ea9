// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include <QHashFunctions>
#include <QString>
#include <QVariantMap>

#include <compare>
#include <optional>

// One breakpoint in one source file. `file` is the path as the workspace names the file: relative
// to the project's source folder for a file inside it, absolute otherwise. Equality and hash use
// type, line, file and name, not `enabled`, so a disabled and an enabled breakpoint on one line
// are the same breakpoint. A breakpoint is a value: one held in a collection's set is never
// changed in place (the collection offers the changes instead).
class LXBreakpoint {
public:
    LXBreakpoint() = default;
    // A null name is stored as the empty string.
    LXBreakpoint(quint64 type, const QString& file, const QString& name, quint64 lineNumber, bool enabled);

    // The breakpoint of a property-list dictionary ("type", "file", "name", "lineNumber",
    // "enabled"); none when "file" is missing, not a string, or not a usable file name
    // (`isUsableFile`). Missing numbers read as 0 and a missing "enabled" as false.
    static std::optional<LXBreakpoint> fromPlist(const QVariantMap& plist);
    QVariantMap asPlist() const;
    QVariantMap plist() const { return asPlist(); }

    // Whether `file` may name a breakpoint's file: a string without line breaks. The file name
    // goes into a debugger command line ("break file:line"), where a CR or LF would start a
    // command of its own.
    static bool isUsableFile(const QString& file);

    // The file name a breakpoint in the file at `path` carries: relative to `sourceDirPath`
    // (which ends with "/") when the path lies inside it, else the path unchanged.
    static QString fileForPath(const QString& path, const QString& sourceDirPath);

    quint64 type() const { return m_type; }
    void setType(quint64 type) { m_type = type; }
    const QString& file() const { return m_file; }
    void setFile(const QString& file) { m_file = file; }
    const QString& name() const { return m_name; }
    void setName(const QString& name) { m_name = name.isNull() ? QStringLiteral("") : name; }
    quint64 lineNumber() const { return m_lineNumber; }
    void setLineNumber(quint64 lineNumber) { m_lineNumber = lineNumber; }
    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }

    // The breakpoint navigator's row text: "line 12".
    QString displayString() const;
    // Debugging text "<LXBreakpoint 0x… main.py 12 enabled>".
    QString description() const;

    // Orders by file (plain, case-sensitive) and then by line.
    std::weak_ordering compare(const LXBreakpoint& other) const;
    bool operator<(const LXBreakpoint& other) const { return compare(other) < 0; }

    friend bool operator==(const LXBreakpoint& a, const LXBreakpoint& b) {
        return a.m_type == b.m_type && a.m_lineNumber == b.m_lineNumber && a.m_file == b.m_file &&
               a.m_name == b.m_name;
    }

private:
    quint64 m_type = 0;
    QString m_file;
    QString m_name = QStringLiteral("");
    quint64 m_lineNumber = 0;
    bool m_enabled = false;
};

inline size_t qHash(const LXBreakpoint& breakpoint, size_t seed = 0) {
    return qHashMulti(seed, breakpoint.type(), breakpoint.lineNumber(), breakpoint.file(), breakpoint.name());
}
