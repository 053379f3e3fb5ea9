// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "editor/gutter/LXGutterView.h"
#include "editor/gutter/LXGutterViewDelegate.h"
#include "model/breakpoints/KVBreakpointCollection.h"
#include "platform/PropertyList.h"

#include <QApplication>
#include <QDrag>
#include <QImage>
#include <QMimeData>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Drives a gutter widget with synthetic mouse events and off-screen rendering, and checks both
// what it tells its delegate and what it paints. The recording delegate logs the notifications and
// applies each edit to a breakpoint collection, and the gutter reads its markers back from that
// collection. One click's result therefore decides what the next click does. The drag runner is
// set on the class rather than on one gutter, so it has to be cleared after each test.
const QString kFile = QStringLiteral("main.py");

// Keeps the breakpoints in a collection, as the workspace window does, and records the calls.
class RecordingDelegate : public LXGutterViewDelegate {
public:
    KVBreakpointCollection collection;
    std::vector<KVBreakpointCollection> captures;
    std::vector<QString> calls;
    bool enabled = true;

    void captureBreakpointsForUndoInGutterView(LXGutterView&) override {
        // Captures go into the same log as the edits, so a test that compares the whole list also
        // shows that no capture was requested.
        calls.push_back(QStringLiteral("capture"));
        captures.push_back(collection.copy());
    }
    void gutterViewDidAddBreakpoint(LXGutterView&, const LXBreakpoint& breakpoint) override {
        calls.push_back(QStringLiteral("add %1").arg(breakpoint.lineNumber()));
        collection.addBreakpoint(breakpoint);
    }
    void gutterViewDidRemoveBreakpoint(LXGutterView&, const LXBreakpoint& breakpoint) override {
        calls.push_back(QStringLiteral("remove %1").arg(breakpoint.lineNumber()));
        collection.removeBreakpoint(breakpoint);
    }
    void gutterViewDidToggleBreakpoint(LXGutterView&, const LXBreakpoint& breakpoint) override {
        calls.push_back(QStringLiteral("toggle %1").arg(breakpoint.lineNumber()));
        // The new state is the opposite of the stored one, whatever the argument says. If nothing
        // is stored, the expression gives true.
        const auto stored = collection.breakpointEqualTo(breakpoint);
        collection.setBreakpointEnabled(breakpoint, !(stored && stored->enabled()));
    }
    QString filePathForGutterView(LXGutterView&) override { return kFile; }
    std::optional<QMap<quint64, LXBreakpoint>> breakpointsForGutterView(LXGutterView&) override {
        return collection.breakpointsDictionaryForFile(kFile);
    }
    bool breakpointsEnabledForGutterView(LXGutterView&) override { return enabled; }
    void gutterViewDidChangeLines(LXGutterView&, const LXLineChange& change) override {
        calls.push_back(QStringLiteral("lines"));
        collection.followLineChange(kFile, change);
    }

    // QMap keys come in ascending order, so tests can compare the list directly.
    QList<quint64> lines() const { return collection.breakpointsDictionaryForFile(kFile).keys(); }
    std::optional<LXBreakpoint> at(quint64 line) const {
        const auto all = collection.breakpointsDictionaryForFile(kFile);
        return all.contains(line) ? std::optional(all.value(line)) : std::nullopt;
    }
};

// A gutter of ten 16-point lines starting at line 1, in a window of its own.
class LXGutterViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The ten rectangles cover 160 of the 200 points of height, which leaves a strip of 40
        // below the last line for clicks that hit no line.
        gutter.resize(40, 200);
        QList<QRectF> rects;
        for (int i = 0; i < 10; ++i)
            rects.append(QRectF(0, i * 16, 40, 16));
        gutter.setLineNumberRects(rects);
        gutter.setStartLineNumber(1);
        gutter.setDelegate(&delegate);
        gutter.show();
    }
    // The tests' runners capture local variables by reference, so a runner left installed would
    // refer to dead variables in the next test.
    void TearDown() override { LXGutterView::setDragRunner({}); }

    static QPoint pointOfLine(quint64 line) { return QPoint(20, int(line - 1) * 16 + 8); }
    void click(quint64 line) { QTest::mouseClick(&gutter, Qt::LeftButton, {}, pointOfLine(line)); }
    QImage render() {
        QImage image(gutter.size(), QImage::Format_ARGB32);
        // A new QImage holds undefined pixels, so it is filled before the widget paints over it.
        // Image pixels then match gutter coordinates one to one.
        image.fill(Qt::transparent);
        gutter.render(&image);
        return image;
    }

    // Declared before the gutter so that it is destroyed after it; the gutter holds a pointer to
    // this delegate.
    RecordingDelegate delegate;
    LXGutterView gutter;
};

} // namespace

TEST_F(LXGutterViewTest, ClicksAddThenToggleButNeverRemove) {
    click(3);
    ASSERT_TRUE(delegate.at(3));
    EXPECT_TRUE(delegate.at(3)->enabled());
    EXPECT_EQ(delegate.at(3)->name(), QStringLiteral(""));
    EXPECT_EQ(delegate.at(3)->file(), kFile);
    EXPECT_EQ(delegate.at(3)->type(), 0u);
    click(3);
    ASSERT_TRUE(delegate.at(3));
    EXPECT_FALSE(delegate.at(3)->enabled());
    click(3);
    ASSERT_TRUE(delegate.at(3));
    EXPECT_TRUE(delegate.at(3)->enabled());
    EXPECT_EQ(delegate.calls, (std::vector<QString>{QStringLiteral("add 3"), QStringLiteral("toggle 3"),
                                                    QStringLiteral("toggle 3")}));
}

TEST_F(LXGutterViewTest, AClickBelowTheLastLineAddsOnTheLineAfterIt) {
    // y = 190 is inside the widget but past the last rectangle, which ends at 160.
    QTest::mouseClick(&gutter, Qt::LeftButton, {}, QPoint(20, 190));
    EXPECT_EQ(delegate.lines(), QList<quint64>{11});
}

TEST_F(LXGutterViewTest, LineAtAPointUsesHalfOpenRectangles) {
    struct Case {
        QPointF point;
        quint64 line;
    };
    for (const Case& c : {Case{{5, 0}, 1}, Case{{5, 15.9}, 1}, Case{{5, 16}, 2}, Case{{5, 159}, 10},
                          Case{{5, 160}, 11}, Case{{45, 5}, 11}}) {
        SCOPED_TRACE(c.point.y());
        EXPECT_EQ(gutter.lineNumberForLocation(c.point), c.line);
    }
    EXPECT_EQ(gutter.rectForLineNumber(2), QRectF(0, 16, 40, 16));
    EXPECT_FALSE(gutter.rectForLineNumber(0));
    EXPECT_FALSE(gutter.rectForLineNumber(11));
}

TEST_F(LXGutterViewTest, AMoveOfOnePointIsAClickAndTwoPointsADragThatSuppressesIt) {
    struct Case {
        const char* name;
        QPoint offset;
        bool added;
    };
    for (const Case& c : {Case{"one point", {1, 1}, true}, Case{"1.9 points truncated", {1, 0}, true},
                          Case{"two points down", {0, 2}, false}, Case{"two points left", {-2, 0}, false}}) {
        SCOPED_TRACE(c.name);
        // Without a fresh collection, the breakpoint added by the first case would remain and make
        // the later drag cases look as if they had added one.
        delegate.collection = KVBreakpointCollection();
        const QPoint down = pointOfLine(4);
        QTest::mousePress(&gutter, Qt::LeftButton, {}, down);
        QTest::mouseMove(&gutter, down + c.offset);
        QTest::mouseRelease(&gutter, Qt::LeftButton, {}, down + c.offset);
        EXPECT_EQ(delegate.lines().isEmpty(), !c.added);
    }
}

TEST_F(LXGutterViewTest, DraggingAMarkerMovesItOrRemovesItOutsideTheGutter) {
    struct Case {
        const char* name;
        QPoint dropInGutter;
        QList<quint64> lines;
    };
    for (const Case& c :
         {Case{"onto line 7", pointOfLine(7), {7}}, Case{"out of the gutter", QPoint(300, 40), {}}}) {
        SCOPED_TRACE(c.name);
        delegate.collection = KVBreakpointCollection();
        // Stored as disabled because a click adds an enabled breakpoint; one created afresh at the
        // drop would fail the state check below.
        delegate.collection.addBreakpoint(LXBreakpoint(0, kFile, QString(), 2, false));
        delegate.calls.clear();
        QByteArray carried;
        QSize imageSize;
        std::vector<QString> callsDuringDrag;
        // Takes the place of the platform's drag loop and returns the drop point in global
        // coordinates. The values are copied out here so they can be checked after the drag has
        // ended.
        LXGutterView::setDragRunner([&](QDrag& drag) {
            carried = drag.mimeData()->data(LXGutterView::breakpointPasteboardType());
            imageSize = drag.pixmap().size();
            callsDuringDrag = delegate.calls;
            EXPECT_EQ(drag.mimeData()->formats(), QStringList{LXGutterView::breakpointPasteboardType()});
            EXPECT_EQ(drag.hotSpot(), QPoint(20, 8)) << "the image lies over the line's rectangle";
            return gutter.mapToGlobal(c.dropInGutter);
        });
        const QPoint down = pointOfLine(2);
        QTest::mousePress(&gutter, Qt::LeftButton, {}, down);
        QTest::mouseMove(&gutter, down + QPoint(0, 5));
        QTest::mouseRelease(&gutter, Qt::LeftButton, {}, down + QPoint(0, 5));

        EXPECT_EQ(callsDuringDrag, std::vector<QString>{QStringLiteral("remove 2")});
        const auto plist = platform::propertyListFromXml(carried);
        ASSERT_TRUE(plist.ok());
        const auto breakpoint = LXBreakpoint::fromPlist(plist.value().toMap());
        ASSERT_TRUE(breakpoint);
        EXPECT_EQ(breakpoint->lineNumber(), 2u);
        EXPECT_EQ(imageSize, QSize(40, 16));
        EXPECT_EQ(delegate.lines(), c.lines);
        if (!c.lines.isEmpty()) {
            EXPECT_FALSE(delegate.at(7)->enabled()) << "a moved breakpoint keeps its state";
        }
        EXPECT_FALSE(gutter.draggingBreakpoint());
    }
}

TEST_F(LXGutterViewTest, ADragFromALineWithoutBreakpointDoesNothing) {
    bool dragged = false;
    LXGutterView::setDragRunner([&](QDrag&) {
        dragged = true;
        return QPoint();
    });
    QTest::mousePress(&gutter, Qt::LeftButton, {}, pointOfLine(5));
    QTest::mouseMove(&gutter, pointOfLine(6));
    QTest::mouseRelease(&gutter, Qt::LeftButton, {}, pointOfLine(6));
    EXPECT_FALSE(dragged);
    EXPECT_TRUE(delegate.calls.empty());
}

TEST_F(LXGutterViewTest, ALineChangeReachesTheOwnerOnlyWhenLinesMove) {
    delegate.collection.addBreakpoint(LXBreakpoint(0, kFile, QString(), 6, true));
    gutter.followLineChange({2, 0, 0, true, true});
    EXPECT_TRUE(delegate.calls.empty()) << "typing inside a line is no line change";
    gutter.followLineChange({2, 0, 3, true, true});
    EXPECT_EQ(delegate.calls, std::vector<QString>{QStringLiteral("lines")});
    // The change reaches the collection through the delegate, which moves the breakpoint from 6 to
    // 6 + 3 = 9.
    EXPECT_EQ(delegate.lines(), QList<quint64>{9});
}

TEST_F(LXGutterViewTest, MarkersDrawAtHalfOpacityWhenBreakpointsAreOffAndTheTipOnlyWhenOn) {
    delegate.collection.addBreakpoint(LXBreakpoint(0, kFile, QString(), 2, true));
    // The tip is painted for the current line only, so the marked line must also be the
    // highlighted one.
    gutter.setHighlightedLineNumber(2);
    // The sample points come from the gutter's own geometry and so follow the marker if its layout
    // changes.
    const QRectF marker = gutter.brectForTextRect(gutter.lineRectForLineRect(QRectF(0, 16, 40, 16)));
    const QPoint body(int(marker.left() + 6), int(marker.center().y()));
    const QPoint tip(int(marker.right() - 3), int(marker.center().y()));

    const QImage on = render();
    delegate.enabled = false;
    const QImage off = render();

    // Channels are compared with margins instead of exact colours, because the body is a gradient
    // and half opacity mixes in the background.
    const QColor bodyOn(on.pixel(body)), bodyOff(off.pixel(body));
    EXPECT_GT(bodyOn.blue(), bodyOn.red() + 60) << "the blue body gradient";
    EXPECT_GT(bodyOff.red(), bodyOn.red() + 30) << "half opacity lets the background through";
    const QColor tipOn(on.pixel(tip)), tipOff(off.pixel(tip));
    EXPECT_GT(tipOn.green(), tipOn.blue()) << "the current-line tip is green";
    EXPECT_LE(tipOff.green(), tipOff.blue() + 10) << "no tip while breakpoints are off";
}

TEST_F(LXGutterViewTest, LineNumbersAreDrawnUnlessSuppressed) {
    auto inkIn = [](const QImage& image, const QRect& area) {
        int dark = 0;
        // QRect's bottom() and right() are the last pixels inside the rectangle, hence the
        // inclusive bounds.
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (QColor(image.pixel(x, y)).lightness() < 180)
                    ++dark;
        return dark;
    };
    // Columns 11 to 28, where the numbers are drawn, over the full height of the ten lines. The
    // test sets no breakpoint or highlighted line, so any dark pixels here come from digits.
    const QRect numbers(11, 0, 18, 160);
    EXPECT_GT(inkIn(render(), numbers), 10);
    gutter.setSuppressLineNumbers(true);
    EXPECT_EQ(inkIn(render(), numbers), 0);
}

TEST_F(LXGutterViewTest, GeometryOfALine) {
    // The fractional top 16.7 becomes 16.5 and the height 17 becomes 16, while 11 points are taken
    // off each side: 40 - 22 = 18.
    EXPECT_EQ(gutter.lineRectForLineRect(QRectF(0, 16.7, 40, 17)), QRectF(11, 16.5, 18, 16));
    EXPECT_EQ(gutter.textRectForLineRect(QRectF(11, 16.5, 18, 16)), QRectF(11, 19, 18, 9));
    // The marker is wider than the number's rectangle, running from 2.5 to 38.5 around 11 to 29.
    // Its 12 points of height are centred on the same y, 24.5.
    EXPECT_EQ(gutter.brectForTextRect(QRectF(11, 16.5, 18, 16)), QRectF(2.5, 18.5, 36, 12));
}

TEST_F(LXGutterViewTest, NumbersAreFainterInAWindowThatIsNotMain) {
    // The darkest ink of one line's number.
    auto darkest = [](const QImage& image, quint64 line) {
        // Starts at the lightest value. The minimum is used because antialiased strokes contain
        // many paler pixels.
        int least = 255;
        for (int y = int(line - 1) * 16; y < int(line) * 16; ++y)
            for (int x = 11; x < 29; ++x)
                least = std::min(least, QColor(image.pixel(x, y)).lightness());
        return least;
    };
    gutter.setHighlightedLineNumber(4);
    // This must hold before the first rendering, which is the reference for the comparisons after
    // activation.
    ASSERT_FALSE(gutter.isActiveWindow());
    const QImage other = render();
    EXPECT_GT(darkest(other, 3), 150) << "light grey";
    EXPECT_LT(darkest(other, 4), 150) << "grey for the current line";

    gutter.activateWindow();
    QApplication::setActiveWindow(&gutter);
    // Activation is up to the platform. The checks for the inactive window have already run by
    // this point.
    if (!gutter.isActiveWindow())
        GTEST_SKIP() << "this platform cannot make the window main";
    const QImage main = render();
    EXPECT_LT(darkest(main, 3), darkest(other, 3));
    EXPECT_LT(darkest(main, 4), 60) << "black for the current line";
    // Pixel (1, 1) is left of both the marker and the number columns, so it shows the plain
    // background.
    EXPECT_EQ(QColor(main.pixel(1, 1)).rgb(), QColor::fromRgbF(0.9f, 0.9f, 0.9f).rgb());
}
