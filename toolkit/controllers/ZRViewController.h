// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "platform/NotificationCenter.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

class ZRTabBarItem;

// The base of every pane controller: it makes its view on first use and offers hooks for the
// view's loading, its appearing and disappearing in a tab bar, and its moves between
// superviews and windows (the move hooks come only when the view is a ZRViewControllerView).
// All hooks are empty here.
class ZRViewController : public QObject {
    Q_OBJECT

public:
    explicit ZRViewController(const QString& nibName = QString(), QObject* parent = nullptr);
    ~ZRViewController() override;

    // The name of the form the view is built from.
    const QString& nibName() const { return m_nibName; }

    // The view, loaded on first use.
    QWidget* view();
    // Sets the view without loading; none marks the view as not loaded. A replaced view that
    // lies in no parent is deleted; one inside a parent stays with it. The controller's
    // registrations for an earlier view last until the controller goes.
    void setView(QWidget* view);
    // Makes the view (`newView`), then marks it loaded, registers for notifications and
    // calls `viewDidLoad`, in that order.
    virtual void loadView();
    virtual bool isViewLoaded() const { return m_viewLoaded; }

    const QString& title() const { return m_title; }
    void setTitle(const QString& title);

    // The item that stands for the controller in a tab bar.
    const std::shared_ptr<ZRTabBarItem>& tabBarItem() const { return m_tabBarItem; }
    void setTabBarItem(std::shared_ptr<ZRTabBarItem> item) { m_tabBarItem = std::move(item); }

    // Observes the four move notifications of the current view. A subclass that overrides
    // this without calling it gets none of the move hooks.
    virtual void registerForNotifications();
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool animated) { Q_UNUSED(animated); }
    virtual void viewDidAppear(bool animated) { Q_UNUSED(animated); }
    virtual void viewWillDisappear(bool animated) { Q_UNUSED(animated); }
    virtual void viewDidDisappear(bool animated) { Q_UNUSED(animated); }
    virtual void viewWillMoveToSuperview(QWidget* newSuperview) { Q_UNUSED(newSuperview); }
    virtual void viewDidMoveToSuperview() {}
    virtual void viewWillMoveToWindow(QWidget* newWindow) { Q_UNUSED(newWindow); }
    virtual void viewDidMoveToWindow() {}

Q_SIGNALS:
    void titleChanged();

protected:
    // The view `loadView` installs; a plain ZRViewControllerView here. Subclasses build
    // their form in it.
    virtual std::unique_ptr<QWidget> newView();

private:
    QString m_nibName;
    QString m_title;
    QPointer<QWidget> m_view;
    bool m_viewLoaded = false;
    std::shared_ptr<ZRTabBarItem> m_tabBarItem;
    platform::ObserverTokens m_observers;
};
