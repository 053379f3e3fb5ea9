// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "toolkit/documents/WTDocumentController.h"

#include "platform/MainWindowState.h"
#include "platform/Presenter.h"
#include "platform/SettingsStore.h"
#include "platform/WindowController.h"
#include "toolkit/documents/WTDocument.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// A tabbed document with one plain window.
class WindowedDocument : public WTDocument {
public:
    // Gives each document exactly one window controller, which is why the tests can call
    // windowControllers().first() without checking for an empty list.
    void makeWindowControllers() override { addWindowController(new platform::WindowController); }
};

class TestController : public WTDocumentController {
public:
    platform::Document* makeDocument(const QString&) override { return new WindowedDocument; }
};

// Activation may arrive late from the window system, so callers wait until
// QApplication::activeWindow() reports the window before they rely on it.
void activate(QWidget* window) {
    window->show();
    window->activateWindow();
    QApplication::setActiveWindow(window);
}

// Each test gets settings of its own and is the application's only document controller.
class WTDocumentControllerTest : public ::testing::Test {
protected:
    // The settings are swapped before the controller is built, so whatever the controller reads or
    // writes lands in the temporary folder. The assertion stops a test when some other controller
    // is still the shared one.
    void SetUp() override {
        m_previous = platform::SettingsStore::exchangeInstance(
            std::make_unique<platform::SettingsStore>(m_dir.filePath(QStringLiteral("settings.plist"))));
        m_controller = std::make_unique<TestController>();
        ASSERT_EQ(platform::DocumentController::instance(), m_controller.get());
    }
    // The order matters: the controller goes first, pending events run next, and both still see
    // the temporary settings. Only then does the earlier store return.
    void TearDown() override {
        m_controller.reset();
        QCoreApplication::processEvents();
        platform::SettingsStore::exchangeInstance(std::move(m_previous));
    }

    // Declared first and so destroyed last, which keeps the folder of the settings file in place
    // while the other members go.
    QTemporaryDir m_dir;
    std::unique_ptr<platform::SettingsStore> m_previous;
    std::unique_ptr<TestController> m_controller;
};

} // namespace

TEST_F(WTDocumentControllerTest, InstanceIsTheSharedControllerOfEachLayer) {
    EXPECT_EQ(WTDocumentController::instance(), m_controller.get());
    EXPECT_EQ(IDEDocumentController::instance(), m_controller.get());
}

TEST(IDEDocumentControllerInstance, IsNoneWhenTheSharedControllerIsPlain) {
    // The check needs a plain controller to be the shared one, which cannot be arranged while
    // another holds that place. For the same reason this test does not use the fixture.
    if (platform::DocumentController::instance())
        GTEST_SKIP() << "another controller is shared";
    platform::DocumentController plain;
    // A shared controller does exist here, but it is of neither derived type, so both lookups give
    // null instead of a wrongly typed pointer.
    EXPECT_EQ(IDEDocumentController::instance(), nullptr);
    EXPECT_EQ(WTDocumentController::instance(), nullptr);
}

TEST_F(WTDocumentControllerTest, FrontWindowControllerFollowsWindowOrder) {
    EXPECT_EQ(m_controller->frontWindowController(), nullptr);

    // Added by hand, because the controller's own makeDocument would give a document with a
    // window.
    auto* bare = new WTDocument;
    m_controller->addDocument(bare);
    EXPECT_EQ(m_controller->frontWindowController(), nullptr) << "front document without a window";

    platform::Document* first = m_controller->openUntitledDocument(false);
    platform::Document* second = m_controller->openUntitledDocument(false);
    ASSERT_TRUE(first && second);
    // The document opened last is in front until a window of another one becomes main.
    EXPECT_EQ(m_controller->frontWindowController(), second->windowControllers().first());

    // The first document's window becoming main puts it in front.
    QWidget* firstWindow = first->windowControllers().first()->window();
    // Posting the notification directly stands in for a real activation, so no waiting is needed.
    platform::NotificationCenter::instance().post(platform::WindowDidBecomeMainNotification, firstWindow);
    EXPECT_EQ(m_controller->frontWindowController(), first->windowControllers().first());
}

TEST_F(WTDocumentControllerTest, FullScreenHooksSetAndClearTheFlag) {
    struct Step {
        void (IDEDocumentController::*hook)();
        bool fullScreenAfter;
    };
    // The flag carries over from row to row. The will-hooks leave it as it is and the did-hooks
    // set it; the last row repeats an exit that has already happened.
    const Step steps[] = {
        {&IDEDocumentController::willEnterFullScreenMode, false},
        {&IDEDocumentController::didEnterFullScreenMode, true},
        {&IDEDocumentController::willEnterFullScreenMode, true},
        {&IDEDocumentController::willExitFullScreenMode, true},
        {&IDEDocumentController::didExitFullScreenMode, false},
        {&IDEDocumentController::didExitFullScreenMode, false},
    };
    int changes = 0;
    QObject::connect(m_controller.get(), &IDEDocumentController::fullScreenChanged, m_controller.get(),
                     [&](bool) { ++changes; });
    EXPECT_FALSE(m_controller->isFullScreen());
    for (const Step& step : steps) {
        (m_controller.get()->*step.hook)();
        EXPECT_EQ(m_controller->isFullScreen(), step.fullScreenAfter);
    }
    // Six hook calls but two changes: to true at the second row and to false at the fifth.
    // Repeating a state sends no signal.
    EXPECT_EQ(changes, 2);
}

// Close Tab reaching the controller closes a key window that is not the front document's, and
// leaves the front document's own window alone.
TEST_F(WTDocumentControllerTest, CloseTabClosesOnlyAKeyWindowOtherThanTheFront) {
    platform::Document* doc = m_controller->openUntitledDocument(true);
    ASSERT_TRUE(doc);
    platform::WindowController* front = m_controller->frontWindowController();
    ASSERT_TRUE(front);
    QWidget* frontWindow = front->window();
    activate(frontWindow);
    QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeWindow() == frontWindow, 10000);

    m_controller->closeTab(nullptr);
    // Lets a close that was put off to the event loop take effect before the window is checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(frontWindow->isVisible());
    EXPECT_EQ(m_controller->documents().size(), 1);

    // Lives on the stack, which works because closing a widget only hides it unless
    // delete-on-close is set. It can therefore still be asked whether it is visible.
    QWidget other;
    other.setWindowTitle(QStringLiteral("Preferences"));
    activate(&other);
    QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeWindow() == &other, 10000);
    m_controller->closeTab(nullptr);
    EXPECT_FALSE(other.isVisible());
    EXPECT_TRUE(frontWindow->isVisible());
}

// The key window closes as if its close button were pressed: an edited document asks first, and
// Cancel keeps it open.
TEST_F(WTDocumentControllerTest, CloseTabAsksAnEditedDocumentFirst) {
    // Takes the place of real alerts: it records each one and replies from the queued answers, so
    // no dialog waits for a user.
    platform::ScopedRecordingPresenter presenter;
    platform::Document* back = m_controller->openUntitledDocument(true);
    platform::Document* frontDoc = m_controller->openUntitledDocument(true);
    ASSERT_TRUE(back && frontDoc);
    ASSERT_EQ(m_controller->frontWindowController(), frontDoc->windowControllers().first());
    // Marks the document as edited; without a change there would be nothing to ask about.
    back->updateChangeCount(platform::Document::ChangeDone);

    QWidget* backWindow = back->windowControllers().first()->window();
    activate(backWindow);
    QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeWindow() == backWindow, 10000);
    // Activation may have brought the back document forward; put the other one in front again.
    platform::NotificationCenter::instance().post(platform::WindowDidBecomeMainNotification,
                                                  frontDoc->windowControllers().first()->window());
    // Needed for what follows: if the back document were in front, closeTab would leave its window
    // alone and no alert would come.
    ASSERT_EQ(m_controller->frontWindowController(), frontDoc->windowControllers().first());

    // Queued before the call, because the alert is answered while closeTab runs.
    presenter->answers.push_back(platform::AlertThirdButtonReturn); // Cancel
    m_controller->closeTab(nullptr);
    ASSERT_EQ(presenter->alerts.size(), 1u);
    EXPECT_TRUE(backWindow->isVisible());
    EXPECT_EQ(m_controller->documents().size(), 2);

    presenter->answers.push_back(platform::AlertSecondButtonReturn); // Don't Save
    // Cancel left the document edited, so it asks again and takes the second answer.
    m_controller->closeTab(nullptr);
    EXPECT_FALSE(backWindow->isVisible());
    // The window is hidden at once, while the document may leave the list only when events run.
    QCoreApplication::processEvents();
    EXPECT_EQ(m_controller->documents().size(), 1);
}
