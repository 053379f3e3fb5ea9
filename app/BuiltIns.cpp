// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "app/BuiltIns.h"
#include "app/documents/KVProjectWindowHooks.h"
#include "app/sheets/AppResources.h"
#include "editor/themes/KVInstalledThemeFonts.h"
#include "model/settings/KVUserDefaults.h"
#include "platform/PlatformBuiltIns.h"
#include "toolkit/tabs/WTTabListItemStyleFlat.h"

// Runs the program's start-up registrations once through, in a fixed order: platform built-ins
// come first, then the flat tab style, default settings, theme fonts, application resources and
// project window hooks.
void registerBuiltIns() {
    platform::registerPlatformBuiltIns();
    WTTabListItemStyleFlat::registerStyle();
    KVUserDefaults::setUpUserDefaults();
    LXThemeFonts::install(&KVInstalledThemeFonts::shared());
    registerAppResources();
    KVRegisterProjectWindowHooks();
}
