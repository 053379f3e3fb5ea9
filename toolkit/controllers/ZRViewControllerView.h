// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "toolkit/views/ZRColorView.h"

#include <QString>

// Posted by a ZRViewControllerView (the object) about its own moves. The will-notifications
// go out only when there is a new superview or window, under the user-info key "superview"
// or "window" (a QObject*).
extern const QString ZRViewControllerViewWillMoveToSuperviewNotification;
extern const QString ZRViewControllerViewDidMoveToSuperviewNotification;
extern const QString ZRViewControllerViewWillMoveToWindowNotification;
extern const QString ZRViewControllerViewDidMoveToWindowNotification;

// The colour view meant to be a view controller's view: it announces its moves between
// superviews and windows, which its controller turns into its move hooks. Subclasses that
// override a move hook call this one so the notification still goes out.
class ZRViewControllerView : public ZRColorView {
    Q_OBJECT

public:
    explicit ZRViewControllerView(QWidget* parent = nullptr);

protected:
    void viewWillMoveToSuperview(QWidget* newSuperview) override;
    void viewDidMoveToSuperview() override;
    void viewWillMoveToWindow(QWidget* newWindow) override;
    void viewDidMoveToWindow() override;
};
