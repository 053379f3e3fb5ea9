// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "platform/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

using namespace platform;

namespace {

// Tests the placement of windows on the primary screen, first as plain rectangle arithmetic and
// then with real windows. The window tests set a size, and in some cases a position or a stored
// frame, before showing the window, then compare the result with the screen area left free by
// panels. Containment is checked on the frame, which includes the title bar and borders, while
// size() is the content alone.
QRect available() {
    return QGuiApplication::primaryScreen()->availableGeometry();
}

// Shows a window kept on the screen, as the application's windows are.
void showAndWait(QWidget& window) {
    keepWindowOnScreen(&window);
    window.show();
    // A failing ASSERT leaves only this helper; the calling test runs on.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
}

} // namespace

TEST(WindowPlacement, FramesAreMovedAndShrunkOnlyAsFarAsNeeded) {
    const QRect screen(0, 0, 1000, 1000);
    struct Case {
        const char* what;
        QRect frame;
        QRect expected;
    };
    // In the second case 50 + 1000 passes the right edge, so x becomes 0, and 265 + 750 = 1015
    // passes the bottom, so y becomes 1000 - 750 = 250. The last one ends at 1000 - 800 = 200 and
    // 1000 - 600 = 400, flush with the nearest corner.
    const Case cases[] = {
        {"inside stays", {100, 100, 500, 400}, {100, 100, 500, 400}},
        {"below the bottom moves up", {50, 265, 1000, 750}, {0, 250, 1000, 750}},
        {"taller than the screen is shrunk", {50, 265, 1100, 1200}, {0, 0, 1000, 1000}},
        {"left of and above the screen moves in", {-300, -40, 400, 300}, {0, 0, 400, 300}},
        {"on a screen that is gone comes back", {3000, 2000, 800, 600}, {200, 400, 800, 600}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rectFittedInside(c.frame, screen), c.expected) << c.what;
    // Where the desktop's panels take a band, the window stays off them.
    EXPECT_EQ(rectFittedInside({0, 0, 600, 400}, QRect(0, 32, 1000, 968)), QRect(0, 32, 600, 400));
}

TEST(WindowPlacement, AWindowLargerThanTheScreenOpensInsideIt) {
    QWidget window;
    // A project window's size on a smaller screen.
    window.resize(available().width() + 300, available().height() + 150);
    showAndWait(window);
    EXPECT_TRUE(available().contains(window.frameGeometry()))
        << window.frameGeometry().x() << "," << window.frameGeometry().y();
    EXPECT_EQ(window.frameGeometry().size(), available().size());
}

TEST(WindowPlacement, AWindowPlacedPartlyOffTheScreenIsMovedIn) {
    QWidget window;
    const QRect screen = available();
    window.resize(screen.width() / 2, screen.height() - 100);
    // Starting halfway down with a height only 100 short of the screen's, the window overhangs the
    // bottom: on a screen 1000 high, 500 + 900 = 1400.
    window.move(screen.left() + 40, screen.top() + screen.height() / 2);
    showAndWait(window);
    const QRect frame = window.frameGeometry();
    EXPECT_TRUE(screen.contains(frame));
    EXPECT_EQ(window.size(), QSize(screen.width() / 2, screen.height() - 100)); // it fits: only moved
    EXPECT_EQ(window.geometry().left(), screen.left() + 40);
    EXPECT_EQ(frame.bottom(), screen.bottom());
}

TEST(WindowPlacement, UnplacedWindowsAreCentredAndDoNotCoverEachOther) {
    QWidget first;
    QWidget second;
    first.resize(300, 200);
    second.resize(300, 200);
    showAndWait(first);
    showAndWait(second);
    const QRect screen = available();
    EXPECT_TRUE(screen.contains(first.frameGeometry()));
    EXPECT_TRUE(screen.contains(second.frameGeometry()));
    // Centres are whole pixels, so rounding may shift them by one in each direction.
    EXPECT_LE((first.frameGeometry().center() - screen.center()).manhattanLength(), 2);
    EXPECT_NE(second.frameGeometry().topLeft(), first.frameGeometry().topLeft());
}

TEST(WindowPlacement, AStoredFrameIsBroughtBackOnTheScreen) {
    QWidget window;
    const QRect screen = available();
    // Stored on a larger monitor that is not attached any more.
    fitWindowOnScreen(&window, QRect(screen.right() + 500, 100, 640, 480));
    showAndWait(window);
    EXPECT_TRUE(screen.contains(window.frameGeometry()));
    EXPECT_EQ(window.size(), QSize(std::min(640, screen.width()), std::min(480, screen.height())));
}
