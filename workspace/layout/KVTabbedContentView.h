// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "platform/NotificationCenter.h"
#include "toolkit/views/ZRFlippedView.h"

#include <QColor>
#include <QPointer>
#include <QRectF>

// The middle of the project window's outer container: the tab strip above the selected tab's
// content (the centre column with the editor, an interpreter or a web page). The strip spans
// this column only, so the navigator and the canvas beside it keep their full height and the
// strip follows their widths. With fewer than two tabs, or with the tab strip turned off, the
// strip is hidden, the content takes the whole column and no separator line is drawn.
class KVTabbedContentView : public ZRFlippedView {
    Q_OBJECT

public:
    explicit KVTabbedContentView(QWidget* parent = nullptr);
    ~KVTabbedContentView() override;

    static const QColor& mainSeparatorColor();
    static const QColor& nonMainSeparatorColor();

    void awakeFromNib();

    QWidget* tabsListView() const { return m_tabsListView; }
    void setTabsListView(QWidget* view);
    // The content shown under the strip; the one it replaces is hidden and let go (its owner
    // keeps it).
    QWidget* contentView() const { return m_contentView; }
    void setContentView(QWidget* view);
    double tabsListViewHeight() const { return m_tabsListViewHeight; }
    void setTabsListViewHeight(double height) { m_tabsListViewHeight = height; }

    bool isTabsListViewVisible() const;
    QRectF tabsListViewRectForBounds(const QRectF& bounds) const;
    // Under the strip and the one-point separator line below it, or the whole bounds.
    QRectF contentViewRectForBounds(const QRectF& bounds) const;

    void layoutSubviews() override;

protected:
    void viewDidMoveToWindow() override;
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<QWidget> m_tabsListView;
    QPointer<QWidget> m_contentView;
    double m_tabsListViewHeight = 0;
    platform::ObserverToken m_tabsVisibleObserver;
    platform::ObserverTokens m_windowObservers;
};
