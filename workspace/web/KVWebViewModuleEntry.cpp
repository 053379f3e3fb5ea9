// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// The web-view module's entry point, found by name when the program loads the module.
#include "workspace/web/KVWebViewController.h"

// Private to the engine, exported by it: makes the graphics context its pages share. The
// engine does this itself only when it is linked into the program, before the application
// object exists; loaded later, it must be asked.
namespace QtWebEngineCore {
void initialize();
}

extern "C" __attribute__((visibility("default"))) KVWebTab* KVWebViewModuleNewWebTab() {
    static const bool engineReady = [] {
        QtWebEngineCore::initialize();
        return true;
    }();
    (void)engineReady;
    return new KVWebViewController();
}
