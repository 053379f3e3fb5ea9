// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "toolkit/views/ZRView.h"

#include <QEvent>
#include <QMetaObject>
#include <QResizeEvent>

ZRView::ZRView(QWidget* parent) : QWidget(parent)
{
    watchAncestors();
    m_window = hostWindow();
}

// Pending layout requests are queued calls on this object, which Qt drops with it.
ZRView::~ZRView()
{
    for (const QPointer<QWidget>& ancestor : std::as_const(m_watchedAncestors)) {
        if (ancestor)
            ancestor->removeEventFilter(this);
    }
}

void ZRView::setNeedsLayout()
{
    QMetaObject::invokeMethod(this, [this] { layoutSubviews(); }, Qt::QueuedConnection);
}

QWidget* ZRView::hostWindow() const
{
    return parentWidget() ? window() : nullptr;
}

void ZRView::resizeSubviewsWithOldSize(const QSize& oldSize)
{
    Q_UNUSED(oldSize);
    layoutSubviews();
}

void ZRView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    resizeSubviewsWithOldSize(event->oldSize());
}

bool ZRView::event(QEvent* event)
{
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::ParentChange) {
        watchAncestors();
        viewWillMoveToSuperview(parentWidget());
        viewDidMoveToSuperview();
        windowMayHaveChanged();
    }
    return handled;
}

bool ZRView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ParentChange && watched != this) {
        watchAncestors();
        windowMayHaveChanged();
    }
    return QWidget::eventFilter(watched, event);
}

void ZRView::watchAncestors()
{
    for (const QPointer<QWidget>& ancestor : std::as_const(m_watchedAncestors)) {
        if (ancestor)
            ancestor->removeEventFilter(this);
    }
    m_watchedAncestors.clear();
    for (QWidget* ancestor = parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        ancestor->installEventFilter(this);
        m_watchedAncestors.append(ancestor);
    }
}

void ZRView::windowMayHaveChanged()
{
    QWidget* newWindow = hostWindow();
    if (newWindow == m_window.data())
        return;
    viewWillMoveToWindow(newWindow);
    m_window = newWindow;
    viewDidMoveToWindow();
}
