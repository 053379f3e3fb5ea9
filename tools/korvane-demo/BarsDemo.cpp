// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "tools/korvane-demo/BarsDemo.h"

#include "platform/MainWindowState.h"
#include "toolkit/utils/ZRUtilities.h"
#include "toolkit/views/ZRBar.h"
#include "toolkit/views/ZRColorView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPainter>
#include <QThread>
#include <QVBoxLayout>

#include <memory>

namespace {

// A window with a bar on top and one at the bottom, over a white page.
std::unique_ptr<QWidget> makeWindow(const QString& title) {
    auto window = std::make_unique<QWidget>();
    window->setWindowTitle(title);
    window->resize(320, 140);
    // The bars and the page are created without a window as parent; adding them to this layout
    // hands them to the window, which then deletes them.
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int i = 0; i < 2; ++i) {
        auto* bar = new ZRBar;
        bar->awakeFromNib();
        bar->setFixedHeight(24);
        auto* label = new QLabel(i == 0 ? title : QStringLiteral("status bar"), bar);
        label->setGeometry(8, 3, 300, 18);
        // On the second pass the page goes in before the bar, giving bar, page, bar from top to
        // bottom. Its stretch of 1 takes the height left by the two 24-pixel bars, 92 of 140.
        if (i == 1) {
            auto* page = new ZRColorView;
            page->setColor(ZRColorFromRGBValue(0xFFFFFF));
            layout->addWidget(page, 1);
        }
        layout->addWidget(bar);
    }
    return window;
}

// Waits (with events running) until `window` is the main window.
bool activate(QWidget& window) {
    window.activateWindow();
    QElapsedTimer timer;
    timer.start();
    // Becoming main is reported through events, so they have to run while waiting. The wait gives
    // up after 10 seconds.
    while (!platform::isMainWindow(&window) && timer.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    // One more pass lets repaints caused by the change happen before a caller grabs the window;
    // the state is then read afresh.
    QApplication::processEvents();
    return platform::isMainWindow(&window);
}

} // namespace

int runBarsDemo(const QString& screenshotPath) {
    std::unique_ptr<QWidget> first = makeWindow(QStringLiteral("First window"));
    std::unique_ptr<QWidget> second = makeWindow(QStringLiteral("Second window"));
    first->move(40, 40);
    // The first window spans 40 to 360, so the two do not overlap.
    second->move(400, 40);
    first->show();
    second->show();
    if (screenshotPath.isEmpty())
        return QApplication::exec();

    // Row 1: first window main; row 2: second window main.
    const int w = first->width(), h = first->height(), gap = 10;
    // Two windows and three gaps each way: at 320 by 140 that is 670 by 310.
    QImage picture(2 * w + 3 * gap, 2 * h + 3 * gap, QImage::Format_ARGB32);
    picture.fill(QColor(0x70, 0x70, 0x70));
    QPainter painter(&picture);
    int row = 0;
    for (QWidget* active : {first.get(), second.get()}) {
        if (!activate(*active)) {
            qWarning("%s", "the window did not become main");
            return 1;
        }
        // Both windows are grabbed on each pass, so a row pairs the main look with the other. The
        // second row starts at 10 + 150 = 160.
        painter.drawImage(gap, gap + row * (h + gap), first->grab().toImage());
        painter.drawImage(2 * gap + w, gap + row * (h + gap), second->grab().toImage());
        ++row;
    }
    // The painter must be finished with the image before it is saved.
    painter.end();
    if (!picture.save(screenshotPath)) {
        qWarning("%s", qPrintable(QStringLiteral("cannot write %1").arg(screenshotPath)));
        return 1;
    }
    return 0;
}
