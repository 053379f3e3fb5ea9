// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include <QString>

namespace platform {

// `$XDG_CONFIG_HOME/Korvane`: where the user's settings live.
QString configFolder();
// `$XDG_DATA_HOME/Korvane`: the application support folder.
QString dataFolder();

} // namespace platform
