// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "platform/PlatformBuiltIns.h"

#include "platform/Images.h"
#include "platform/MainWindowState.h"

namespace platform {

void registerPlatformBuiltIns() {
    registerImages();
    installMainWindowNotices();
}

} // namespace platform
