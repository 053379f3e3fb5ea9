// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "model/notifications/KVNotifications.h"
#include "model/settings/KVUserDefaults.h"
#include "platform/Document.h"
#include "platform/NotificationCenter.h"
#include "platform/WindowController.h"
#include "workspace/layout/KVMainWindow.h"
#include "workspace/layout/KVMidContainerView.h"
#include "workspace/layout/KVMidControlBar.h"
#include "workspace/layout/KVStatusBar.h"
#include "workspace/layout/KVTabbedContentView.h"
#include "workspace/layout/KVWindowContainerView.h"
#include "workspace/layout/KVWindowLayoutHost.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <QWebEngineView>

#include <unistd.h>

namespace {

// The QTRY macros process events while they poll and return as soon as their condition holds, so a
// long limit costs a passing run nothing.
constexpr int kWait = 60000; // only catches a hang

// Stands in for the project window's controller.
class FakeWindowController : public platform::WindowController, public KVWindowLayoutHost {
public:
    // One tab is too few for the strip, so a window starts without it. Changing this field lays
    // nothing out; a test has to call layoutSubviews() or post the notice afterwards.
    int tabs = 1;
    bool typing = false;
    int reloads = 0;

    int tabCount() const override { return tabs; }
    bool isTypingInFindPanel() const override { return typing; }
    void reloadTabsListItems() override { ++reloads; }
};

// A window whose content view holds a container, with the tabbed middle inside it: a 24-point
// strip over a plain (see-through) content view.
struct ContentWindow {
    // Declared before the window, and so destroyed after it, because the window is handed a
    // pointer to it.
    FakeWindowController controller;
    KVMainWindow window;
    KVWindowContainerView* container = new KVWindowContainerView;
    KVTabbedContentView* content = new KVTabbedContentView;
    QWidget* strip = new QWidget;
    QWidget* middle = new QWidget;

    // The controller is set before the layout, which depends on its tab count. The window is shown
    // because the tests read isVisible(), which needs shown ancestors. The container is laid out
    // before the content, since it gives the content the size that the strip and the middle then
    // share.
    ContentWindow() {
        window.setWindowController(&controller);
        container->setUberView(content);
        content->setTabsListView(strip);
        content->setContentView(middle);
        content->setTabsListViewHeight(24);
        content->awakeFromNib();
        window.setCentralWidget(container);
        window.resize(400, 300);
        window.show();
        container->layoutSubviews();
        content->layoutSubviews();
    }
};

// The settings are one shared instance, so a value left behind would reach later tests. Both are
// read on construction and written back on destruction, which also covers a test that an ASSERT
// ends early. Declare it before anything else in a test, so that it goes last.
class SettingsRestorer {
public:
    SettingsRestorer()
        : m_tabs(KVUserDefaults::instance().tabsListViewVisible()),
          m_status(KVUserDefaults::instance().statusBarVisible()) {}
    ~SettingsRestorer() {
        KVUserDefaults::instance().setTabsListViewVisible(m_tabs);
        KVUserDefaults::instance().setStatusBarVisible(m_status);
    }

private:
    bool m_tabs;
    bool m_status;
};

// Either colour counts, so the result does not depend on whether the window is the main one when
// it is grabbed. The mask drops the alpha byte and compares just red, green and blue.
bool isSeparatorColour(QRgb pixel) {
    const QRgb main = KVTabbedContentView::mainSeparatorColor().rgb();
    const QRgb other = KVTabbedContentView::nonMainSeparatorColor().rgb();
    return (pixel & 0xFFFFFF) == (main & 0xFFFFFF) || (pixel & 0xFFFFFF) == (other & 0xFFFFFF);
}

} // namespace

TEST(TabbedContentView, TabStripShowsOnlyWithTwoTabsAndTheSettingOn) {
    SettingsRestorer restore;
    struct Case {
        int tabs;
        bool setting;
        bool strip;
        int contentTop;
    };
    // Each condition fails on its own here: one tab or none with the setting on, then two tabs
    // with it off. When the strip shows, the content starts at 24 + 1 = 25, below the strip and
    // its separator.
    const Case cases[] = {
        {1, true, false, 0}, {2, false, false, 0}, {0, true, false, 0},
        {2, true, true, 25}, {5, true, true, 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "tabs " << c.tabs << " setting " << c.setting);
        // Set before the window is built, because the constructor already runs a layout.
        KVUserDefaults::instance().setTabsListViewVisible(c.setting);
        ContentWindow w;
        w.controller.tabs = c.tabs;
        // The constructor laid the view out with one tab, so the new count needs another pass.
        w.content->layoutSubviews();
        // The middle fills the container; the strip and the content share it.
        EXPECT_EQ(w.content->geometry(), w.container->rect());
        const int width = w.content->width();
        const int height = w.content->height();
        EXPECT_EQ(w.strip->isVisible(), c.strip);
        if (c.strip)
            EXPECT_EQ(w.strip->geometry(), QRect(0, 0, width, 24));
        EXPECT_EQ(w.middle->geometry(), QRect(0, c.contentTop, width, height - c.contentTop));
        EXPECT_GE(w.controller.reloads, 1);

        // The separator sits on the first pixel row under the strip, across its width; a hidden
        // strip leaves no line (nor the edges of its items) behind.
        const QImage image = w.content->grab().toImage();
        // The 24-high strip covers rows 0 to 23, which puts the separator on row 24. The row after
        // it must be free of the colour, so the line is one pixel thick.
        const int row = c.strip ? 24 : 0;
        EXPECT_EQ(isSeparatorColour(image.pixel(5, row)), c.strip);
        EXPECT_EQ(isSeparatorColour(image.pixel(width - 5, row)), c.strip);
        EXPECT_FALSE(isSeparatorColour(image.pixel(5, row + 1)));
    }
}

TEST(TabbedContentView, WithoutAControllerTheStripStaysHidden) {
    SettingsRestorer restore;
    // The setting is on, so the missing controller is what keeps the strip hidden.
    KVUserDefaults::instance().setTabsListViewVisible(true);
    KVTabbedContentView content;
    QWidget strip;
    content.setTabsListView(&strip);
    content.setTabsListViewHeight(30);
    EXPECT_FALSE(content.isTabsListViewVisible());
    // The strip's 30 is not taken off the bounds while the strip is hidden.
    EXPECT_EQ(content.contentViewRectForBounds(QRectF(0, 0, 200, 100)), QRectF(0, 0, 200, 100));
    // The strip is declared after the content and so is destroyed first; clearing it here keeps
    // the content from holding a pointer to a widget that is gone.
    content.setTabsListView(nullptr);
}

TEST(TabbedContentView, ASecondTabAndTheVisibilityNoticeLayTheStripOutAgain) {
    SettingsRestorer restore;
    KVUserDefaults::instance().setTabsListViewVisible(true);
    ContentWindow w;
    ASSERT_FALSE(w.strip->isVisible());
    w.controller.tabs = 2;
    // The new tab count is picked up through this notice, as the test makes no layout call of its
    // own.
    platform::NotificationCenter::instance().post(KVTabsListViewVisibleDidChangeNotification, nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(w.strip->isVisible(), kWait);
    EXPECT_EQ(w.strip->height(), 24);
    EXPECT_EQ(w.middle->y(), 25);

    // A view that is no longer there is not laid out by a later notice.
    delete w.content;
    platform::NotificationCenter::instance().post(KVTabsListViewVisibleDidChangeNotification, nullptr);
    // Runs whatever the notice may have queued, so that a late layout of the deleted view would
    // happen inside this test.
    QCoreApplication::processEvents();
}

TEST(MidContainerView, StatusBarSettingGivesItsRowsToTheInnerContainer) {
    SettingsRestorer restore;
    for (const bool visible : {true, false}) {
        SCOPED_TRACE(visible);
        KVUserDefaults::instance().setStatusBarVisible(visible);
        KVMidContainerView mid;
        auto* bar = new KVMidControlBar;
        auto* uber = new QWidget;
        auto* status = new KVStatusBar;
        mid.setControlBar(bar);
        mid.setUberView(uber);
        mid.setStatusBar(status);
        mid.resize(300, 200);
        mid.layoutSubviews();
        // The inner container gets 200 - 22 - 18 = 160 rows with the status bar and 178 without
        // it. When off, the bar's rectangle is not empty in width but has no height and lies at
        // the bottom edge, y = 200.
        const int statusHeight = visible ? 18 : 0;
        EXPECT_EQ(bar->geometry(), QRect(0, 0, 300, 22));
        EXPECT_EQ(uber->geometry(), QRect(0, 22, 300, 200 - 22 - statusHeight));
        EXPECT_EQ(mid.statusBarRectForBounds(QRectF(0, 0, 300, 200)),
                  QRectF(0, 200 - statusHeight, 300, statusHeight));
        if (visible) {
            EXPECT_EQ(status->geometry(), QRect(0, 182, 300, 18));
        }
    }
}

TEST(MidContainerView, TurningTheStatusBarOffRelaysOutOnTheNotice) {
    SettingsRestorer restore;
    KVUserDefaults::instance().setStatusBarVisible(true);
    KVMidContainerView mid;
    auto* uber = new QWidget;
    // Neither bar is set here, yet the heights below still leave 22 rows at the top and 18 at the
    // bottom: the layout goes by the setting and not by whether a bar widget exists.
    mid.setUberView(uber);
    mid.awakeFromNib();
    mid.resize(300, 200);
    mid.layoutSubviews();
    ASSERT_EQ(uber->height(), 160);
    KVUserDefaults::instance().setStatusBarVisible(false);
    // The test posts the notice itself and makes no further layout call, so the growth from 160 to
    // 178 has to come from the view's response to it.
    platform::NotificationCenter::instance().post(KVStatusBarVisibleDidChangeNotification, nullptr);
    QTRY_COMPARE_WITH_TIMEOUT(uber->height(), 178, kWait);
    EXPECT_EQ(uber->y(), 22);
}

TEST(StatusBars, ControlBarDrawsNoTopBorderAndStatusBarDoes) {
    KVMidControlBar control;
    control.awakeFromNib();
    control.resize(100, 22);
    KVStatusBar status;
    status.awakeFromNib();
    status.resize(100, 18);
    // Outside a window both draw their non-main look.
    const QImage controlImage = control.grab().toImage();
    const QImage statusImage = status.grab().toImage();
    // The control bar's top row is its gradient's light end; its last row the bevel line.
    EXPECT_GT(qGray(controlImage.pixel(50, 0)), 0xDA);
    // Row 21 is the last of 22. The expected grey, about 179 of 255, goes through the same QColor
    // conversion, so rounding cannot make the two differ.
    EXPECT_EQ(qGray(controlImage.pixel(50, 21)), qGray(QColor::fromRgbF(0.7f, 0.7f, 0.7f).rgb()));
    EXPECT_EQ(statusImage.pixel(50, 0) & 0xFFFFFF, KVStatusBar::nonMainTopBorderColor().rgb() & 0xFFFFFF);
    EXPECT_EQ(KVStatusBar::defaultHeight(), 18);
    EXPECT_EQ(KVMidControlBar::defaultHeight(), 22);
}

TEST(MainWindow, WebPageCannotTakeTheFocusFromTheFindBarWhileTyping) {
    // Chromium will not start as root with its sandbox on. The variable has to be set before the
    // first web view is created, and a value already in the environment is kept.
    if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    FakeWindowController controller;
    KVMainWindow window;
    window.setWindowController(&controller);
    auto* central = new QWidget;
    auto* findField = new QLineEdit(central);
    auto* otherField = new QLineEdit(central);
    auto* web = new QWebEngineView(central);
    findField->setGeometry(0, 0, 100, 20);
    otherField->setGeometry(0, 30, 100, 20);
    web->setGeometry(0, 60, 200, 100);
    window.setCentralWidget(central);
    window.show();
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    // A widget has keyboard focus only in the active window, and activation may arrive late, so
    // the focus checks have to wait for it.
    QTRY_VERIFY_WITH_TIMEOUT(window.isActiveWindow(), kWait);

    ASSERT_TRUE(window.makeFirstResponder(findField));
    QTRY_VERIFY_WITH_TIMEOUT(findField->hasFocus(), kWait);
    // Switched on after the find field has the focus, because from here on the window turns the
    // web page away.
    controller.typing = true;
    // The refusal shows both in the return value and in the focus, which stays where it was.
    EXPECT_FALSE(window.makeFirstResponder(web));
    EXPECT_TRUE(findField->hasFocus());

    // A focus change that bypasses the window (a click) is taken back.
    web->setFocus();
    QTRY_VERIFY_WITH_TIMEOUT(findField->hasFocus(), kWait);

    // Other panes still take the focus.
    EXPECT_TRUE(window.makeFirstResponder(otherField));
    QTRY_VERIFY_WITH_TIMEOUT(otherField->hasFocus(), kWait);

    // With typing off, the same request for the same page is granted, so the refusal hangs on this
    // flag. refusesFirstResponder() is asked first, while the other field still has the focus.
    controller.typing = false;
    EXPECT_FALSE(window.refusesFirstResponder(web));
    EXPECT_TRUE(window.makeFirstResponder(web));
    // The page really can take the focus, so the refusals above were the window's doing.
    QTRY_VERIFY_WITH_TIMEOUT(!otherField->hasFocus() && QApplication::focusWidget() != nullptr, kWait);
    // The web view may pass the focus to a child widget that draws the page, so a descendant
    // counts as well as the view itself.
    EXPECT_TRUE(web->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == web);
}
