// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "toolkit/tabbar/ZRTabBarController.h"

#include "platform/Assert.h"
#include "toolkit/tabbar/ZRTabBar.h"
#include "toolkit/tabbar/ZRTabBarControllerDelegate.h"
#include "toolkit/tabbar/ZRTabBarControllerView.h"
#include "toolkit/tabbar/ZRTabBarItem.h"
#include "toolkit/views/ZRFlippedView.h"

#include <QPalette>

// Shows one child controller at a time and keeps the selected index, the view in the container and
// the highlighted button in step. A click goes from the button's action to tabBarItemClick,
// setSelectedIndex and setSelectedViewController, where the delegate is asked, the old view leaves
// and the new one is placed. setUpTabBarItems builds one item per child in the same order, so an
// index means the same place in both lists. The list holds the children as plain pointers, so they
// must outlive their stay in it.
ZRTabBarController::ZRTabBarController(QObject* parent) : ZRViewController(QString(), parent) {}

ZRTabBarController::~ZRTabBarController() {
    // Buttons go with their items; the bar and container go with the view.
    m_selectedTabBarItem.reset();
    m_tabBarItems.clear();
    m_delegate = nullptr;
    // A widget deletes its child widgets, so the child's view is taken out before the container
    // goes; the child controller may still use it.
    if (m_selectedViewController && m_selectedViewController->isViewLoaded()) {
        QWidget* childView = m_selectedViewController->view();
        if (m_containerView && childView->parentWidget() == m_containerView.data())
            childView->setParent(nullptr);
    }
}

std::unique_ptr<QWidget> ZRTabBarController::newView() {
    auto view = std::make_unique<ZRTabBarControllerView>();
    const QColor background = view->palette().color(QPalette::Window);
    view->setColor(background);
    auto* bar = new ZRTabBar(view.get());
    bar->setGeometry(0, 0, 0, static_cast<int>(ZRTabBar::defaultHeight()));
    m_tabBar = bar;
    auto* container = new ZRFlippedColorView(view.get());
    container->setColor(background);
    m_containerView = container;
    view->setTabBar(bar);
    view->setContainerView(container);
    return view;
}

void ZRTabBarController::viewWillAppear(bool animated) {
    ZRViewController::viewWillAppear(animated);
    layoutSubviews();
}

void ZRTabBarController::viewDidDisappear(bool animated) {
    ZRViewController::viewDidDisappear(animated);
    setSelectedViewController(nullptr);
}

void ZRTabBarController::layoutSubviews() {
    if (auto* view = qobject_cast<ZRView*>(this->view()))
        view->setNeedsLayout();
    layoutTabBarItems();
}

void ZRTabBarController::layoutTabBarItems() {
    if (m_tabBar)
        m_tabBar->setNeedsLayout();
    highlightButtonAtIndex(static_cast<std::int64_t>(m_selectedIndex));
}

void ZRTabBarController::setViewControllers(const QList<ZRViewController*>& controllers) {
    // Compares storage, not contents: a separately built list with the same children is taken as
    // new.
    if (m_viewControllers.isSharedWith(controllers))
        return;
    m_viewControllers = controllers;
    // Without this reset setSelectedIndex(0) would return at once when 0 was the old selection,
    // and the new first child would not be shown.
    m_selectedIndex = ZRNotFoundIndex;
    if (m_viewControllers.isEmpty())
        setSelectedViewController(nullptr); // nothing to select: show nothing
    else
        setSelectedIndex(0);
    // Runs last because the selection above still worked on the old items; the new ones get their
    // highlight here.
    setUpTabBarItems();
}

void ZRTabBarController::setViewControllersAnimated(const QList<ZRViewController*>& controllers,
                                                    bool animated) {
    Q_UNUSED(animated);
    setViewControllers(controllers);
}

void ZRTabBarController::setSelectedIndex(std::uint64_t index) {
    if (index == m_selectedIndex)
        return;
    KORVANE_ASSERT(index < static_cast<std::uint64_t>(m_viewControllers.size()), platform::IndexOutOfRange,
                   QStringLiteral("index %1 beyond the %2 children").arg(index).arg(m_viewControllers.size()),
                   return );
    const std::uint64_t previous = m_selectedIndex;
    ZRViewController* wanted = m_viewControllers.at(static_cast<qsizetype>(index));
    // Moved before the delegate is asked: going from 0 to 2, selectedIndex already reads 2 during
    // the question, and a refusal puts 0 back.
    m_selectedIndex = index;
    setSelectedViewController(wanted);
    // A refused selection leaves the index with the child still shown.
    if (m_selectedViewController.data() != wanted)
        m_selectedIndex = previous;
}

void ZRTabBarController::setSelectedViewController(ZRViewController* controller) {
    ZRViewController* old = m_selectedViewController.data();
    // Only a shown child is caught here; passing none when nothing is shown still runs through and
    // asks and tells the delegate.
    if (old && controller == old)
        return;
    if (m_delegate && m_delegate->answers(ZRTabBarControllerDelegate::ShouldSelectViewController) &&
        !m_delegate->tabBarControllerShouldSelectViewController(*this, controller))
        return;
    if (old) {
        old->viewWillDisappear(false);
        if (old->isViewLoaded())
            old->view()->setParent(nullptr);
        old->viewDidDisappear(false);
    }
    // A controller outside the list can still be shown; its index is then ZRNotFoundIndex.
    const qsizetype position = controller ? m_viewControllers.indexOf(controller) : -1;
    m_selectedIndex = position < 0 ? ZRNotFoundIndex : static_cast<std::uint64_t>(position);
    m_selectedViewController = controller;
    if (m_delegate && m_delegate->answers(ZRTabBarControllerDelegate::WillSelectViewController))
        m_delegate->tabBarControllerWillSelectViewController(*this, controller);
    // Called for its effect: newView has to have made the container before the child can be placed
    // in it.
    view();
    if (controller) {
        QWidget* childView = controller->view();
        controller->viewWillAppear(false);
        if (m_containerView) {
            childView->setParent(m_containerView.data());
            childView->setGeometry(m_containerView->rect());
            // setParent hides a widget, so the view has to be shown again.
            childView->show();
        }
        controller->viewDidAppear(false);
    }
    highlightButtonAtIndex(static_cast<std::int64_t>(m_selectedIndex));
    if (m_delegate && m_delegate->answers(ZRTabBarControllerDelegate::DidSelectViewController))
        m_delegate->tabBarControllerDidSelectViewController(*this, controller);
}

void ZRTabBarController::setUpTabBarItems() {
    view();
    QList<std::shared_ptr<ZRTabBarItem>> items;
    std::int64_t made = 0;
    for (ZRViewController* child : std::as_const(m_viewControllers)) {
        std::shared_ptr<ZRTabBarItem> item = child->tabBarItem();
        // The tag counts made items only: if the second of three children brings its own item, the
        // first and third get tags 0 and 1.
        if (!item)
            item = std::make_shared<ZRTabBarItem>(child->title(), QPixmap(), made++);
        ZRTabBarButton* button = item->button();
        if (button) {
            // The item is shared and may outlive this controller, so the action keeps a guarded
            // pointer.
            QPointer<ZRTabBarController> self(this);
            item->setTarget(this);
            item->setAction([self](ZRTabBarButton* sender) {
                if (self)
                    self->tabBarItemClick(sender);
            });
            button->setParent(m_tabBar.data());
            button->show();
        }
        items.append(item);
    }
    m_tabBarItems = items;
    if (m_selectedTabBarItem && !m_tabBarItems.contains(m_selectedTabBarItem))
        m_selectedTabBarItem.reset();
    highlightButtonAtIndex(static_cast<std::int64_t>(m_selectedIndex));
    layoutTabBarItems();
}

// The index is signed so that InitialSelectedIndex, cast to -1, falls out at the first test. Only
// a change of item switches the old button off, while the current one is set on every time, so a
// repeated call restores the same picture.
void ZRTabBarController::highlightButtonAtIndex(std::int64_t index) {
    if (index < 0 || m_tabBarItems.isEmpty() || index >= m_tabBarItems.size())
        return;
    std::shared_ptr<ZRTabBarItem> item = m_tabBarItems.at(static_cast<qsizetype>(index));
    if (item != m_selectedTabBarItem) {
        if (m_selectedTabBarItem && m_selectedTabBarItem->button()) {
            m_selectedTabBarItem->button()->setState(0);
            m_selectedTabBarItem->button()->setCellHighlighted(false);
        }
        m_selectedTabBarItem = item;
    }
    if (ZRTabBarButton* button = item->button()) {
        button->setState(1);
        button->setCellHighlighted(true);
    }
}

void ZRTabBarController::tabBarItemClick(ZRTabBarButton* sender) {
    for (qsizetype i = 0; i < m_tabBarItems.size(); ++i) {
        if (m_tabBarItems.at(i)->button() == sender) {
            setSelectedIndex(static_cast<std::uint64_t>(i));
            // The shown child's button, which is the clicked one unless the delegate refused.
            highlightButtonAtIndex(static_cast<std::int64_t>(m_selectedIndex));
            return;
        }
    }
}
