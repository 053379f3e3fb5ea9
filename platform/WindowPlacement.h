// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

// Keeps the application's windows on the screen: a window larger than the screen's available
// area (the desktop less its panels) is shrunk to it, one that would stand partly outside is
// moved in, and one the program did not place is centred (a step down and right of another
// such window already there).
//
//   platform::keepWindowOnScreen(window);                // placed each time it is shown
//   platform::fitWindowOnScreen(window, savedFrame);     // a stored frame, brought on screen
//
// Dialogs and sheets are placed by their owners.

#include <QRect>

class QScreen;
class QWidget;

namespace platform {

// From now on `window` is fitted on the screen whenever it is shown.
void keepWindowOnScreen(QWidget* window);

// Shows `window`, fitted on the screen first when it is hidden. A window manager takes the
// place it is given only before the window first appears, so the program's own show paths
// place it here rather than when it is already on its way to the screen.
void showOnScreen(QWidget* window);

// `frame` moved, and shrunk where it is larger, as little as needed to lie inside `available`.
QRect rectFittedInside(const QRect& frame, const QRect& available);

// The screen a frame belongs on: the one under its centre, else the one it overlaps most,
// else the primary screen.
QScreen* screenForFrame(const QRect& frame);

// Gives `window` the geometry `frame` (its current one when `frame` is null), fitted with its
// window-manager frame inside the available area of the screen it belongs on.
void fitWindowOnScreen(QWidget* window, const QRect& frame = QRect());

} // namespace platform
