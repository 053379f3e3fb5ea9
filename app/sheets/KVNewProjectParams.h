// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include <QString>

// What the New Project sheet asks: the project's name, and whether to make a virtual
// environment (which nothing makes yet; the option only closes the sheet).
struct KVNewProjectParams {
    QString name;
    bool createVirtualEnv = false;
};
