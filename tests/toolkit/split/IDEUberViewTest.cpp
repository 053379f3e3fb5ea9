// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "toolkit/split/IDEUberView.h"
#include "toolkit/split/IDEUberViewSplitViewDelegateInternal.h"

#include "platform/SettingsStore.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <optional>

namespace {

// Runs the layouts that opening and closing regions leave for the next turn.
void settle() {
    for (int i = 0; i < 4; ++i)
        QCoreApplication::processEvents();
}

QList<QWidget*> members(const IDEUberViewSplitView* split) {
    return split->arrangedSubviews();
}

// A shown container of a given size with a settings store of its own.
struct Container {
    // With `restoreStored`, the stored open states are read before the first layout, as the
    // window does: a layout's store timer could otherwise write the new container's closed
    // regions over them first.
    explicit Container(QSize size = QSize(1000, 600), const QString& autosaveName = QString(),
                       platform::SettingsStore* sharedStore = nullptr, bool restoreStored = false,
                       int dividerStyle = IDEUberViewSplitView::Thin) {
        if (!sharedStore) {
            ownStore =
                std::make_unique<platform::SettingsStore>(folder.filePath(QStringLiteral("settings.plist")));
            sharedStore = ownStore.get();
        }
        store = sharedStore;
        uber = std::make_unique<IDEUberView>(QRect(QPoint(0, 0), size), dividerStyle, nullptr, store);
        uber->setAutosaveName(autosaveName);
        if (restoreStored)
            uber->restoreOpenStates();
        uber->show();
        settle();
    }

    QTemporaryDir folder;
    std::unique_ptr<platform::SettingsStore> ownStore;
    platform::SettingsStore* store = nullptr;
    std::unique_ptr<IDEUberView> uber;
};

} // namespace

TEST(IDEUberView, ANewContainerShowsOnlyTheMiddleFillingItsFrame) {
    Container c;
    IDEUberView& u = *c.uber;
    EXPECT_EQ(members(u.verticalSplitView()), QList<QWidget*>{u.horizontalSplitView()});
    EXPECT_EQ(members(u.horizontalSplitView()), QList<QWidget*>{u.midSuperview()});
    EXPECT_TRUE(members(u.leftSplitView()).isEmpty());
    EXPECT_EQ(u.midSuperview()->geometry(), QRect(0, 0, 1000, 600));
    for (bool open :
         {u.isLeftViewOpen(), u.isLeftTopViewOpen(), u.isLeftBottomViewOpen(), u.isRightViewOpen(),
          u.isRightTopViewOpen(), u.isRightBottomViewOpen(), u.isTopViewOpen(), u.isBottomViewOpen()})
        EXPECT_FALSE(open);
    EXPECT_EQ(u.verticalSplitView()->dividerThickness(), 1);
}

TEST(IDEUberView, RegionOperationsShowAndHideTheirPanes) {
    {
        SCOPED_TRACE("toggling the left-top sub-pane opens the column with only that sub-pane");
        Container c;
        IDEUberView& u = *c.uber;
        u.toggleLeftTopView();
        EXPECT_TRUE(u.isLeftViewOpen());
        EXPECT_TRUE(u.isLeftTopViewOpen());
        EXPECT_FALSE(u.isLeftBottomViewOpen());
        EXPECT_EQ(members(u.verticalSplitView()),
                  (QList<QWidget*>{u.leftSuperview(), u.horizontalSplitView()}));
        EXPECT_EQ(members(u.leftSplitView()), QList<QWidget*>{u.leftTopSuperview()});
        u.toggleLeftTopView();
        EXPECT_FALSE(u.isLeftViewOpen());
        EXPECT_EQ(members(u.verticalSplitView()), QList<QWidget*>{u.horizontalSplitView()});
    }
    {
        SCOPED_TRACE("opening the column shows both sub-panes and leaves their flags");
        Container c;
        IDEUberView& u = *c.uber;
        u.openLeftView();
        EXPECT_EQ(members(u.leftSplitView()),
                  (QList<QWidget*>{u.leftTopSuperview(), u.leftBottomSuperview()}));
        EXPECT_FALSE(u.isLeftTopViewOpen());
        EXPECT_FALSE(u.isLeftBottomViewOpen());
        // Closing a sub-pane whose sibling's flag is false closes the column too.
        u.closeLeftTopView();
        EXPECT_FALSE(u.isLeftViewOpen());
        EXPECT_FALSE(u.verticalSplitView()->hasSubview(u.leftSuperview()));
    }
    {
        SCOPED_TRACE("regions come in display order, each once");
        Container c;
        IDEUberView& u = *c.uber;
        u.openRightView();
        u.openBottomView();
        u.openTopView();
        u.openLeftView();
        u.openLeftView();
        u.openRightBottomView();
        EXPECT_EQ(members(u.verticalSplitView()),
                  (QList<QWidget*>{u.leftSuperview(), u.horizontalSplitView(), u.rightSuperview()}));
        EXPECT_EQ(members(u.horizontalSplitView()),
                  (QList<QWidget*>{u.topSuperview(), u.midSuperview(), u.bottomSuperview()}));
        // The right-bottom sub-pane opened alone: the top one went.
        EXPECT_EQ(members(u.rightSplitView()), QList<QWidget*>{u.rightBottomSuperview()});
        u.closeTopView();
        u.toggleBottomView();
        EXPECT_EQ(members(u.horizontalSplitView()), QList<QWidget*>{u.midSuperview()});
    }
}

TEST(IDEUberView, ASenderNamesTheIdentifierTheRegionIsStoredUnder) {
    Container c;
    IDEUberView& u = *c.uber;
    QObject withProperty;
    withProperty.setProperty("representedObject", QStringLiteral("navigator"));
    QAction action;
    action.setData(QStringLiteral("find"));
    QObject plain;
    u.openLeftView(&withProperty);
    EXPECT_EQ(u.currentLeftIdentifier(), QStringLiteral("navigator"));
    u.openBottomView(&action);
    EXPECT_EQ(u.currentBottomIdentifier(), QStringLiteral("find"));
    u.openLeftView(&plain);
    EXPECT_TRUE(u.currentLeftIdentifier().isEmpty());
    u.openBottomView(nullptr);
    EXPECT_TRUE(u.currentBottomIdentifier().isEmpty());
}

TEST(IDEUberView, ClientViewsFillTheirPanesAndFollowThem) {
    Container c;
    IDEUberView& u = *c.uber;
    auto* editor = new QLabel(QStringLiteral("editor"));
    u.setMidView(editor);
    EXPECT_EQ(editor->parentWidget(), u.midSuperview());
    EXPECT_EQ(editor->geometry(), u.midSuperview()->rect());
    u.setMidView(editor);
    EXPECT_EQ(u.midView(), editor);

    auto* console = new QLabel(QStringLiteral("console"));
    u.setBottomView(console);
    u.openBottomView();
    // Before any layout pass the opened pane is already no wider than its column.
    EXPECT_EQ(u.bottomSuperview()->width(), u.horizontalSplitView()->width());
    settle();
    EXPECT_EQ(u.bottomSuperview()->height(), 175);
    EXPECT_EQ(console->geometry(), QRect(0, 0, 1000, 175));
    EXPECT_EQ(u.midSuperview()->geometry(), QRect(0, 0, 1000, 424));
    EXPECT_EQ(editor->size(), QSize(1000, 424));

    // Setting none takes the old view out; it is the caller's again.
    u.setBottomView(nullptr);
    EXPECT_EQ(console->parentWidget(), nullptr);
    EXPECT_EQ(u.bottomView(), nullptr);
    delete console;
}

TEST(IDEUberView, ResizesKeepTheColumnsAndSqueezeThemAroundTheMinimumMiddle) {
    Container c;
    IDEUberView& u = *c.uber;
    u.openLeftView();
    u.openRightView();
    settle();
    EXPECT_EQ(u.leftSuperview()->width(), 200);
    EXPECT_EQ(u.horizontalSplitView()->geometry(), QRect(201, 0, 598, 600));
    EXPECT_EQ(u.rightSuperview()->geometry(), QRect(800, 0, 200, 600));

    u.resize(1300, 700);
    EXPECT_EQ(u.leftSuperview()->width(), 200);
    EXPECT_EQ(u.rightSuperview()->geometry(), QRect(1100, 0, 200, 700));
    EXPECT_EQ(u.horizontalSplitView()->width(), 898);
    EXPECT_EQ(u.midSuperview()->height(), 700);

    u.resize(300, 700);
    EXPECT_EQ(u.horizontalSplitView()->width(), 24);
    EXPECT_LT(u.leftSuperview()->width(), 200);
    EXPECT_LT(u.rightSuperview()->width(), 200);
    EXPECT_EQ(u.leftSuperview()->width() + 1 + 24 + 1 + u.rightSuperview()->width(), 300);
}

TEST(IDEUberView, DividerDragsSnapAndACollapsedMiddleStaysCollapsed) {
    Container c;
    IDEUberView& u = *c.uber;
    u.openLeftView();
    settle();
    IDEUberViewSplitView& columns = *u.verticalSplitView();
    struct Move {
        double proposed;
        int leftWidth;
    };
    for (const Move& m : {Move{190, 200}, Move{15, 0}, Move{230, 230}, Move{990, 999}}) {
        columns.beginDividerDrag(0);
        columns.moveDivider(0, m.proposed);
        EXPECT_EQ(u.leftSuperview()->width(), m.leftWidth) << m.proposed;
    }
    // The column now fills the container and the middle has width 0; later resizes keep it so.
    EXPECT_EQ(u.horizontalSplitView()->width(), 0);
    u.resize(800, 600);
    EXPECT_EQ(u.horizontalSplitView()->width(), 0);
    EXPECT_EQ(u.leftSuperview()->width(), 799);

    // The mouse drives the same rules.
    columns.beginDividerDrag(0);
    columns.moveDivider(0, 400);
    const QPoint divider(400, 300);
    QTest::mousePress(&columns, Qt::LeftButton, Qt::NoModifier, divider);
    QTest::mouseMove(&columns, QPoint(190, 300));
    QTest::mouseRelease(&columns, Qt::LeftButton, Qt::NoModifier, QPoint(190, 300));
    EXPECT_EQ(u.leftSuperview()->width(), 200);
}

TEST(IDEUberView, ColumnsCollapsedWithAZeroSideNeverGetNegativeOrUndefinedSizes) {
    Container c;
    IDEUberView& u = *c.uber;
    u.setMaxRightSplitWidth(10000);
    u.openLeftView();
    u.openRightView();
    settle();
    IDEUberViewSplitView& columns = *u.verticalSplitView();
    // The left column to 0, then the middle to 0: the drag-start record captures a zero side.
    columns.beginDividerDrag(0);
    columns.moveDivider(0, 5);
    ASSERT_EQ(u.leftSuperview()->width(), 0);
    columns.beginDividerDrag(1);
    columns.moveDivider(1, 1);
    ASSERT_EQ(u.horizontalSplitView()->width(), 0);
    for (int width : {900, 400, 50, 3}) {
        u.resize(width, 600);
        for (QWidget* pane :
             {static_cast<QWidget*>(u.leftSuperview()), static_cast<QWidget*>(u.horizontalSplitView()),
              static_cast<QWidget*>(u.rightSuperview())}) {
            EXPECT_GE(pane->width(), 0) << width;
            EXPECT_LE(pane->x() + pane->width(), width) << width;
        }
        EXPECT_EQ(u.horizontalSplitView()->width(), 0) << width;
    }
    EXPECT_TRUE(std::isfinite(u.columnDragStart().middle));
}

TEST(IDEUberView, SizesAreStoredUnderTheAutosaveNameOnceAfterABurstOfResizes) {
    QTemporaryDir folder;
    platform::SettingsStore store(folder.filePath(QStringLiteral("settings.plist")));
    const QString heightKey = QStringLiteral("inner-IDEUberViewBottomViewHeight");
    {
        Container c(QSize(1000, 600), QStringLiteral("inner"), &store);
        IDEUberView& u = *c.uber;
        u.setMaxBottomSplitHeight(FLT_MAX);
        u.setBottomView(new QLabel(QStringLiteral("console")));
        u.openBottomView();
        settle();
        // Opening lays the rows out: the open states are stored, but a size only once the
        // user has dragged a divider.
        QTRY_COMPARE_WITH_TIMEOUT(store.value(QStringLiteral("inner-IDEUberViewIsBottomViewOpen")),
                                  QVariant(true), 10000);
        EXPECT_FALSE(store.contains(heightKey));
        EXPECT_FALSE(store.contains(QStringLiteral("IDEUberViewIsBottomViewOpen")));

        QSignalSpy changes(&store, &platform::SettingsStore::valueChanged);
        IDEUberViewSplitView& rows = *u.horizontalSplitView();
        rows.beginDividerDrag(0);
        for (double position : {350.0, 340.0, 330.0, 320.0})
            rows.moveDivider(0, position);
        EXPECT_TRUE(u.storeTimer().isActive());
        EXPECT_FALSE(store.contains(heightKey));
        QTRY_COMPARE_WITH_TIMEOUT(store.value(heightKey).toDouble(), 279.0, 10000);
        // Whatever lays the rows out later (a slow machine delays the layouts the drag left),
        // only the drag wrote the size, once.
        settle();
        u.resize(1000, 500);
        settle();
        int heightWrites = 0;
        for (const QList<QVariant>& change : changes)
            heightWrites += change.value(0).toString() == heightKey ? 1 : 0;
        EXPECT_EQ(heightWrites, 1);
        EXPECT_EQ(store.value(heightKey).toDouble(), 279.0);
    }
    {
        // The same autosave name in a new container, as after a restart.
        Container c(QSize(1000, 600), QStringLiteral("inner"), &store, true);
        IDEUberView& u = *c.uber;
        EXPECT_TRUE(u.isBottomViewOpen());
        u.setBottomViewOpen(false);
        u.openBottomView();
        settle();
        EXPECT_EQ(u.bottomSuperview()->height(), 279);
        // Back to the preferred sizes; the open flags stay stored.
        u.resetToPreferredSplitPositions();
        settle();
        EXPECT_FALSE(store.contains(heightKey));
        EXPECT_EQ(u.bottomSuperview()->height(), 175);
        EXPECT_TRUE(store.contains(QStringLiteral("inner-IDEUberViewIsBottomViewOpen")));
        // Closing a region lays the split out again, which stores the open states.
        u.closeBottomView();
        QTRY_COMPARE_WITH_TIMEOUT(store.value(QStringLiteral("inner-IDEUberViewIsBottomViewOpen")),
                                  QVariant(false), 10000);
    }
}

TEST(IDEUberView, StoresMeasureOpenRegionsOnly) {
    Container c;
    IDEUberView& u = *c.uber;
    platform::SettingsStore& store = *c.store;
    QObject navigator;
    navigator.setProperty("representedObject", QStringLiteral("navigator"));
    store.setValue(QStringLiteral("IDEUberViewLeftViewWidth"), 123.0f);
    u.setMaxRightSplitWidth(10000);
    u.openLeftView(&navigator);
    u.openRightView();
    u.openBottomView();
    settle();
    IDEUberViewSplitView& columns = *u.verticalSplitView();
    columns.beginDividerDrag(0);
    columns.moveDivider(0, 5);
    columns.beginDividerDrag(1);
    columns.moveDivider(1, 995);
    u.storeSplitPositions();

    // An identifier writes only its own dictionary entry; a left column at 0 counts as 1.
    EXPECT_EQ(store.value(QStringLiteral("IDEUberViewLeftViewWidth")).toDouble(), 123);
    EXPECT_EQ(store.value(QStringLiteral("IDEUberViewLeftViewWidthDictionary")).toMap(),
              (QVariantMap{{QStringLiteral("navigator"), 1.0f}}));
    EXPECT_EQ(store.value(QStringLiteral("IDEUberViewRightViewWidth")).toDouble(), 0);
    // A bottom row without a client view is stored as 0.
    EXPECT_EQ(store.value(QStringLiteral("IDEUberViewBottomViewHeight")).toDouble(), 0);
    // Sub-pane heights only while both sub-panes are open.
    EXPECT_FALSE(store.contains(QStringLiteral("IDEUberViewLeftTopViewHeightDictionary")));
    // A region closed when the store runs keeps its stored size.
    u.closeRightView();
    store.setValue(QStringLiteral("IDEUberViewRightViewWidth"), 77.0f);
    u.storeSplitPositions();
    EXPECT_EQ(store.value(QStringLiteral("IDEUberViewRightViewWidth")).toDouble(), 77);
}

TEST(IDEUberView, TheSubpaneDividerOfAColumnSnapsAndIsStoredWhileBothSubpanesAreOpen) {
    Container c;
    IDEUberView& u = *c.uber;
    u.openLeftTopView();
    u.openLeftBottomView();
    settle();
    IDEUberViewSplitView& column = *u.leftSplitView();
    ASSERT_EQ(column.height(), 600);
    EXPECT_EQ(u.leftTopSuperview()->height(), 200);
    struct Move {
        double proposed;
        int topHeight;
    };
    for (const Move& m : {Move{390, 400}, Move{30, 100}, Move{560, 500}, Move{250, 250}}) {
        column.beginDividerDrag(0);
        column.moveDivider(0, m.proposed);
        EXPECT_EQ(u.leftTopSuperview()->height(), m.topHeight) << m.proposed;
    }
    QTRY_COMPARE_WITH_TIMEOUT(c.store->value(QStringLiteral("IDEUberViewLeftTopViewHeight")).toDouble(),
                              250.0, 10000);
}

namespace {

bool activate(QWidget& window) {
    if (!QTest::qWaitForWindowExposed(&window, 10000))
        return false;
    window.activateWindow();
    for (int waited = 0; waited < 10000 && QApplication::activeWindow() != &window; waited += 10)
        QTest::qWait(10);
    return QApplication::activeWindow() == &window;
}

} // namespace

TEST(IDEUberView, ThinDividersAreDarkerInTheMainWindow) {
    Container first;
    Container second;
    for (Container* c : {&first, &second}) {
        c->uber->openLeftView();
        settle();
        ASSERT_EQ(c->uber->leftSuperview()->width(), 200);
    }
    const auto dividerColour = [](Container& c) {
        return c.uber->verticalSplitView()->grab().toImage().pixelColor(200, 300);
    };
    ASSERT_TRUE(activate(*first.uber));
    EXPECT_EQ(dividerColour(first), QColor(0x9E, 0x9E, 0x9E));
    EXPECT_EQ(dividerColour(second), QColor(0xBB, 0xBB, 0xBB));
    ASSERT_TRUE(activate(*second.uber));
    EXPECT_EQ(dividerColour(first), QColor(0xBB, 0xBB, 0xBB));
    EXPECT_EQ(dividerColour(second), QColor(0x9E, 0x9E, 0x9E));
}

TEST(IDEUberView, TheDividerStyleSettingChoosesThinOrThickDividers) {
    const struct {
        std::optional<bool> stored; // none: the setting is absent
        int style;
        double thickness;
    } rows[] = {{std::nullopt, IDEUberViewSplitView::Thick, 7},
                {false, IDEUberViewSplitView::Thick, 7},
                {true, IDEUberViewSplitView::Thin, 1}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.stored ? (*row.stored ? "true" : "false") : "absent");
        QTemporaryDir folder;
        platform::SettingsStore store(folder.filePath(QStringLiteral("settings.plist")));
        if (row.stored)
            store.setValue(QStringLiteral("IDEUberViewSplitViewDividerStyle"), *row.stored);
        IDEUberView uber(QRect(0, 0, 800, 500), nullptr, &store);
        EXPECT_EQ(uber.splitViewDividerStyle(), row.style);
        for (IDEUberViewSplitView* split : {uber.verticalSplitView(), uber.horizontalSplitView(),
                                            uber.leftSplitView(), uber.rightSplitView()})
            EXPECT_EQ(split->dividerThickness(), row.thickness);
    }
}

namespace {

int grey(const QImage& image, int x, int y) {
    const QColor colour = image.pixelColor(x, y);
    EXPECT_EQ(colour.red(), colour.green()) << x << "," << y;
    EXPECT_EQ(colour.green(), colour.blue()) << x << "," << y;
    return colour.red();
}

// The shading of a thick divider: device white 0.92 to 0.83.
bool isShading(int value) {
    return value >= 0xD3 && value <= 0xEB;
}

constexpr int kBorder = 0x66; // device white 0.4

} // namespace

// Every region open, each with a client view: the column dividers are shaded across, edged
// and marked with a divot in the middle; the row dividers are shaded downwards and edged.
TEST(IDEUberView, ThickDividersAreShadedEdgedAndMarked) {
    Container c(QSize(1000, 600), QString(), nullptr, false, IDEUberViewSplitView::Thick);
    IDEUberView& u = *c.uber;
    u.setLeftTopView(new QWidget);
    u.setLeftBottomView(new QWidget);
    u.setRightTopView(new QWidget);
    u.setRightBottomView(new QWidget);
    u.setTopView(new QWidget);
    u.setMidView(new QWidget);
    u.setBottomView(new QWidget);
    u.openLeftTopView();
    u.openLeftBottomView();
    u.openRightTopView();
    u.openRightBottomView();
    u.openTopView();
    u.openBottomView();
    settle();
    IDEUberViewSplitView& columns = *u.verticalSplitView();
    ASSERT_EQ(columns.dividerThickness(), 7);
    ASSERT_EQ(columns.dividerCount(), 2);
    const QImage image = columns.grab().toImage();
    const QRect left = columns.dividerRect(0).toRect();
    const QRect right = columns.dividerRect(1).toRect();
    ASSERT_EQ(left.x(), u.leftSuperview()->width());
    ASSERT_EQ(left.width(), 7);
    const int y = 100; // clear of the divot and of every gap

    // Lighter towards the left column's side of the left divider, towards the right column's
    // side of the right one.
    for (int x = left.x() + 1; x < left.right(); ++x)
        EXPECT_TRUE(isShading(grey(image, x, y))) << x;
    EXPECT_GT(grey(image, left.x() + 1, y), grey(image, left.right() - 1, y));
    EXPECT_LT(grey(image, right.x() + 1, y), grey(image, right.right() - 1, y));

    // Both edges of a column divider are lines, each broken where the panes beside it meet:
    // the column's sub-panes on its own side, the centre's rows on the other.
    const auto brokenAt = [&](int x, int meet) {
        SCOPED_TRACE(meet);
        EXPECT_EQ(grey(image, x, y), kBorder);
        EXPECT_TRUE(isShading(grey(image, x, meet + 3)));
        EXPECT_EQ(grey(image, x, meet + 20), kBorder);
    };
    brokenAt(left.x(), u.leftTopView()->height());
    brokenAt(left.right(), u.topView()->height());
    brokenAt(right.right(), u.rightTopView()->height());
    brokenAt(right.x(), u.topView()->height());

    // The divot: a small dark-to-light disc half way down, where the shading alone is light.
    const auto darkest = [&](int fromY, int toY) {
        int value = 255;
        for (int x = left.x() + 1; x < left.right(); ++x) {
            for (int yy = fromY; yy <= toY; ++yy)
                value = std::min(value, image.pixelColor(x, yy).red());
        }
        return value;
    };
    const int middle = columns.height() / 2;
    EXPECT_LT(darkest(middle - 3, middle + 3), 0xA0);
    EXPECT_TRUE(isShading(darkest(middle - 40, middle - 30)));

    // A row divider: shaded from dark at the top to light at the bottom, between two lines.
    IDEUberViewSplitView& rows = *u.horizontalSplitView();
    ASSERT_EQ(rows.dividerCount(), 2);
    const QImage rowImage = rows.grab().toImage();
    const QRect top = rows.dividerRect(0).toRect();
    const int x = rows.width() / 2;
    QList<int> shades;
    for (int yy = top.y(); yy <= top.bottom(); ++yy)
        shades << grey(rowImage, x, yy);
    ASSERT_EQ(shades.size(), 7);
    EXPECT_EQ(shades.first(), kBorder);
    EXPECT_EQ(shades.last(), kBorder);
    const QList<int> inner = shades.mid(1, 5);
    for (int shade : inner)
        EXPECT_TRUE(isShading(shade)) << shade;
    EXPECT_LT(inner.first(), inner.last());
}
