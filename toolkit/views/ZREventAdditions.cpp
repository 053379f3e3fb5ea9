// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "toolkit/views/ZREventAdditions.h"

#include "platform/KeyMapping.h"
#include "toolkit/utils/ZRUtilities.h"

#include <QInputEvent>
#include <QKeyEvent>
#include <QMouseEvent>

namespace {

// Answers yes-or-no questions about a Qt event: its kind, its mouse button, its modifiers or its
// key. The public tests rest on a few helpers here, which check the event's type before reading
// mouse or key data and turn Qt's modifiers and keys into platform values. No state is kept, and a
// null event makes the tests answer false.
const QMouseEvent* mouseEvent(const QEvent* event) {
    switch (event ? event->type() : QEvent::None) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        return static_cast<const QMouseEvent*>(event);
    default:
        return nullptr;
    }
}

// Works for any input event, mouse and wheel included. A null or other event gives 0, so the
// modifier tests answer false.
ZRModifierFlags flagsOf(const QEvent* event) {
    const auto* input = dynamic_cast<const QInputEvent*>(event);
    return input ? platform::modifierFlags(input->modifiers()) : 0;
}

// The cast is unchecked: call this only once the event is known to be a key press or release.
int keyCodeOf(const QEvent* event) {
    return platform::keyCode(static_cast<const QKeyEvent*>(event));
}

bool keyDownWithCode(const QEvent* event, int code) {
    // The kind test must stay on the left, since it keeps `keyCodeOf` from casting an event of
    // another type.
    return isKeyDown(event) && keyCodeOf(event) == code;
}

bool keyUpOrDownWithCode(const QEvent* event, int code) {
    return isKeyUpOrDown(event) && keyCodeOf(event) == code;
}

} // namespace

bool isMouseDown(const QEvent* event) {
    const QMouseEvent* mouse = mouseEvent(event);
    return mouse &&
           (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) &&
           mouse->button() == Qt::LeftButton;
}

bool isMouseUp(const QEvent* event) {
    const QMouseEvent* mouse = mouseEvent(event);
    return mouse && event->type() == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton;
}

bool isMouseMoved(const QEvent* event) {
    const QMouseEvent* mouse = mouseEvent(event);
    // `buttons()` holds what is down during the move; `button()` is NoButton for every move event
    // and could not tell a drag from a plain move.
    return mouse && event->type() == QEvent::MouseMove && mouse->buttons() == Qt::NoButton;
}

bool isMouseDragged(const QEvent* event) {
    const QMouseEvent* mouse = mouseEvent(event);
    // Other buttons may be held as well; only the left one is tested.
    return mouse && event->type() == QEvent::MouseMove && (mouse->buttons() & Qt::LeftButton);
}

bool isKeyDown(const QEvent* event) {
    // Qt also sends KeyPress for the auto-repeat of a held key, so one long press can answer true
    // many times.
    return event && event->type() == QEvent::KeyPress;
}

bool isKeyUp(const QEvent* event) {
    return event && event->type() == QEvent::KeyRelease;
}

bool isKeyUpOrDown(const QEvent* event) {
    return isKeyUp(event) || isKeyDown(event);
}

bool isScrollWheel(const QEvent* event) {
    return event && event->type() == QEvent::Wheel;
}

bool is3rdButtonClick(const QEvent* event) {
    const QMouseEvent* mouse = mouseEvent(event);
    // Presses, releases and double clicks can match, but moves cannot, as they carry no
    // `button()`.
    return mouse && mouse->button() == Qt::MiddleButton;
}

bool isDoubleClick(const QEvent* event) {
    // Any button counts here, unlike in `isMouseDown`, which wants the left one.
    return event && event->type() == QEvent::MouseButtonDblClick;
}

bool isCommandKeyPressed(const QEvent* event) {
    return ZRModifiersHaveCommand(flagsOf(event));
}

bool isControlKeyPressed(const QEvent* event) {
    return ZRModifiersHaveControl(flagsOf(event));
}

bool isShiftKeyPressed(const QEvent* event) {
    return ZRModifiersHaveShift(flagsOf(event));
}

bool isOptionKeyPressed(const QEvent* event) {
    return ZRModifiersHaveOption(flagsOf(event));
}

bool isEscKeyPressed(const QEvent* event) {
    // True for the press and the release alike, so a caller that acts once per keystroke must also
    // test `isKeyDown`. The same holds for Return and Enter below.
    return keyUpOrDownWithCode(event, platform::KeyCodeEscape);
}

bool isReturnKeyPressed(const QEvent* event) {
    return keyUpOrDownWithCode(event, platform::KeyCodeReturn);
}

bool isEnterKeyPressed(const QEvent* event) {
    return keyUpOrDownWithCode(event, platform::KeyCodeKeypadEnter);
}

bool isTabKeyDown(const QEvent* event) {
    return keyDownWithCode(event, platform::KeyCodeTab);
}

bool isDeleteKeyDown(const QEvent* event) {
    return keyDownWithCode(event, platform::KeyCodeForwardDelete) ||
           keyDownWithCode(event, platform::KeyCodeDelete);
}

bool isArrowKeyDown(const QEvent* event) {
    // Checked first because `keyCodeOf` needs a key event.
    if (!isKeyDown(event))
        return false;
    const int code = keyCodeOf(event);
    // A range test: it relies on the arrow codes being consecutive, with left the lowest and up
    // the highest.
    return code >= platform::KeyCodeLeftArrow && code <= platform::KeyCodeUpArrow;
}

bool isLeftArrowKeyDown(const QEvent* event) {
    return keyDownWithCode(event, platform::KeyCodeLeftArrow);
}

bool isRightArrowKeyDown(const QEvent* event) {
    return keyDownWithCode(event, platform::KeyCodeRightArrow);
}

bool isDownArrowKeyDown(const QEvent* event) {
    return keyDownWithCode(event, platform::KeyCodeDownArrow);
}

bool isUpArrowKeyDown(const QEvent* event) {
    return keyDownWithCode(event, platform::KeyCodeUpArrow);
}

bool isSpaceKeyDown(const QEvent* event) {
    return keyDownWithCode(event, platform::KeyCodeSpace);
}

bool isZKeyDown(const QEvent* event) {
    // Modifiers are not looked at, so Z matches with Shift or Command held too.
    return keyDownWithCode(event, platform::KeyCodeZ);
}

bool isCommandPeriodKeyDown(const QEvent* event) {
    return keyDownWithCode(event, platform::KeyCodePeriod);
}
