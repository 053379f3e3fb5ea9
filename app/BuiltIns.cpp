// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "app/BuiltIns.h"
#include "model/settings/KVUserDefaults.h"

void registerBuiltIns()
{
    KVUserDefaults::setUpUserDefaults();
}
