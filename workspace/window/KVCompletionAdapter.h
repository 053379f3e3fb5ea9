// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "workspace/completion/KVCompletionHost.h"

#include <functional>

class KVSourceTabsHost;

// The project window's answers to its completion provider: the selected editor and its file,
// a documentation web tab with its find field set, and showing a definition in the current
// tab. The window owns it and lends it its tabs through KVSourceTabsHost, and the opening of
// a tab as a function.
class KVCompletionAdapter : public KVCompletionHost {
public:
    // Opens a tab of the type on the address, selected; false, with the reason, when it cannot.
    using AddTab = std::function<bool(const QString& address, const QString& type, platform::Error* error)>;

    KVCompletionAdapter(KVSourceTabsHost& host, AddTab addTab) : m_host(host), m_addTab(std::move(addTab)) {}

    LXViewController* selectedSourceViewController() const override;
    QString selectedTabFilePath() const override;
    bool openWebTabWithFindTerm(const QString& address, const QString& findTerm,
                                platform::Error* error) override;
    void navigateToFileLocationInCurrentTab(const KVFileLocation& location) override;

private:
    KVSourceTabsHost& m_host;
    AddTab m_addTab;
};
