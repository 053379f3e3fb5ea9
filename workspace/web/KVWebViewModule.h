// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "platform/Error.h"

#include <memory>

class KVWebTab;

// The documentation web view and the web engine under it live in a module of their own,
// loaded the first time a web tab is made: until then the process maps neither the engine
// nor the graphics stack it brings.
namespace KVWebViewModule {

// A new web-tab controller; fails when the module cannot be found or loaded.
platform::Result<std::unique_ptr<KVWebTab>> newWebTab();

// Whether the module is loaded in this process.
bool isLoaded();

} // namespace KVWebViewModule
