// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

// Makes the application shell's compiled-in resources (the new-project template) available;
// registerBuiltIns() calls it.
void registerAppResources();
