// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "platform/KeyMapping.h"

#include <QKeyEvent>

#include <gtest/gtest.h>

using namespace platform;

// Checks the translation between Qt's keys and modifiers and the platform's key codes and modifier
// flags. Modifiers are converted both ways from one table, while keys are checked mainly from Qt
// to the platform, with a few reverse lookups at the end. The tables hold the expected pairs and
// the tests keep no state.
TEST(KeyMapping, ModifiersFollowQtsMapping) {
    struct Case {
        Qt::KeyboardModifiers qt;
        std::uint32_t flags;
    };
    // Control and Meta are crossed over: Qt's Control stands for Command, and Qt's Meta for
    // Control. Combined modifiers translate bit by bit.
    const Case cases[] = {
        {Qt::NoModifier, 0},
        {Qt::ControlModifier, CommandKeyMask},
        {Qt::AltModifier, AlternateKeyMask},
        {Qt::MetaModifier, ControlKeyMask},
        {Qt::ShiftModifier, ShiftKeyMask},
        {Qt::ControlModifier | Qt::AltModifier, CommandKeyMask | AlternateKeyMask},
        {Qt::KeypadModifier, NumericPadKeyMask},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(modifierFlags(c.qt), c.flags);
        EXPECT_EQ(qtModifiers(c.flags), c.qt);
    }
    // The flag values themselves are pinned, so renumbering the masks fails here even if both
    // conversions still agree with each other.
    EXPECT_EQ(static_cast<std::uint32_t>(ShiftKeyMask), 1u << 17);
    EXPECT_EQ(static_cast<std::uint32_t>(CommandKeyMask), 1u << 20);
}

TEST(KeyMapping, KeysGiveThePlatformKeyCodes) {
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        int code;
    };
    // Modifiers help choose the code: slash is 44, but 75 with the keypad modifier, and 5 is 23 or
    // 87 likewise. Backtab shares code 48 with Tab, as both come from one physical key. A key with
    // no counterpart gives NoKeyCode.
    const Case cases[] = {
        {Qt::Key_Escape, Qt::NoModifier, 53},     {Qt::Key_Return, Qt::NoModifier, 36},
        {Qt::Key_Enter, Qt::KeypadModifier, 76},  {Qt::Key_Tab, Qt::NoModifier, 48},
        {Qt::Key_Backtab, Qt::ShiftModifier, 48}, {Qt::Key_Delete, Qt::NoModifier, 117},
        {Qt::Key_Backspace, Qt::NoModifier, 51},  {Qt::Key_Left, Qt::NoModifier, 123},
        {Qt::Key_Right, Qt::NoModifier, 124},     {Qt::Key_Down, Qt::NoModifier, 125},
        {Qt::Key_Up, Qt::NoModifier, 126},        {Qt::Key_Space, Qt::NoModifier, 49},
        {Qt::Key_Z, Qt::ControlModifier, 6},      {Qt::Key_Period, Qt::ControlModifier, 47},
        {Qt::Key_Exclam, Qt::ShiftModifier, 18},  {Qt::Key_BracketLeft, Qt::NoModifier, 33},
        {Qt::Key_Slash, Qt::NoModifier, 44},      {Qt::Key_Slash, Qt::KeypadModifier, 75},
        {Qt::Key_5, Qt::KeypadModifier, 87},      {Qt::Key_5, Qt::NoModifier, 23},
        {Qt::Key_F1, Qt::NoModifier, 122},        {Qt::Key_unknown, Qt::NoModifier, NoKeyCode},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(keyCode(c.key, c.modifiers), c.code) << std::hex << c.key;
        QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers);
        // The overload that takes an event must agree with the one that takes a key and modifiers.
        EXPECT_EQ(keyCode(&event), c.code) << std::hex << c.key;
    }
    EXPECT_EQ(qtKey(KeyCodeLeftArrow), Qt::Key_Left);
    EXPECT_EQ(qtKey(KeyCode1), Qt::Key_1);
    EXPECT_EQ(qtKey(KeyCodeKeypadEnter), Qt::Key_Enter);
    // An unknown code gives 0.
    EXPECT_EQ(qtKey(1000), 0);
}
