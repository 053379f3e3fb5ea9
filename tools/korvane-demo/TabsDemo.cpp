// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "tools/korvane-demo/TabsDemo.h"

#include "platform/MainWindowState.h"
#include "toolkit/tabs/WTTabModel.h"
#include "toolkit/tabs/WTTabsListView.h"
#include "toolkit/tabs/WTTabsListViewController.h"
#include "toolkit/utils/ZRUtilities.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>

#include <memory>
#include <vector>

namespace {

// The window's tabs: selecting one shows its title below the strip.
class DemoTabs : public WTTabsListViewControllerDelegate {
public:
    // Owns the tabs, while the strip is handed plain pointers. After an erase the strip has to be
    // refreshed, which select() does.
    std::vector<std::unique_ptr<WTTabModel>> models;
    // This and the strip below are filled in by runTabsDemo and must be set before select() runs,
    // which uses both unchecked.
    QLabel* content = nullptr;
    WTTabsListViewController* strip = nullptr;

    std::uint64_t numberOfTabsInTabsViewController(WTTabsListViewController&) override {
        return models.size();
    }
    WTTabModel* tabsViewControllerTabModelAtIndex(WTTabsListViewController&, std::uint64_t i) override {
        return i < models.size() ? models[i].get() : nullptr;
    }
    QMenu* tabsViewControllerContextMenuForTabModelAtIndex(WTTabsListViewController&,
                                                           std::uint64_t) override {
        return nullptr;
    }
    void tabsViewControllerDidSelectTabModelAtIndex(WTTabsListViewController&, std::uint64_t index) override {
        select(index);
    }
    void tabsViewControllerDidCloseTabModelAtIndex(WTTabsListViewController&, std::uint64_t index) override {
        // The last remaining tab cannot be closed, so the list stays non-empty and size() - 1
        // below cannot wrap around.
        if (index >= models.size() || models.size() == 1)
            return;
        models.erase(models.begin() + static_cast<std::ptrdiff_t>(index));
        // Selects the tab that moved into the gap, or the new last one: of 12 tabs, closing 3
        // selects 3, and closing 11 selects 10.
        select(std::min<std::uint64_t>(index, models.size() - 1));
    }
    void tabsViewControllerWantsNewTab(WTTabsListViewController&) override {}

    // The index must name an existing tab, as the title is read without a bounds check. The
    // selected flags are set first, so that the strip reads the new state when it updates.
    void select(std::uint64_t index) {
        for (std::uint64_t i = 0; i < models.size(); ++i)
            models[i]->setSelected(i == index);
        content->setText(QStringLiteral("Selected tab %1: %2").arg(index).arg(models[index]->title()));
        strip->updateAllTabModels();
    }
};

// Twelve names, meant to be more than a 530-pixel window can show, since the screenshot needs at
// least four tabs in the overflow menu.
const char* const fileNames[] = {"main.py",     "models.py",  "views.py", "urls.py",
                                 "settings.py", "admin.py",   "forms.py", "tests.py",
                                 "utils.py",    "signals.py", "tasks.py", "serializers.py"};

bool activate(QWidget& window) {
    window.activateWindow();
    QElapsedTimer timer;
    timer.start();
    // Runs events until the window is reported as main or 10 seconds have passed; the result is
    // read again after a final pass.
    while (!platform::isMainWindow(&window) && timer.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    QApplication::processEvents();
    return platform::isMainWindow(&window);
}

} // namespace

int runTabsDemo(const QString& screenshotPath) {
    QWidget window;
    window.setWindowTitle(QStringLiteral("Tab strip"));
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    DemoTabs tabs;
    // Declared after the tabs, so it is destroyed first and its delegate and models outlive it.
    WTTabsListViewController strip;
    tabs.strip = &strip;
    for (const char* name : fileNames) {
        auto model = std::make_unique<WTTabModel>();
        model->initWithURLStringType(QStringLiteral("/project/src/%1").arg(QLatin1String(name)),
                                     QStringLiteral("KVTabModelTypeSourceCodeFile"));
        tabs.models.push_back(std::move(model));
    }
    // Set once the models exist, so the strip finds all twelve when it asks.
    strip.setDelegate(&tabs);
    strip.useStyleNamed(QStringLiteral("Flat"));
    WTTabsListView* list = strip.listView();
    list->setOrientation(1);
    list->setWantsTopBorder(true);
    list->setBackgroundGradient(ZRGradientFromRGBValues(0x9F9F9F, 0xAFAFAF));
    list->setNonMainBackgroundGradient(ZRGradientFromRGBValues(0xCCCCCC, 0xCFCFCF));
    QWidget* stripView = strip.view();
    // The style decides the strip's height; 21 is used when there is no style.
    stripView->setFixedHeight(
        static_cast<int>(strip.listItemStyle() ? strip.listItemStyle()->preferredTabItemFixedExtent() : 21));
    layout->addWidget(stripView);
    auto* content = new QLabel;
    content->setAlignment(Qt::AlignCenter);
    content->setAutoFillBackground(true);
    layout->addWidget(content, 1);
    // Has to happen before select(0) below, which writes the label's text.
    tabs.content = content;

    window.resize(530, 120);
    window.show();
    tabs.select(0);
    if (screenshotPath.isEmpty())
        return QApplication::exec();

    if (!activate(window)) {
        qWarning("%s", "the window did not become main");
        return 1;
    }
    // Refreshes the strip now that the window is main, and the event pass lets it repaint before
    // the first picture.
    strip.updateAllTabModels();
    QApplication::processEvents();
    const QImage before = window.grab().toImage();

    std::unique_ptr<QMenu> menu = strip.newOverflowMenu();
    // The menu is not opened, so it is given its natural size here before being grabbed.
    menu->adjustSize();
    const QImage menuImage = menu->grab().toImage();
    const QList<QAction*> hidden = menu->actions();
    // The action at index 3 is triggered below, so four must exist.
    if (hidden.size() < 4) {
        qWarning("%s", "expected hidden tabs in the overflow menu");
        return 1;
    }
    // Runs the action's handlers directly, as if the entry had been chosen. The event pass then
    // lets the window repaint before the second picture.
    hidden.at(3)->trigger(); // a hidden tab
    QApplication::processEvents();
    const QImage after = window.grab().toImage();

    const int gap = 10;
    // Wide enough for the larger of strip and menu, and as high as the three pictures with four
    // gaps. The window is not resized in between, so the last picture is as wide as the first.
    QImage picture(std::max(before.width(), menuImage.width()) + 2 * gap,
                   before.height() + menuImage.height() + after.height() + 4 * gap, QImage::Format_ARGB32);
    picture.fill(QColor(0x70, 0x70, 0x70));
    QPainter painter(&picture);
    painter.drawImage(gap, gap, before);
    // Right-aligned with the window picture: widths of 530 and 150 put the menu at x = 10 + 530 -
    // 150 = 390.
    painter.drawImage(gap + before.width() - menuImage.width(), 2 * gap + before.height(), menuImage);
    painter.drawImage(gap, 3 * gap + before.height() + menuImage.height(), after);
    painter.end();
    if (!picture.save(screenshotPath)) {
        qWarning("%s", qPrintable(QStringLiteral("cannot write %1").arg(screenshotPath)));
        return 1;
    }
    return 0;
}
