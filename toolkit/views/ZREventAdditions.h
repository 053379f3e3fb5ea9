// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

// Event tests in the platform's terms: mouse and key event kinds, modifier keys (Command is
// Ctrl, Option is Alt, Control is Meta) and keys by their platform key codes. Key tests look
// at the key only for key events.

class QEvent;

bool isMouseDown(const QEvent* event);    // left button pressed (a double click's second press too)
bool isMouseUp(const QEvent* event);      // left button released
bool isMouseMoved(const QEvent* event);   // moved with no button held
bool isMouseDragged(const QEvent* event); // moved with the left button held
bool isKeyDown(const QEvent* event);
bool isKeyUp(const QEvent* event);
bool isKeyUpOrDown(const QEvent* event);
bool isScrollWheel(const QEvent* event);
bool is3rdButtonClick(const QEvent* event); // the middle button, whatever the event kind
// An even click count: Qt reports the second click of a double click as its own event.
bool isDoubleClick(const QEvent* event);
bool isCommandKeyPressed(const QEvent* event);
bool isControlKeyPressed(const QEvent* event);
bool isShiftKeyPressed(const QEvent* event);
bool isOptionKeyPressed(const QEvent* event);
bool isEscKeyPressed(const QEvent* event);
bool isReturnKeyPressed(const QEvent* event);
bool isEnterKeyPressed(const QEvent* event); // keypad Enter
bool isTabKeyDown(const QEvent* event);
bool isDeleteKeyDown(const QEvent* event); // forward delete or delete backwards
bool isArrowKeyDown(const QEvent* event);
bool isLeftArrowKeyDown(const QEvent* event);
bool isRightArrowKeyDown(const QEvent* event);
bool isDownArrowKeyDown(const QEvent* event);
bool isUpArrowKeyDown(const QEvent* event);
bool isSpaceKeyDown(const QEvent* event);
bool isZKeyDown(const QEvent* event);
bool isCommandPeriodKeyDown(const QEvent* event); // the period key, with or without Command
