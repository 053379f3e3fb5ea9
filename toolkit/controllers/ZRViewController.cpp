// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "toolkit/controllers/ZRViewController.h"

#include "toolkit/controllers/ZRViewControllerView.h"

namespace {

// A view nobody else holds goes with its controller; one inside a parent stays with it.
void releaseView(QWidget* view) {
    if (view && !view->parentWidget())
        delete view;
}

// The value is read as a QObject*, the type the posting view stores, and then narrowed. A missing
// key or an object that is no widget gives null.
QWidget* widgetFrom(const platform::Notification& n, const QString& key) {
    return qobject_cast<QWidget*>(n.userInfo.value(key).value<QObject*>());
}

} // namespace

ZRViewController::ZRViewController(const QString& nibName, QObject* parent)
    : QObject(parent), m_nibName(nibName) {}

ZRViewController::~ZRViewController() {
    // The registrations go before the view, so that nothing the view posts while it is being
    // deleted reaches the hooks of a controller that is itself half destroyed.
    m_observers.clear();
    m_tabBarItem.reset();
    releaseView(m_view.data());
}

// The test is on the weak pointer and not on the loaded flag, so a view destroyed by its parent is
// made anew on the next call, and `viewDidLoad` runs again.
QWidget* ZRViewController::view() {
    if (!m_view)
        loadView();
    return m_view.data();
}

void ZRViewController::setView(QWidget* view) {
    // Setting the current view again must end here, or a view without a parent would be deleted
    // below while still in use.
    if (view == m_view.data())
        return;
    QWidget* old = m_view.data();
    // The new view is stored before the old one is released, so code that runs during the deletion
    // and asks for the view does not get the dying one.
    m_view = view;
    if (!view)
        m_viewLoaded = false;
    releaseView(old);
}

std::unique_ptr<QWidget> ZRViewController::newView() {
    return std::make_unique<ZRViewControllerView>();
}

void ZRViewController::loadView() {
    // Ownership leaves the unique_ptr here; from now on the view belongs to its parent or, without
    // one, to this controller. As it is already stored, `viewDidLoad` can call `view()` without
    // loading again.
    setView(newView().release());
    m_viewLoaded = true;
    registerForNotifications();
    viewDidLoad();
}

void ZRViewController::setTitle(const QString& title) {
    // QString treats a null and an empty string as equal, so nullness is compared too: going from
    // null to "" counts as a change and is signalled.
    if (title == m_title && title.isNull() == m_title.isNull())
        return;
    m_title = title;
    Q_EMIT titleChanged();
}

void ZRViewController::registerForNotifications() {
    auto& center = platform::NotificationCenter::instance();
    QWidget* view = m_view.data();
    if (!view)
        return; // with no object the registrations would hear every view
    m_observers.add(center.addObserver(ZRViewControllerViewWillMoveToSuperviewNotification, view, this,
                                       [this](const platform::Notification& n) {
                                           viewWillMoveToSuperview(
                                               widgetFrom(n, QStringLiteral("superview")));
                                       }));
    m_observers.add(center.addObserver(ZRViewControllerViewDidMoveToSuperviewNotification, view, this,
                                       [this](const platform::Notification&) { viewDidMoveToSuperview(); }));
    m_observers.add(center.addObserver(ZRViewControllerViewWillMoveToWindowNotification, view, this,
                                       [this](const platform::Notification& n) {
                                           viewWillMoveToWindow(widgetFrom(n, QStringLiteral("window")));
                                       }));
    m_observers.add(center.addObserver(ZRViewControllerViewDidMoveToWindowNotification, view, this,
                                       [this](const platform::Notification&) { viewDidMoveToWindow(); }));
}
