// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// The file navigator in a project window as the user meets it, clicked with the mouse: each row
// opens its own file whatever was opened before, and the folder pop-up takes the tree to other
// folders of the disk.
#include "CommandsWindowFixture.h"
#include "tests/harness/MainQueueTurns.h"

#include "model/tabs/KVTabModel.h"
#include "workspace/filesystem/KVFilesystemViewController.h"
#include "workspace/find/KVFindOutlineView.h"
#include "workspace/find/KVFindViewController.h"

#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidgetItem>

using korvane::testing::CommandsWindowFixture;

namespace {

class WindowNavigator : public CommandsWindowFixture {
protected:
    KVFilesystemViewController* navigator() const { return m_window->filesystemViewController(); }
    QModelIndex rowOf(const QString& path) const {
        const KVFilesystemItemRef item = navigator()->pwdItem()->descendantAtFullPath(path);
        return item ? navigator()->model()->indexForItem(item) : QModelIndex();
    }
    // A click on the navigator's row of the file, as the user makes it.
    void clickRow(const QString& path) {
        const QModelIndex index = rowOf(path);
        ASSERT_TRUE(index.isValid()) << path.toStdString();
        QTreeView* outline = navigator()->outlineView();
        outline->scrollTo(index);
        const QPoint centre = outline->visualRect(index).center();
        QTest::mouseClick(outline->viewport(), Qt::LeftButton, {}, centre);
    }
    void activate() {
        QWidget* window = m_window->window();
        window->resize(1000, 700);
        window->activateWindow();
        QApplication::setActiveWindow(window);
        QTRY_VERIFY_WITH_TIMEOUT(window->isActiveWindow(), kWait);
    }
};

} // namespace

// A hit of Find in Project shows its file in the tab without a history entry of its own. The
// navigator's rows open their own files afterwards: the file left shows its own text again,
// and what is typed lands in the file the navigator opened.
TEST_F(WindowNavigator, AfterAFindHitEachRowOpensItsOwnFileAndTypingLandsInIt) {
    writeSource(QStringLiteral("main.py"), "word = 1\nprint(word)\n");
    writeSource(QStringLiteral("other.py"), "x = 0\nother_word = 2\n");
    openProject();
    addTab(QStringLiteral("main.py"));
    activate();
    const QString main = sourcePath(QStringLiteral("main.py"));
    const QString other = sourcePath(QStringLiteral("other.py"));

    m_window->findInProject(nullptr);
    KVFindViewController* find = m_window->findViewController();
    find->searchComboBox()->setEditText(QStringLiteral("word"));
    QTest::mouseClick(find->searchButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!find->busy() && find->searchResults().size() == 2, kWait);
    // The hit in other.py: its file's title row, then its one hit below it.
    KVFindOutlineView* results = find->outlineView();
    QTreeWidgetItem* hit = nullptr;
    for (int row = 0; QTreeWidgetItem* item = results->itemAtRow(row); ++row) {
        if (!item->parent() && item->text(0).endsWith(QLatin1String("other.py")))
            hit = results->itemAtRow(row + 1);
    }
    ASSERT_NE(hit, nullptr);
    results->scrollToItem(hit);
    QTest::mouseClick(results->viewport(), Qt::LeftButton, {}, results->visualItemRect(hit).center());
    QTRY_COMPARE_WITH_TIMEOUT(selectedPath(), other, kWait);
    QTRY_COMPARE_WITH_TIMEOUT(textView()->selectedRange(), (platform::Range{12, 4}), kWait);

    // The places kept in the tab list when the window closes: the tab's entry is main.py's and
    // keeps main.py's place, not the hit's in other.py.
    KVFileLocation* entry = m_window->selectedKVTabModel()->history()->current();
    ASSERT_NE(entry, nullptr);
    const platform::Range mainPlace =
        entry->hasSelectedRange() ? entry->selectedRange() : platform::Range{0, 0};
    m_window->recordTabPlaces();
    EXPECT_TRUE(entry->URLString().endsWith(QLatin1String("main.py")));
    const platform::Range kept = entry->hasSelectedRange() ? entry->selectedRange() : platform::Range{0, 0};
    EXPECT_EQ(kept, mainPlace);

    clickRow(main);
    QTRY_COMPARE_WITH_TIMEOUT(selectedPath(), main, kWait);
    EXPECT_EQ(textView()->string(), QStringLiteral("word = 1\nprint(word)\n"));
    clickRow(other);
    QTRY_COMPARE_WITH_TIMEOUT(selectedPath(), other, kWait);
    EXPECT_EQ(navigator()->selectedFilesystemItem()->fullPath(), other);
    EXPECT_EQ(textView()->string(), QStringLiteral("x = 0\nother_word = 2\n"));

    m_window->window()->activateWindow();
    textView()->setFocus();
    textView()->setSelectedRange({0, 0});
    QTest::keyClicks(textView(), QStringLiteral("# typed"));
    QTest::keyClick(textView(), Qt::Key_Return);
    // The row of the file the tab shows keeps the caret where the typing left it, not at the
    // place kept when the file was last left.
    // (The tree listed anew, as after a trip through the folder pop-up, has no row selected.)
    const platform::Range caret = textView()->selectedRange();
    navigator()->outlineView()->selectionModel()->clear();
    clickRow(other);
    QTRY_COMPARE_WITH_TIMEOUT(selectedPath(), other, kWait);
    EXPECT_EQ(textView()->selectedRange(), caret);
    m_window->saveAllDirtyFiles();
    EXPECT_EQ(readFile(other), QByteArray("# typed\nx = 0\nother_word = 2\n"));
    EXPECT_EQ(readFile(main), QByteArray("word = 1\nprint(word)\n"));
}

// A hit chosen after its file was edited in the window selects the match the row shows, where
// the edit moved it; where the edit changed the hit's own line, the match is gone: nothing is
// selected (the caret stands where the hit was) and the pane says why.
TEST_F(WindowNavigator, AHitChosenAfterAnEditAboveItSelectsTheMatchItShows) {
    const QString searched = QStringLiteral("a = 1\nclass TextWrapper:\n    wrap = 2\n");
    writeSource(QStringLiteral("main.py"), searched.toUtf8());
    openProject();
    addTab(QStringLiteral("main.py"));
    activate();
    m_window->findInProject(nullptr);
    KVFindViewController* find = m_window->findViewController();
    find->searchComboBox()->setEditText(QStringLiteral("wrap"));
    QTest::mouseClick(find->searchButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!find->busy() && find->searchResults().size() == 1, kWait);
    KVFindOutlineView* results = find->outlineView();
    QTreeWidgetItem* second = results->itemAtRow(2); // under the file's row and the first hit
    ASSERT_NE(second, nullptr);
    const struct {
        const char* text; // the file's text in the tab when the hit is chosen
        platform::Range selected;
    } cases[] = {
        {"a = 1\nclass TextWrapper:\n    wrap = 2\n", {29, 4}},
        {"\n\na = 1\nclass TextWrapper:\n    wrap = 2\n", {31, 4}},
        {"# a comment\na = 1\nclass TextWrapper:\n    wrap = 2\n", {41, 4}},
        {"class TextWrapper:\n    wrap = 2\n", {23, 4}},
        {"a = 1\nclass TextWrapper:\n        wrap = 2\n", {33, 4}},
        {"a = 1\nclass TextWrapper:\n    w = 2     \n", {29, 0}}, // its line changed
        {"a = 1\n", {6, 0}}, // the hit's line is gone, and its place past the end
        {"a = 1\nclass TextWrapper:\n    wrapped = 2\n", {29, 4}}, // still a match
    };
    for (const auto& c : cases) {
        textView()->setSelectedRange({0, 0});
        textView()->selectAll();
        textView()->insertText(QString::fromUtf8(c.text));
        textView()->setSelectedRange({0, 0});
        results->clearSelection();
        QTest::mouseClick(results->viewport(), Qt::LeftButton, {}, results->visualItemRect(second).center());
        QTRY_COMPARE_WITH_TIMEOUT(textView()->selectedRange(), c.selected, kWait);
        EXPECT_EQ(textView()->string(), QString::fromUtf8(c.text));
        EXPECT_EQ(find->resultCountLabel()->text().contains(QStringLiteral("no longer holds")),
                  c.selected.length == 0);
    }
}

// The folder pop-up takes the tree to another folder: its entries are listed as the project's,
// and one of its files opens in the tab; the tree comes back to the project as the window shows
// that file.
TEST_F(WindowNavigator, TheFolderPopUpListsAnotherFolderWhoseFilesOpenInTheTab) {
    const QString library = m_dir.filePath(QStringLiteral("library"));
    ASSERT_TRUE(QDir().mkpath(library + QStringLiteral("/package")));
    QFile file(library + QStringLiteral("/module.py"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("def helper():\n    return 1\n");
    file.close();
    openProject();
    addTab(QStringLiteral("main.py"));
    activate();

    // As the pop-up's own entries do: the chosen entry's data is its folder.
    QMenu* menu = navigator()->navPopUpButtonMenu();
    navigator()->navPopUpButtonMenuNeedsUpdate(menu);
    QAction* entry = menu->actions().first();
    entry->setData(library);
    Q_EMIT menu->triggered(entry);
    EXPECT_EQ(navigator()->navPopUpButton()->text(), QStringLiteral("library"));
    QAbstractItemModel* model = navigator()->model();
    const QModelIndex top = model->index(0, 0);
    EXPECT_EQ(model->data(top, Qt::DisplayRole), QStringLiteral("library"));
    ASSERT_EQ(model->rowCount(top), 2);
    EXPECT_EQ(model->data(model->index(0, 0, top), Qt::DisplayRole), QStringLiteral("package"));
    EXPECT_EQ(model->data(model->index(1, 0, top), Qt::DisplayRole), QStringLiteral("module.py"));

    clickRow(library + QStringLiteral("/module.py"));
    QTRY_COMPARE_WITH_TIMEOUT(selectedPath(), library + QStringLiteral("/module.py"), kWait);
    EXPECT_EQ(textView()->string(), QStringLiteral("def helper():\n    return 1\n"));
    QTRY_VERIFY_WITH_TIMEOUT(navigator()->pwdItem() == navigator()->sourceDirItem(), kWait);
    EXPECT_EQ(model->data(model->index(0, 0), Qt::DisplayRole), QStringLiteral("Demo"));
}

// A row of a file that can't be found (a link that leads nowhere, a link round in a loop) brings
// its alert, and nothing else: the window stays on the tab it showed, opens no settings page,
// and the navigator's selection does not jump to the project row.
TEST_F(WindowNavigator, ARowOfALinkThatLeadsNowhereOnlySaysSo) {
    platform::ScopedRecordingPresenter presenter;
    const QString dangling = sourcePath(QStringLiteral("dangling.py"));
    const QString loop = sourcePath(QStringLiteral("loop.py"));
    ASSERT_TRUE(QFile::link(QStringLiteral("missing.py"), dangling));
    ASSERT_TRUE(QFile::link(QStringLiteral("loop.py"), loop));
    openProject();
    addTab(QStringLiteral("main.py"));
    activate();
    const QString main = sourcePath(QStringLiteral("main.py"));
    for (const QString& link : {dangling, loop}) {
        SCOPED_TRACE(link.toStdString());
        presenter->alerts.clear();
        clickRow(link);
        QTRY_COMPARE_WITH_TIMEOUT(presenter->alerts.size(), 1u, kWait);
        EXPECT_EQ(presenter->alerts.front().alert.messageText,
                  QStringLiteral("The file “%1” can’t be found.").arg(QFileInfo(link).fileName()));
        // The alert's answer comes on a later turn, and what follows it after that.
        waitPastMainQueueJobsDueWithin(0.2);
        EXPECT_EQ(presenter->alerts.size(), 1u)
            << presenter->messageTexts().join(QLatin1Char('|')).toStdString();
        ASSERT_EQ(m_window->numberOfTabs(), 1u);
        EXPECT_EQ(m_window->selectedTabModel()->type(), KVTabModelTypeSourceCodeFile);
        EXPECT_EQ(selectedPath(), main);
        EXPECT_EQ(textView()->string(), QStringLiteral("print('main')\n"));
        EXPECT_FALSE(m_window->isFileDirtyAtPath(main));
        const KVFilesystemItemRef selected = navigator()->selectedFilesystemItem();
        EXPECT_TRUE(!selected || selected != navigator()->sourceDirItem()) << "the project row was selected";
    }
    EXPECT_FALSE(QFileInfo::exists(sourcePath(QStringLiteral("missing.py"))));
}

// The click that brings the window back to the front lands on the row the user saw: the
// navigator lists the files other programs added or removed meanwhile only after that click
// (and a double click it may begin), and then keeps its row selected. Brought forward with the
// pointer elsewhere, it lists them at once.
TEST_F(WindowNavigator, TheClickThatBringsTheWindowForwardOpensTheRowItWasAimedAt) {
    for (const char* name : {"a.py", "b.py", "c.py"})
        writeSource(QString::fromLatin1(name), QByteArray(name) + "\n");
    openProject();
    addTab(QStringLiteral("main.py"));
    activate();
    const QString b = sourcePath(QStringLiteral("b.py"));
    QTreeView* outline = navigator()->outlineView();
    QWidget other;
    other.show();
    for (const bool pointerOnTheRows : {true, false}) {
        SCOPED_TRACE(pointerOnTheRows);
        const QString removed =
            sourcePath(pointerOnTheRows ? QStringLiteral("a.py") : QStringLiteral("c.py"));
        const QModelIndex row = rowOf(b);
        ASSERT_TRUE(row.isValid());
        outline->scrollTo(row);
        const QPoint aimedAt = outline->visualRect(row).center();

        // Another window in front while another program removes a file listed above.
        QApplication::setActiveWindow(&other);
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->window()->isActiveWindow(), kWait);
        ASSERT_TRUE(QFile::remove(removed));
        QCursor::setPos(pointerOnTheRows ? outline->viewport()->mapToGlobal(aimedAt)
                                         : m_window->window()->mapToGlobal(QPoint(-50, -50)));

        // The window comes forward, then the click on it arrives, as the window system sends them.
        QApplication::setActiveWindow(m_window->window());
        if (!pointerOnTheRows) {
            EXPECT_FALSE(rowOf(removed).isValid()) << "listed again at once";
            continue;
        }
        QTest::mouseClick(outline->viewport(), Qt::LeftButton, {}, aimedAt);
        QTRY_COMPARE_WITH_TIMEOUT(selectedPath(), b, kWait);
        EXPECT_EQ(textView()->string(), QStringLiteral("b.py\n"));
        QTRY_VERIFY_WITH_TIMEOUT(!rowOf(removed).isValid(), kWait);
        ASSERT_NE(navigator()->selectedFilesystemItem(), nullptr);
        EXPECT_EQ(navigator()->selectedFilesystemItem()->fullPath(), b);
    }
}
