// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// The find pane in a project window as the user meets it: the results after a replace, and
// Escape wherever the keyboard is in the pane.
#include "CommandsWindowFixture.h"

#include "workspace/find/KVFindOutlineView.h"
#include "workspace/find/KVFindResultsCell.h"
#include "workspace/find/KVFindViewController.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidgetItem>

using korvane::testing::CommandsWindowFixture;

namespace {

class FindPane : public CommandsWindowFixture {
protected:
    KVFindViewController* openFindPane() {
        m_window->findInProject(nullptr);
        KVFindViewController* find = m_window->findViewController();
        find->view()->resize(900, 300);
        return find;
    }
    // The text of every row of the results, as the rows show it.
    static QStringList rows(KVFindViewController* find) {
        QStringList shown;
        KVFindOutlineView* outline = find->outlineView();
        for (int row = 0; QTreeWidgetItem* item = outline->itemAtRow(row); ++row) {
            const auto formatted = item->data(0, KVFindResultsCell::FormatRole).value<KVFindFormattedText>();
            shown << formatted.text.trimmed();
        }
        return shown;
    }
};

} // namespace

// After Replace the rows and the count show what the files hold now: the replaced hits are gone,
// the one left unticked is still listed, and the label says how many were replaced.
TEST_F(FindPane, AfterAReplaceTheResultsShowWhatTheFilesHoldNow) {
    writeSource(QStringLiteral("lib.py"), "old = 1\nprint(old)\nkeep_old = 3\n");
    writeSource(QStringLiteral("main.py"), "import lib\nold = lib.old\n");
    openProject();
    addTab(QStringLiteral("lib.py"));
    KVFindViewController* find = openFindPane();
    find->searchComboBox()->setEditText(QStringLiteral("old"));
    QTest::mouseClick(find->searchButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!find->busy() && find->searchResults().size() == 2, kWait);
    EXPECT_EQ(find->resultCountLabel()->text(), QStringLiteral("5 Results"));
    const QString lib = sourcePath(QStringLiteral("lib.py"));
    find->setHitSelected(lib, 2, false); // "keep_old = 3" stays

    find->replaceComboBox()->setEditText(QStringLiteral("new"));
    QTRY_VERIFY_WITH_TIMEOUT(find->replaceButton()->isEnabled(), kWait);
    QTest::mouseClick(find->replaceButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!find->busy(), kWait);
    EXPECT_EQ(readFile(lib), QByteArray("new = 1\nprint(new)\nkeep_old = 3\n"));
    EXPECT_EQ(readFile(sourcePath(QStringLiteral("main.py"))), QByteArray("import lib\nnew = lib.new\n"));
    EXPECT_EQ(find->resultCountLabel()->text(), QStringLiteral("4 Replaced, 1 Results"));
    EXPECT_EQ(rows(find), (QStringList{lib, QStringLiteral("3: keep_old = 3")}));
    // The editor shows the new text; Replace waits for a search of the user's.
    EXPECT_EQ(textView()->string(), QStringLiteral("new = 1\nprint(new)\nkeep_old = 3\n"));
    EXPECT_FALSE(find->replaceButton()->isEnabled());
    EXPECT_TRUE(find->searchTextHistory() == QStringList{QStringLiteral("old")});
}

// A replace in a file open in a tab is one undo step there: Undo brings back the text before it,
// the tab then marked unsaved, and saving writes that text to the file again; Redo the replace.
TEST_F(FindPane, AReplaceInAnOpenFileIsOneUndoStepInItsTab) {
    const QByteArray before = "old = 1\nprint(old)\n";
    writeSource(QStringLiteral("lib.py"), before);
    openProject();
    addTab(QStringLiteral("lib.py"));
    KVFindViewController* find = openFindPane();
    find->searchComboBox()->setEditText(QStringLiteral("old"));
    QTest::mouseClick(find->searchButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!find->busy() && find->searchResults().size() == 1, kWait);
    find->replaceComboBox()->setEditText(QStringLiteral("new"));
    QTRY_VERIFY_WITH_TIMEOUT(find->replaceButton()->isEnabled(), kWait);
    QTest::mouseClick(find->replaceButton(), Qt::LeftButton);
    const QString lib = sourcePath(QStringLiteral("lib.py"));
    QTRY_COMPARE_WITH_TIMEOUT(textView()->string(), QStringLiteral("new = 1\nprint(new)\n"), kWait);
    QTRY_VERIFY_WITH_TIMEOUT(!find->busy(), kWait);
    EXPECT_TRUE(m_window->unsavedItemNames().isEmpty());

    QTest::keyClick(textView(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(textView()->string(), QString::fromUtf8(before));
    EXPECT_EQ(m_window->unsavedItemNames(), QStringList{QStringLiteral("lib.py")});
    EXPECT_EQ(readFile(lib), QByteArray("new = 1\nprint(new)\n"));
    QTest::keyClick(textView(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(textView()->string(), QStringLiteral("new = 1\nprint(new)\n"));
    EXPECT_TRUE(m_window->unsavedItemNames().isEmpty());
    QTest::keyClick(textView(), Qt::Key_Z, Qt::ControlModifier);
    ASSERT_TRUE(m_window->saveUnsavedItems());
    EXPECT_EQ(readFile(lib), before);
    EXPECT_TRUE(m_window->unsavedItemNames().isEmpty());
}

// Escape closes the pane as its close button does, wherever the keyboard is in it.
TEST_F(FindPane, EscapeClosesThePaneFromItsFieldsResultsAndControls) {
    writeSource(QStringLiteral("lib.py"), "old = 1\n");
    openProject();
    addTab(QStringLiteral("lib.py"));
    QWidget* window = m_window->window();
    window->activateWindow();
    QApplication::setActiveWindow(window);
    QTRY_VERIFY_WITH_TIMEOUT(window->isActiveWindow(), kWait);
    KVFindViewController* find = openFindPane();
    find->searchComboBox()->setEditText(QStringLiteral("old"));
    find->search();
    QTRY_VERIFY_WITH_TIMEOUT(!find->busy(), kWait);
    struct Place {
        const char* name;
        QWidget* widget;
    };
    const Place places[] = {
        {"search field", find->searchComboBox()}, {"replace field", find->replaceComboBox()},
        {"results", find->outlineView()},         {"match case box", find->matchCaseCheckBox()},
        {"search button", find->searchButton()},
    };
    for (const Place& place : places) {
        SCOPED_TRACE(place.name);
        m_window->findInProject(nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(find->view()->isVisible(), kWait);
        place.widget->setFocus();
        QTRY_VERIFY_WITH_TIMEOUT(place.widget->hasFocus(), kWait);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!find->view()->isVisible(), kWait);
        // The editor has the keys again.
        EXPECT_EQ(QApplication::focusWidget(), textView());
    }
}
