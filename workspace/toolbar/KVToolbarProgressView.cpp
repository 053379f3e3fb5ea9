// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "workspace/toolbar/KVToolbarProgressView.h"

#include "platform/MainWindowState.h"
#include "workspace/toolbar/KVToolbarHost.h"

#include <QCoreApplication>
#include <QPainter>
#include <QTimer>

#include <cmath>

namespace {
// Shows a spinner while the window's controller is busy and writes matching status text back to
// that controller. Entering a window binds the view to the controller's busy flag; changes arrive
// in setBusy, which starts a one-shot delay. Only when that delay runs out does the spinner turn,
// and the end of the busy period cancels whichever of the two is active. Leaving the window or
// being destroyed cuts the binding.
constexpr int SpinnerSpokes = 12;
}

KVSpinner::KVSpinner(QWidget* parent) : QWidget(parent), m_stepTimer(new QTimer(this)) {
    m_stepTimer->setInterval(80);
    connect(m_stepTimer, &QTimer::timeout, this, [this] {
        m_step = (m_step + 1) % SpinnerSpokes;
        update();
    });
    hide();
}

void KVSpinner::startAnimation() {
    m_animating = true;
    show();
    m_stepTimer->start();
}

void KVSpinner::stopAnimation() {
    m_animating = false;
    m_stepTimer->stop();
    hide();
}

void KVSpinner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    const double outer = std::min(width(), height()) / 2.0 - 1;
    const double inner = outer / 2;
    for (int i = 0; i < SpinnerSpokes; ++i) {
        // Number of steps since the spoke was the leading one; adding SpinnerSpokes keeps it from
        // going negative. With m_step = 2, spoke 3 has age (2 - 3 + 12) % 12 = 11 and opacity 1 -
        // 0.77 = 0.23, the faintest.
        const int age = (m_step - i + SpinnerSpokes) % SpinnerSpokes;
        const double angle = 2 * M_PI * i / SpinnerSpokes;
        QPen pen(QColor::fromRgbF(0.2f, 0.2f, 0.2f, float(1.0 - 0.07 * age)), 1.8);
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        // Sine for x and negated cosine for y put spoke 0 at the top and make the numbering, and
        // so the motion, run clockwise.
        painter.drawLine(centre + QPointF(std::sin(angle) * inner, -std::cos(angle) * inner),
                         centre + QPointF(std::sin(angle) * outer, -std::cos(angle) * outer));
    }
}

KVToolbarProgressView::KVToolbarProgressView(const QRect& frame, QWidget* parent)
    : ZRView(parent), m_progressIndicator(new KVSpinner(this)) {
    setGeometry(frame);
    m_progressIndicator->setGeometry(0, 0, 18, 18);
}

KVToolbarProgressView::~KVToolbarProgressView() {
    unbindBusy();
    killAnimeTimer();
}

QRectF KVToolbarProgressView::progressIndicatorRectForBounds(const QRectF& bounds) const {
    return QRectF(bounds.width() / 2 - 9, bounds.height() / 2 - 9, 18, 18);
}

void KVToolbarProgressView::layoutSubviews() {
    m_progressIndicator->setGeometry(
        progressIndicatorRectForBounds(QRectF(0, 0, width(), height())).toRect());
}

void KVToolbarProgressView::viewWillMoveToSuperview(QWidget* newSuperview) {
    ZRView::viewWillMoveToSuperview(newSuperview);
    if (!newSuperview)
        unbindBusy();
}

void KVToolbarProgressView::viewDidMoveToWindow() {
    ZRView::viewDidMoveToWindow();
    // Drop what belongs to the previous window first; otherwise a move between windows would leave
    // this view following both.
    m_windowObservers.clear();
    unbindBusy();
    QWidget* window = hostWindow();
    if (!window)
        return;
    const auto redisplay = [this](const platform::Notification&) { windowDidBecomeMain(); };
    platform::observeMainState(m_windowObservers, window, this, redisplay);
    bindBusy();
}

void KVToolbarProgressView::bindBusy() {
    KVToolbarHost* host = KVToolbarHostForView(this);
    if (!host)
        return;
    // The observer reports only later changes, so the current value is read separately. Without
    // that, a view added during a busy period would stay idle until the next change.
    m_busyBinding = host->observeBusy(this, [this](bool busy) { setBusy(busy); });
    setBusy(host->busy());
}

void KVToolbarProgressView::unbindBusy() {
    if (m_busyBinding)
        disconnect(m_busyBinding);
    m_busyBinding = {};
}

void KVToolbarProgressView::windowDidBecomeMain() {
    if (hostWindow())
        update();
}

void KVToolbarProgressView::startAnimeTimer() {
    killAnimeTimer();
    m_animeTimer = new QTimer(this);
    m_animeTimer->setSingleShot(true);
    connect(m_animeTimer, &QTimer::timeout, this, [this] { animeTimerFired(); });
    m_animeTimer->start(AnimeDelayMilliseconds);
}

void KVToolbarProgressView::animeTimerFired() {
    // The timer is spent; it goes on the next turn, not from inside its own signal.
    if (m_animeTimer) {
        // Clearing the pointer as well keeps a later killAnimeTimer from deleting the same timer
        // again.
        m_animeTimer->deleteLater();
        m_animeTimer = nullptr;
    }
    if (KVToolbarHost* host = KVToolbarHostForView(this))
        host->setStatusText(
            QCoreApplication::translate("KVToolbarProgressView", "Initializing Python Interpreter…"));
    m_progressIndicator->startAnimation();
}

void KVToolbarProgressView::killAnimeTimer() {
    if (!m_animeTimer)
        return;
    m_animeTimer->stop();
    delete m_animeTimer;
    m_animeTimer = nullptr;
}

void KVToolbarProgressView::setBusy(bool busy) {
    // Repeated values must stop here, or a second true would restart the delay and emit
    // busyChanged again.
    if (busy == m_busy)
        return;
    m_busy = busy;
    if (busy) {
        startAnimeTimer();
    } else {
        // A 100 ms busy period ends here with the timer still pending, so the spinner never
        // appears. The status text is rewritten all the same, and is cleared when no run can be
        // stopped.
        killAnimeTimer();
        m_progressIndicator->stopAnimation();
        if (KVToolbarHost* host = KVToolbarHostForView(this)) {
            host->setStatusText(host->canStop()
                                    ? QCoreApplication::translate("KVToolbarProgressView", "Running…")
                                    : QString());
        }
    }
    Q_EMIT busyChanged(busy);
}
