// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "toolkit/controllers/ZRViewControllerView.h"

#include "platform/NotificationCenter.h"

// Turns a view's move hooks into notifications posted with the view itself as the object, so an
// observer can listen to one view alone. ZRViewController registers for these four names when it
// loads its view and forwards each to its own hook of the same meaning. The new superview or
// window travels in the user info of the will-notifications; the did-notifications carry none.
const QString ZRViewControllerViewWillMoveToSuperviewNotification =
    QStringLiteral("ZRViewControllerViewWillMoveToSuperviewNotification");
const QString ZRViewControllerViewDidMoveToSuperviewNotification =
    QStringLiteral("ZRViewControllerViewDidMoveToSuperviewNotification");
const QString ZRViewControllerViewWillMoveToWindowNotification =
    QStringLiteral("ZRViewControllerViewWillMoveToWindowNotification");
const QString ZRViewControllerViewDidMoveToWindowNotification =
    QStringLiteral("ZRViewControllerViewDidMoveToWindowNotification");

ZRViewControllerView::ZRViewControllerView(QWidget* parent) : ZRColorView(parent) {}

// Being taken out of a superview passes null and posts nothing here, while
// `viewDidMoveToSuperview` posts regardless. An observer can therefore get a did-notification with
// no will-notification before it.
void ZRViewControllerView::viewWillMoveToSuperview(QWidget* newSuperview) {
    if (!newSuperview)
        return;
    platform::NotificationCenter::instance().post(
        ZRViewControllerViewWillMoveToSuperviewNotification, this,
        {{QStringLiteral("superview"), QVariant::fromValue<QObject*>(newSuperview)}});
}

void ZRViewControllerView::viewDidMoveToSuperview() {
    platform::NotificationCenter::instance().post(ZRViewControllerViewDidMoveToSuperviewNotification, this);
}

void ZRViewControllerView::viewWillMoveToWindow(QWidget* newWindow) {
    if (!newWindow)
        return;
    // Wrapped as a QObject* because the controller reads the value back as exactly that type
    // before casting it to a widget.
    platform::NotificationCenter::instance().post(
        ZRViewControllerViewWillMoveToWindowNotification, this,
        {{QStringLiteral("window"), QVariant::fromValue<QObject*>(newWindow)}});
}

void ZRViewControllerView::viewDidMoveToWindow() {
    platform::NotificationCenter::instance().post(ZRViewControllerViewDidMoveToWindowNotification, this);
}
