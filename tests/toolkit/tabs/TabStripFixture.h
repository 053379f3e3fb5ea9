// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "toolkit/tabs/WTTabModel.h"
#include "toolkit/tabs/WTTabsListViewController.h"
#include "toolkit/views/ZRView.h"

#include <QMenu>
#include <QStringList>

#include <memory>
#include <vector>

namespace tabstriptest {

// A window's tabs as the strip's delegate sees them, recording what the user asked for.
class FakeTabsDelegate : public WTTabsListViewControllerDelegate {
public:
    // A tab's index in the strip is its position here. The delegate owns the models, and since
    // each is held by pointer, adding more does not move those already handed out.
    std::vector<std::unique_ptr<WTTabModel>> models;
    std::vector<std::uint64_t> selected;
    std::vector<std::uint64_t> closed;
    int newTabRequests = 0;
    QMenu contextMenu;

    void addTabs(int count, const QString& prefix = QStringLiteral("file")) {
        for (int i = 0; i < count; ++i) {
            auto model = std::make_unique<WTTabModel>();
            // The number is the count of models so far, so names go on across calls: after
            // addTabs(2), addTabs(1, "x") makes /project/x2.py.
            model->initWithURLStringType(QStringLiteral("/project/%1%2.py").arg(prefix).arg(models.size()),
                                         QStringLiteral("KVTabModelTypeSourceCodeFile"));
            models.push_back(std::move(model));
        }
    }

    std::uint64_t numberOfTabsInTabsViewController(WTTabsListViewController&) override {
        return models.size();
    }
    WTTabModel* tabsViewControllerTabModelAtIndex(WTTabsListViewController&, std::uint64_t index) override {
        // An index past the end gives null, not undefined behaviour.
        return index < models.size() ? models[index].get() : nullptr;
    }
    QMenu* tabsViewControllerContextMenuForTabModelAtIndex(WTTabsListViewController&,
                                                           std::uint64_t) override {
        // The same menu is lent for each tab, and it stays the delegate's.
        return &contextMenu;
    }
    void tabsViewControllerDidSelectTabModelAtIndex(WTTabsListViewController&, std::uint64_t index) override {
        selected.push_back(index);
    }
    void tabsViewControllerDidCloseTabModelAtIndex(WTTabsListViewController&, std::uint64_t index) override {
        // Only noted: the model stays in the list, so a test that wants the tab gone must erase it
        // and update the strip.
        closed.push_back(index);
    }
    void tabsViewControllerWantsNewTab(WTTabsListViewController&) override { ++newTabRequests; }
};

// Gives the strip's view a size and lays it out at once.
inline void sizeStrip(WTTabsListViewController& controller, int width, int height = 21) {
    QWidget* view = controller.view();
    view->resize(width, height);
    // Calling the layout directly saves waiting for the event loop. A view that is not a ZRView is
    // only resized.
    if (auto* zr = qobject_cast<ZRView*>(view))
        zr->layoutSubviews();
}

} // namespace tabstriptest
