// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "debug/navigators/KVStackTraceViewController.h"

#include "debug/navigators/KVNavigatorContainerView.h"
#include "model/settings/KVUserDefaults.h"
#include "platform/MainQueue.h"
#include "toolkit/tabbar/KVNavTabBarItem.h"

#include <QDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Feeds debugger stack lines to the stack trace page and checks the rows they become, which frames
// can be chosen, and what the delegate is told. A line is split into path, line number and
// function, and a frame counts as part of the project when its path lies under the delegate's
// source folder. Choosing a project frame queues an activation for a later turn of the main loop,
// while other frames are refused and the selection goes back. The last test checks the container's
// layout with and without its status bar.
class StackDelegate : public KVStackTraceViewControllerDelegate {
public:
    // Open to change, so that a test can turn another folder into the project.
    QString sourceDir = QStringLiteral("/proj/src/");
    QList<QPair<KVFileLocation, quint64>> activations;

    void stackTraceViewControllerDidActivateFileLocationStackFrameIndex(KVStackTraceViewController*,
                                                                        const KVFileLocation& location,
                                                                        quint64 index) override {
        activations.append({location, index});
    }
    QString sourceDirPathForStackTraceViewController(KVStackTraceViewController*) override {
        return sourceDir;
    }
};

// Positions matter, as the tests address frames by index: 0, 2, 5 and 6 lie in the project folder,
// 1 is a library frame, 3 lies in the home folder, and 4 does not have the path(line)function
// form.
QStringList frameLines() {
    return {
        QStringLiteral("/proj/src/main.py(12)<module>()"),
        QStringLiteral("/usr/lib/python3.11/bdb.py(580)run()"),
        QStringLiteral("/proj/src/pkg/util.py(3)helper(x=1)"),
        QDir::homePath() + QStringLiteral("/lib/m.py(7)f()"),
        QStringLiteral("not a frame line"),
        // A folder or file name with brackets, and a return value with them.
        QStringLiteral("/proj/src/odd (1)/a (c).py(2)<module>()"),
        QStringLiteral("/proj/src/main.py(48)<listcomp>()->[(1), 'x(3)y']"),
    };
}

TEST(KVStackTraceViewController, FrameLinesBecomeRowsWithPathLineFunctionAndProjectFlag) {
    StackDelegate delegate;
    KVStackTraceViewController controller;
    controller.setDelegate(&delegate);
    EXPECT_EQ(controller.title(), QStringLiteral("Stack Trace"));
    ASSERT_TRUE(controller.tabBarItem());
    EXPECT_EQ(controller.tabBarItem()->button()->toolTip(), QStringLiteral("Stack Trace"));

    controller.displayDebugInfo(frameLines());
    ASSERT_TRUE(controller.debugInfo().has_value());
    const QVariantList rows = *controller.debugInfo();
    ASSERT_EQ(rows.size(), 7);

    // displayPath differs from absPath only for the home frame, which is shortened with "~".
    // lineNum is text because a line that cannot be split fills this value too.
    struct Expected {
        QString absPath, displayPath, lineNum, funcName;
        bool enabled;
    };
    const QString home = QDir::homePath();
    const Expected expected[] = {
        {"/proj/src/main.py", "/proj/src/main.py", "12", "<module>()", true},
        {"/usr/lib/python3.11/bdb.py", "/usr/lib/python3.11/bdb.py", "580", "run()", false},
        {"/proj/src/pkg/util.py", "/proj/src/pkg/util.py", "3", "helper(x=1)", true},
        {home + "/lib/m.py", "~/lib/m.py", "7", "f()", false},
        // A line that is no frame line is used whole for every value.
        {"not a frame line", "not a frame line", "not a frame line", "not a frame line", false},
        {"/proj/src/odd (1)/a (c).py", "/proj/src/odd (1)/a (c).py", "2", "<module>()", true},
        {"/proj/src/main.py", "/proj/src/main.py", "48", "<listcomp>()->[(1), 'x(3)y']", true},
    };
    for (int i = 0; i < 7; ++i) {
        const QVariantMap row = rows.at(i).toMap();
        EXPECT_EQ(row.value("absPath").toString(), expected[i].absPath) << i;
        EXPECT_EQ(row.value("displayPath").toString(), expected[i].displayPath) << i;
        EXPECT_EQ(row.value("lineNum").toString(), expected[i].lineNum) << i;
        EXPECT_EQ(row.value("funcName").toString(), expected[i].funcName) << i;
        EXPECT_EQ(row.value("enabled").toBool(), expected[i].enabled) << i;
        EXPECT_EQ(row.value("index").toString(), QString::number(i));
    }

    QTreeWidget* outline = controller.outlineView();
    EXPECT_TRUE(outline->isEnabled());
    ASSERT_EQ(outline->topLevelItemCount(), 7);
    EXPECT_EQ(outline->topLevelItem(0)->text(0), QStringLiteral("0"));
    EXPECT_EQ(outline->topLevelItem(0)->text(1), QStringLiteral("<module>()"));
    EXPECT_EQ(outline->topLevelItem(3)->text(2), QStringLiteral("~/lib/m.py"));
    // Black marks a frame of the project, gray one that cannot be chosen.
    EXPECT_EQ(outline->topLevelItem(0)->foreground(1).color(), QColor(Qt::black));
    EXPECT_EQ(outline->topLevelItem(1)->foreground(1).color(), QColor(Qt::gray));
}

TEST(KVStackTraceViewController, SelectingAProjectFrameActivatesItOnTheNextTurnOthersNever) {
    StackDelegate delegate;
    KVStackTraceViewController controller;
    controller.setDelegate(&delegate);
    controller.displayDebugInfo(frameLines());
    QTreeWidget* outline = controller.outlineView();
    // The window shows the innermost frame: its row is selected, and nothing is activated.
    controller.selectFrameAtIndex(0);
    EXPECT_EQ(outline->currentItem(), outline->topLevelItem(0));

    // Neither a library frame nor a line that is no frame can be chosen: the selection goes
    // back to the frame shown.
    for (const int refused : {1, 4}) {
        // The outline accepts the row at first and goes back on a later turn, which is why the
        // next check waits.
        outline->setCurrentItem(outline->topLevelItem(refused));
        QTRY_COMPARE_WITH_TIMEOUT(outline->currentItem(), outline->topLevelItem(0), 10000);
        EXPECT_EQ(controller.selectedFrameIndex(), 0);
        EXPECT_TRUE(outline->topLevelItem(0)->isSelected());
        EXPECT_FALSE(outline->topLevelItem(refused)->isSelected());
    }
    // Frame 0 belongs to the project and could be activated, but neither showing it from code nor
    // falling back to it counts as a choice. The waits above have turned the loop, so a queued
    // activation would have arrived.
    EXPECT_TRUE(delegate.activations.isEmpty());

    outline->setCurrentItem(outline->topLevelItem(2));
    EXPECT_TRUE(delegate.activations.isEmpty()); // deferred, so the selection finishes first
    QTRY_COMPARE_WITH_TIMEOUT(delegate.activations.size(), 1, 10000);
    EXPECT_EQ(delegate.activations.first().first.URLString(), QStringLiteral("/proj/src/pkg/util.py"));
    EXPECT_EQ(delegate.activations.first().first.lineNumber(), 3u);
    // The index is the frame's position in the list given, so the delegate can tell apart frames
    // that share a file.
    EXPECT_EQ(delegate.activations.first().second, 2u);
    EXPECT_EQ(controller.selectedFrameIndex(), 2);
    EXPECT_EQ(outline->currentItem(), outline->topLevelItem(2));
}

TEST(KVStackTraceViewController, ActivationUsesTheFullPathOfAHomeFrame) {
    StackDelegate delegate;
    // Makes the home frame a project frame. It is set before the lines are displayed, since that
    // is when the rows and their enabled flags are made.
    delegate.sourceDir = QDir::homePath() + QStringLiteral("/");
    KVStackTraceViewController controller;
    controller.setDelegate(&delegate);
    controller.displayDebugInfo(frameLines());
    // Asks the selection question directly. A chosen project frame queues its activation from
    // here, without the outline's selection having to move.
    controller.outlineViewShouldSelectItem(3);
    QTRY_COMPARE_WITH_TIMEOUT(delegate.activations.size(), 1, 10000);
    // The row shows "~/lib/m.py", but the location handed over has to carry the full path.
    EXPECT_EQ(delegate.activations.first().first.URLString(), QDir::homePath() + QStringLiteral("/lib/m.py"));
}

TEST(KVStackTraceViewController, EmptyListKeepsRowsAndClearingDisablesTheOutline) {
    StackDelegate delegate;
    KVStackTraceViewController controller;
    controller.setDelegate(&delegate);
    controller.displayDebugInfo(frameLines());
    // An empty list is ignored and the seven rows stay; only clearDebugInfo drops them, and it
    // leaves no value at all instead of an empty list.
    controller.displayDebugInfo({});
    EXPECT_EQ(controller.debugInfo()->size(), 7);

    // Queues an activation that is still pending when the rows are cleared, so delivering it
    // cannot depend on the rows being there.
    controller.outlineViewShouldSelectItem(0);
    controller.clearDebugInfo();
    EXPECT_FALSE(controller.debugInfo().has_value());
    EXPECT_EQ(controller.outlineView()->topLevelItemCount(), 0);
    EXPECT_FALSE(controller.outlineView()->isEnabled());
    // The activation asked for before the clearing still arrives, once.
    QTRY_COMPARE_WITH_TIMEOUT(platform::pendingMainQueueJobs(&controller), 0, 30000);
    EXPECT_EQ(delegate.activations.size(), 1);
}

TEST(KVStackTraceViewController, OutlineReachesTheBottomEdgeWhileTheStatusBarIsHidden) {
    KVStackTraceViewController controller;
    auto* container = qobject_cast<KVNavigatorContainerView*>(controller.view());
    ASSERT_TRUE(container);
    container->resize(200, 300);
    for (bool visible : {true, false}) {
        KVUserDefaults::instance().setStatusBarVisible(visible);
        // Called directly, so the geometry is up to date for the checks without waiting for a
        // layout pass.
        container->layoutSubviews();
        const int bar = visible ? KVNavigatorContainerView::kStatusBarHeight : 0;
        // The scroll view starts 1 above the container and is 1 taller to make up for it, so its
        // bottom stays at 300 - bar: flush with the status bar, or with the container's edge when
        // the bar is hidden.
        EXPECT_EQ(container->scrollView()->geometry(), QRect(0, -1, 200, 300 - bar + 1)) << visible;
        // A hidden bar still has a rectangle, of height 0 at the bottom edge: y is 300 - 0 = 300.
        EXPECT_EQ(container->statusBarRectForBounds(container->rect()), QRect(0, 300 - bar, 200, bar));
    }
}

} // namespace
