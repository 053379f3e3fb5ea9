// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "platform/FontCatalog.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QStringList>

#include <cmath>

namespace platform {

namespace {

// Turns a font name and face from a theme into a QFont, or into nothing when the family is not
// installed. A requested name is trimmed, then mapped through the substitute table, and only the
// mapped name is looked up in QFontDatabase. The lookups in hasFamily() and fixedPitchFamily()
// first check for a GUI application, and font() relies on hasFamily() for that check;
// styleForFace() makes no such check itself.
struct Substitute {
    QLatin1StringView name;
    QLatin1StringView machine;
};

constexpr Substitute substitutes[] = {
    {QLatin1StringView("Menlo"), QLatin1StringView("DejaVu Sans Mono")},
    {QLatin1StringView("Monaco"), QLatin1StringView("DejaVu Sans Mono")},
    {QLatin1StringView("Helvetica"), QLatin1StringView("DejaVu Sans")},
    {QLatin1StringView("Times New Roman"), QLatin1StringView("DejaVu Serif")},
};

// Halves round away from zero, so 12.5 gives 13, while 0.4 gives 1. The upper bound is tested
// before lround(), so an infinite or huge size never reaches the conversion to int.
int pixelSizeFor(double size) {
    if (!(size >= 1)) // also catches NaN
        return 1;
    if (size >= FontCatalog::largestFontSize)
        return FontCatalog::largestFontSize;
    return static_cast<int>(std::lround(size));
}

// The font database needs the GUI application; a command-line tool that has none gets no fonts.
bool hasFontDatabase() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

} // namespace

// Compares the whole name without regard to case, so "menlo" maps but " Menlo" does not: callers
// trim first. The result is not checked for being installed.
QString FontCatalog::machineFamily(const QString& family) {
    for (const Substitute& s : substitutes) {
        if (family.compare(s.name, Qt::CaseInsensitive) == 0)
            return s.machine;
    }
    return family;
}

bool FontCatalog::hasFamily(const QString& family) {
    if (!hasFontDatabase())
        return false;
    const QString machine = machineFamily(family.trimmed());
    return !machine.isEmpty() && QFontDatabase::hasFamily(machine);
}

QString FontCatalog::fixedPitchFamily() {
    const QString preferred = machineFamily(QStringLiteral("Menlo"));
    // Without a GUI application the substitute's name is returned unchecked, because the database
    // must not be asked.
    if (!hasFontDatabase() || QFontDatabase::hasFamily(preferred))
        return preferred;
    // The system's fixed font may be a fontconfig alias ("monospace"): name the real family.
    return QFontInfo(QFontDatabase::systemFont(QFontDatabase::FixedFont)).family();
}

std::optional<QFont> FontCatalog::font(const QString& family, const QString& face, double size) {
    if (!hasFamily(family))
        return std::nullopt;
    const QString machine = machineFamily(family.trimmed());
    const QString wanted = face.toLower();
    const bool bold = wanted.contains(QLatin1StringView("bold"));
    const bool italic = wanted.contains(QLatin1StringView("italic"));

    QFont result(machine);
    result.setPixelSize(pixelSizeFor(size));
    // Both flags must be met by one style: "bold italic" on a family with only a bold style stays
    // regular rather than turning bold.
    if ((bold || italic) && !styleForFace(machine, bold, italic).isEmpty()) {
        result.setBold(bold);
        result.setItalic(italic);
    }
    return result;
}

// Families name their slanted faces "Italic" or "Oblique".
QString FontCatalog::styleForFace(const QString& family, bool bold, bool italic) {
    const QStringList styles = QFontDatabase::styles(family);
    for (const QString& style : styles) {
        const QString lower = style.toLower();
        // Skipped so that a plain request does not settle on a narrow or thin variant, which
        // carries neither "bold" nor "italic" in its name.
        if (lower.contains(QLatin1StringView("condensed")) || lower.contains(QLatin1StringView("light")))
            continue;
        const bool styleBold = lower.contains(QLatin1StringView("bold"));
        const bool styleItalic =
            lower.contains(QLatin1StringView("italic")) || lower.contains(QLatin1StringView("oblique"));
        // The flags must match exactly, so a regular request passes over "Bold", and the first
        // matching style in the database's order wins.
        if (styleBold == bold && styleItalic == italic)
            return style;
    }
    return {};
}

} // namespace platform
