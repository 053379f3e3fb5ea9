// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "debug/navigators/KVBreakpointListViewController.h"
#include "debug/navigators/KVBreakpointCell.h"

#include "model/notifications/KVNotifications.h"
#include "platform/MainQueue.h"
#include "platform/MainWindowState.h"

#include <QAction>
#include <QImage>
#include <QKeySequence>
#include <QMenu>
#include <QTest>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Checks the breakpoint list against a real outline, from the collection's contents to rows, and
// from clicks, keys and menu commands back to the collection. A shared fixture wires a collection,
// a recording delegate and a document to the controller, and counts the change notifications
// posted for that document. User edits change the collection and post one notification; a change
// made straight on the collection shows only after a notification, a new collection or the window
// becoming main. The cell tests check the row geometry as numbers and then as drawn pixels.
class ListDelegate : public KVBreakpointListViewControllerDelegate {
public:
    QList<QPair<QString, quint64>> activations;
    void breakpointListViewControllerDidActivateFileAtPathLineNumber(KVBreakpointListViewController*,
                                                                     const QString& path,
                                                                     quint64 line) override {
        activations.append({path, line});
    }
    // Relative paths are placed under /proj/src/, so "main.py" resolves to "/proj/src/main.py" and
    // a file at the root has "src" as its folder. Absolute paths pass unchanged.
    QString absoluteSourceFilePathForRelativeSourceFilePath(const QString& path) override {
        return path.startsWith(QLatin1Char('/')) ? path : QStringLiteral("/proj/src/") + path;
    }
};

// A project document, a collection and the page over them, as the window sets them up.
struct Page {
    // Serves only as the identity that notifications are posted for and filtered by. The
    // controller is declared after the document, collection and delegate whose addresses it
    // receives, so it is destroyed before them.
    QObject document;
    KVBreakpointCollection collection;
    ListDelegate delegate;
    KVBreakpointListViewController controller;
    int notifications = 0;
    // Declared last and so destroyed first, before the counter its callback increments.
    platform::ObserverToken observer;

    explicit Page(const QList<LXBreakpoint>& breakpoints) {
        for (const LXBreakpoint& b : breakpoints)
            collection.addBreakpoint(b);
        controller.setDelegate(&delegate);
        controller.setCollection(&collection);
        controller.setDocument(&document);
        observer = platform::NotificationCenter::instance().addObserver(
            KVBreakpointsDidChangeNotification, &document,
            [this](const platform::Notification&) { ++notifications; });
        controller.view();
    }
    QTreeWidget* outline() { return controller.outlineView(); }
    // Both numbers are positions in the outline, not line numbers: row(0, 1) is the second
    // breakpoint of the first file, and row(0) the file itself. The file must exist when a child
    // is asked for, because a null item would be dereferenced.
    QTreeWidgetItem* row(int file, int breakpoint = -1) {
        QTreeWidgetItem* item = outline()->topLevelItem(file);
        return breakpoint < 0 ? item : item->child(breakpoint);
    }
};

// Leaves the first and third arguments at 0 and empty, so breakpoints built here differ only by
// file, line and enabled flag.
LXBreakpoint bp(const QString& file, quint64 line, bool enabled) {
    return LXBreakpoint(0, file, QString(), line, enabled);
}

TEST(KVBreakpointListViewController, ShowsBreakpointsGroupedByFileWithTheirCheckBoxes) {
    // Added out of order on purpose. '/' sorts before 'm', which puts other.py in row 0, and lines
    // sort as numbers: 3 comes before 12, where text order would put "12" first.
    Page page({bp("main.py", 12, true), bp("main.py", 3, false), bp("/opt/lib/other.py", 7, true)});
    EXPECT_EQ(page.controller.title(), QStringLiteral("Breakpoints"));
    QTreeWidget* outline = page.outline();
    ASSERT_EQ(outline->topLevelItemCount(), 2);
    // Files in plain order: the absolute path first, shown by its last component.
    EXPECT_EQ(page.row(0)->text(1), QStringLiteral("other.py"));
    EXPECT_EQ(page.row(1)->text(1), QStringLiteral("main.py"));
    EXPECT_FALSE(page.row(1)->icon(1).isNull());
    ASSERT_EQ(page.row(1)->childCount(), 2);
    EXPECT_EQ(page.row(1, 0)->text(1), QStringLiteral("line 3"));
    EXPECT_EQ(page.row(1, 1)->text(1), QStringLiteral("line 12"));
    EXPECT_EQ(page.row(1, 0)->checkState(0), Qt::Unchecked);
    EXPECT_EQ(page.row(1, 1)->checkState(0), Qt::Checked);
    EXPECT_TRUE(page.row(1)->isExpanded());
    EXPECT_FALSE(page.row(1)->flags() & Qt::ItemIsSelectable);
}

TEST(KVBreakpointListViewController, SelectingABreakpointActivatesItAndAFileRowNothing) {
    Page page({bp("main.py", 12, true)});
    // Making a file row current is not the same as selecting it: the row takes no selection, so
    // the delegate hears nothing.
    page.outline()->setCurrentItem(page.row(0));
    EXPECT_TRUE(page.delegate.activations.isEmpty());
    EXPECT_FALSE(page.controller.hasSelection());
    EXPECT_TRUE(page.outline()->selectedItems().isEmpty());

    page.outline()->setCurrentItem(page.row(0, 0));
    ASSERT_EQ(page.delegate.activations.size(), 1); // at once, during the selection
    // The delegate gets the path as the breakpoint stores it, "main.py", not the resolved absolute
    // one.
    EXPECT_EQ(page.delegate.activations.first(), qMakePair(QStringLiteral("main.py"), quint64(12)));
    EXPECT_TRUE(page.controller.hasSelection());
}

TEST(KVBreakpointListViewController, UntickingACheckBoxDisablesTheBreakpointAndAnnouncesIt) {
    Page page({bp("main.py", 12, true)});
    page.row(0, 0)->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(page.notifications, 1);
    // The lookup passes an enabled breakpoint and still finds the disabled one, so the enabled
    // flag plays no part in matching.
    EXPECT_FALSE(page.collection.breakpointEqualTo(bp("main.py", 12, true))->enabled());
    // The page reloads on its own notification, once the outline is done with the row.
    QTRY_COMPARE_WITH_TIMEOUT(page.row(0, 0)->checkState(0), Qt::Unchecked, 10000);
    page.row(0, 0)->setCheckState(0, Qt::Checked);
    EXPECT_EQ(page.notifications, 2);
    EXPECT_TRUE(page.collection.breakpointEqualTo(bp("main.py", 12, true))->enabled());
    // The check state alone would prove nothing, as the line above has just set it. Waiting until
    // the controller has no main queue jobs left makes sure the row read next has been through the
    // reload.
    QTRY_COMPARE_WITH_TIMEOUT(platform::pendingMainQueueJobs(&page.controller), 0, 30000); // reloaded
    EXPECT_EQ(page.row(0, 0)->checkState(0), Qt::Checked);
}

TEST(KVBreakpointListViewController, ContextMenuHidesItsItemsWithoutSelectionAndOffersDisableForAMix) {
    Page empty({});
    EXPECT_EQ(empty.outline()->topLevelItemCount(), 0);
    empty.controller.contextMenuNeedsUpdate();
    for (int tag : {1040, 1045, 1050})
        EXPECT_FALSE(empty.controller.contextMenuItemWithTag(tag)->isVisible()) << tag;

    Page page({bp("main.py", 3, false), bp("main.py", 12, true)});
    // One disabled and one enabled breakpoint. A single enabled one in the selection is enough to
    // turn the offer to "Disable", which then applies to both.
    page.row(0, 0)->setSelected(true);
    page.row(0, 1)->setSelected(true);
    page.controller.contextMenuNeedsUpdate();
    for (int tag : {1040, 1045, 1050})
        EXPECT_TRUE(page.controller.contextMenuItemWithTag(tag)->isVisible()) << tag;
    EXPECT_EQ(page.controller.contextMenuItemWithTag(1040)->text(), QStringLiteral("Disable"));

    page.controller.menuToggleEnabled();
    // Two breakpoints were selected, but the command announces its change once.
    EXPECT_EQ(page.notifications, 1);
    for (const LXBreakpoint& b : page.collection.allBreakpoints())
        EXPECT_FALSE(b.enabled()) << b.lineNumber();

    // Both breakpoints are disabled by now, so no enabled one is left in the selection and the
    // offer becomes "Enable".
    page.row(0, 0)->setSelected(true);
    page.controller.contextMenuNeedsUpdate();
    EXPECT_EQ(page.controller.contextMenuItemWithTag(1040)->text(), QStringLiteral("Enable"));
    page.controller.menuToggleEnabled();
    EXPECT_TRUE(page.collection.breakpointEqualTo(bp("main.py", 3, false))->enabled());
}

TEST(KVBreakpointListViewController, DeletingTheLastBreakpointOfAFileRemovesTheFileRow) {
    Page page({bp("main.py", 3, true), bp("util.py", 5, true)});
    page.row(1, 0)->setSelected(true); // util.py's only breakpoint
    page.row(0)->setSelected(true);    // a file row in the selection is ignored
    page.controller.menuDelete();
    EXPECT_EQ(page.notifications, 1);
    // The collection drops the file together with its last breakpoint, so no empty group remains
    // to be shown.
    EXPECT_EQ(page.collection.allFiles(), QStringList{"main.py"});
    ASSERT_EQ(page.outline()->topLevelItemCount(), 1);
    EXPECT_EQ(page.row(0)->text(1), QStringLiteral("main.py"));
    EXPECT_TRUE(page.outline()->selectedItems().isEmpty());
}

// The keys the user reaches for in the list: each removes the selected breakpoints, and with
// nothing selected it changes nothing (the project is not marked edited).
TEST(KVBreakpointListViewController, DeleteAndBackspaceRemoveTheSelectedBreakpoints) {
    for (const Qt::Key key : {Qt::Key_Delete, Qt::Key_Backspace}) {
        SCOPED_TRACE(QKeySequence(key).toString().toStdString());
        // Built anew for each key, because the key press removes two of the three breakpoints.
        Page page({bp("main.py", 3, true), bp("main.py", 7, true), bp("util.py", 5, true)});
        QWidget* view = page.controller.view();
        view->resize(240, 300);
        view->show();
        view->activateWindow();
        // Key handling depends on focus, and a widget gets focus only in an active window, so the
        // test waits for that before it sends keys.
        ASSERT_TRUE(QTest::qWaitForWindowActive(view));
        page.outline()->setFocus();
        QTest::keyClick(page.outline(), key);
        EXPECT_EQ(page.notifications, 0);
        EXPECT_EQ(page.collection.allBreakpoints().size(), 3);

        page.outline()->setCurrentItem(page.row(0, 1)); // main.py line 7
        // Adds to the selection made above instead of replacing it, so one key press deletes from
        // two files and must still post a single notification.
        page.row(1, 0)->setSelected(true);              // util.py line 5
        QTest::keyClick(page.outline(), key);
        EXPECT_EQ(page.notifications, 1);
        ASSERT_EQ(page.collection.allBreakpoints().size(), 1);
        EXPECT_EQ(page.collection.allBreakpoints().first().lineNumber(), 3u);
        ASSERT_EQ(page.outline()->topLevelItemCount(), 1);
        EXPECT_EQ(page.row(0)->childCount(), 1);
    }
}

TEST(KVBreakpointListViewController, ReloadsWhenTheDocumentAnnouncesAChangeOrHandsANewCollection) {
    Page page({bp("main.py", 3, true)});
    page.collection.addBreakpoint(bp("main.py", 9, true));
    // Adding to the collection does not refresh the outline by itself. The notification does, and
    // it is delivered during the post, so the row count can be checked without turning the event
    // loop.
    platform::NotificationCenter::instance().post(KVBreakpointsDidChangeNotification, &page.document);
    EXPECT_EQ(page.row(0)->childCount(), 2);

    KVBreakpointCollection replaced;
    // Handing over a collection reloads at once, with no notification needed.
    page.controller.setCollection(&replaced);
    EXPECT_EQ(page.outline()->topLevelItemCount(), 0);
}

TEST(KVBreakpointListViewController, ReloadsWhenItsWindowBecomesMain) {
    Page page({bp("main.py", 3, true)});
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(page.controller.view());
    window.show();
    QTRY_VERIFY_WITH_TIMEOUT(page.controller.view()->window() == &window, 10000);
    QCoreApplication::processEvents();                     // the move hooks
    page.collection.addBreakpoint(bp("util.py", 5, true)); // changed without a notice
    // Shows that the outline is still stale, so the reload seen at the end can come only from the
    // window notification.
    ASSERT_EQ(page.outline()->topLevelItemCount(), 1);
    // Losing main status must not reload; the count stays at 1 until the window becomes main.
    platform::NotificationCenter::instance().post(platform::WindowDidResignMainNotification, &window);
    EXPECT_EQ(page.outline()->topLevelItemCount(), 1);
    platform::NotificationCenter::instance().post(platform::WindowDidBecomeMainNotification, &window);
    EXPECT_EQ(page.outline()->topLevelItemCount(), 2);
}

TEST(KVBreakpointListViewController, RowsSaveAsTheirPathOrTheirBreakpointsPropertyList) {
    Page page({bp("main.py", 3, true)});
    // A file row is saved as its bare path and a breakpoint row as an XML property list. Reading
    // back gives a string for the first and a map for the second, from which an equal breakpoint
    // can be rebuilt.
    const QByteArray file = KVBreakpointListViewController::outlineViewPersistentObjectForItem(page.row(0));
    EXPECT_EQ(file, QByteArray("main.py"));
    EXPECT_EQ(KVBreakpointListViewController::outlineViewItemForPersistentObject(file).toString(),
              QStringLiteral("main.py"));
    const QByteArray line =
        KVBreakpointListViewController::outlineViewPersistentObjectForItem(page.row(0, 0));
    ASSERT_TRUE(line.startsWith("<?xml"));
    const QVariant back = KVBreakpointListViewController::outlineViewItemForPersistentObject(line);
    EXPECT_EQ(LXBreakpoint::fromPlist(back.toMap()), bp("main.py", 3, true));
}

TEST(KVBreakpointCell, PlacesTheIconAndTheTextInTheRow) {
    const QRect row(10, 20, 200, 18);
    // The icon stands 5 in from the row's left edge: 10 + 5 = 15, at the row's top, 16 by 16.
    EXPECT_EQ(KVBreakpointCell::imageRectForBounds(row), QRect(15, 20, 16, 16));
    // With an icon the text starts 25 in (10 + 25 = 35) and loses the same width (200 - 25 = 175).
    // Without one the inset is 4, giving 14 and 196. Both start 2 below the row's top and are 3
    // shorter than it: 22 and 15.
    EXPECT_EQ(KVBreakpointCell::titleRectForBounds(row, true), QRect(35, 22, 175, 15));
    EXPECT_EQ(KVBreakpointCell::titleRectForBounds(row, false), QRect(14, 22, 196, 15));
    const QPalette palette;
    EXPECT_EQ(KVBreakpointCell::textStyle(palette, false).font.pixelSize(), 11);
    EXPECT_FALSE(KVBreakpointCell::textStyle(palette, false).shadow);
    EXPECT_EQ(KVBreakpointCell::textStyle(palette, true).color, palette.color(QPalette::HighlightedText));
    EXPECT_TRUE(KVBreakpointCell::textStyle(palette, true).shadow);
}

// The leftmost column of `rect` in `image` whose pixels differ from the row's background.
int firstInkedColumn(const QImage& image, const QRect& rect) {
    // Samples the background near the right edge at mid height, so the row's text must not reach
    // that far.
    const QRgb background = image.pixel(rect.right() - 1, rect.center().y());
    // Goes column by column, so the first differing pixel found is also the leftmost one, whatever
    // its height.
    for (int x = rect.left(); x < rect.right(); ++x)
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            if (image.pixel(x, y) != background)
                return x - rect.left();
    // No pixel differs. The callers' lower bounds of 5 and 4 turn this into a failure.
    return -1;
}

TEST(KVBreakpointCell, DrawsAFileWithItsIconAndABreakpointAsItsLineOnly) {
    Page page({bp("main.py", 3, true), bp("/nowhere/else.py", 7, true)});
    QTreeWidget* outline = page.outline();
    outline->resize(260, 200);
    outline->show();
    // The viewport is grabbed, not the whole outline, because visualRect below answers in viewport
    // coordinates.
    const QImage image = outline->viewport()->grab().toImage();
    // The name column of main.py (resolved: with icon) and of its "line 3".
    const QModelIndex fileIndex = outline->model()->index(1, 1);
    const QRect file = outline->visualRect(fileIndex);
    // "/nowhere/else.py" sorts first, so main.py is row 1. Its children hang from the column 0
    // index, hence the sibling as parent, while the rectangle wanted is that of column 1.
    const QRect line = outline->visualRect(outline->model()->index(0, 1, fileIndex.siblingAtColumn(0)));
    ASSERT_FALSE(file.isEmpty());
    ASSERT_FALSE(line.isEmpty());
    const int fileInk = firstInkedColumn(image, file);
    const int lineInk = firstInkedColumn(image, line);
    // The icon covers columns 5 to 20 (5 + 16 = 21), so the first ink has to fall in that span.
    EXPECT_GE(fileInk, 5);
    EXPECT_LT(fileInk, 21) << "the icon stands 5 points in";
    // Text without an icon starts 4 in. The upper limit of 12 leaves room for the blank edge of
    // the first glyph, yet stays well short of the 25 used beside an icon.
    EXPECT_GE(lineInk, 4);
    EXPECT_LT(lineInk, 12) << "a breakpoint's text starts without an icon";
}

} // namespace

namespace {

TEST(KVBreakpointListViewController, FilesOfOneNameInDifferentFoldersShowTheirFoldersAndOpenTheirOwnFile) {
    Page page(
        {bp("a/util.py", 4, true), bp("b/util.py", 9, true), bp("util.py", 2, true), bp("main.py", 1, true)});
    QTreeWidget* outline = page.outline();
    outline->resize(300, 240);
    outline->show();
    QStringList shown;
    // Maps each stored path to its row, so the checks below do not depend on how files of one name
    // are sorted.
    QMap<QString, int> rowOfPath;
    for (int i = 0; i < outline->topLevelItemCount(); ++i) {
        shown.append(page.row(i)->text(1));
        rowOfPath.insert(page.row(i)->data(1, KVBreakpointCell::PathRole).toString(), i);
    }
    // A name no other file has stays bare; the others carry the folders that tell them apart.
    EXPECT_TRUE(shown.contains(QStringLiteral("main.py"))) << shown.join(", ").toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("util.py — a"))) << shown.join(", ").toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("util.py — b"))) << shown.join(", ").toStdString();
    // This file has no folder in its own path; "src" comes from the resolved "/proj/src/util.py".
    EXPECT_TRUE(shown.contains(QStringLiteral("util.py — src"))) << shown.join(", ").toStdString();

    // What the rows draw differs too, not only their text.
    const QImage image = outline->viewport()->grab().toImage();
    const auto drawn = [&](const QString& path) {
        const QRect rect = outline->visualRect(outline->model()->index(rowOfPath.value(path), 1));
        return image.copy(rect);
    };
    EXPECT_NE(drawn(QStringLiteral("a/util.py")), drawn(QStringLiteral("b/util.py")));

    // Each breakpoint row opens its own file at its own line.
    for (const auto& [path, line] : {std::pair{QStringLiteral("b/util.py"), quint64(9)},
                                     std::pair{QStringLiteral("a/util.py"), quint64(4)}}) {
        // Cleared each time, so a size of 1 counts just the selection that follows.
        page.delegate.activations.clear();
        outline->setCurrentItem(page.row(rowOfPath.value(path), 0));
        ASSERT_EQ(page.delegate.activations.size(), 1) << path.toStdString();
        EXPECT_EQ(page.delegate.activations.first(), qMakePair(path, line));
    }
}

} // namespace
