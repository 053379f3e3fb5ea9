// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "tests/toolkit/windows/WindowsFixture.h"

#include "toolkit/windows/IDEMainWindow.h"

#include <QMainWindow>
#include <QToolBar>

using namespace windowstest;

namespace {

class IDEMainWindowControllerTest : public WindowsTest {};

// Loading a window is what uses up the virgin load: the first controller finds no stored key and
// leaves one behind, and the second finds it.
TEST_F(IDEMainWindowControllerTest, OnlyTheFirstWindowOfASettingsStoreIsAVirginLoad) {
    LabelWindowController first;
    LabelWindowController second;
    first.window();
    second.window();
    EXPECT_EQ(first.virginLoads, 1);
    EXPECT_EQ(second.virginLoads, 0);
    EXPECT_TRUE(platform::SettingsStore::instance().boolValue(IDEMainWindowController::HasRunKey));

    // A stored false counts as having run.
    platform::SettingsStore::instance().setValue(IDEMainWindowController::HasRunKey, false);
    // What counts is that a value is stored, not what it says, so false has the same effect as
    // true.
    LabelWindowController third;
    EXPECT_FALSE(third.isVirginLoad());
    third.window();
    EXPECT_EQ(third.virginLoads, 0);

    // A registered default is not a stored value.
    platform::SettingsStore::instance().remove(IDEMainWindowController::HasRunKey);
    platform::SettingsStore::instance().registerDefaults({{IDEMainWindowController::HasRunKey, true}});
    // Asking has a side effect: the first call answers true and records the run, so the second
    // answers false. Code that needs the answer twice has to keep it.
    EXPECT_TRUE(third.isVirginLoad());
    EXPECT_FALSE(third.isVirginLoad());
}

TEST_F(IDEMainWindowControllerTest, FullScreenChangesReachTheDocumentController) {
    LabelWindowController controller;
    controller.window();
    // One row for each callback with the state expected after it. The rows form a full cycle on a
    // single controller, so their order matters.
    struct Step {
        void (LabelWindowController::*call)();
        bool fullScreen;
        bool transitioning;
        bool documentsFullScreen;
    };
    // The full-screen flags change in the "did" callbacks only. During an exit the window
    // therefore still counts as full screen until it is over, and the transitioning flag is set
    // just between "will" and "did".
    const Step steps[] = {
        {&LabelWindowController::windowWillEnterFullScreen, false, true, false},
        {&LabelWindowController::windowDidEnterFullScreen, true, false, true},
        {&LabelWindowController::windowWillExitFullScreen, true, true, true},
        {&LabelWindowController::windowDidExitFullScreen, false, false, false},
    };
    for (const Step& step : steps) {
        (controller.*step.call)();
        EXPECT_EQ(controller.isFullScreen(), step.fullScreen);
        EXPECT_EQ(controller.isFullScreenTransitioning(), step.transitioning);
        EXPECT_EQ(m_documents->isFullScreen(), step.documentsFullScreen);
    }
}

TEST_F(IDEMainWindowControllerTest, VersionBrowserHidesTheToolbarOfTheMainWindowOnly) {
    // Running with the toolbar hidden as well proves that leaving the browser restores the earlier
    // visibility instead of simply showing the toolbar.
    for (bool toolbarShown : {true, false}) {
        LabelWindowController controller;
        LabelWindowController other;
        auto* window = qobject_cast<QMainWindow*>(controller.window());
        ASSERT_NE(window, nullptr);
        auto* toolbar = window->addToolBar(QStringLiteral("Main"));
        toolbar->setVisible(toolbarShown);
        window->setGeometry(40, 50, 400, 300);
        activate(other.window());
        // Activation is completed by the window system some time later, and the notification's
        // effect depends on which window is active, so the test waits before posting.
        QTRY_VERIFY_WITH_TIMEOUT(other.window()->isActiveWindow(), 10000);

        // Another window is main: nothing happens.
        platform::NotificationCenter::instance().post(IDEWindowWillEnterVersionBrowserNotification,
                                                      other.window());
        EXPECT_FALSE(controller.isInVersionBrowser());
        EXPECT_EQ(controller.enteredViewingMode, 0);

        activate(window);
        QTRY_VERIFY_WITH_TIMEOUT(window->isActiveWindow(), 10000);
        // The geometry is read back rather than taken from the numbers set above, since the window
        // system may have adjusted them.
        const QRect frame = window->geometry();
        platform::NotificationCenter::instance().post(IDEWindowWillEnterVersionBrowserNotification, window);
        EXPECT_TRUE(controller.isInVersionBrowser());
        EXPECT_EQ(controller.enteredViewingMode, 1);
        // isVisibleTo tells whether the toolbar itself is hidden within the window, whatever the
        // state of the window on screen.
        EXPECT_FALSE(toolbar->isVisibleTo(window));
        // A repeated enter must not run the hook again, nor save the hidden toolbar as the state
        // to return to.
        platform::NotificationCenter::instance().post(IDEWindowWillEnterVersionBrowserNotification, window);
        EXPECT_EQ(controller.enteredViewingMode, 1) << "entered once";

        // Changing the frame while in the browser gives the exit something to undo; without it the
        // comparison with the saved frame would prove little.
        window->setGeometry(10, 10, 200, 150);
        platform::NotificationCenter::instance().post(IDEWindowDidExitVersionBrowserNotification, window);
        EXPECT_FALSE(controller.isInVersionBrowser());
        EXPECT_EQ(controller.exitedViewingMode, 1);
        EXPECT_EQ(toolbar->isVisibleTo(window), toolbarShown);
        EXPECT_EQ(window->geometry(), frame);
        // An exit without a matching enter is ignored, so the hook count stays at one.
        platform::NotificationCenter::instance().post(IDEWindowDidExitVersionBrowserNotification, window);
        EXPECT_EQ(controller.exitedViewingMode, 1);
    }
}

TEST_F(IDEMainWindowControllerTest, ADocumentInViewingModeEntersItAtLoad) {
    class ViewingDocument : public WTDocument {
    public:
        bool isInViewingMode() const override { return true; }
    };
    // The plain document is the control case: it shows that the hook is driven by the document's
    // answer and not by loading alone.
    for (bool viewing : {false, true}) {
        std::unique_ptr<WTDocument> document =
            viewing ? std::make_unique<ViewingDocument>() : std::make_unique<WTDocument>();
        auto* controller = new LabelWindowController;
        // The document has to be attached before window() loads the window, because its viewing
        // mode is looked at during the load.
        document->addWindowController(controller);
        controller->window();
        EXPECT_EQ(controller->enteredViewingMode, viewing ? 1 : 0);
        // Viewing mode and the version browser are separate states: the document can bring about
        // the first without the second.
        EXPECT_FALSE(controller->isInVersionBrowser());
    }
}

TEST_F(IDEMainWindowControllerTest, WindowsAllowPrimaryFullScreen) {
    IDEMainWindow window;
    EXPECT_EQ(window.collectionBehavior(), IDEMainWindow::FullScreenPrimaryCollectionBehavior);
    // The setter adds bit 128 to whatever it is given: 1 | 4 is 5, and 133 comes back. A caller
    // cannot drop that bit by leaving it out.
    window.setCollectionBehavior(1u | 4u);
    EXPECT_EQ(window.collectionBehavior(), 1u | 4u | 128u);
}

} // namespace
