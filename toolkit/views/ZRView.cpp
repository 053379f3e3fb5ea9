// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "toolkit/views/ZRView.h"

#include <QEvent>
#include <QMetaObject>
#include <QResizeEvent>

// Turns Qt's parent changes into superview and window hooks, and resizes or queued requests into
// layoutSubviews. An event filter on every ancestor reports moves higher up, and syncMoves
// compares the current parent and window with the last ones it reported. It can therefore be
// called from several places without running a hook twice for one change.
ZRView::ZRView(QWidget* parent) : QWidget(parent) {
    watchAncestors();
    // Subclasses are not built yet: their hooks hear of the first parent a little later.
    if (parent)
        QMetaObject::invokeMethod(
            this, [this] { syncMoves(); }, Qt::QueuedConnection);
}

// Pending layout requests are queued calls on this object, which Qt drops with it.
ZRView::~ZRView() {
    for (const QPointer<QWidget>& ancestor : std::as_const(m_watchedAncestors)) {
        if (ancestor)
            ancestor->removeEventFilter(this);
    }
}

void ZRView::setNeedsLayout() {
    QMetaObject::invokeMethod(
        this, [this] { layoutSubviews(); }, Qt::QueuedConnection);
}

QWidget* ZRView::hostWindow() const {
    // window() answers the widget itself when there is no parent, which would make a loose view
    // its own window.
    return parentWidget() ? window() : nullptr;
}

void ZRView::resizeSubviewsWithOldSize(const QSize& oldSize) {
    Q_UNUSED(oldSize);
    layoutSubviews();
}

void ZRView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    resizeSubviewsWithOldSize(event->oldSize());
}

bool ZRView::event(QEvent* event) {
    // The base class handles the event first, so the hooks run after QWidget's own work on it.
    const bool handled = QWidget::event(event);
    switch (event->type()) {
    case QEvent::ParentChange:
        watchAncestors();
        syncMoves();
        break;
    case QEvent::Polish:
    // Covers a view shown before its constructor's queued call runs; that call then finds nothing
    // changed.
    case QEvent::Show:
        syncMoves();
        break;
    default:
        break;
    }
    return handled;
}

bool ZRView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ParentChange && watched != this) {
        // A moved ancestor has a new chain above it, so the filters are rebuilt before the hooks
        // run.
        watchAncestors();
        syncMoves();
    }
    return QWidget::eventFilter(watched, event);
}

void ZRView::watchAncestors() {
    for (const QPointer<QWidget>& ancestor : std::as_const(m_watchedAncestors)) {
        if (ancestor)
            ancestor->removeEventFilter(this);
    }
    // The list holds just the present chain, so a former ancestor no longer reports its moves.
    m_watchedAncestors.clear();
    for (QWidget* ancestor = parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        ancestor->installEventFilter(this);
        m_watchedAncestors.append(ancestor);
    }
}

void ZRView::syncMoves() {
    QWidget* newSuperview = parentWidget();
    if (newSuperview != m_superview.data()) {
        viewWillMoveToSuperview(newSuperview);
        // Stored between the two hooks, so the did-hook runs with the new superview already
        // recorded.
        m_superview = newSuperview;
        viewDidMoveToSuperview();
    }
    QWidget* newWindow = hostWindow();
    // A move between two parents in one window ends here with no window hooks.
    if (newWindow != m_window.data()) {
        viewWillMoveToWindow(newWindow);
        m_window = newWindow;
        viewDidMoveToWindow();
    }
}
