// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "platform/Document.h"
#include "platform/WindowController.h"
#include "tests/workspace/toolbar/FakeToolbarController.h"
#include "toolkit/windows/IDEMainWindow.h"
#include "workspace/toolbar/KVToolbarButton.h"
#include "workspace/toolbar/KVToolbarButtonCell.h"
#include "workspace/toolbar/KVToolbarButtonItem.h"
#include "workspace/toolbar/KVToolbarHost.h"
#include "workspace/toolbar/KVToolbarProgressItem.h"
#include "workspace/toolbar/KVToolbarProgressView.h"
#include "workspace/toolbar/KVToolbarStatusItem.h"
#include "workspace/toolbar/KVToolbarStatusView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolBar>

namespace {

// Drives the toolbar's activity spinner, status box and buttons, mostly as live widgets, with a
// fake controller as the source of the busy flag and status text. The fake's setters change a
// field and then signal, and the views react within that call, so most checks follow a setter
// directly; the delayed spinner start is waited for. Text also flows the other way: the progress
// view writes a status into the controller, which passes it on to the status view. The remaining
// tests call geometry and drawing code directly or compare pixels with brightness limits.
constexpr int kWait = 60000; // only catches a hang

// A window with a toolbar holding the activity and the status items.
struct ToolbarWindow {
    // Declared before the window so that it is destroyed after it: members go in reverse order,
    // and the window holds a pointer to this controller.
    FakeToolbarController controller;
    IDEMainWindow window;
    QToolBar* toolbar = new QToolBar;
    KVToolbarProgressItem* progressItem = new KVToolbarProgressItem(toolbar);
    KVToolbarStatusItem* statusItem = new KVToolbarStatusItem(toolbar);

    // The controller is set before the items' views enter the window, so it is already there when
    // they look for one to observe.
    ToolbarWindow() {
        window.setWindowController(&controller);
        window.addToolBar(toolbar);
        progressItem->awakeFromNib();
        statusItem->awakeFromNib();
        toolbar->addAction(progressItem);
        toolbar->addAction(statusItem);
        window.resize(700, 200);
        window.show();
        // Lets the pending show and layout events run, so the tests start with views that are
        // placed and bound.
        QCoreApplication::processEvents();
    }
    KVToolbarProgressView* progress() const { return progressItem->progressView(); }
    KVToolbarStatusView* status() const { return statusItem->statusView(); }
};

const QString kInitializing = QStringLiteral("Initializing Python Interpreter…");
const QString kRunning = QStringLiteral("Running…");

} // namespace

// No event loop runs between the two setBusy() calls, so the timer started by the first cannot
// fire. The second must drop that timer and write a status that depends on canStop(): "Running…"
// when the run goes on, an empty text when it does not.
TEST(ToolbarProgressView, ABriefBusySpellShowsNoSpinnerAndSaysWhetherTheRunGoesOn) {
    for (const bool canStop : {true, false}) {
        SCOPED_TRACE(canStop);
        ToolbarWindow w;
        // A plain field without a signal, so it is set before the busy changes whose outcome
        // depends on it.
        w.controller.m_canStop = canStop;
        w.controller.setBusy(true);
        ASSERT_TRUE(w.progress()->busy());
        ASSERT_NE(w.progress()->animeTimer(), nullptr);
        w.controller.setBusy(false);
        EXPECT_EQ(w.progress()->animeTimer(), nullptr);
        EXPECT_FALSE(w.progress()->progressIndicator()->isAnimating());
        EXPECT_EQ(w.controller.m_status, canStop ? kRunning : QString());
        EXPECT_FALSE(w.progress()->progressIndicator()->isVisible());
        EXPECT_EQ(w.controller.m_status, canStop ? kRunning : QString());
        EXPECT_EQ(w.status()->statusText(), w.controller.m_status);
    }
}

TEST(ToolbarProgressView, ALongerBusySpellSaysTheInterpreterStartsAndSpins) {
    ToolbarWindow w;
    w.controller.m_canStop = true;
    QSignalSpy busySpy(w.progress(), &KVToolbarProgressView::busyChanged);
    w.controller.setBusy(true);
    // Waiting here runs the event loop, which lets the timer fire. The checks below do not wait,
    // so the spinner has to be running by the time this text is seen.
    QTRY_COMPARE_WITH_TIMEOUT(w.controller.m_status, kInitializing, kWait);
    EXPECT_TRUE(w.progress()->progressIndicator()->isAnimating());
    EXPECT_TRUE(w.progress()->progressIndicator()->isVisible());
    EXPECT_EQ(w.status()->statusText(), kInitializing);
    // The same value again changes nothing.
    w.controller.setBusy(true);
    // The relay object is already named "yes", and setObjectName() signals only a real change, so
    // the view is not even told. The count stays at one, for the change from false to true.
    EXPECT_EQ(busySpy.count(), 1);

    w.controller.setBusy(false);
    EXPECT_FALSE(w.progress()->progressIndicator()->isAnimating());
    EXPECT_FALSE(w.progress()->progressIndicator()->isVisible());
    EXPECT_EQ(w.controller.m_status, kRunning);
    EXPECT_EQ(busySpy.count(), 2);
}

TEST(ToolbarProgressView, TheSpinnerIsCentredAndAViewOutsideTheWindowIsNotBound) {
    ToolbarWindow w;
    KVToolbarProgressView* view = w.progress();
    // The spinner is 18 by 18 and centred: (100 - 18) / 2 = 41 and (40 - 18) / 2 = 11. After the
    // resize to 60 by 30 the same sum gives 21 and 6.
    EXPECT_EQ(view->progressIndicatorRectForBounds(QRectF(0, 0, 100, 40)), QRectF(41, 11, 18, 18));
    view->resize(60, 30);
    EXPECT_EQ(view->progressIndicator()->geometry(), QRect(21, 6, 18, 18));

    KVToolbarStatusView* status = w.status();
    // Taking the items off the toolbar and then clearing the parents keeps both views alive but
    // outside the window, so the changes below can be shown not to reach them.
    w.toolbar->removeAction(w.progressItem);
    w.toolbar->removeAction(w.statusItem);
    view->setParent(nullptr);
    status->setParent(nullptr);
    QCoreApplication::processEvents();
    w.controller.setBusy(true);
    w.controller.setStatusText(QStringLiteral("Paused…"));
    EXPECT_FALSE(view->busy());
    EXPECT_TRUE(status->statusText().isEmpty());
    delete view;
    delete status;
    // No check follows because the call is the test: the relay goes from "yes" to "no" and
    // signals, and an observer still bound to a deleted view would run here.
    w.controller.setBusy(false);
}

TEST(ToolbarStatusView, FollowsTheControllersTextAndCutsALongOneAtItsEnd) {
    ToolbarWindow w;
    // Written straight to the field, so no signal goes out. The late view can get this text only
    // by reading it from the controller.
    w.controller.m_status = QStringLiteral("Stopped.");
    // A view placed afterwards starts from the controller's current text.
    auto* late = new KVToolbarStatusItem(w.toolbar);
    late->awakeFromNib();
    w.toolbar->addAction(late);
    QTRY_COMPARE_WITH_TIMEOUT(late->statusView()->statusText(), QStringLiteral("Stopped."), kWait);

    w.controller.setStatusText(QStringLiteral("Finished Running."));
    EXPECT_EQ(w.status()->statusText(), QStringLiteral("Finished Running."));
    EXPECT_EQ(w.status()->displayedStatusText(), QStringLiteral("Finished Running."));

    // 8 characters repeated 40 times make 320, too wide for the box in a 700 pixel window.
    const QString longText = QStringLiteral("Failed. ").repeated(40);
    w.controller.setStatusText(longText);
    const QString shown = w.status()->displayedStatusText();
    EXPECT_LT(shown.size(), longText.size());
    EXPECT_TRUE(shown.endsWith(QChar(0x2026)));
    // Without the ellipsis, and without a space left before it, what is shown must be the
    // beginning of the full text. That proves the cut is at the end and not in the middle.
    EXPECT_TRUE(longText.startsWith(shown.chopped(1).trimmed()));
}

TEST(ToolbarStatusView, BoxLeavesRoomAtTheRightAndKeepsTextInside) {
    KVToolbarStatusView view(QRect(0, 0, 500, 30));
    const QRectF box = view.statusRectForBounds(QRectF(0, 0, 500, 30));
    // The box starts 2 from the left and 1 from the top, and leaves 500 - 2 - 413 = 85 free at the
    // right. The text is inset by 10 on each side, 413 - 20 = 393, and its height of 14 is
    // centred: 1 + (28 - 14) / 2 = 8.
    EXPECT_EQ(box, QRectF(2, 1, 413, 28));
    EXPECT_EQ(view.statusTextRectForStatusRect(box), QRectF(12, 8, 393, 14));
}

TEST(ToolbarStatusView, EmptyTextDrawsOnlyTheBoxInTheWindowsColours) {
    // Counts the pixels darker than grey 0xB0. The box fill of about 0xEE lies above that limit,
    // so what it counts is text. QRect's right() and bottom() are the last column and row inside
    // the area, hence the <= in both loops.
    auto darkPixelsInText = [](const QImage& image, const QRect& area) {
        int dark = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                dark += qGray(image.pixel(x, y)) < 0xB0;
        return dark;
    };
    KVToolbarStatusView view(QRect(0, 0, 500, 30));
    const QRect textArea =
        view.statusTextRectForStatusRect(view.statusRectForBounds(QRectF(0, 0, 500, 30))).toRect();
    QImage empty = view.grab().toImage();
    EXPECT_EQ(darkPixelsInText(empty, textArea), 0);
    // Outside a main window: the light grey fill, no shadow left of the box.
    const QColor otherFill = empty.pixelColor(200, 15);
    EXPECT_NEAR(otherFill.red(), 0xEE, 1);
    EXPECT_EQ(otherFill.red(), otherFill.blue());
    // Column 0 lies left of the box, which starts at x = 2. The colour is kept to compare with the
    // same pixel in a main window, where the shadow makes it darker.
    const QColor otherOutside = empty.pixelColor(0, 15);

    view.setStatusText(QStringLiteral("Paused…"));
    const QImage text = view.grab().toImage();
    EXPECT_GT(darkPixelsInText(text, textArea), 0);

    // In the main window: the bluish fill and a shadow around the box.
    IDEMainWindow window;
    view.setParent(&window);
    window.resize(520, 60);
    window.show();
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    // Activation is a request to the window system and may take a while, and the colours depend on
    // the window's state, so the grab waits for it.
    QTRY_VERIFY_WITH_TIMEOUT(window.isActiveWindow(), kWait);
    const QImage main = view.grab().toImage();
    const QColor mainFill = main.pixelColor(200, 15);
    EXPECT_GT(mainFill.blue(), mainFill.red());
    EXPECT_LT(main.pixelColor(0, 15).lightness(), otherOutside.lightness());
    // The window is declared later and so destroyed first, and it would delete the view as its
    // child although the view lives on the stack. It has to be taken out before the scope ends.
    view.setParent(nullptr);
}

TEST(ToolbarButtonItem, OnlyTheBreakpointsItemTogglesAndEachButtonTriggersItsItem) {
    QToolBar toolbar;
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::red);
    for (const int tag : {2040, 2020, 2045, 2050, 7}) {
        SCOPED_TRACE(tag);
        KVToolbarButtonItem item(tag);
        // Set before awakeFromNib(), since the button is expected to carry the icon right after
        // that call.
        item.setIcon(QIcon(pixmap));
        item.awakeFromNib();
        KVToolbarButton* button = item.button();
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(item.defaultWidget(), button);
        EXPECT_EQ(button->size(), QSize(28, 23));
        EXPECT_EQ(button->tag(), tag);
        EXPECT_FALSE(button->icon().isNull());
        EXPECT_EQ(button->isCheckable(), tag == 2040);
        QSignalSpy triggered(&item, &QAction::triggered);
        QTest::mouseClick(button, Qt::LeftButton);
        // One click must give exactly one trigger, also for the checkable item, where the click
        // changes the checked state of button and item as well.
        ASSERT_EQ(triggered.count(), 1);
        EXPECT_EQ(item.isChecked(), tag == 2040);
        if (tag == 2040) {
            // The controller sets the toggle from the project's flag through the item.
            item.setChecked(false);
            EXPECT_FALSE(button->isChecked());
        }
    }
}

TEST(ToolbarButtonCell, BreakpointsArrowIsWhiteWhenOnAndGreyWhenOff) {
    // Paints one icon on a transparent image of the button's size. The QIcon is null, so whatever
    // shows up was drawn by drawIcon() itself.
    auto render = [](int tag, bool on, bool main) {
        QImage image(28, 23, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        KVToolbarButtonCell::drawIcon(painter, QRectF(0, 0, 28, 23), tag, QIcon(), on, main);
        return image;
    };
    // A point well inside the arrow's body.
    const QColor on = render(2040, true, true).pixelColor(10, 11);
    const QColor offMain = render(2040, false, true).pixelColor(10, 11);
    const QColor offOther = render(2040, false, false).pixelColor(10, 11);
    // The limits keep the three states apart: on is nearly white, off in a main window is below
    // 0x90, and off elsewhere lies between that grey and 0xC0.
    EXPECT_GT(on.lightness(), 0xE8);
    EXPECT_LT(offMain.lightness(), 0x90);
    EXPECT_GT(offOther.lightness(), offMain.lightness());
    EXPECT_LT(offOther.lightness(), 0xC0);

    // The book and the chevrons draw themselves and no image; an unknown tag with no image draws nothing.
    for (const int tag : {2045, 2050}) {
        const QImage image = render(tag, false, true);
        int painted = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                painted += qAlpha(image.pixel(x, y)) > 0;
        // More than 40 of the 28 * 23 = 644 pixels must have some opacity, which shows that a
        // shape was drawn without fixing its outline.
        EXPECT_GT(painted, 40) << tag;
    }
    const QImage blank = render(9, false, true);
    EXPECT_EQ(qAlpha(blank.pixel(14, 11)), 0);
}

TEST(ToolbarButton, TheBreakpointsToggleShowsTheWhiteArrowOnlyWhileOn) {
    KVToolbarButtonItem item(KVToolbarButtonCell::BreakpointsTag);
    item.awakeFromNib();
    KVToolbarButton* button = item.button();
    const QPoint inArrow = button->imageFrame().center().toPoint();
    item.setChecked(true);
    const QColor on = button->grab().toImage().pixelColor(inArrow);
    item.setChecked(false);
    // Held only to 0xC0, the limit for a window that is not main, because this button has not been
    // put in a window.
    const QColor off = button->grab().toImage().pixelColor(inArrow);
    EXPECT_GT(on.lightness(), 0xE8);
    EXPECT_LT(off.lightness(), 0xC0);
}
