// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "app/BuiltIns.h"
#include "model/settings/KVUserDefaults.h"
#include "platform/PlatformBuiltIns.h"

void registerBuiltIns()
{
    platform::registerPlatformBuiltIns();
    KVUserDefaults::setUpUserDefaults();
}
