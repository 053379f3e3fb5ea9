// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "platform/WindowPlacement.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMargins>
#include <QScreen>
#include <QVariant>
#include <QWidget>

#include <algorithm>

namespace platform {

namespace {

// How far a window the program did not place steps away from another one at the same place.
constexpr int kCascadeStep = 24;

// Marks the windows kept on the screen.
const char* const kKeptProperty = "platformKeptOnScreen";

bool isKeptWindow(const QWidget* widget) {
    return widget->isWindow() && widget->property(kKeptProperty).toBool();
}

// Maximised and full-screen windows are the window manager's to place.
bool isFreelyPlaced(const QWidget* widget) {
    return !(widget->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
}

// The window manager's frame around `window`; none is known before it was first shown.
QMargins frameMargins(const QWidget* window) {
    const QRect frame = window->frameGeometry();
    const QRect inner = window->geometry();
    return QMargins(std::max(0, inner.left() - frame.left()), std::max(0, inner.top() - frame.top()),
                    std::max(0, frame.right() - inner.right()), std::max(0, frame.bottom() - inner.bottom()));
}

QRect centredFrame(const QWidget* window, const QRect& frame, const QRect& available) {
    QRect placed = frame;
    placed.moveCenter(available.center());
    placed = rectFittedInside(placed, available);
    // Not on top of another window of ours that stands there already.
    for (int tries = 0; tries < 20; ++tries) {
        bool taken = false;
        for (const QWidget* other : QApplication::topLevelWidgets()) {
            // Near enough: the frame of a window not shown yet is not known.
            if (other != window && other->isVisible() && isKeptWindow(other) &&
                ((other->frameGeometry().topLeft() - placed.topLeft()).manhattanLength() < kCascadeStep ||
                 (other->geometry().topLeft() - placed.topLeft()).manhattanLength() < kCascadeStep)) {
                taken = true;
                break;
            }
        }
        if (!taken)
            break;
        const QRect next = placed.translated(kCascadeStep, kCascadeStep);
        if (!available.contains(next))
            break;
        placed = next;
    }
    return placed;
}

class WindowKeeper : public QObject {
public:
    explicit WindowKeeper(QWidget* window) : QObject(window) { window->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Sent before the window reaches the screen, so it appears where it ends up.
        if (event->type() == QEvent::Show && watched == parent()) {
            auto* window = static_cast<QWidget*>(watched);
            if (window->isWindow() && isFreelyPlaced(window))
                fitWindowOnScreen(window);
        }
        return false;
    }
};

} // namespace

void showOnScreen(QWidget* window) {
    if (!window)
        return;
    if (!window->isVisible() && isFreelyPlaced(window))
        fitWindowOnScreen(window);
    window->show();
}

void keepWindowOnScreen(QWidget* window) {
    if (!window || isKeptWindow(window))
        return;
    window->setProperty(kKeptProperty, true);
    new WindowKeeper(window);
}

QRect rectFittedInside(const QRect& frame, const QRect& available) {
    if (available.isEmpty())
        return frame;
    QRect fitted(frame.topLeft(), QSize(std::min(frame.width(), available.width()),
                                        std::min(frame.height(), available.height())));
    if (fitted.right() > available.right())
        fitted.moveRight(available.right());
    if (fitted.bottom() > available.bottom())
        fitted.moveBottom(available.bottom());
    if (fitted.left() < available.left())
        fitted.moveLeft(available.left());
    if (fitted.top() < available.top())
        fitted.moveTop(available.top());
    return fitted;
}

QScreen* screenForFrame(const QRect& frame) {
    if (QScreen* under = QGuiApplication::screenAt(frame.center()))
        return under;
    QScreen* best = nullptr;
    qint64 bestArea = 0;
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect overlap = screen->geometry().intersected(frame);
        const qint64 area = qint64(overlap.width()) * overlap.height();
        if (area > bestArea) {
            best = screen;
            bestArea = area;
        }
    }
    return best ? best : QGuiApplication::primaryScreen();
}

void fitWindowOnScreen(QWidget* window, const QRect& frame) {
    if (!window)
        return;
    const bool placedByProgram = !frame.isNull() || window->testAttribute(Qt::WA_Moved);
    const QRect inner = frame.isNull() ? window->geometry() : frame;
    const QMargins margins = frameMargins(window);
    const QRect outer = inner.marginsAdded(margins);
    QScreen* screen = placedByProgram ? screenForFrame(outer) : window->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    const QRect fitted =
        placedByProgram ? rectFittedInside(outer, available) : centredFrame(window, outer, available);
    // The window's own area inside its frame: what setGeometry() places, shown or not.
    QRect target = fitted.marginsRemoved(margins);
    target.setSize(target.size().expandedTo(window->minimumSize()).boundedTo(window->maximumSize()));
    if (target != window->geometry() || !placedByProgram)
        window->setGeometry(target);
}

} // namespace platform
