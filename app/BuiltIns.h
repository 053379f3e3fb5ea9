// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

// Registers everything the program needs before its first window: default settings,
// resources, tab styles. Called by main() and by the test main(), never from static
// initialisers, since unreferenced objects in static libraries are dropped at link time.
void registerBuiltIns();
