// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "toolkit/windows/WTExposedAreaRepainter.h"

#include <QEvent>
#include <QExposeEvent>
#include <QWidget>
#include <QWindow>

// Listens to a widget and to its native window, and turns each expose of the native window into an
// update of the exposed region. The filter on the widget keeps the native one on the right
// QWindow. The widget is the parent, so it deletes this object.
WTExposedAreaRepainter::WTExposedAreaRepainter(QWidget* window) : QObject(window), m_window(window) {
    m_window->installEventFilter(this);
    watchNativeWindow();
}

void WTExposedAreaRepainter::watchNativeWindow() {
    // Null until Qt has made the native window; a later Show or WinIdChange brings us back here.
    QWindow* native = m_window->windowHandle();
    if (native == m_nativeWindow)
        return;
    // The old window may already be gone, in which case the QPointer is null.
    if (m_nativeWindow)
        m_nativeWindow->removeEventFilter(this);
    m_nativeWindow = native;
    if (native)
        native->installEventFilter(this);
}

bool WTExposedAreaRepainter::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_window) {
        if (event->type() == QEvent::WinIdChange || event->type() == QEvent::Show)
            watchNativeWindow();
    } else if (watched == m_nativeWindow && event->type() == QEvent::Expose && m_nativeWindow->isExposed()) {
        // The exposed part, in the window's own coordinates; the event has no other accessor.
        QT_WARNING_PUSH
        QT_WARNING_DISABLE_DEPRECATED
        const QRegion exposed = static_cast<QExposeEvent*>(event)->region();
        QT_WARNING_POP
        if (!exposed.isEmpty())
            m_window->update(exposed);
    }
    // Events are only observed, so Qt's own handling still runs.
    return QObject::eventFilter(watched, event);
}
