// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

class KVApplication;
class KVDocumentController;
class KVMainWindowController;
class QMenuBar;

// Fills a window's menu bar with the application's menus: File (New Project, Open…, the project
// window's New Tab, New REPL Tab, New File and Project Settings, Preferences…, Close, Quit), Edit
// (Undo, Redo, the clipboard, Select All, Comment, Indent, Outdent: see KVEditCommands), View
// (the pane toggles, titled as their settings say when the menu opens), Find, Navigate, Debug
// and Scripts (item tagged 447: the scripts folder, then the user's scripts). Each action is
// named after its command ("toggleConsoleViewVisible:", "run:") so the controllers can tell them
// apart; the find items carry their find-panel tag in the "tag" property.
//
// The project window's commands go to the front project window (KVFrontMainWindowController)
// and are validated by its validateMenuItem() each time their menu opens; a shortcut is checked
// the same way when it fires, and beeps when its command does not apply.
void KVBuildMainMenu(QMenuBar* menuBar, KVApplication& application, KVDocumentController& controller);

// The menus of a window that is not a project window (the welcome window): File with New
// Project, Open…, Preferences…, Close and Quit, and Help.
void KVBuildWelcomeMenu(QMenuBar* menuBar, KVApplication& application, KVDocumentController& controller);

// The project window the menus of `menuBar` act on: the window that holds the menu bar when it
// is a project window, else the active project window, else the front document's.
KVMainWindowController* KVFrontMainWindowController(const QMenuBar* menuBar,
                                                    const KVDocumentController& controller);
