// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "platform/MainWindowState.h"

#include "platform/NotificationCenter.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace platform {

namespace {

// Follows window activation through an event filter on the application and turns it into resign
// and become notices. Each relevant event makes update() work out the main window afresh with
// mainWindowFor() and compare it with the remembered one, so a run of events for one switch posts
// a single pair. Once the tracker is installed, mainWindow() and isMainWindow() answer from that
// remembered window.
class MainWindowTracker : public QObject {
public:
    QPointer<QWidget> current;

    void update() {
        QWidget* next = mainWindowFor(QApplication::activeWindow());
        if (next == current.data())
            return;
        QPointer<QWidget> previous = current;
        // Set before either notice goes out, so a handler that calls isMainWindow() already sees
        // the new state. A previous window that was destroyed gets no resign notice.
        current = next;
        if (previous)
            NotificationCenter::instance().post(WindowDidResignMainNotification, previous.data());
        if (current)
            NotificationCenter::instance().post(WindowDidBecomeMainNotification, current.data());
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::WindowActivate:
        case QEvent::WindowDeactivate:
        case QEvent::ApplicationStateChange:
            if (watched->isWidgetType() || watched == qApp)
                update();
            break;
        default:
            break;
        }
        // The filter only watches; returning true would keep the event from its receiver.
        return false;
    }
};

MainWindowTracker* tracker = nullptr;

} // namespace

// Without an application object nothing is installed, and a later call can still do it.
void installMainWindowNotices() {
    if (tracker || !qApp)
        return;
    tracker = new MainWindowTracker;
    tracker->setParent(qApp);
    qApp->installEventFilter(tracker);
    // Picks up a window that was active before the filter existed.
    tracker->update();
}

// Climbs through nested owners: for a sheet on a dialog that belongs to a document window, it goes
// to the dialog, then to the document window. A dialog without a parent is itself the result, and
// null gives null.
QWidget* mainWindowFor(QWidget* active) {
    QWidget* window = active ? active->window() : nullptr;
    // A dialog, sheet or tool window that belongs to a window leaves that window main.
    while (window && window->parentWidget() &&
           (window->windowType() == Qt::Dialog || window->windowType() == Qt::Sheet ||
            window->windowType() == Qt::Tool || window->windowType() == Qt::Popup)) {
        window = window->parentWidget()->window();
    }
    return window;
}

QWidget* mainWindow() {
    if (tracker)
        return tracker->current.data();
    return mainWindowFor(QApplication::activeWindow());
}

bool isMainWindow(const QWidget* widget) {
    QWidget* main = mainWindow();
    return widget && main && widget->window() == main;
}

// Both notices reach the same handler, which can tell them apart by the notification's name or by
// asking isMainWindow().
void observeMainState(ObserverTokens& tokens, QObject* window, QObject* context,
                      const NotificationHandler& handler) {
    auto& center = NotificationCenter::instance();
    tokens.add(center.addObserver(WindowDidBecomeMainNotification, window, context, handler));
    tokens.add(center.addObserver(WindowDidResignMainNotification, window, context, handler));
}

} // namespace platform
