// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

// The platform's modifier flags and virtual key codes, carried onto Qt's keys.
// Modifiers follow Qt's own mapping: Command → Ctrl, Option → Alt, Control → Meta.
//
//   quint32 flags = platform::modifierFlags(event->modifiers());
//   if (flags & platform::CommandKeyMask) ...
//   if (platform::keyCode(event) == platform::KeyCodeLeftArrow) ...
//
// Key codes are those of the ANSI keyboard layout; keys that have none give NoKeyCode.

#include <Qt>

#include <cstdint>

class QKeyEvent;

namespace platform {

enum ModifierFlag : std::uint32_t {
    AlphaShiftKeyMask = 1u << 16,
    ShiftKeyMask = 1u << 17,
    ControlKeyMask = 1u << 18,
    AlternateKeyMask = 1u << 19, // Option
    CommandKeyMask = 1u << 20,
    NumericPadKeyMask = 1u << 21,
};

std::uint32_t modifierFlags(Qt::KeyboardModifiers modifiers);
Qt::KeyboardModifiers qtModifiers(std::uint32_t flags);

enum KeyCode : int {
    NoKeyCode = -1,
    KeyCodeA = 0,
    KeyCodeS = 1,
    KeyCodeD = 2,
    KeyCodeF = 3,
    KeyCodeH = 4,
    KeyCodeG = 5,
    KeyCodeZ = 6,
    KeyCodeX = 7,
    KeyCodeC = 8,
    KeyCodeV = 9,
    KeyCodeB = 11,
    KeyCodeQ = 12,
    KeyCodeW = 13,
    KeyCodeE = 14,
    KeyCodeR = 15,
    KeyCodeY = 16,
    KeyCodeT = 17,
    KeyCode1 = 18,
    KeyCode2 = 19,
    KeyCode3 = 20,
    KeyCode4 = 21,
    KeyCode6 = 22,
    KeyCode5 = 23,
    KeyCodeEqual = 24,
    KeyCode9 = 25,
    KeyCode7 = 26,
    KeyCodeMinus = 27,
    KeyCode8 = 28,
    KeyCode0 = 29,
    KeyCodeRightBracket = 30,
    KeyCodeO = 31,
    KeyCodeU = 32,
    KeyCodeLeftBracket = 33,
    KeyCodeI = 34,
    KeyCodeP = 35,
    KeyCodeReturn = 36,
    KeyCodeL = 37,
    KeyCodeJ = 38,
    KeyCodeQuote = 39,
    KeyCodeK = 40,
    KeyCodeSemicolon = 41,
    KeyCodeBackslash = 42,
    KeyCodeComma = 43,
    KeyCodeSlash = 44,
    KeyCodeN = 45,
    KeyCodeM = 46,
    KeyCodePeriod = 47,
    KeyCodeTab = 48,
    KeyCodeSpace = 49,
    KeyCodeGrave = 50,
    KeyCodeDelete = 51,
    KeyCodeEscape = 53,
    KeyCodeKeypadDecimal = 65,
    KeyCodeKeypadMultiply = 67,
    KeyCodeKeypadPlus = 69,
    KeyCodeKeypadClear = 71,
    KeyCodeKeypadDivide = 75,
    KeyCodeKeypadEnter = 76,
    KeyCodeKeypadMinus = 78,
    KeyCodeKeypadEquals = 81,
    KeyCodeKeypad0 = 82,
    KeyCodeKeypad1 = 83,
    KeyCodeKeypad2 = 84,
    KeyCodeKeypad3 = 85,
    KeyCodeKeypad4 = 86,
    KeyCodeKeypad5 = 87,
    KeyCodeKeypad6 = 88,
    KeyCodeKeypad7 = 89,
    KeyCodeKeypad8 = 91,
    KeyCodeKeypad9 = 92,
    KeyCodeF5 = 96,
    KeyCodeF6 = 97,
    KeyCodeF7 = 98,
    KeyCodeF3 = 99,
    KeyCodeF8 = 100,
    KeyCodeF9 = 101,
    KeyCodeF11 = 103,
    KeyCodeF13 = 105,
    KeyCodeF14 = 107,
    KeyCodeF10 = 109,
    KeyCodeF12 = 111,
    KeyCodeF15 = 113,
    KeyCodeHelp = 114,
    KeyCodeHome = 115,
    KeyCodePageUp = 116,
    KeyCodeForwardDelete = 117,
    KeyCodeF4 = 118,
    KeyCodeEnd = 119,
    KeyCodeF2 = 120,
    KeyCodePageDown = 121,
    KeyCodeF1 = 122,
    KeyCodeLeftArrow = 123,
    KeyCodeRightArrow = 124,
    KeyCodeDownArrow = 125,
    KeyCodeUpArrow = 126,
};

// The key code of a Qt key; `modifiers` tells keypad keys (Qt::KeypadModifier) apart.
// Shifted symbols give the code of their key ("!" → KeyCode1).
int keyCode(int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
int keyCode(const QKeyEvent* event);
// The Qt key of a key code (unshifted), or 0.
int qtKey(int keyCode);

} // namespace platform
