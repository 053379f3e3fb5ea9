// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// Laying out and scrolling through a list of 10,000 items in a 300-point viewport.
#include "toolkit/listview/ZRListItem.h"
#include "toolkit/listview/ZRListView.h"
#include "toolkit/listview/ZRListViewDataSource.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>

#include <benchmark/benchmark.h>

namespace {

// Times two costs of a recycling list: laying the items out afresh, and scrolling past them. A
// List wires a scroll area, a list view and a Rows data source together. The view asks Rows for a
// count and for items, and Rows reuses an item from the view before making a new one.
const QString kIdentifier = QStringLiteral("Row");

class Rows : public ZRListViewDataSource {
public:
    std::uint64_t numberOfItemsInListView(ZRListView&) override { return count; }
    ZRListItem* listViewItemAtIndex(ZRListView& listView, std::uint64_t) override {
        // A reused item goes back unchanged because rows carry no content, so the timing is of the
        // list and not of filling rows.
        if (ZRListItem* item = listView.dequeueReusableItemWithIdentifier(kIdentifier))
            return item;
        return new ZRListItem(kIdentifier);
    }
    std::uint64_t count = 10000;
};

struct List {
    List() {
        scrollArea.setWidgetResizable(false);
        scrollArea.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scrollArea.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scrollArea.setFrameShape(QFrame::NoFrame);
        view = new ZRListView;
        view->resize(200, 300);
        scrollArea.setWidget(view);
        view->setScrollView(&scrollArea);
        view->setDataSource(&rows);
        scrollArea.resize(200, 300);
        scrollArea.show();
        view->reloadData();
    }
    // Declared before scrollArea because members are destroyed in reverse: the scroll area deletes
    // the view it took in setWidget while the data source still exists.
    Rows rows;
    QScrollArea scrollArea;
    ZRListView* view = nullptr;
};

void BM_LayoutTenThousandItems(benchmark::State& state) {
    List list;
    for (auto _ : state)
        list.view->layoutItems();
    // Must agree with Rows::count, or the reported rate is wrong.
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_LayoutTenThousandItems)->Unit(benchmark::kMicrosecond);

// Every scroll step lays the items out again; a pass scrolls the whole list a viewport at a time.
void BM_ScrollThroughTenThousandItems(benchmark::State& state) {
    List list;
    QScrollBar* bar = list.scrollArea.verticalScrollBar();
    int steps = 0;
    for (auto _ : state) {
        // Stops at the last multiple of 300 within the range: a maximum of 1000 gives 0, 300, 600
        // and 900.
        for (int offset = 0; offset <= bar->maximum(); offset += 300) {
            bar->setValue(offset);
            ++steps;
        }
        // Returns to the top so that the next pass covers the same distance; this jump is timed
        // but not counted as a step.
        bar->setValue(0);
    }
    state.counters["steps"] = benchmark::Counter(steps, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ScrollThroughTenThousandItems)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
