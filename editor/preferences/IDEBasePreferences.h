// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "platform/PreferencePane.h"

// The common base of the application's preference panes; it adds nothing to the framework's
// pane, so every pane can be handled as one kind.
class IDEBasePreferences : public platform::PreferencePane {
    Q_OBJECT

public:
    IDEBasePreferences(const QString& identifier, const QString& title, const QIcon& icon = {},
                       QWidget* parent = nullptr);
    ~IDEBasePreferences() override;
};
