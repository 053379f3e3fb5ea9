// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "platform/NotificationCenter.h"
#include "toolkit/views/ZRView.h"

#include <QMetaObject>
#include <QPointer>
#include <QRectF>

class QTimer;

// An indeterminate spinning wheel, hidden while it is stopped.
class KVSpinner : public QWidget {
    Q_OBJECT

public:
    explicit KVSpinner(QWidget* parent = nullptr);

    bool isAnimating() const { return m_animating; }
    void startAnimation();
    void stopAnimation();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QTimer* m_stepTimer = nullptr;
    int m_step = 0;
    bool m_animating = false;
};

// The toolbar's activity display. It follows the window controller's busy flag: a busy
// period of less than 0.15 s shows nothing; after that the status reads "Initializing
// Python Interpreter…" and the spinner turns. When the controller stops being busy the
// spinner stops and the status reads "Running…" while a run can still be stopped.
class KVToolbarProgressView : public ZRView {
    Q_OBJECT

public:
    static constexpr int AnimeDelayMilliseconds = 150;

    explicit KVToolbarProgressView(const QRect& frame, QWidget* parent = nullptr);
    ~KVToolbarProgressView() override;

    KVSpinner* progressIndicator() const { return m_progressIndicator; }
    bool busy() const { return m_busy; }
    void setBusy(bool busy);
    // The pending start-up delay, or none.
    QTimer* animeTimer() const { return m_animeTimer; }

    QRectF progressIndicatorRectForBounds(const QRectF& bounds) const;
    void layoutSubviews() override;

    void startAnimeTimer();
    void animeTimerFired();
    void killAnimeTimer();

Q_SIGNALS:
    void busyChanged(bool busy);

protected:
    void viewWillMoveToSuperview(QWidget* newSuperview) override;
    void viewDidMoveToWindow() override;

private:
    void windowDidBecomeMain();
    void bindBusy();
    void unbindBusy();

    QPointer<KVSpinner> m_progressIndicator;
    bool m_busy = false;
    QTimer* m_animeTimer = nullptr;
    QMetaObject::Connection m_busyBinding;
    platform::ObserverTokens m_windowObservers;
};
