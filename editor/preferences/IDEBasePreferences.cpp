// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "editor/preferences/IDEBasePreferences.h"

// Passes identifier, title, icon and parent straight to the framework's pane and keeps no state of
// its own.
IDEBasePreferences::IDEBasePreferences(const QString& identifier, const QString& title, const QIcon& icon,
                                       QWidget* parent)
    : platform::PreferencePane(identifier, title, icon, parent) {}

IDEBasePreferences::~IDEBasePreferences() = default;
