// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "debug/runner/KVCodeRunnerDelegate.h"
#include "model/locations/KVFileLocation.h"

#include <QList>
#include <QString>
#include <QVariantList>

#include <memory>
#include <optional>

class KVConsoleViewController;
class KVDocument;
class KVRunAction;
class KVStackTraceViewController;
class LXViewController;

// What the run coordinator needs of the window it runs for: the project and its run action,
// the panes a run writes to, the status line, and the editor that shows where the debugger
// stopped. The project window implements it.
class KVRunHost {
public:
    virtual ~KVRunHost() = default;

    // The project document; none while the window has none.
    virtual KVDocument* projectDocument() const = 0;
    // The run action of the selected target's scheme; none when any of them is missing.
    virtual std::shared_ptr<KVRunAction> selectedRunAction() const = 0;
    // The project's source folder, ending with "/"; empty while the document has no file.
    virtual QString sourceDirPath() const = 0;
    // The name the run's commands and reports carry.
    virtual QString runIdentifier() const = 0;
    // None when the project holds no breakpoint at all; otherwise the property-list forms of
    // the enabled ones (possibly none).
    virtual std::optional<QVariantList> allEnabledBreakpointsPlist() const = 0;
    // Writes the project file and every source file with unsaved text before a run; false when
    // a source file could not be written (one alert tells the user every file not written and
    // why), so that the run would not be of the text shown.
    virtual bool saveProjectAndUnsavedFiles() = 0;

    // The panes a run writes to; none before they are made.
    virtual KVConsoleViewController* consoleViewController() const = 0;
    virtual KVStackTraceViewController* stackTraceViewController() const = 0;
    // The editor of the selected tab, or none.
    virtual LXViewController* selectedSourceViewController() const = 0;
    // Shows the console and gives it the keys.
    virtual void activateRunConsole() = 0;
    // Empties the selected tab's shell, when that tab is one.
    virtual void clearSelectedShell() = 0;

    virtual QString statusText() const = 0;
    virtual void setStatusText(const QString& text) = 0;

    // Shows the line where the debugger stopped in the selected source tab (the file's own tab
    // when another kind of tab is selected), remembered in the tab's history.
    virtual void showStopInEditor(const QString& file, quint64 lineNumber) = 0;
    // The debugger took the breakpoints it was given: the markers move to where each stops,
    // and one it refused shows as not set.
    virtual void breakpointsPlaced(const QList<KVBreakpointPlacement>& placements) = 0;
    // Shows the line of a frame chosen in the stack list in the selected source tab.
    virtual void showFrameInEditor(const KVFileLocation& location) = 0;
};
