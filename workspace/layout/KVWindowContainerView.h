// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "platform/NotificationCenter.h"
#include "toolkit/views/ZRFlippedView.h"

#include <QColor>
#include <QPointer>
#include <QRectF>

// The project window's content view: the tab strip across the top and the outer split
// container under it. With fewer than two tabs, or with the tab strip turned off, the strip
// shrinks to a one-point row and no separator line is drawn.
class KVWindowContainerView : public ZRFlippedView {
    Q_OBJECT

public:
    explicit KVWindowContainerView(QWidget* parent = nullptr);
    ~KVWindowContainerView() override;

    static const QColor& mainSeparatorColor();
    static const QColor& nonMainSeparatorColor();

    void awakeFromNib();

    QWidget* tabsListView() const { return m_tabsListView; }
    void setTabsListView(QWidget* view);
    QWidget* uberView() const { return m_uberView; }
    void setUberView(QWidget* view);
    double tabsListViewHeight() const { return m_tabsListViewHeight; }
    void setTabsListViewHeight(double height) { m_tabsListViewHeight = height; }

    bool isTabsListViewVisible() const;
    double currentTabsListViewHeight() const;
    double totalCurrentTabsListViewHeight() const;
    QRectF tabsListViewRectForBounds(const QRectF& bounds) const;
    QRectF uberViewRectForBounds(const QRectF& bounds) const;

    void layoutSubviews() override;

protected:
    void viewDidMoveToWindow() override;
    void paintEvent(QPaintEvent* event) override;

private:
    void windowDidBecomeMain();

    QPointer<QWidget> m_tabsListView;
    QPointer<QWidget> m_uberView;
    double m_tabsListViewHeight = 0;
    platform::ObserverToken m_tabsVisibleObserver;
    platform::ObserverTokens m_windowObservers;
};
