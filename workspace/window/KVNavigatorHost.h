// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "model/locations/KVFileLocation.h"
#include "platform/Error.h"
#include "workspace/window/KVSourceTabsHost.h"

#include <QMap>
#include <QString>

#include <cstdint>

class QObject;

// What the file navigator's and the find pane's adapters ask of the project window beyond its
// source tabs: selecting, opening, closing and replacing tabs, the settings page, the New File
// sheet, saving every unsaved file before the disk is read, where each file was last viewed,
// and the keyboard focus. The project window implements it.
class KVNavigatorHost : public KVSourceTabsHost {
public:
    // Selects the tab at `index`.
    virtual void setSelectedTabIndex(std::uint64_t index) = 0;
    // Selects the source tab of the file (an absolute path), or opens one.
    virtual void selectTabWithPath(const QString& path) = 0;
    // Opens a new source tab of the file; false, with `error` filled in, when it cannot.
    virtual bool addSourceTabOfFile(const QString& path, platform::Error* error) = 0;
    // Closes the tab.
    virtual void closeTabModel(const WTTabModel* tab) = 0;
    // A new tab of the file takes the tab's place; the new tab, or none when it could not be made
    // (the old one then stays).
    virtual WTTabModel* replaceTabWithTabOfFile(const WTTabModel* tab, const QString& path) = 0;
    // The tab strip shows the tabs' titles anew.
    virtual void reloadTabTitles() = 0;
    virtual void navigateToProjectSettings() = 0;
    // The New File sheet, for a file in the folder.
    virtual void runNewFileSheetWithDirPath(const QString& dirPath) = 0;
    // Writes the project file and every source file with unsaved text (before a search, before
    // a folder moves); one alert names every file that could not be written. False when a
    // source file could not be.
    virtual bool saveProjectAndUnsavedFiles() = 0;
    // The navigator moved or renamed the item: the project's other windows point their tabs and
    // unsaved text of it at its new path (KVNavigatorAdapter::followMovedItem).
    virtual void itemWasMovedInNavigator(const QString& from, const QString& to) = 0;
    // When the file (an absolute path) can't be found, the user is told, the navigator's row goes
    // back to the selected tab's file, and the answer is true: nothing else is to happen.
    virtual bool refuseMissingFile(const QString& path) = 0;
    // Where each file (absolute path) was last viewed.
    virtual const QMap<QString, KVFileLocation>& lastFileLocByAbsPath() const = 0;
    // Remembers the selected tab's place in its file as the one last viewed.
    virtual void updateCurrentFileLocationInHistory() = 0;
    // Hides the find pane; the selected editor takes the keys.
    virtual void hideFindView(QObject* sender) = 0;
    // Gives the widget the keyboard focus through the window's rules.
    virtual void makeFirstResponder(QWidget* responder) = 0;
};
