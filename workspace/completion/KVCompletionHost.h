// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "model/locations/KVFileLocation.h"
#include "platform/Error.h"

#include <QString>

class LXViewController;

// What the completion provider needs of the window it completes for: the selected editor and
// its file, a web tab for documentation, and a way to show a definition. The project window
// implements it.
class KVCompletionHost {
public:
    virtual ~KVCompletionHost() = default;

    // The editor of the selected tab, or none.
    virtual LXViewController* selectedSourceViewController() const = 0;
    // The absolute path of the selected tab's file; empty when no tab or no file is selected.
    virtual QString selectedTabFilePath() const = 0;
    // Opens the address in a new web tab whose find field starts with `findTerm`; false, with
    // the reason in `error`, when the tab cannot be made.
    virtual bool openWebTabWithFindTerm(const QString& address, const QString& findTerm,
                                        platform::Error* error) = 0;
    // Shows the place in the selected source tab, remembered in its history.
    virtual void navigateToFileLocationInCurrentTab(const KVFileLocation& location) = 0;
};
