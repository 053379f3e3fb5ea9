// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include <QString>

#include <cstdint>

class QMenu;
class WTTabModel;
class WTTabsListViewController;

// The source of a tab strip's tabs and the receiver of what the user does with them.
class WTTabsListViewControllerDelegate {
public:
    virtual ~WTTabsListViewControllerDelegate() = default;
    virtual std::uint64_t numberOfTabsInTabsViewController(WTTabsListViewController& controller) = 0;
    virtual WTTabModel* tabsViewControllerTabModelAtIndex(WTTabsListViewController& controller,
                                                          std::uint64_t index) = 0;
    // The menu for the tab, kept by the delegate; none for no menu.
    virtual QMenu* tabsViewControllerContextMenuForTabModelAtIndex(WTTabsListViewController& controller,
                                                                   std::uint64_t index) = 0;
    virtual void tabsViewControllerDidSelectTabModelAtIndex(WTTabsListViewController& controller,
                                                            std::uint64_t index) = 0;
    virtual void tabsViewControllerDidCloseTabModelAtIndex(WTTabsListViewController& controller,
                                                           std::uint64_t index) = 0;
    virtual void tabsViewControllerWantsNewTab(WTTabsListViewController& controller) = 0;
    // The title the strip shows for the tab: its own, unless the delegate tells it apart more.
    virtual QString tabsViewControllerTitleForTabModel(WTTabsListViewController& controller,
                                                       const WTTabModel& tabModel);
};
