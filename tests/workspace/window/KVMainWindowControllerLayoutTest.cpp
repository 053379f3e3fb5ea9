// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// The project window's panes as a user sizes them: tab switches, divider drags, resizes,
// relaunches.
#include "tests/workspace/window/ProjectWindowFixture.h"

#include "debug/views/KVConsoleViewController.h"
#include "toolkit/split/IDEUberView.h"
#include "toolkit/split/IDEUberViewSplitView.h"

#include <QTest>

#include <optional>

#include <gtest/gtest.h>

using korvane::testing::addTab;
using korvane::testing::PaneSettingsRestorer;
using korvane::testing::ProjectWindow;

namespace {

constexpr int kWait = 60000; // only catches a hang

// Lets the layouts that opening and closing panes leave for the next turns run.
void settle() {
    for (int i = 0; i < 4; ++i)
        QCoreApplication::processEvents();
}

} // namespace

TEST(ProjectWindowLayout, SwitchingTabsNeverNarrowsTheEditor) {
    PaneSettingsRestorer restore;
    KVUserDefaults::instance().setNavigatorViewVisible(true);
    KVUserDefaults::instance().setConsoleViewVisible(true);
    ProjectWindow project({{QStringLiteral("main.py"), "m\n"}, {QStringLiteral("a.py"), "a\n"}},
                          {QStringLiteral("main.py"), QStringLiteral("a.py"), KVProjectSettingsURLString});
    ASSERT_TRUE(project.open());
    KVMainWindowController* window = project.controller;
    window->window()->resize(1200, 800);
    settle();
    IDEUberView* outer = window->outerUberView();
    IDEUberView* inner = window->innerUberView();
    window->setSelectedTabIndex(0);
    settle();
    const int middle = outer->midSuperview()->width();
    const int editorHeight = inner->midSuperview()->height();
    ASSERT_GT(middle, 600);
    for (int i = 0; i < 10; ++i) {
        window->setSelectedTabIndex(std::uint64_t(i % 3));
        settle();
    }
    window->setSelectedTabIndex(0);
    settle();
    EXPECT_EQ(outer->midSuperview()->width(), middle);
    EXPECT_EQ(inner->midSuperview()->height(), editorHeight);
    EXPECT_EQ(project.editorAt(0)->view()->width(), inner->midSuperview()->width());
}

// A size a resize squeezed is not the user's: only a divider drag stores one, so the sizes the
// user chose come back at the next launch.
TEST(ProjectWindowLayout, AResizeThenARelaunchRestoresTheSizesTheUserChose) {
    PaneSettingsRestorer restore;
    KVUserDefaults::instance().setNavigatorViewVisible(true);
    KVUserDefaults::instance().setConsoleViewVisible(true);
    platform::SettingsStore& store = platform::SettingsStore::instance();
    for (const char* key : {"outer-IDEUberViewLeftViewWidth", "inner-IDEUberViewBottomViewHeight"})
        store.remove(QString::fromLatin1(key));
    const QString widthKey = QStringLiteral("outer-IDEUberViewLeftViewWidth");
    const QString heightKey = QStringLiteral("inner-IDEUberViewBottomViewHeight");
    {
        ProjectWindow project;
        ASSERT_TRUE(project.open());
        KVMainWindowController* window = project.controller;
        window->window()->resize(1200, 800);
        settle();
        IDEUberView* outer = window->outerUberView();
        IDEUberView* inner = window->innerUberView();
        ASSERT_TRUE(outer->isLeftViewOpen());
        ASSERT_TRUE(inner->isBottomViewOpen());

        // The user drags the navigator to 300 and the console to 260 points high.
        IDEUberViewSplitView& columns = *outer->verticalSplitView();
        columns.beginDividerDrag(0);
        columns.moveDivider(0, 300);
        IDEUberViewSplitView& rows = *inner->horizontalSplitView();
        rows.beginDividerDrag(0);
        rows.moveDivider(0, rows.height() - 260 - rows.dividerThickness());
        QTRY_COMPARE_WITH_TIMEOUT(store.value(widthKey).toDouble(), 300.0, kWait);
        QTRY_COMPARE_WITH_TIMEOUT(store.value(heightKey).toDouble(), 260.0, kWait);

        // A window made very small squeezes both; that is not stored.
        window->window()->resize(200, 180);
        settle();
        EXPECT_LT(outer->leftSuperview()->width(), 300);
        // The open states are stored at every layout: once they are, the squeeze had its turn.
        store.remove(QStringLiteral("outer-IDEUberViewIsLeftViewOpen"));
        window->window()->resize(210, 190);
        QTRY_VERIFY_WITH_TIMEOUT(store.contains(QStringLiteral("outer-IDEUberViewIsLeftViewOpen")), kWait);
        EXPECT_EQ(store.value(widthKey).toDouble(), 300.0);
        EXPECT_EQ(store.value(heightKey).toDouble(), 260.0);
    }
    ProjectWindow relaunched;
    ASSERT_TRUE(relaunched.open());
    relaunched.controller->window()->resize(1200, 800);
    settle();
    EXPECT_EQ(relaunched.controller->outerUberView()->leftSuperview()->width(), 300);
    EXPECT_EQ(relaunched.controller->innerUberView()->bottomSuperview()->height(), 260);
}

TEST(ProjectWindowLayout, ResetLayoutPutsThePanesBackToTheirPreferredSizes) {
    PaneSettingsRestorer restore;
    KVUserDefaults::instance().setNavigatorViewVisible(true);
    KVUserDefaults::instance().setConsoleViewVisible(true);
    platform::SettingsStore::instance().setValue(QStringLiteral("outer-IDEUberViewLeftViewWidth"), 411.0);
    ProjectWindow project;
    ASSERT_TRUE(project.open());
    KVMainWindowController* window = project.controller;
    window->window()->resize(1200, 800);
    settle();
    ASSERT_EQ(window->outerUberView()->leftSuperview()->width(), 411);
    window->resetLayout();
    settle();
    EXPECT_EQ(window->outerUberView()->leftSuperview()->width(), 220);
    EXPECT_FALSE(
        platform::SettingsStore::instance().contains(QStringLiteral("outer-IDEUberViewLeftViewWidth")));
}

// The canvas column has a maximum: a drag of its divider sizes it instead of putting it at the
// window's edge.
TEST(ProjectWindowLayout, TheCanvasColumnCanBeSizedByItsDivider) {
    PaneSettingsRestorer restore;
    KVUserDefaults::instance().setNavigatorViewVisible(false);
    KVUserDefaults::instance().setCanvasViewVisible(true);
    ProjectWindow project;
    ASSERT_TRUE(project.open());
    KVMainWindowController* window = project.controller;
    window->window()->resize(1200, 800);
    settle();
    IDEUberView* outer = window->outerUberView();
    ASSERT_TRUE(outer->isRightViewOpen());
    IDEUberViewSplitView& columns = *outer->verticalSplitView();
    const int w = columns.width();
    columns.beginDividerDrag(0);
    columns.moveDivider(0, w - 350);
    EXPECT_NEAR(outer->rightSuperview()->width(), 350, columns.dividerThickness() + 1);
    EXPECT_GT(outer->midSuperview()->width(), 0);
}

// The tab strip lies over the editor's column only: the navigator runs to the top of the
// window beside it, and the strip's left edge follows the navigator when it is widened. With
// one tab the strip is hidden, leaving nothing drawn above the navigator or the editor.
TEST(ProjectWindowLayout, TheTabStripSpansTheEditorColumnAndFollowsTheNavigatorsWidth) {
    PaneSettingsRestorer restore;
    KVUserDefaults::instance().setNavigatorViewVisible(true);
    KVUserDefaults::instance().setTabsListViewVisible(true);
    ProjectWindow project({{QStringLiteral("main.py"), "m\n"}, {QStringLiteral("a.py"), "a\n"}},
                          {QStringLiteral("main.py"), QStringLiteral("a.py")});
    ASSERT_TRUE(project.open());
    KVMainWindowController* window = project.controller;
    window->window()->resize(1200, 800);
    settle();
    IDEUberView* outer = window->outerUberView();
    ASSERT_TRUE(outer->isLeftTopViewOpen());
    QWidget* strip = window->tabbedContentView()->tabsListView();
    ASSERT_TRUE(strip);
    QWidget* top = window->window();
    const auto left = [top](const QWidget* view) { return view->mapTo(top, QPoint(0, 0)).x(); };
    const auto right = [top](const QWidget* view) { return view->mapTo(top, QPoint(view->width(), 0)).x(); };
    const auto checkStrip = [&] {
        EXPECT_TRUE(strip->isVisible());
        EXPECT_GE(left(strip), right(outer->leftSuperview()));
        EXPECT_EQ(left(strip), left(outer->midSuperview()));
        EXPECT_EQ(strip->width(), outer->midSuperview()->width());
        // The navigator column starts where the strip does, at the top.
        EXPECT_EQ(outer->leftSuperview()->mapTo(top, QPoint(0, 0)).y(), strip->mapTo(top, QPoint(0, 0)).y());
    };
    checkStrip();

    IDEUberViewSplitView& columns = *outer->verticalSplitView();
    columns.beginDividerDrag(0);
    columns.moveDivider(0, 400);
    settle();
    ASSERT_EQ(outer->leftSuperview()->width(), 400);
    checkStrip();

    window->removeTabModel(window->tabModelAtIndex(1));
    settle();
    EXPECT_FALSE(strip->isVisible());
    EXPECT_EQ(window->midContainerView()->mapTo(top, QPoint(0, 0)).y(),
              outer->leftSuperview()->mapTo(top, QPoint(0, 0)).y());
}

// The window's containers are thin unless the user turns the divider-style setting off; then
// each of them draws the thick look.
TEST(ProjectWindowLayout, TheDividerStyleSettingGivesEveryContainerOfTheWindowItsLook) {
    PaneSettingsRestorer restore;
    KVUserDefaults::instance().setNavigatorViewVisible(true);
    KVUserDefaults::instance().setConsoleViewVisible(true);
    platform::SettingsStore& store = platform::SettingsStore::instance();
    const QString key = QStringLiteral("IDEUberViewSplitViewDividerStyle");
    struct Restore {
        platform::SettingsStore& store;
        QString key;
        QVariant before;
        ~Restore() {
            if (before.isValid())
                store.setValue(key, before);
            else
                store.remove(key);
        }
    } restoreStyle{store, key, store.contains(key) ? store.value(key) : QVariant()};
    const struct {
        std::optional<bool> thin; // none: the user never set it
        int style;
    } rows[] = {{std::nullopt, IDEUberViewSplitView::Thin}, {false, IDEUberViewSplitView::Thick}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.thin ? "set off" : "not set");
        if (row.thin)
            store.setValue(key, *row.thin);
        else
            store.remove(key);
        ProjectWindow project;
        ASSERT_TRUE(project.open());
        KVMainWindowController* window = project.controller;
        window->window()->resize(1200, 800);
        settle();
        IDEUberView* outer = window->outerUberView();
        ASSERT_TRUE(outer->isLeftViewOpen());
        for (IDEUberView* uber :
             {outer, window->innerUberView(), window->consoleViewController()->uberView()})
            EXPECT_EQ(uber->splitViewDividerStyle(), row.style);
        // The navigator's divider as drawn: a flat grey line, or a light shading edged in grey.
        IDEUberViewSplitView& columns = *outer->verticalSplitView();
        const QRect divider = columns.dividerRect(0).toRect();
        const QImage image = columns.grab().toImage();
        const QColor middle = image.pixelColor(divider.x() + divider.width() / 2, 100);
        if (row.style == IDEUberViewSplitView::Thin) {
            EXPECT_EQ(divider.width(), 1);
            EXPECT_TRUE(middle == QColor(0x9E, 0x9E, 0x9E) || middle == QColor(0xBB, 0xBB, 0xBB))
                << middle.name().toStdString();
        } else {
            EXPECT_EQ(divider.width(), 7);
            EXPECT_GE(middle.red(), 0xD3);
            EXPECT_LE(middle.red(), 0xEB);
            EXPECT_EQ(image.pixelColor(divider.x(), 100), QColor(0x66, 0x66, 0x66));
        }
    }
}
