// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "platform/NotificationCenter.h"
#include "toolkit/controllers/ZRViewControllerView.h"

#include <QPointer>
#include <QRectF>

// The view of a ZRTabBarController: the tab bar across the top at its default height, the
// container under it, and the container's first subview filling the container.
class ZRTabBarControllerView : public ZRViewControllerView {
    Q_OBJECT

public:
    explicit ZRTabBarControllerView(QWidget* parent = nullptr);
    ~ZRTabBarControllerView() override;

    bool isFlipped() const override { return true; }
    void awakeFromNib() {}

    double tabBarHeight() const;
    QRectF tabBarRectForBounds(const QRectF& bounds) const;
    QRectF containerViewRectForBounds(const QRectF& bounds) const;
    void layoutSubviews() override;

    QWidget* tabBar() const { return m_tabBar.data(); }
    void setTabBar(QWidget* tabBar) { m_tabBar = tabBar; }
    QWidget* containerView() const { return m_containerView.data(); }
    void setContainerView(QWidget* containerView) { m_containerView = containerView; }

    // Redisplays on a change of its window's main state.
    void windowDidBecomeMain();

protected:
    void viewDidMoveToWindow() override;

private:
    QPointer<QWidget> m_tabBar;
    QPointer<QWidget> m_containerView;
    QPointer<QWidget> m_observedWindow;
    platform::ObserverTokens m_observers;
};
