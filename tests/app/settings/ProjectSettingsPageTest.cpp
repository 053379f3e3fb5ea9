// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "app/settings/KVActionArgumentsFacet.h"
#include "app/settings/KVProjectSettingsTableView.h"
#include "app/settings/KVProjectSettingsViewController.h"
#include "model/document/KVDocument.h"
#include "model/project/KVRunAction.h"
#include "model/project/KVScheme.h"
#include "model/project/KVTarget.h"
#include "platform/Images.h"
#include "platform/UndoManager.h"
#include "toolkit/tabbar/ZRTabBarController.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Handles the events pending at the moment and returns. It does not wait for work that arrives
// later, so a test that needs waiting has to poll instead.
void endTurn() {
    QCoreApplication::processEvents();
}

using Variables = QList<KVEnvironmentVariable>;

// A project written to a temporary file and opened again, shown in a settings page.
class ProjectSettingsPageTest : public ::testing::Test {
protected:
    // Values go through a real file, so the tests start from what a reopened project holds and not
    // from what was set in memory. A failed ASSERT here keeps the test body from running, so the
    // tests may rely on the document and the page.
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("Demo.korvane"));
        {
            // The scope ends the writing document before m_doc opens the same path. A new document
            // must already have a selected target with a scheme and a run action, since the chain
            // is followed without checks.
            KVDocument fresh;
            std::shared_ptr<KVRunAction> run = fresh.selectedTarget()->scheme()->runAction();
            run->setPythonExePath(QStringLiteral("/usr/bin/python3"));
            run->setCommandString(QStringLiteral("$(PROJECT_SOURCE_DIR)/main.py"));
            // Tests address these by row: PATH is 0, LANG is 1, HOME is 2, and a variable appended
            // later is 3. Changing the number or order here breaks those indexes and the expected
            // lists.
            run->setEnvironmentVariables({{QStringLiteral("PATH"), QStringLiteral("/usr/bin")},
                                          {QStringLiteral("LANG"), QStringLiteral("C.UTF-8")},
                                          {QStringLiteral("HOME"), QStringLiteral("/home/demo")}});
            fresh.saveToPath(m_path, KVDocument::ProjectFileType, platform::Document::SaveOperationSave, {});
        }
        ASSERT_TRUE(m_doc.readFromFile(m_path, KVDocument::ProjectFileType).ok());
        // saveDocument is given no path later on, so the document has to know its own; the test
        // that saves then rereads m_path.
        m_doc.setFilePath(m_path);
        // Marks this state as the unedited one. Undoing every later change must bring
        // isDocumentEdited back to false.
        m_doc.updateChangeCount(platform::Document::ChangeCleared);
        m_page = std::make_unique<KVProjectSettingsViewController>();
        m_page->setDocument(&m_doc);
        m_page->view()->resize(760, 480);
        m_page->view()->show();
        endTurn();
    }

    // Looked up anew on each call, so an assertion reads the action the document has now and not
    // one kept from before an undo.
    std::shared_ptr<KVRunAction> runAction() const { return m_doc.selectedTarget()->scheme()->runAction(); }
    // Null when no page is shown or when the first page is of another type. The Arguments page is
    // therefore expected at the first tab.
    KVActionArgumentsFacet* arguments() const {
        const QList<ZRViewController*> shown = m_page->actionFacetsTabBarController()->viewControllers();
        return shown.isEmpty() ? nullptr : qobject_cast<KVActionArgumentsFacet*>(shown.first());
    }
    // Joins columns 0 and 1 as "PATH=/usr/bin", the same form modelRows gives, so that both can be
    // checked against one list. The Arguments page must be showing and each cell must have an
    // item, as neither is checked.
    QStringList tableRows() const {
        QStringList rows;
        QTableWidget* table = arguments()->environmentVariablesTableView();
        for (int row = 0; row < table->rowCount(); ++row)
            rows << table->item(row, 0)->text() + QLatin1Char('=') + table->item(row, 1)->text();
        return rows;
    }
    // Reads the project alone, without the table, so a change that reached only one of the two
    // shows up as a difference.
    QStringList modelRows() const {
        QStringList rows;
        for (const KVEnvironmentVariable& variable : runAction()->environmentVariables())
            rows << variable.name() + QLatin1Char('=') + variable.value();
        return rows;
    }

    // Members are destroyed in reverse order: the page goes first, while the document it was given
    // by raw pointer still exists, and the directory goes last.
    QTemporaryDir m_dir;
    QString m_path;
    KVDocument m_doc;
    std::unique_ptr<KVProjectSettingsViewController> m_page;
};

TEST_F(ProjectSettingsPageTest, TheRunActionIsOneRowWithTheArgumentsPageShowingTheProject) {
    QTableWidget* actions = m_page->actionsTableView();
    // Fatal checks, because the item lookups below would give null for a row that is not there.
    ASSERT_EQ(m_page->numberOfRowsInTableView(), 1);
    ASSERT_EQ(actions->rowCount(), 1);
    EXPECT_EQ(actions->item(0, 1)->text(), QStringLiteral("Run"));
    // Only the presence of an icon is compared. Whether there is one can depend on the desktop's
    // icon theme, so neither outcome is fixed here.
    EXPECT_EQ(actions->item(0, 0)->icon().isNull(), runAction()->icon().isNull());
    EXPECT_EQ(actions->editTriggers(), QAbstractItemView::NoEditTriggers)
        << "the actions are not edited here";

    ASSERT_EQ(m_page->actionFacetsTabBarController()->viewControllers().size(), 1);
    KVActionArgumentsFacet* page = arguments();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->title(), QStringLiteral("Arguments"));
    EXPECT_EQ(page->selectedAction(), runAction()) << "the page edits the project's own action";
    EXPECT_TRUE(page->view()->isVisible());
    EXPECT_EQ(page->pythonExePathField()->text(), QStringLiteral("/usr/bin/python3"));
    EXPECT_EQ(page->commandStringField()->text(), QStringLiteral("$(PROJECT_SOURCE_DIR)/main.py"));
    EXPECT_EQ(tableRows(), (QStringList{"PATH=/usr/bin", "LANG=C.UTF-8", "HOME=/home/demo"}));
    EXPECT_FALSE(m_doc.isDocumentEdited()) << "showing the page changes nothing";
}

TEST_F(ProjectSettingsPageTest, SelectingTheSameActionAgainReusesItsPages) {
    // The list holds pointers, so comparing against it later shows that the very same page objects
    // came back, not new ones with equal content.
    const QList<ZRViewController*> first = m_page->facetsForActionName(QStringLiteral("run"));
    ASSERT_EQ(first.size(), 1);
    m_page->actionsTableView()->clearSelection();
    // Called directly so that the case without a selection is run for certain, whatever signals
    // clearing the selection sends.
    m_page->actionSelected();
    EXPECT_EQ(m_page->actionFacetsTabBarController()->viewControllers(), first)
        << "no selection keeps what is shown";
    m_page->actionsTableView()->selectRow(0);
    m_page->actionSelected();
    EXPECT_EQ(m_page->facetsForActionName(QStringLiteral("run")), first);
    EXPECT_EQ(m_page->actionFacetsTabBarController()->viewControllers(), first);
}

TEST_F(ProjectSettingsPageTest, AddingARowAndNamingItUndoAndRedoStepByStep) {
    KVActionArgumentsFacet* page = arguments();
    ASSERT_TRUE(page);
    // With no row selected the new variable goes to the end, which is what makes it row 3 below. A
    // selected row would make it go in at that row.
    page->environmentVariablesTableView()->clearSelection();
    QTest::mouseClick(page->addButton(), Qt::LeftButton);
    endTurn();
    EXPECT_EQ(modelRows().last(), QStringLiteral("UNTITLED=A value"));
    EXPECT_TRUE(m_doc.isDocumentEdited());

    // Changing the item's text stands in for a finished cell edit; the page has to carry it over
    // to the project.
    page->environmentVariablesTableView()->item(3, 0)->setText(QStringLiteral("DEBUG"));
    endTurn();
    EXPECT_EQ(modelRows().last(), QStringLiteral("DEBUG=A value"));

    // The adding and the naming must be two separate steps. Undo goes from DEBUG to UNTITLED and
    // then to the three original rows, and redo walks the same way back until nothing is left to
    // redo.
    platform::UndoManager* undo = m_doc.undoManager();
    const QStringList before{"PATH=/usr/bin", "LANG=C.UTF-8", "HOME=/home/demo"};
    const QStringList added = before + QStringList{"UNTITLED=A value"};
    const QStringList named = before + QStringList{"DEBUG=A value"};
    undo->undo();
    EXPECT_EQ(modelRows(), added);
    EXPECT_EQ(tableRows(), added);
    undo->undo();
    EXPECT_EQ(modelRows(), before);
    EXPECT_EQ(tableRows(), before);
    EXPECT_FALSE(m_doc.isDocumentEdited()) << "back where the file was";
    undo->redo();
    EXPECT_EQ(modelRows(), added);
    undo->redo();
    EXPECT_EQ(modelRows(), named);
    EXPECT_EQ(tableRows(), named);
    EXPECT_TRUE(m_doc.isDocumentEdited());
    EXPECT_FALSE(undo->canRedo());
}

TEST_F(ProjectSettingsPageTest, AddingWithARowSelectedInsertsThere) {
    KVActionArgumentsFacet* page = arguments();
    page->environmentVariablesTableView()->selectRow(1);
    // The new row takes index 1 itself, moving LANG to 2 and HOME to 3.
    page->insert();
    EXPECT_EQ(modelRows(),
              (QStringList{"PATH=/usr/bin", "UNTITLED=A value", "LANG=C.UTF-8", "HOME=/home/demo"}));
}

TEST_F(ProjectSettingsPageTest, RemovingARowAndUndoingPutsItBackAtItsPlace) {
    KVActionArgumentsFacet* page = arguments();
    // A copy taken before the removal, so it keeps the old list while the project's own changes.
    const Variables before = runAction()->environmentVariables();
    page->environmentVariablesTableView()->selectRow(1);
    QTest::mouseClick(page->removeButton(), Qt::LeftButton);
    endTurn();
    EXPECT_EQ(modelRows(), (QStringList{"PATH=/usr/bin", "HOME=/home/demo"}));
    EXPECT_TRUE(m_doc.isDocumentEdited());
    // LANG must return to index 1, between PATH and HOME; appending it at the end would fail both
    // comparisons.
    m_doc.undoManager()->undo();
    EXPECT_EQ(runAction()->environmentVariables(), before);
    EXPECT_EQ(tableRows(), (QStringList{"PATH=/usr/bin", "LANG=C.UTF-8", "HOME=/home/demo"}));
    m_doc.undoManager()->redo();
    EXPECT_EQ(modelRows(), (QStringList{"PATH=/usr/bin", "HOME=/home/demo"}));

    // Removing every row leaves nothing to remove.
    page->environmentVariablesTableView()->selectAll();
    page->remove();
    EXPECT_TRUE(runAction()->environmentVariables().isEmpty());
    EXPECT_FALSE(page->removeButton()->isEnabled());
    // A disabled button cannot be clicked, so the call is made directly to check that removing
    // from an empty list changes nothing.
    page->remove();
    EXPECT_TRUE(runAction()->environmentVariables().isEmpty());
}

TEST_F(ProjectSettingsPageTest, InterpreterAndCommandEditsAreUndoneAndReachTheProjectFile) {
    KVActionArgumentsFacet* page = arguments();
    // One line edit with the text to type, a way to read the matching value from the action, and
    // the value undo must restore. The lambdas capture nothing, so they convert to the plain
    // function pointer.
    struct Field {
        QLineEdit* field;
        QString typed;
        QString (*read)(const KVRunAction&);
        QString was;
    };
    // The last value of each entry has to match what SetUp wrote.
    const Field fields[] = {
        {page->pythonExePathField(), QStringLiteral("/opt/python/bin/python3"),
         [](const KVRunAction& a) { return a.pythonExePath(); }, QStringLiteral("/usr/bin/python3")},
        {page->commandStringField(), QStringLiteral("$(PROJECT_ROOT_DIR)/tools/run.py --fast"),
         [](const KVRunAction& a) { return a.commandString(); },
         QStringLiteral("$(PROJECT_SOURCE_DIR)/main.py")},
    };
    // Each pass ends with its edit redone. The next field's undo thus takes back only its own
    // edit, and both typed values are still in place for the save below.
    for (const Field& f : fields) {
        SCOPED_TRACE(f.typed.toStdString());
        f.field->setFocus();
        // Selecting the old text makes the typed keys replace it; otherwise they would be inserted
        // into it.
        f.field->selectAll();
        QTest::keyClicks(f.field, f.typed);
        // Return finishes the edit as a user would. Calling setText on the field would not send
        // the signals that typing and Return do.
        QTest::keyClick(f.field, Qt::Key_Return);
        endTurn();
        EXPECT_EQ(f.read(*runAction()), f.typed);
        EXPECT_TRUE(m_doc.isDocumentEdited());
        m_doc.undoManager()->undo();
        EXPECT_EQ(f.read(*runAction()), f.was);
        EXPECT_EQ(f.field->text(), f.was);
        m_doc.undoManager()->redo();
        EXPECT_EQ(f.read(*runAction()), f.typed);
        EXPECT_EQ(f.field->text(), f.typed);
    }
    page->environmentVariablesTableView()->item(0, 1)->setText(QStringLiteral("/usr/local/bin:/usr/bin"));

    // Checked right after the call without an event turn, so the callback must have run before
    // saveDocument returns.
    bool saved = false;
    m_doc.saveDocument([&saved](const platform::Result<void>& result) { saved = result.ok(); });
    ASSERT_TRUE(saved);
    EXPECT_FALSE(m_doc.isDocumentEdited());

    // A second document reads the file, so the values compared come from disk and not from m_doc's
    // memory.
    KVDocument reread;
    ASSERT_TRUE(reread.readFromFile(m_path, KVDocument::ProjectFileType).ok());
    std::shared_ptr<KVRunAction> run = reread.selectedTarget()->scheme()->runAction();
    EXPECT_EQ(run->pythonExePath(), QStringLiteral("/opt/python/bin/python3"));
    EXPECT_EQ(run->commandString(), QStringLiteral("$(PROJECT_ROOT_DIR)/tools/run.py --fast"));
    EXPECT_EQ(run->environmentVariables(), runAction()->environmentVariables());
    EXPECT_EQ(run->environmentVariables().first().value(), QStringLiteral("/usr/local/bin:/usr/bin"));
}

TEST_F(ProjectSettingsPageTest, PressingTheSelectedActionShowsItsPagesAgainOnTheNextTurn) {
    const QList<ZRViewController*> pages = m_page->facetsForActionName(QStringLiteral("run"));
    // Emptying the tab bar makes the return of the pages visible; with them still shown, the test
    // could not tell whether the press did anything.
    m_page->actionFacetsTabBarController()->setViewControllers({});
    EXPECT_TRUE(m_page->tableViewShouldSelectRow(0));
    EXPECT_TRUE(m_page->actionFacetsTabBarController()->viewControllers().isEmpty())
        << "not before the next turn";
    // Keeps handling events until the pages match or ten seconds have passed, so it does not
    // depend on how many turns the work takes.
    QTRY_COMPARE_WITH_TIMEOUT(m_page->actionFacetsTabBarController()->viewControllers(), pages, 10000);
}

TEST_F(ProjectSettingsPageTest, SelectedActionsAreDrawnInTheColoursOfTheWindowAndFocusState) {
    struct Case {
        bool key;
        bool focused;
        KVProjectSettingsTableView::SelectionColors colors;
    };
    // Focus matters only while the window is the key one: the two cases with key false expect the
    // same greys.
    const Case cases[] = {
        {true, true, {QColor(0x9BB4CE), QColor(0x708AB4), QColor(0x94AEC3)}},
        {true, false, {QColor(0xAFBED8), QColor(0x8296B9), QColor(0xA2AFCC)}},
        {false, true, {QColor(0xC2C2C2), QColor(0x9C9C9C), QColor(0xA8A8A8)}},
        {false, false, {QColor(0xC2C2C2), QColor(0x9C9C9C), QColor(0xA8A8A8)}},
    };
    for (const Case& c : cases) {
        const KVProjectSettingsTableView::SelectionColors colors =
            KVProjectSettingsTableView::selectionColors(c.key, c.focused);
        EXPECT_EQ(colors.top, c.colors.top);
        EXPECT_EQ(colors.bottom, c.colors.bottom);
        EXPECT_EQ(colors.line, c.colors.line);
    }

    KVProjectSettingsTableView* table = m_page->actionsTableView();
    // Asks for the table's actual state, because whether the test window becomes active or gets
    // focus depends on the platform it runs on.
    const KVProjectSettingsTableView::SelectionColors expected =
        KVProjectSettingsTableView::selectionColors(table->isActiveWindow(), table->hasFocus());
    const QImage image = table->viewport()->grab().toImage();
    // The second column of pixels from the right, so the selection has to be painted as far as the
    // row's end.
    const int x = image.width() - 2;
    const int top = table->rowViewportPosition(0);
    EXPECT_EQ(QColor(image.pixel(x, top)), expected.line) << "a line along the row's top edge";
    // Two pixels down is past the line on the top edge. For a row at 0 with height 30 the samples
    // are at y 2 and 29. Only their lightness is compared, as the gradient's exact colours at
    // those heights are blends.
    const QColor below(image.pixel(x, top + 2));
    const QColor bottom(image.pixel(x, top + table->rowHeight(0) - 1));
    EXPECT_GT(below.lightness(), bottom.lightness()) << "the gradient darkens downward";
    table->clearSelection();
    const QImage plain = table->viewport()->grab().toImage();
    EXPECT_NE(QColor(plain.pixel(x, top)), expected.line) << "rows that are not selected are not filled";
}

TEST(ProjectSettingsPage, AProjectWithoutSelectedTargetShowsNoActions) {
    KVDocument doc;
    // No target has this name, so there is no scheme to take a run action from, and the page has
    // to stay empty instead of following a null target.
    doc.setSelectedTargetName(QStringLiteral("Missing"));
    KVProjectSettingsViewController page;
    page.setDocument(&doc);
    page.view();
    EXPECT_EQ(page.actionsTableView()->rowCount(), 0);
    EXPECT_TRUE(page.actionFacetsTabBarController()->viewControllers().isEmpty());
    // An unknown facet name gives null, and the null action passed along must not matter.
    EXPECT_EQ(page.newFacetNamed(QStringLiteral("NoSuchFacet"), nullptr), nullptr);
}

// The desktop's icon theme made one without images for as long as the test runs.
class EmptyIconTheme {
public:
    // The old settings are already saved when this body runs, since the member initializers come
    // first.
    EmptyIconTheme() {
        QDir(m_dir.path()).mkpath(QStringLiteral("empty"));
        QFile index(m_dir.filePath(QStringLiteral("empty/index.theme")));
        // If the file cannot be written the theme is simply missing; the test checks for itself
        // that the icon lookup finds nothing.
        if (index.open(QIODevice::WriteOnly))
            index.write("[Icon Theme]\nName=empty\nDirectories=\n");
        index.close();
        QIcon::setThemeSearchPaths({m_dir.path()});
        // Qt also looks for icons in the fallback paths and the fallback theme, so both are closed
        // off too.
        QIcon::setFallbackSearchPaths({});
        QIcon::setThemeName(QStringLiteral("empty"));
        QIcon::setFallbackThemeName(QStringLiteral("empty"));
    }
    // These settings belong to the whole process, so later tests would run without theme icons if
    // they were not put back. The directory is removed only after this body, when no search path
    // refers to it.
    ~EmptyIconTheme() {
        QIcon::setThemeSearchPaths(m_searchPaths);
        QIcon::setFallbackSearchPaths(m_fallbackPaths);
        QIcon::setThemeName(m_name);
        QIcon::setFallbackThemeName(m_fallbackName);
    }
    // A copy would restore the settings a second time, at the end of its own life.
    EmptyIconTheme(const EmptyIconTheme&) = delete;
    EmptyIconTheme& operator=(const EmptyIconTheme&) = delete;

private:
    QTemporaryDir m_dir;
    const QStringList m_searchPaths = QIcon::themeSearchPaths();
    const QStringList m_fallbackPaths = QIcon::fallbackSearchPaths();
    const QString m_name = QIcon::themeName();
    const QString m_fallbackName = QIcon::fallbackThemeName();
};

TEST(ProjectSettingsPage, TheRunRowShowsOurOwnImageWhereTheIconThemeHasNone) {
    // Must exist before the page makes its row, and as the first local it outlives the page and
    // the document.
    const EmptyIconTheme theme;
    ASSERT_TRUE(QIcon::fromTheme(QStringLiteral("media-playback-start")).isNull());
    KVDocument doc;
    KVProjectSettingsViewController page;
    page.setDocument(&doc);
    page.view()->resize(760, 480);
    page.view()->show();
    endTurn();
    QTableWidget* table = page.actionsTableView();
    ASSERT_EQ(table->rowCount(), 1);
    const QIcon icon = table->item(0, 0)->icon();
    ASSERT_FALSE(icon.isNull());
    // QImage counts images of different formats as unequal, so both sides are brought to one
    // format. The sizes must agree as well, which means the own image has to be 16 by 16.
    const QImage ours = platform::imageNamed(QStringLiteral("right_facing_triangle"))
                            .toImage()
                            .convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(icon.pixmap(QSize(16, 16)).toImage().convertToFormat(QImage::Format_ARGB32), ours);
    // The triangle is drawn in the row's icon cell.
    const QImage cell = table->viewport()->grab(table->visualItemRect(table->item(0, 0))).toImage();
    // Stops at the first dark pixel. Lightness runs from 0 to 255, and the darkest selection
    // colour listed in the colour test, 0x708AB4, has 146, so a selected row's fill alone does not
    // pass the limit of 100.
    bool drawn = false;
    for (int y = 0; y < cell.height() && !drawn; ++y) {
        for (int x = 0; x < cell.width() && !drawn; ++x)
            drawn = cell.pixelColor(x, y).lightness() < 100;
    }
    EXPECT_TRUE(drawn);
}

} // namespace
