// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include <QFont>
#include <QString>

#include <optional>

namespace platform {

// The fonts themes and settings may name, answered from the families this machine has.
// The faces the themes were drawn with are carried onto the DejaVu families, so a theme
// looks the same wherever the DejaVu fonts are installed:
//   Menlo, Monaco -> DejaVu Sans Mono; Helvetica -> DejaVu Sans; Times New Roman -> DejaVu Serif.
// Needs a QGuiApplication: without one (a command-line tool) no family is installed, so the
// styles of a theme carry no fonts.
class FontCatalog {
public:
    // The installed family that stands for `family`; names without a substitute come back as given.
    static QString machineFamily(const QString& family);

    // Whether a font of `family` (after substitution) is installed.
    static bool hasFamily(const QString& family);

    // The family of the user's fixed-pitch font.
    static QString fixedPitchFamily();

    // A font of `family` in `face` ("bold", "italic", "bold italic", or empty for the regular
    // face) at `size` pixels; a face the family does not have gives its regular face. None when
    // the family is not installed. Sizes are rounded and kept between 1 and largestFontSize.
    static std::optional<QFont> font(const QString& family, const QString& face, double size);

    // The installed style of `family` (as installed, no substitution) that carries the face,
    // such as "Book" for the regular face of DejaVu Sans Mono; empty when it has none.
    static QString styleForFace(const QString& family, bool bold, bool italic);

    static constexpr int largestFontSize = 1000;
};

} // namespace platform
