// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "platform/KeyMapping.h"

#include <QKeyEvent>

namespace platform {

namespace {

// Translates keys and modifier masks between Qt and the platform's numbering, in both directions.
// Modifiers are converted bit by bit, while keys are looked up by linear scan in two constant
// tables, one for the main keyboard and one for the keypad. The same rows serve both directions
// and the first match wins, so row order decides which Qt key stands for a code that several rows
// share. Nothing here keeps state between calls, so the functions can be called in any order.
struct KeyRow {
    int qtKey;
    int code;
};

// Main-keyboard keys, unshifted first so qtKey() finds the plain key.
constexpr KeyRow mainKeys[] = {
    {Qt::Key_A, KeyCodeA},
    {Qt::Key_S, KeyCodeS},
    {Qt::Key_D, KeyCodeD},
    {Qt::Key_F, KeyCodeF},
    {Qt::Key_H, KeyCodeH},
    {Qt::Key_G, KeyCodeG},
    {Qt::Key_Z, KeyCodeZ},
    {Qt::Key_X, KeyCodeX},
    {Qt::Key_C, KeyCodeC},
    {Qt::Key_V, KeyCodeV},
    {Qt::Key_B, KeyCodeB},
    {Qt::Key_Q, KeyCodeQ},
    {Qt::Key_W, KeyCodeW},
    {Qt::Key_E, KeyCodeE},
    {Qt::Key_R, KeyCodeR},
    {Qt::Key_Y, KeyCodeY},
    {Qt::Key_T, KeyCodeT},
    {Qt::Key_1, KeyCode1},
    {Qt::Key_2, KeyCode2},
    {Qt::Key_3, KeyCode3},
    {Qt::Key_4, KeyCode4},
    {Qt::Key_6, KeyCode6},
    {Qt::Key_5, KeyCode5},
    {Qt::Key_Equal, KeyCodeEqual},
    {Qt::Key_9, KeyCode9},
    {Qt::Key_7, KeyCode7},
    {Qt::Key_Minus, KeyCodeMinus},
    {Qt::Key_8, KeyCode8},
    {Qt::Key_0, KeyCode0},
    {Qt::Key_BracketRight, KeyCodeRightBracket},
    {Qt::Key_O, KeyCodeO},
    {Qt::Key_U, KeyCodeU},
    {Qt::Key_BracketLeft, KeyCodeLeftBracket},
    {Qt::Key_I, KeyCodeI},
    {Qt::Key_P, KeyCodeP},
    {Qt::Key_Return, KeyCodeReturn},
    {Qt::Key_L, KeyCodeL},
    {Qt::Key_J, KeyCodeJ},
    {Qt::Key_Apostrophe, KeyCodeQuote},
    {Qt::Key_K, KeyCodeK},
    {Qt::Key_Semicolon, KeyCodeSemicolon},
    {Qt::Key_Backslash, KeyCodeBackslash},
    {Qt::Key_Comma, KeyCodeComma},
    {Qt::Key_Slash, KeyCodeSlash},
    {Qt::Key_N, KeyCodeN},
    {Qt::Key_M, KeyCodeM},
    {Qt::Key_Period, KeyCodePeriod},
    {Qt::Key_Tab, KeyCodeTab},
    {Qt::Key_Space, KeyCodeSpace},
    {Qt::Key_QuoteLeft, KeyCodeGrave},
    {Qt::Key_Backspace, KeyCodeDelete},
    {Qt::Key_Escape, KeyCodeEscape},
    {Qt::Key_F1, KeyCodeF1},
    {Qt::Key_F2, KeyCodeF2},
    {Qt::Key_F3, KeyCodeF3},
    {Qt::Key_F4, KeyCodeF4},
    {Qt::Key_F5, KeyCodeF5},
    {Qt::Key_F6, KeyCodeF6},
    {Qt::Key_F7, KeyCodeF7},
    {Qt::Key_F8, KeyCodeF8},
    {Qt::Key_F9, KeyCodeF9},
    {Qt::Key_F10, KeyCodeF10},
    {Qt::Key_F11, KeyCodeF11},
    {Qt::Key_F12, KeyCodeF12},
    {Qt::Key_F13, KeyCodeF13},
    {Qt::Key_F14, KeyCodeF14},
    {Qt::Key_F15, KeyCodeF15},
    {Qt::Key_Help, KeyCodeHelp},
    {Qt::Key_Home, KeyCodeHome},
    {Qt::Key_PageUp, KeyCodePageUp},
    {Qt::Key_Delete, KeyCodeForwardDelete},
    {Qt::Key_End, KeyCodeEnd},
    {Qt::Key_PageDown, KeyCodePageDown},
    {Qt::Key_Left, KeyCodeLeftArrow},
    {Qt::Key_Right, KeyCodeRightArrow},
    {Qt::Key_Down, KeyCodeDownArrow},
    {Qt::Key_Up, KeyCodeUpArrow},
    {Qt::Key_Enter, KeyCodeKeypadEnter},
    // Shifted symbols of the US layout and Shift+Tab.
    {Qt::Key_Exclam, KeyCode1},
    {Qt::Key_At, KeyCode2},
    {Qt::Key_NumberSign, KeyCode3},
    {Qt::Key_Dollar, KeyCode4},
    {Qt::Key_Percent, KeyCode5},
    {Qt::Key_AsciiCircum, KeyCode6},
    {Qt::Key_Ampersand, KeyCode7},
    {Qt::Key_Asterisk, KeyCode8},
    {Qt::Key_ParenLeft, KeyCode9},
    {Qt::Key_ParenRight, KeyCode0},
    {Qt::Key_Underscore, KeyCodeMinus},
    {Qt::Key_Plus, KeyCodeEqual},
    {Qt::Key_BraceLeft, KeyCodeLeftBracket},
    {Qt::Key_BraceRight, KeyCodeRightBracket},
    {Qt::Key_Bar, KeyCodeBackslash},
    {Qt::Key_Colon, KeyCodeSemicolon},
    {Qt::Key_QuoteDbl, KeyCodeQuote},
    {Qt::Key_Less, KeyCodeComma},
    {Qt::Key_Greater, KeyCodePeriod},
    {Qt::Key_Question, KeyCodeSlash},
    {Qt::Key_AsciiTilde, KeyCodeGrave},
    {Qt::Key_Backtab, KeyCodeTab},
};

// Several rows share a code, and the one listed first is what qtKey() returns. KeyCodeKeypad0
// therefore gives Qt::Key_0 rather than Qt::Key_Insert, and KeyCodeKeypadDecimal gives
// Qt::Key_Period rather than Qt::Key_Comma or Qt::Key_Delete. Keep the digits above the navigation
// keys.
constexpr KeyRow keypadKeys[] = {
    {Qt::Key_Period, KeyCodeKeypadDecimal},
    {Qt::Key_Comma, KeyCodeKeypadDecimal},
    {Qt::Key_Asterisk, KeyCodeKeypadMultiply},
    {Qt::Key_Plus, KeyCodeKeypadPlus},
    {Qt::Key_Clear, KeyCodeKeypadClear},
    {Qt::Key_Slash, KeyCodeKeypadDivide},
    {Qt::Key_Enter, KeyCodeKeypadEnter},
    {Qt::Key_Minus, KeyCodeKeypadMinus},
    {Qt::Key_Equal, KeyCodeKeypadEquals},
    {Qt::Key_0, KeyCodeKeypad0},
    {Qt::Key_1, KeyCodeKeypad1},
    {Qt::Key_2, KeyCodeKeypad2},
    {Qt::Key_3, KeyCodeKeypad3},
    {Qt::Key_4, KeyCodeKeypad4},
    {Qt::Key_5, KeyCodeKeypad5},
    {Qt::Key_6, KeyCodeKeypad6},
    {Qt::Key_7, KeyCodeKeypad7},
    {Qt::Key_8, KeyCodeKeypad8},
    {Qt::Key_9, KeyCodeKeypad9},
    // Keypad keys with Num Lock off still sit on the keypad.
    {Qt::Key_Insert, KeyCodeKeypad0},
    {Qt::Key_End, KeyCodeKeypad1},
    {Qt::Key_Down, KeyCodeKeypad2},
    {Qt::Key_PageDown, KeyCodeKeypad3},
    {Qt::Key_Left, KeyCodeKeypad4},
    {Qt::Key_Right, KeyCodeKeypad6},
    {Qt::Key_Home, KeyCodeKeypad7},
    {Qt::Key_Up, KeyCodeKeypad8},
    {Qt::Key_PageUp, KeyCodeKeypad9},
    {Qt::Key_Delete, KeyCodeKeypadDecimal},
};

} // namespace

// Tests each Qt bit on its own, so combinations add up: Shift with Qt's Control gives 1 << 17 | 1
// << 20, which is 0x120000. Qt modifiers without a branch here are dropped, and AlphaShiftKeyMask
// is never set.
std::uint32_t modifierFlags(Qt::KeyboardModifiers modifiers) {
    std::uint32_t flags = 0;
    if (modifiers & Qt::ShiftModifier)
        flags |= ShiftKeyMask;
    if (modifiers & Qt::ControlModifier)
        flags |= CommandKeyMask;
    if (modifiers & Qt::AltModifier)
        flags |= AlternateKeyMask;
    // Control and Meta cross over: Qt's Meta becomes ControlKeyMask, since Qt's Control already
    // stands for Command. qtModifiers() must keep the same pairing, or shortcuts change on a round
    // trip.
    if (modifiers & Qt::MetaModifier)
        flags |= ControlKeyMask;
    if (modifiers & Qt::KeypadModifier)
        flags |= NumericPadKeyMask;
    return flags;
}

// The inverse of modifierFlags() for the five modifiers both handle. Other bits, AlphaShiftKeyMask
// among them, are ignored, so a round trip from flags loses them.
Qt::KeyboardModifiers qtModifiers(std::uint32_t flags) {
    Qt::KeyboardModifiers modifiers;
    if (flags & ShiftKeyMask)
        modifiers |= Qt::ShiftModifier;
    if (flags & CommandKeyMask)
        modifiers |= Qt::ControlModifier;
    if (flags & AlternateKeyMask)
        modifiers |= Qt::AltModifier;
    if (flags & ControlKeyMask)
        modifiers |= Qt::MetaModifier;
    if (flags & NumericPadKeyMask)
        modifiers |= Qt::KeypadModifier;
    return modifiers;
}

int keyCode(int key, Qt::KeyboardModifiers modifiers) {
    // The keypad table has to come first because its Qt keys also occur in the main table:
    // Qt::Key_5 gives 87 with the keypad modifier and 23 without it.
    if (modifiers & Qt::KeypadModifier) {
        for (const KeyRow& row : keypadKeys) {
            if (row.qtKey == key)
                return row.code;
        }
    }
    // Also reached by keys flagged as keypad that have no keypad row, such as Qt::Key_Return,
    // which then gets its main-keyboard code.
    for (const KeyRow& row : mainKeys) {
        if (row.qtKey == key)
            return row.code;
    }
    // The failure value is -1 because 0 is a real code, KeyCodeA; test against NoKeyCode, not for
    // zero.
    return NoKeyCode;
}

// A null event counts as a key without a code.
int keyCode(const QKeyEvent* event) {
    return event ? keyCode(event->key(), event->modifiers()) : NoKeyCode;
}

// The result carries no keypad marker: 87 gives Qt::Key_5, and passing that back to keyCode()
// without Qt::KeypadModifier gives 23. Callers that need the distinction must keep it themselves.
int qtKey(int code) {
    for (const KeyRow& row : mainKeys) {
        if (row.code == code)
            return row.qtKey;
    }
    // Reached for codes found only on the keypad; KeyCodeKeypadEnter is already answered by the
    // main table, with Qt::Key_Enter.
    for (const KeyRow& row : keypadKeys) {
        if (row.code == code)
            return row.qtKey;
    }
    // NoKeyCode ends here too, as no row holds it.
    return 0;
}

} // namespace platform
