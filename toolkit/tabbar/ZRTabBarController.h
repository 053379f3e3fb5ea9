// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "toolkit/controllers/ZRViewController.h"
#include "toolkit/listview/ZRIndexSet.h"
#include "toolkit/tabbar/ZRTabBar.h"

#include <QList>
#include <QPointer>

#include <cstdint>
#include <limits>
#include <memory>

class ZRTabBarButton;
class ZRTabBarControllerDelegate;
class ZRTabBarItem;

// A row of buttons (a ZRTabBar) over a container that shows one child controller at a time,
// one button per child. A child's own `tabBarItem` stands for it, or an item made from its
// title. The children are not owned.
class ZRTabBarController : public ZRViewController {
    Q_OBJECT

public:
    // What `selectedIndex` reads before the first selection: every bit set.
    static constexpr std::uint64_t InitialSelectedIndex = std::numeric_limits<std::uint64_t>::max();

    explicit ZRTabBarController(QObject* parent = nullptr);
    ~ZRTabBarController() override;

    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    // A deferred layout of the view, then `layoutTabBarItems`.
    void layoutSubviews();
    // A deferred layout of the tab bar, then the highlight of the selected button.
    void layoutTabBarItems();

    const QList<ZRViewController*>& viewControllers() const { return m_viewControllers; }
    // Keeps the list, selects its first child and makes the items. Handing back the very list
    // `viewControllers` returns changes nothing.
    void setViewControllers(const QList<ZRViewController*>& controllers);
    void setViewControllersAnimated(const QList<ZRViewController*>& controllers, bool animated);

    std::uint64_t selectedIndex() const { return m_selectedIndex; }
    // An index outside the list is logged and ignored; a selection the delegate refuses
    // leaves the index (and the highlighted button) with the child still shown.
    void setSelectedIndex(std::uint64_t index);
    ZRViewController* selectedViewController() const { return m_selectedViewController.data(); }
    // None deselects. The delegate may refuse.
    void setSelectedViewController(ZRViewController* controller);

    void setUpTabBarItems();
    void highlightButtonAtIndex(std::int64_t index);
    void tabBarItemClick(ZRTabBarButton* sender);

    ZRTabBar* tabBar() const { return m_tabBar.data(); }
    void setTabBar(ZRTabBar* tabBar) { m_tabBar = tabBar; }
    QWidget* containerView() const { return m_containerView.data(); }
    void setContainerView(QWidget* containerView) { m_containerView = containerView; }
    ZRTabBarControllerDelegate* delegate() const { return m_delegate; }
    void setDelegate(ZRTabBarControllerDelegate* delegate) { m_delegate = delegate; }
    const QList<std::shared_ptr<ZRTabBarItem>>& tabBarItems() const { return m_tabBarItems; }
    void setTabBarItems(const QList<std::shared_ptr<ZRTabBarItem>>& items) { m_tabBarItems = items; }
    ZRTabBarItem* selectedTabBarItem() const { return m_selectedTabBarItem.get(); }
    void setSelectedTabBarItem(std::shared_ptr<ZRTabBarItem> item) { m_selectedTabBarItem = std::move(item); }

protected:
    std::unique_ptr<QWidget> newView() override;

private:
    QPointer<ZRTabBar> m_tabBar;
    QPointer<QWidget> m_containerView;
    ZRTabBarControllerDelegate* m_delegate = nullptr;
    QList<ZRViewController*> m_viewControllers;
    QPointer<ZRViewController> m_selectedViewController;
    std::uint64_t m_selectedIndex = InitialSelectedIndex;
    QList<std::shared_ptr<ZRTabBarItem>> m_tabBarItems;
    std::shared_ptr<ZRTabBarItem> m_selectedTabBarItem;
};
