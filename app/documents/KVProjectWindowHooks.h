// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

class KVMainWindowController;
class KVProjectSheetsController;

// Lends the project window what lives in the application layer: project documents open in a
// KVMainWindowController, its project settings tab shows the settings page, its New Project and
// New File commands run the sheets, and its pane toggles go through the document controller.
// Called once at start (registerBuiltIns).
void KVRegisterProjectWindowHooks();

// The sheets of the window, made on first use and kept as long as the window.
KVProjectSheetsController& KVProjectSheetsControllerForWindow(KVMainWindowController& window);
