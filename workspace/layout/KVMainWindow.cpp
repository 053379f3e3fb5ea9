// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "workspace/layout/KVMainWindow.h"

#include "platform/Document.h"
#include "platform/WindowController.h"
#include "toolkit/windows/WTExposedAreaRepainter.h"
#include "workspace/layout/KVWindowLayoutHost.h"

#include <QApplication>
#include <QMenuBar>

namespace {

// The web page's content: the web view itself or the widget it draws the page in.
bool isWebPageContent(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (w->inherits("QWebEngineView"))
            return true;
        if (w->isWindow())
            break;
    }
    return false;
}

} // namespace

KVMainWindow::KVMainWindow(QWidget* parent) : WTMainWindow(parent) {
    // A documentation tab's page, made while its tab is not the one shown, keeps Qt from
    // redrawing what a closed pop-up or menu uncovers.
    new WTExposedAreaRepainter(this);
    // Clicks move the focus without asking the window, so a refused change is taken back.
    m_focusConnection = connect(qApp, &QApplication::focusChanged, this,
                                [this](QWidget* old, QWidget* now) { focusChanged(old, now); });
}

KVMainWindow::~KVMainWindow() {
    // Closing the window moves the focus while its base classes are torn down; by then this
    // is no longer a main window that can judge the change.
    disconnect(m_focusConnection);
}

bool KVMainWindow::refusesFirstResponder(const QWidget* responder) const {
    if (!responder || responder->window() != this)
        return false;
    const KVWindowLayoutHost* host = KVWindowLayoutHostForView(this);
    return host && host->isTypingInFindPanel() && isWebPageContent(responder);
}

bool KVMainWindow::makeFirstResponder(QWidget* responder) {
    if (refusesFirstResponder(responder))
        return false;
    if (responder)
        responder->setFocus(Qt::OtherFocusReason);
    else if (QWidget* focused = focusWidget())
        focused->clearFocus();
    return true;
}

QWidget* KVMainWindow::commandResponder() const {
    QWidget* focused = focusWidget();
    if (qobject_cast<QMenuBar*>(focused))
        return m_lastResponder;
    return focused;
}

void KVMainWindow::focusChanged(QWidget* old, QWidget* now) {
    if (now && now->window() == this && !qobject_cast<QMenuBar*>(now))
        m_lastResponder = now;
    if (m_restoringFocus || !old || old->window() != this || !refusesFirstResponder(now))
        return;
    m_restoringFocus = true;
    old->setFocus(Qt::OtherFocusReason);
    m_restoringFocus = false;
}
