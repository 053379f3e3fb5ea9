// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "platform/Error.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

class WTTabModel;

// What the project document needs of its window: the tabs it stores in the project file and
// restores from it, the tab title it names the window by, and the refreshes it asks for. The
// workspace window controller implements it beside its platform::WindowController base; the
// document finds it on its first window controller.
class KVDocumentWindowHost {
public:
    virtual ~KVDocumentWindowHost() = default;

    // The window's tabs, in tab order.
    virtual QList<WTTabModel*> tabModels() const = 0;
    // The selected index; not found before any tab was selected.
    virtual std::uint64_t selectedTabIndex() const = 0;
    // None when no tab is selected.
    virtual WTTabModel* selectedTabModel() const = 0;
    // Not found, or an index past the end, selects the first tab; nothing happens without tabs.
    virtual void setSelectedTabIndex(std::uint64_t index) = 0;
    // Appends the tab (the window owns it from now on), numbers and selects it.
    virtual void addTabModel(std::unique_ptr<WTTabModel> tabModel) = 0;
    // The absolute path, or URL, that the tab shows.
    virtual QString absolutePathForTabModel(const WTTabModel* tabModel) const = 0;
    // The content of a tab of `type` showing `URLString` (the editor of a source file, say);
    // none, with `error` filled in, when it cannot be made.
    virtual std::unique_ptr<QObject>
    newRepresentedObjectWithContentsOfURLStringTypeError(const QString& URLString, const QString& type,
                                                         platform::Error* error) = 0;
    // The document's collection was replaced: show the current one in the breakpoint list.
    virtual void didSetBreakpoints() = 0;
    // Saves the selected source tab's file.
    virtual void saveSelectedTabModel() = 0;
    // The project file could not be written: the window tells the user, in the one alert of
    // the command that saved (with the files that failed with it).
    virtual void projectFileWasNotSaved(const platform::Error& error) = 0;
    // Whether the tab shows a file that is gone from the disk; such a saved tab is not restored.
    virtual bool isFileOfTabModelMissing(const WTTabModel* tabModel) const = 0;
    // The saved tabs of these files (absolute paths) were not restored, their files being gone.
    // The window tells the user.
    virtual void didSkipTabsOfMissingFiles(const QStringList& paths) = 0;
};
