// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "toolkit/views/ZRView.h"
#include "toolkit/views/ZRColorView.h"
#include "toolkit/views/ZRFlippedView.h"

#include <QCoreApplication>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Records what the base class calls. Layouts are counted, while all four move hooks append to one
// list, so a test can compare their order as well as their number.
class CountingView : public ZRView {
public:
    using ZRView::ZRView;
    void layoutSubviews() override {
        ++layouts;
        if (externalLayouts)
            ++*externalLayouts;
    }
    int layouts = 0;
    int* externalLayouts = nullptr; // counted outside the view, so it outlives it
    QStringList moves;

protected:
    // A null parent is logged under its own name, because the matching "did" hook takes no
    // argument and could not tell leaving from arriving.
    void viewWillMoveToSuperview(QWidget* s) override {
        moves << (s ? QStringLiteral("willSuper") : QStringLiteral("willSuper(none)"));
    }
    void viewDidMoveToSuperview() override { moves << QStringLiteral("didSuper"); }
    void viewWillMoveToWindow(QWidget* w) override {
        moves << (w ? QStringLiteral("willWindow") : QStringLiteral("willWindow(none)"));
    }
    void viewDidMoveToWindow() override { moves << QStringLiteral("didWindow"); }
};

} // namespace

TEST(ZRViewTest, EachLayoutRequestRunsOnceOnALaterTurn) {
    CountingView view;
    view.setNeedsLayout();
    // Requests are not merged: two calls before the event loop runs give two layouts, and none
    // happens inside the call itself.
    view.setNeedsLayout();
    EXPECT_EQ(view.layouts, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.layouts == 2; }, 10000));
    // One more turn of the event loop would bring out a surplus third layout that the wait above,
    // ending at two, could miss.
    QCoreApplication::processEvents();
    EXPECT_EQ(view.layouts, 2);
}

TEST(ZRViewTest, AViewDeletedWithRequestsPendingGetsNoLayout) {
    int deletedLayouts = 0;
    auto view = std::make_unique<CountingView>();
    view->externalLayouts = &deletedLayouts;
    view->setNeedsLayout();
    // This second view asks after the first one did. Once its layout has arrived, the deleted
    // view's earlier request has had its chance to run too, so the zero below means something.
    CountingView other;
    other.setNeedsLayout();
    view.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return other.layouts == 1; }, 10000));
    EXPECT_EQ(deletedLayouts, 0);
}

TEST(ZRViewTest, AResizeLaysOutAtOnce) {
    CountingView view;
    view.resize(50, 20);
    view.show();
    // Showing the view may lay it out as well, so the count is taken afterwards and only the
    // difference made by the next resize is checked, without running the event loop.
    const int before = view.layouts;
    view.resize(80, 20);
    EXPECT_EQ(view.layouts, before + 1);
}

TEST(ZRViewTest, MovesReachTheHooksOfTheViewAndOfItsDescendants) {
    // The windows are declared before the container, so the container is destroyed first and
    // leaves its parent. In the reverse order a window would delete a child that lives on the
    // stack.
    QWidget window1;
    QWidget window2;
    QWidget container;
    // While the base constructor runs, the overrides of CountingView cannot be reached yet, so
    // hooks called from there would not be recorded.
    auto* view = new CountingView(&container);
    EXPECT_EQ(view->hostWindow(), &container)
        << "a view under a parentless widget is in that widget's window";
    EXPECT_TRUE(view->moves.isEmpty()) << "the hooks of a view made with a parent wait for the next turn";
    QCoreApplication::processEvents();
    EXPECT_EQ(view->moves, (QStringList{QStringLiteral("willSuper"), QStringLiteral("didSuper"),
                                        QStringLiteral("willWindow"), QStringLiteral("didWindow")}));
    view->moves.clear();

    // The view's own parent stays the same, so the superview hooks keep quiet and only the window
    // pair runs.
    container.setParent(&window1);
    EXPECT_EQ(view->hostWindow(), &window1);
    EXPECT_EQ(view->moves, (QStringList{QStringLiteral("willWindow"), QStringLiteral("didWindow")}))
        << "an ancestor's move changes the descendant's window";

    view->moves.clear();
    // Here both the parent and the window change. The superview pair is complete before the window
    // pair starts.
    view->setParent(&window2);
    EXPECT_EQ(view->moves, (QStringList{QStringLiteral("willSuper"), QStringLiteral("didSuper"),
                                        QStringLiteral("willWindow"), QStringLiteral("didWindow")}));

    view->moves.clear();
    // A view without a parent has no host window, unlike the plain container above, which counts
    // as a window itself. From here on no parent deletes the view, so the test does.
    view->setParent(nullptr);
    EXPECT_EQ(view->hostWindow(), nullptr);
    EXPECT_EQ(view->moves, (QStringList{QStringLiteral("willSuper(none)"), QStringLiteral("didSuper"),
                                        QStringLiteral("willWindow(none)"), QStringLiteral("didWindow")}));

    // Moving the old container no longer concerns the view.
    view->moves.clear();
    container.setParent(&window2);
    EXPECT_TRUE(view->moves.isEmpty());
    delete view;
}

TEST(ZRViewTest, ColourViewsFillWithTheirColourOnly) {
    ZRColorView view;
    view.resize(10, 10);
    QImage image(10, 10, QImage::Format_ARGB32);
    // Green is neither a default nor the colour set later, so it shows both that the first render
    // leaves the pixel alone and that the second one replaces it.
    image.fill(Qt::green);
    view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_EQ(image.pixel(5, 5), QColor(Qt::green).rgb()) << "no colour paints nothing";

    view.setColor(QColor(Qt::red));
    view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_EQ(image.pixel(5, 5), QColor(Qt::red).rgb());

    EXPECT_FALSE(ZRView().isFlipped());
    EXPECT_TRUE(ZRFlippedView().isFlipped());
    EXPECT_TRUE(ZRFlippedColorView().isFlipped());
}
