// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// Where the project window opens: inside the screen, and at the next launch where the user
// left it, on the tab the user had selected.
#include "tests/workspace/window/ProjectWindowFixture.h"

#include <QScreen>

#include <gtest/gtest.h>

using korvane::testing::ProjectWindow;

namespace {

QRect availableFor(const QWidget* window) {
    return window->screen()->availableGeometry();
}

} // namespace

TEST(ProjectWindowPlacement, TheWindowOpensInsideTheScreen) {
    ProjectWindow project;
    ASSERT_TRUE(project.open());
    const QWidget* window = project.controller->window();
    // The test screen is smaller than the window's own size.
    EXPECT_TRUE(availableFor(window).contains(window->frameGeometry()))
        << window->frameGeometry().x() << "," << window->frameGeometry().y() << " "
        << window->frameGeometry().width() << "x" << window->frameGeometry().height();
}

TEST(ProjectWindowPlacement, ARelaunchBringsBackTheFrameAndTheSelectedTab) {
    ProjectWindow project({{QStringLiteral("main.py"), "m\n"},
                           {QStringLiteral("a.py"), "a\n"},
                           {QStringLiteral("b.py"), "b\n"}},
                          {QStringLiteral("main.py"), QStringLiteral("a.py"), QStringLiteral("b.py")}, 0);
    ASSERT_TRUE(project.open());
    const QRect screen = availableFor(project.controller->window());
    const QRect frame(screen.left() + 30, screen.top() + 40, 500, 400);
    project.controller->window()->setGeometry(frame);
    // Selecting a tab saves nothing: the project file keeps the selection of its last save.
    project.controller->setSelectedTabIndex(2);
    project.close();

    ASSERT_TRUE(project.open());
    EXPECT_EQ(project.controller->window()->geometry(), frame);
    ASSERT_NE(project.controller->selectedTabModel(), nullptr);
    EXPECT_EQ(project.controller->selectedTabModel()->URLString(), QStringLiteral("b.py"));
    EXPECT_EQ(project.controller->selectedTabIndex(), 2u);

    // A frame left on a larger screen, or one that is not attached any more, comes back inside
    // this one.
    project.controller->window()->setGeometry(screen.right() + 200, screen.top() + 100, screen.width() + 300,
                                              screen.height() + 200);
    project.close();
    ASSERT_TRUE(project.open());
    const QWidget* window = project.controller->window();
    EXPECT_TRUE(screen.contains(window->frameGeometry()));
    EXPECT_EQ(window->frameGeometry().size(), screen.size());
    EXPECT_EQ(project.controller->selectedTabModel()->URLString(), QStringLiteral("b.py"));
}
