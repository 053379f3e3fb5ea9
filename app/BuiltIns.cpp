// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "app/BuiltIns.h"

void registerBuiltIns()
{
}
