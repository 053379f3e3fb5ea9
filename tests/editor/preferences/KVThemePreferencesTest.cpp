// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "editor/preferences/KVThemePreferences.h"
#include "editor/preferences/KVColorPickerButtonCell.h"
#include "editor/preferences/KVFontPickerTextField.h"
#include "editor/preferences/KVThemeRulesNameTableCell.h"
#include "editor/preferences/KVThemeRulesTableView.h"
#include "editor/themes/KVThemeManager.h"
#include "model/notifications/KVNotifications.h"
#include "model/settings/KVUserDefaults.h"
#include "platform/MainQueue.h"
#include "platform/NotificationCenter.h"
#include "tests/editor/preferences/SettingsKeysGuard.h"
#include "tests/harness/MainQueueTurns.h"

#include <QFile>
#include <QFontDialog>
#include <QHeaderView>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// These tests run the theme preferences pane against real theme files, settings and notifications.
// The fixture writes two small CSS themes to a temporary directory, selects one in the settings,
// builds a theme manager over the directory and counts the selected-theme notifications. A pane
// made over a manager fills its tables in ensureLoaded, and its tables, colour cells and settings
// are compared with the CSS. Announcements wait in the main queue, so the counter is read before
// and after runQueuedJobs. Tests that start from another theme store its name first and then build
// a new manager.
void writeFile(const QString& path, const QByteArray& contents) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(contents);
}

// Lets every job queued so far on the main queue run.
void runQueuedJobs() {
    waitPastMainQueueJobsDueWithin(0);
}

// Members are destroyed in reverse order, so the manager goes before the directory it was built on
// and the settings guard, declared first, goes last. The guard has also saved the user's values by
// the time SetUp writes its own.
class KVThemePreferencesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        // Alpha covers the style combinations: keyword is bold and italic, string has an underline
        // and a background, comment is italic without a background, and number has no rule at all.
        writeFile(m_dir.filePath(QStringLiteral("Alpha.css")),
                  ".default { color: #101010; background-color: #f0f0f0; font: 12px Menlo; }\n"
                  ".selection { color: #ff0000; background-color: #00ff00; }\n"
                  "keyword { color: #0000ff; font-style: bold italic; }\n"
                  "string { color: #aa0000; background-color: #ffeeee; font-style: underline; }\n"
                  "comment { color: #00aa00; font-style: italic; }\n");
        writeFile(m_dir.filePath(QStringLiteral("Beta.css")),
                  ".default { color: #eeeeee; background-color: #202020; font: 12px Menlo; }\n"
                  ".selection { color: #ffffff; background-color: #333399; }\n");
        // The settings come before the manager, which is expected to start on the theme named
        // here. The family differs from the Menlo of the CSS files, so a test can tell which of
        // the two a font came from.
        KVUserDefaults::instance().setSelectedThemeName(QStringLiteral("Beta"));
        KVUserDefaults::instance().setSelectedFontFamily(QStringLiteral("DejaVu Sans Mono"));
        KVUserDefaults::instance().setSelectedFontSize(12);
        m_manager = std::make_unique<KVThemeManager>(m_dir.path());
        // A null sender takes the notification from any object. The callback holds this, so the
        // token has to be released before the fixture goes.
        m_observer = platform::NotificationCenter::instance().addObserver(
            KVSelectedThemeDidChangeNotification, nullptr,
            [this](const platform::Notification&) { ++m_posted; });
    }

    void TearDown() override {
        runQueuedJobs(); // no notification of this test reaches the next one
        m_observer.reset();
    }

    SettingsKeysGuard m_guard{{QStringLiteral("KVSelectedThemeName"), QStringLiteral("LXSelectedFontFamily"),
                               QStringLiteral("LXSelectedFontSize")}};
    QTemporaryDir m_dir;
    std::unique_ptr<KVThemeManager> m_manager;
    platform::ObserverToken m_observer;
    int m_posted = 0;
};

} // namespace

TEST_F(KVThemePreferencesTest, OpeningThePaneSelectsTheCurrentThemeAndAnnouncesItOnceOnTheNextTurn) {
    KVThemePreferences pane(*m_manager);
    pane.ensureLoaded();
    EXPECT_TRUE(pane.hasLoaded());
    EXPECT_EQ(m_posted, 0) << "the announcement waits for the next main-queue turn";
    runQueuedJobs();
    EXPECT_EQ(m_posted, 1);

    QTableView* names = pane.themeNamesTableView();
    ASSERT_EQ(names->model()->rowCount(), 2);
    EXPECT_EQ(names->model()->index(0, 0).data().toString(), QStringLiteral("Alpha"));
    EXPECT_EQ(names->model()->index(1, 0).data().toString(), QStringLiteral("Beta"));
    EXPECT_TRUE(names->selectionModel()->isRowSelected(1, QModelIndex()));
    EXPECT_FALSE(names->selectionModel()->isRowSelected(0, QModelIndex()));

    KVThemeRulesTableView* rules = pane.themeRulesTableView();
    // Beta has only two rules, yet the table has 20 rows: they follow the pane's own rule order,
    // not the rules present in the file.
    EXPECT_EQ(rules->model()->rowCount(), 20);
    EXPECT_EQ(rules->model()->index(0, 0).data().toString(), QStringLiteral("Default"));
    EXPECT_EQ(rules->model()->index(11, 0).data().toString(), QStringLiteral("class Keyword"));
    EXPECT_EQ(rules->model()->index(19, 0).data().toString(), QStringLiteral("Language Function"));
    EXPECT_EQ(rules->backgroundColor(), QColor(0x20, 0x20, 0x20));
    // The grid is the inverse of the background: 0xff - 0x20 = 0xdf in each channel.
    EXPECT_EQ(rules->gridColor(), QColor(0xdf, 0xdf, 0xdf));
    // Both cells read the .selection rule: its background-color #333399 is the selection colour
    // and its color #ffffff is the caret colour.
    EXPECT_EQ(pane.selectionColorCell()->fillColor(), QColor(0x33, 0x33, 0x99));
    EXPECT_EQ(pane.caretColorCell()->fillColor(), QColor(Qt::white));
}

TEST_F(KVThemePreferencesTest, ClickingAnotherThemeChangesTheSettingAtOnceAndTheEditorsOnTheNextTurn) {
    KVThemePreferences pane(*m_manager);
    pane.resize(700, 400);
    pane.ensureLoaded();
    pane.show();
    runQueuedJobs();
    // Loading has already announced Beta once; the count restarts so that it measures the click
    // alone.
    m_posted = 0;

    QTableView* names = pane.themeNamesTableView();
    const QRect alphaRow = names->visualRect(names->model()->index(0, 0));
    QTest::mouseClick(names->viewport(), Qt::LeftButton, {}, alphaRow.center());
    // No queue turn has run since the click, so the setting, the manager, the selected row and the
    // colours must have changed within it. Only the notification is left for the next turn.
    EXPECT_EQ(KVUserDefaults::instance().selectedThemeName(), QStringLiteral("Alpha"));
    ASSERT_TRUE(m_manager->selectedTheme());
    EXPECT_EQ(m_manager->selectedTheme()->name(), QStringLiteral("Alpha"));
    EXPECT_TRUE(names->selectionModel()->isRowSelected(0, QModelIndex()));
    EXPECT_EQ(pane.themeRulesTableView()->backgroundColor(), QColor(0xf0, 0xf0, 0xf0));
    EXPECT_EQ(pane.caretColorCell()->fillColor(), QColor(Qt::red));
    EXPECT_EQ(m_posted, 0);
    runQueuedJobs();
    EXPECT_EQ(m_posted, 1);
}

TEST_F(KVThemePreferencesTest, OnADarkThemeTheCheckMarksOfTheStylesShow) {
    // A theme of its own: dark, with bold keywords.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    writeFile(dir.filePath(QStringLiteral("Night.css")),
              ".default { color: #eeeeee; background-color: #1e1e1e; font: 12px Menlo; }\n"
              "keyword { color: #5599dd; font-style: bold; }\n");
    KVUserDefaults::instance().setSelectedThemeName(QStringLiteral("Night"));
    // The fixture's manager knows only Alpha and Beta, so this test needs its own. It is declared
    // before the pane, so the pane that works on it is destroyed first.
    KVThemeManager manager(dir.path());
    KVThemePreferences pane(manager);
    pane.resize(700, 400);
    pane.ensureLoaded();
    pane.show();
    runQueuedJobs();
    KVThemeRulesTableView* rules = pane.themeRulesTableView();
    ASSERT_EQ(rules->model()->index(10, 0).data().toString(), QStringLiteral("Keyword"));
    rules->scrollTo(rules->model()->index(10, 0));
    const QColor background = rules->backgroundColor();
    // Pixels of a cell that stand out from the background: the box's frame, and its mark.
    const auto standingOut = [&](int column) {
        const QImage cell =
            rules->viewport()->grab(rules->visualRect(rules->model()->index(10, column))).toImage();
        int count = 0;
        // The background #1e1e1e has a lightness of 30, so a pixel counts when it is lighter than
        // 130; each true comparison adds one.
        for (int y = 0; y < cell.height(); ++y)
            for (int x = 0; x < cell.width(); ++x)
                count += std::abs(cell.pixelColor(x, y).lightness() - background.lightness()) > 100;
        return count;
    };
    // Night's keyword is bold but not italic, so column 3 holds a checked box and column 4 an
    // unchecked one in the same row. The frames add alike to both counts; the surplus is the mark,
    // which must exceed 4 pixels.
    const int bold = standingOut(3);
    const int italic = standingOut(4);
    EXPECT_GT(bold, italic + 4) << "the bold box's mark does not stand out: " << bold << " against "
                                << italic;
}

TEST_F(KVThemePreferencesTest, NoRowIsSelectableBeforeThePaneHasLoaded) {
    KVThemePreferences pane(*m_manager);
    // Row 0 is Alpha. Before loading, the answer must be no and the question must not write the
    // theme setting, which stays Beta. The rules table accepts a row even then.
    EXPECT_FALSE(pane.themeNamesTableViewShouldSelectRow(0));
    EXPECT_EQ(KVUserDefaults::instance().selectedThemeName(), QStringLiteral("Beta"));
    EXPECT_TRUE(pane.themeRulesTableViewShouldSelectRow(3));
}

TEST_F(KVThemePreferencesTest, WithoutASelectedThemeTheRulesTableIsEmpty) {
    m_manager->setSelectedTheme(nullptr);
    KVThemePreferences pane(*m_manager);
    pane.ensureLoaded();
    EXPECT_EQ(pane.themeRulesTableView()->model()->rowCount(), 0);
    EXPECT_EQ(pane.themeNamesTableView()->model()->rowCount(), 2);
    EXPECT_TRUE(pane.themeNamesTableView()->selectionModel()->selectedRows().isEmpty());
    EXPECT_FALSE(pane.themeRulesTableViewObjectValueForTableColumnRow(QStringLiteral("name"), 0).isValid());
}

TEST_F(KVThemePreferencesTest, RuleColumnsShowTheSelectedThemesStyles) {
    KVUserDefaults::instance().setSelectedThemeName(QStringLiteral("Alpha"));
    m_manager = std::make_unique<KVThemeManager>(m_dir.path());
    KVThemePreferences pane(*m_manager);
    pane.ensureLoaded();
    const int keyword = int(pane.ruleKeyOrder().indexOf(QStringLiteral("keyword")));
    const int string = int(pane.ruleKeyOrder().indexOf(QStringLiteral("string")));
    const int comment = int(pane.ruleKeyOrder().indexOf(QStringLiteral("comment")));
    const int number = int(pane.ruleKeyOrder().indexOf(QStringLiteral("number")));
    ASSERT_EQ(keyword, 10);

    struct Case {
        int row;
        const char* column;
        QVariant expected;
    };
    // A style set in the file gives its colour or true, with 1 for an underline. A style that is
    // off gives false for bold but an invalid value for underline, and an unknown column gives an
    // invalid value too. comment has no background of its own and shows the default's #f0f0f0.
    const Case cases[] = {
        {keyword, "fg", QColor(0, 0, 0xff)},
        {keyword, "bold", true},
        {keyword, "italic", true},
        {keyword, "underline", QVariant()},
        {string, "bg", QColor(0xff, 0xee, 0xee)},
        {string, "underline", 1},
        {string, "bold", false},
        {comment, "italic", true},
        {comment, "bg", QColor(0xf0, 0xf0, 0xf0)} /* the default's beneath */,
        {keyword, "nonsense", QVariant()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.column) + " of row " + std::to_string(c.row));
        EXPECT_EQ(pane.themeRulesTableViewObjectValueForTableColumnRow(QString::fromLatin1(c.column), c.row),
                  c.expected);
    }
    (void)number;

    struct FaceCase {
        int row;
        bool bold;
        bool italic;
    };
    for (const FaceCase& c :
         {FaceCase{keyword, true, true}, FaceCase{comment, false, true}, FaceCase{number, false, false}}) {
        SCOPED_TRACE(c.row);
        const auto name = pane.themeRulesTableViewObjectValueForTableColumnRow(QStringLiteral("name"), c.row)
                              .value<KVAttributedText>();
        EXPECT_EQ(name.text, pane.ruleDisplayNameTab().value(pane.ruleKeyOrder().at(c.row)));
        EXPECT_EQ(name.format.font().family(), QStringLiteral("DejaVu Sans Mono"));
        EXPECT_EQ(name.format.font().pixelSize(), 12);
        EXPECT_EQ(name.format.font().bold(), c.bold);
        EXPECT_EQ(name.format.font().italic(), c.italic);
        EXPECT_FALSE(name.format.hasProperty(QTextFormat::BackgroundBrush)) << "names carry no background";
    }
    const auto underlined =
        pane.themeRulesTableViewObjectValueForTableColumnRow(QStringLiteral("name"), string)
            .value<KVAttributedText>();
    EXPECT_TRUE(underlined.format.fontUnderline());
    EXPECT_EQ(underlined.format.foreground().color(), QColor(0xaa, 0, 0));
}

TEST_F(KVThemePreferencesTest, AFamilyWithoutTheFaceShowsItsPlainFont) {
    KVUserDefaults::instance().setSelectedThemeName(QStringLiteral("Alpha"));
    KVUserDefaults::instance().setSelectedFontFamily(QStringLiteral("No Such Family Here"));
    m_manager = std::make_unique<KVThemeManager>(m_dir.path());
    KVThemePreferences pane(*m_manager);
    pane.ensureLoaded();
    const auto name = pane.themeRulesTableViewObjectValueForTableColumnRow(QStringLiteral("name"), 10)
                          .value<KVAttributedText>();
    // Row 10 is keyword, bold and italic in Alpha. With a family that lacks those faces the name
    // falls back to the plain font, while the size from the settings still holds.
    EXPECT_FALSE(name.format.font().bold());
    EXPECT_FALSE(name.format.font().italic());
    EXPECT_EQ(name.format.font().pixelSize(), 12);
}

TEST_F(KVThemePreferencesTest, TheFontFieldShowsFamilyAndShortestSizeAndFollowsChanges) {
    struct Case {
        double size;
        const char* text;
    };
    // The size is written without needless decimals: 12 gives "12", not "12.0", and 12.5 keeps its
    // fraction. A new pane in each round reads the changed setting. The field's own font stays at
    // 11 pixels whatever size it names.
    for (const Case& c : {Case{12, "DejaVu Sans Mono, 12"}, Case{12.5, "DejaVu Sans Mono, 12.5"}}) {
        SCOPED_TRACE(c.text);
        KVUserDefaults::instance().setSelectedFontSize(c.size);
        KVThemePreferences pane(*m_manager);
        pane.ensureLoaded();
        EXPECT_EQ(pane.selectedFontTextField()->text(), QString::fromLatin1(c.text));
        EXPECT_EQ(pane.selectedFontTextField()->font().pixelSize(), 11);
        EXPECT_EQ(pane.selectedFont().family(), QStringLiteral("DejaVu Sans Mono"));
    }

    KVThemePreferences pane(*m_manager);
    pane.ensureLoaded();
    KVUserDefaults::instance().setSelectedFontFamily(QStringLiteral("DejaVu Sans"));
    KVUserDefaults::instance().setSelectedFontSize(14);
    // The pane refreshes its font within the post itself, as no queue turn runs before the checks.
    // The loop left the size at 12.5, so 14 can only come from the new settings.
    platform::NotificationCenter::instance().post(KVSelectedThemeDidChangeNotification);
    EXPECT_EQ(pane.selectedFontTextField()->text(), QStringLiteral("DejaVu Sans, 14"));
    EXPECT_EQ(pane.selectedFont().family(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(pane.selectedFont().pixelSize(), 14);
}

TEST_F(KVThemePreferencesTest, ThePaneStopsObservingWhenItGoes) {
    const int before = platform::NotificationCenter::instance().observerCount();
    {
        KVThemePreferences pane(*m_manager);
        pane.ensureLoaded();
        EXPECT_EQ(platform::NotificationCenter::instance().observerCount(), before + 1);
    }
    EXPECT_EQ(platform::NotificationCenter::instance().observerCount(), before);
    runQueuedJobs(); // the announcement of the gone pane still reaches the editors
    EXPECT_EQ(m_posted, 1);
}

TEST_F(KVThemePreferencesTest, SelectFontShowsTheEditorFontAndHandsTheChoiceToTheFontHandler) {
    std::vector<QFont> chosen;
    // The handler is static and captures a local by reference, so an empty one replaces it at the
    // end, before chosen goes out of scope.
    KVThemePreferences::setFontChangeHandler([&chosen](const QFont& font) { chosen.push_back(font); });
    KVThemePreferences pane(*m_manager);
    pane.ensureLoaded();
    pane.selectFont();
    QFontDialog* panel = KVThemePreferences::fontPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->currentFont().family(), QStringLiteral("DejaVu Sans Mono"));
    EXPECT_TRUE(chosen.empty()) << "showing the font is no choice";
    QFont other(QStringLiteral("DejaVu Serif"));
    other.setPixelSize(15);
    // Changing the current font is enough to report a choice; nothing accepts the dialog. The last
    // entry is compared, so several reports for one change are allowed.
    panel->setCurrentFont(other);
    ASSERT_FALSE(chosen.empty());
    EXPECT_EQ(chosen.back().family(), QStringLiteral("DejaVu Serif"));
    panel->hide();
    KVThemePreferences::setFontChangeHandler({});
}

TEST_F(KVThemePreferencesTest, ClickingTheFontFieldAnnouncesItOnTheNextTurn) {
    KVFontPickerTextField field;
    field.show();
    std::vector<QObject*> senders;
    // The null sender matches any field, and n.object tells which one was clicked. token is
    // declared after senders, so it is released before the vector its callback writes to.
    auto token = platform::NotificationCenter::instance().addObserver(
        QStringLiteral("KVFontPickerTextFieldDidFocusNotification"), nullptr,
        [&senders](const platform::Notification& n) { senders.push_back(n.object); });
    QTest::mouseClick(&field, Qt::LeftButton);
    // The click only queues the announcement; one turn later there is exactly one, for press and
    // release together.
    EXPECT_TRUE(senders.empty());
    runQueuedJobs();
    ASSERT_EQ(senders.size(), 1u);
    EXPECT_EQ(senders.front(), &field);
}

TEST_F(KVThemePreferencesTest, AtItsSmallestThePaneStillShowsSeveralThemesAndRulesWithTheirColumns) {
    KVThemePreferences pane(*m_manager);
    pane.ensureLoaded();
    // The pane is measured at its own smallest size. The viewports get their final sizes from the
    // layout, so pending events are processed before they are read.
    pane.resize(pane.minimumSizeHint());
    pane.show();
    QCoreApplication::processEvents();
    QTableView* names = pane.themeNamesTableView();
    KVThemeRulesTableView* rules = pane.themeRulesTableView();
    EXPECT_GE(names->viewport()->height(), 6 * names->verticalHeader()->defaultSectionSize());
    EXPECT_GE(rules->viewport()->height(), 10 * rules->verticalHeader()->defaultSectionSize());
    // Every column of the rules fits beside the names without scrolling sideways.
    EXPECT_GE(rules->viewport()->width(), rules->horizontalHeader()->length());
    EXPECT_GE(rules->columnWidth(0), 120);
}
