// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "workspace/window/KVCompletionAdapter.h"

#include "toolkit/tabs/WTTabModel.h"
#include "workspace/web/KVDocumentationURLs.h"
#include "workspace/web/KVWebTab.h"
#include "workspace/window/KVSourceTabsHost.h"

LXViewController* KVCompletionAdapter::selectedSourceViewController() const {
    return m_host.selectedSourceViewController();
}

QString KVCompletionAdapter::selectedTabFilePath() const {
    return m_host.absolutePathForTabModel(m_host.selectedTabModel());
}

bool KVCompletionAdapter::openWebTabWithFindTerm(const QString& address, const QString& findTerm,
                                                 platform::Error* error) {
    // A look-up in documentation that is not on this computer says so instead of opening a tab
    // of the web view's "file not found".
    if (const std::optional<platform::Alert> missing =
            KVDocumentationURLs::missingDocumentationAlert(address)) {
        platform::Presenter::instance().beginAlertSheet(*missing, m_host.sheetWindow(), [](int) {});
        return true;
    }
    if (!m_addTab || !m_addTab(address, KVTabModelTypeWebLocation, error))
        return false;
    const WTTabModel* selected = m_host.selectedTabModel();
    if (auto* web = selected ? qobject_cast<KVWebTab*>(selected->representedObject()) : nullptr)
        web->setInitialFindPanelTerm(findTerm);
    return true;
}

void KVCompletionAdapter::navigateToFileLocationInCurrentTab(const KVFileLocation& location) {
    m_host.navigateToFileLocationInCurrentTabAndSelectStoreInHistory(location, true, true);
}
