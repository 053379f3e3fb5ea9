// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

class KVApplication;
class KVDocumentController;
class QMenuBar;

// Fills a window's menu bar with the application's menus: File (New Project, Open…, Preferences…, Close,
// Quit), View (the pane toggles, titled as their settings say when the menu opens) and Scripts
// (item tagged 447: the scripts folder, then the user's scripts). Each action is named after its
// command ("toggleConsoleViewVisible:") so the controllers can tell them apart.
void KVBuildMainMenu(QMenuBar* menuBar, KVApplication& application, KVDocumentController& controller);
