// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "platform/NotificationCenter.h"
#include "toolkit/controllers/ZRViewControllerView.h"

#include <QPointer>
#include <QRectF>

// The web tab's view: the location row on top, the page under it, then the find bar (while
// shown) and the status bar (while the setting shows status bars) along the bottom.
class KVWebContainerView : public ZRViewControllerView {
    Q_OBJECT

public:
    explicit KVWebContainerView(QWidget* parent = nullptr);
    ~KVWebContainerView() override;

    static int statusBarClassHeight() { return 18; }

    void awakeFromNib();
    bool isFlipped() const override { return true; }
    void layoutSubviews() override;

    // The location row keeps its own x, y and height and ends 12 before the right edge.
    QRectF comboFieldRectForBounds(const QRectF& bounds) const;
    // The page fills what the location row, the find bar and the status bar leave.
    QRectF browserViewRectForBounds(const QRectF& bounds) const;
    QRectF findPanelRectForBounds(const QRectF& bounds) const;
    QRectF statusBarRectForBounds(const QRectF& bounds) const;
    double statusBarHeight() const;
    double findPanelHeight() const;

    void statusBarVisibleDidChange() { setNeedsLayout(); }

    QWidget* browserView() const { return m_browserView; }
    void setBrowserView(QWidget* view) { m_browserView = view; }
    QWidget* statusBar() const { return m_statusBar; }
    void setStatusBar(QWidget* view) { m_statusBar = view; }
    QWidget* findPanel() const { return m_findPanel; }
    void setFindPanel(QWidget* view) { m_findPanel = view; }
    // The row that holds the location field (and the reload button beside it).
    QWidget* comboField() const { return m_comboField; }
    void setComboField(QWidget* view) { m_comboField = view; }
    bool findPanelVisible() const { return m_findPanelVisible; }
    void setFindPanelVisible(bool visible);

private:
    QPointer<QWidget> m_browserView;
    QPointer<QWidget> m_statusBar;
    QPointer<QWidget> m_findPanel;
    QPointer<QWidget> m_comboField;
    bool m_findPanelVisible = false;
    platform::ObserverToken m_statusBarObserver;
};
