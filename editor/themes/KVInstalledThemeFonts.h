// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "parsing/grammars/minicss/LXThemeFonts.h"

// The editor's theme fonts: this machine's families, as the font catalogue answers them.
// Installed at start (registerBuiltIns), and by a tool that shows fonts.
class KVInstalledThemeFonts : public LXThemeFonts {
public:
    static const KVInstalledThemeFonts& shared();

    bool hasFamily(const QString& family) const override;
    QString fixedPitchFamily() const override;
    bool setFont(LXTextStyle& style, const QString& family, const QString& face, double size) const override;
};
