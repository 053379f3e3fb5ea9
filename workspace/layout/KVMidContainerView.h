// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "platform/NotificationCenter.h"
#include "toolkit/controllers/ZRViewControllerView.h"

#include <QPointer>
#include <QRectF>

// The window's centre column: the control bar on top, the inner split container, and the
// status bar at the bottom while the status bar setting is on.
class KVMidContainerView : public ZRViewControllerView {
    Q_OBJECT

public:
    explicit KVMidContainerView(QWidget* parent = nullptr);
    ~KVMidContainerView() override;

    bool isFlipped() const override { return true; }
    void awakeFromNib();

    QWidget* controlBar() const { return m_controlBar; }
    void setControlBar(QWidget* view);
    QWidget* uberView() const { return m_uberView; }
    void setUberView(QWidget* view);
    QWidget* statusBar() const { return m_statusBar; }
    void setStatusBar(QWidget* view);

    double statusBarHeight() const;
    QRectF controlBarRectForBounds(const QRectF& bounds) const;
    QRectF uberViewRectForBounds(const QRectF& bounds) const;
    QRectF statusBarRectForBounds(const QRectF& bounds) const;

    void layoutSubviews() override;

protected:
    void viewDidMoveToWindow() override;

private:
    void windowDidBecomeMain();
    void adopt(QWidget* view);

    QPointer<QWidget> m_controlBar;
    QPointer<QWidget> m_uberView;
    QPointer<QWidget> m_statusBar;
    platform::ObserverToken m_statusBarObserver;
    platform::ObserverTokens m_windowObservers;
};
