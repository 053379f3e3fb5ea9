// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

// The platform layer's start-up registrations (compiled-in images, main-window notices);
// registerBuiltIns() calls this once the application object exists.

namespace platform {
void registerPlatformBuiltIns();
}
