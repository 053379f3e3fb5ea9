// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "platform/Error.h"

#include <QString>

class KVDocument;
class KVFileLocation;
class QWidget;

// What the New Project and New File sheets need of the workspace window they run on: the window
// and its project document, a tab for the new "main.py", the file navigator, the editor's focus.
class KVProjectSheetsHost {
public:
    virtual ~KVProjectSheetsHost() = default;

    // The window the sheets are shown on.
    virtual QWidget* sheetsHostWindow() = 0;
    // The window's untitled project document, moved to the new project file.
    virtual KVDocument* projectDocument() = 0;
    // Adds and selects a tab; false with `error` filled in when its content could not be made.
    virtual bool addTabWithContentsOfURLStringTypeError(const QString& URLString, const QString& type,
                                                        platform::Error* error) = 0;
    // The source folder to use while the project is being written (none after).
    virtual void setTempSourceDirPath(const QString& path) = 0;
    // Points the file navigator at the project's source folder.
    virtual void navigateToSourceDir() = 0;
    // Shows the file in the selected tab.
    virtual void navigateToFileLocationInCurrentTab(const KVFileLocation& location) = 0;
    virtual void reloadFilesystemView() {}
    virtual void syncFilesystemViewWithSelectedTab() {}
    // Makes the window key and gives the selected source editor the focus.
    virtual void focusSelectedSourceEditor() {}
    // Closes the workspace window (the New Project sheet was cancelled).
    virtual void closeSheetsHostWindow() = 0;
};
