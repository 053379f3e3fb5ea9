// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "workspace/web/KVBackForwardButtons.h"

#include <QFile>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// Tests two ways to move through a history: a button that steps once on a click and opens a menu
// when held, and a pop-up button that lists a web view's pages. The first reads its locations from
// a delegate and reports moves to it, and a recorder stands in for that delegate, so nothing
// really navigates there. The last test loads three pages from temporary files and follows menu
// entries through the view's own history. Menus list the nearest entry first, so an entry's
// position gives the number of steps.
constexpr int kWait = 60000; // only catches a hang

// Records each requested move as a pair of direction and step count and leaves the history alone,
// so the last inserted location stays current. The button receives a pointer to the history, so
// the tests declare this object before the widget that owns the button.
class FakeWindow : public KVBackForwardButtonDelegate {
public:
    KVHistory<KVFileLocation> history;
    std::vector<std::pair<bool, quint64>> moves;
    const KVHistory<KVFileLocation>* currentHistory() override { return &history; }
    void backForwardButtonPerformAction(KVBackForwardButton&, bool back, quint64 steps) override {
        moves.emplace_back(back, steps);
    }
};

QStringList menuTitles(QMenu* menu) {
    QStringList titles;
    for (QAction* action : menu->actions())
        titles.append(action->text());
    return titles;
}

TEST(BackForwardButton, AShortClickMovesOnceAndOpensNoMenu) {
    FakeWindow window;
    window.history.insert(KVFileLocation(QStringLiteral("/p/a.py")));
    window.history.insert(KVFileLocation(QStringLiteral("/p/b.py")));
    QWidget host;
    auto* button = new KVBackForwardButton(&host);
    button->setDelegate(&window);
    button->resize(24, 20);
    host.show();
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(window.moves, (std::vector<std::pair<bool, quint64>>{{true, 1}}));
    // The release has to end the hold as well: a timer left running could still open the menu
    // after the click was handled.
    EXPECT_FALSE(button->didShowMenu());
    EXPECT_EQ(button->timer(), nullptr);
    EXPECT_FALSE(button->isDown());
}

TEST(BackForwardButton, HoldingOpensTheHistoryBelowAndTheReleaseDoesNothing) {
    FakeWindow window;
    for (const char* path : {"/p/a.py", "/p/b.py", "/p/c.py"})
        window.history.insert(KVFileLocation(QString::fromUtf8(path)));
    QWidget host;
    host.resize(200, 100);
    auto* button = new KVBackForwardButton(&host);
    button->setDelegate(&window);
    button->setGeometry(10, 10, 24, 20);
    host.show();
    QSignalSpy shown(button, &KVPressAndHoldButton::menuShown);
    QTest::mousePress(button, Qt::LeftButton);
    EXPECT_TRUE(button->isDown());
    // The button stays pressed while the event loop runs, which lets the hold timer fire and open
    // the menu.
    QTRY_VERIFY_WITH_TIMEOUT(shown.count() == 1, kWait);
    QMenu* menu = button->shownMenu();
    ASSERT_NE(menu, nullptr);
    // Nearest first, under each location's title.
    EXPECT_EQ(menuTitles(menu), QStringList({KVFileLocation(QStringLiteral("/p/b.py")).title(),
                                             KVFileLocation(QStringLiteral("/p/a.py")).title()}));
    // The menu's corner is 3 pixels under the button's lower left one, here 20 + 3 = 23 below its
    // top.
    EXPECT_EQ(menu->pos(), button->mapToGlobal(QPoint(0, button->height() + 3)));
    QTest::mouseRelease(button, Qt::LeftButton);
    // Once the menu has opened, letting go must not also count as a click, or the history would
    // move one step before an entry is chosen.
    EXPECT_TRUE(window.moves.empty());

    // Entry 2 moves back two steps.
    menu->actions().at(1)->trigger();
    EXPECT_EQ(window.moves, (std::vector<std::pair<bool, quint64>>{{true, 2}}));
    menu->hide();
    EXPECT_FALSE(button->isDown());
}

TEST(BackForwardButton, ImageAlphaFollowsStateAndWindow) {
    QWidget host;
    auto* button = new KVBackForwardButton(&host);
    host.show();
    host.activateWindow();
    QTRY_VERIFY_WITH_TIMEOUT(host.isActiveWindow(), kWait);
    EXPECT_DOUBLE_EQ(button->imageAlpha(), 0.6);
    button->setDown(true);
    EXPECT_DOUBLE_EQ(button->imageAlpha(), 0.8);
    button->setDown(false);
    // Raised first and then disabled, so that 0.3 is due to the disabled state alone.
    button->setEnabled(false);
    EXPECT_DOUBLE_EQ(button->imageAlpha(), 0.3);
    QWidget other;
    auto* inactive = new KVBackForwardButton(&other);
    other.show();
    // Showing the second window may have made it active. The first is activated again so that the
    // button in the other one is drawn for an inactive window.
    host.activateWindow();
    QTRY_VERIFY_WITH_TIMEOUT(host.isActiveWindow(), kWait);
    EXPECT_DOUBLE_EQ(inactive->imageAlpha(), 0.4);
}

TEST(BackForwardPopUpButton, ListsThePageHistoryNearestFirstAndGoesToTheChosenPage) {
    // Chromium refuses to start as root with its sandbox on. The variable has to be set before the
    // first web view is created, and a value already present is kept.
    if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QStringList urls;
    for (const char* name : {"one", "two", "three"}) {
        QFile file(dir.filePath(QString::fromUtf8(name) + QStringLiteral(".html")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The second page has no title: its entry is its address.
        file.write(qstrcmp(name, "two") == 0
                       ? QByteArray("<html><body>2</body></html>")
                       : QByteArray("<html><head><title>") + name + "</title></head></html>");
        urls.append(QUrl::fromLocalFile(file.fileName()).toString());
    }
    QWebEngineView view;
    view.resize(300, 200);
    view.show();
    for (const QString& url : urls) {
        // A new spy for each load, and a wait before the next one, so that each page gets its own
        // history entry in this order.
        QSignalSpy finished(view.page(), &QWebEnginePage::loadFinished);
        view.load(QUrl(url));
        QTRY_VERIFY_WITH_TIMEOUT(finished.count() >= 1, kWait);
    }
    QTRY_VERIFY_WITH_TIMEOUT(view.history()->count() == 3, kWait);

    KVBackForwardPopUpButton back;
    back.setWebViewProvider([&view] { return &view; });
    std::unique_ptr<QMenu> menu = back.menu();
    ASSERT_NE(menu, nullptr);
    // The third page is current, so the menu holds only the two before it: "two" at index 0 and
    // "one" at index 1.
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions().at(1)->text(), QStringLiteral("one"));
    const QString secondTitle = menu->actions().at(0)->text();
    // Accepts the full address or any text naming the file, since the web engine may supply a
    // title of its own for a page without one.
    EXPECT_TRUE(secondTitle == urls.at(1) || secondTitle.contains(QStringLiteral("two")))
        << secondTitle.toStdString();

    menu->actions().at(1)->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(view.url().toString() == urls.at(0), kWait);
    KVBackForwardPopUpButton forward;
    forward.setGoesBack(false);
    forward.setWebViewProvider([&view] { return &view; });
    // The view is back at the first page, so "two" and "three" lie ahead. Each poll asks for a new
    // menu, because the history may settle a little after the address changes.
    QTRY_VERIFY_WITH_TIMEOUT(forward.menu()->actions().size() == 2, kWait);
    EXPECT_EQ(forward.menu()->actions().at(1)->text(), QStringLiteral("three"));
}

} // namespace
