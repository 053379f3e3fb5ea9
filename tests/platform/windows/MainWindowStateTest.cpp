// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "platform/MainWindowState.h"
#include "platform/NotificationCenter.h"

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

using namespace platform;

namespace {

// Checks which window counts as the main one as activation moves between plain windows and a
// dialog, and which notices go out. Observers copy the notices into a list of name and window
// pairs, which the first test clears between steps and compares by value. The second test shows
// nothing and looks only at parentage.
struct Notice {
    QString name;
    QObject* window;
    bool operator==(const Notice&) const = default;
};

void activate(QWidget* window) {
    window->show();
    window->activateWindow();
    QApplication::setActiveWindow(window);
}

} // namespace

TEST(MainWindowState, ActivationChangesBecomeMainNotices) {
    installMainWindowNotices();
    std::vector<Notice> notices;
    // Declared after notices, so destroyed before the list that the observers' lambdas hold by
    // reference.
    ObserverTokens tokens;
    for (const QString& name : {WindowDidBecomeMainNotification, WindowDidResignMainNotification}) {
        tokens.add(
            NotificationCenter::instance().addObserver(name, nullptr, [&notices](const Notification& n) {
                notices.push_back({n.name, n.object});
            }));
    }

    QWidget first;
    QWidget second;
    first.resize(200, 100);
    second.resize(200, 100);
    activate(&first);
    // Activation arrives through the event loop, so the state is polled for up to ten seconds.
    QTRY_VERIFY_WITH_TIMEOUT(mainWindow() == &first, 10000);
    EXPECT_TRUE(isMainWindow(&first));
    notices.clear();

    activate(&second);
    QTRY_VERIFY_WITH_TIMEOUT(mainWindow() == &second, 10000);
    // Order matters here: the old window resigns before the new one becomes main, and nothing else
    // is sent.
    EXPECT_EQ(notices, (std::vector<Notice>{{WindowDidResignMainNotification, &first},
                                            {WindowDidBecomeMainNotification, &second}}));
    EXPECT_FALSE(isMainWindow(&first));
    QWidget child(&second);
    EXPECT_TRUE(isMainWindow(&child));

    // A dialog of the main window leaves it main.
    notices.clear();
    QDialog dialog(&second);
    activate(&dialog);
    QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeWindow() == &dialog, 10000);
    EXPECT_EQ(mainWindow(), &second);
    EXPECT_TRUE(notices.empty());
    dialog.hide();

    // Hiding the dialog may hand activation elsewhere first; in the end the first window
    // is main again, and no notice ever named the dialog.
    activate(&first);
    QTRY_VERIFY_WITH_TIMEOUT(mainWindow() == &first, 10000);
    ASSERT_FALSE(notices.empty());
    EXPECT_EQ(notices.back(), (Notice{WindowDidBecomeMainNotification, &first}));
    for (const Notice& notice : notices)
        EXPECT_NE(notice.window, &dialog);
}

TEST(MainWindowState, DialogsBelongToTheirOwnersWindow) {
    QWidget owner;
    QWidget inner(&owner);
    QDialog dialog(&inner);
    QWidget lonely;
    // The dialog's parent is inner, itself a child of owner, so the answer is the top of the
    // parent chain. A window without a parent is its own main window, and null gives null.
    EXPECT_EQ(mainWindowFor(&dialog), &owner);
    EXPECT_EQ(mainWindowFor(&inner), &owner);
    EXPECT_EQ(mainWindowFor(&lonely), &lonely);
    EXPECT_EQ(mainWindowFor(nullptr), nullptr);
}
