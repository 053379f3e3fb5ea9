// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "workspace/find/KVFindViewController.h"

#include "model/encoding/KVFileEncodingDetector.h"
#include "model/encoding/KVTextCoding.h"
#include "model/settings/KVUserDefaults.h"
#include "model/support/KVPaths.h"
#include "platform/MainQueue.h"
#include "platform/Presenter.h"
#include "tests/harness/ColourContrast.h"
#include "tests/harness/MainQueueTurns.h"
#include "workspace/find/KVFindEngine.h"
#include "workspace/find/KVFindResultsCell.h"
#include "workspace/find/KVFindViewControllerDelegate.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The window controller's side, as the pane sees it: files read from disk in their encoding.
class FakeWindow : public KVFindViewControllerDelegate {
public:
    QString dir;
    QString file;
    QStringList calls;
    QStringList finishedFiles;
    QStringList skipped;
    QList<KVFileLocation> activated;
    int sourceRequests = 0;
    QMap<QString, QString> unsaved; // the files' text in the window that is not on disk
    bool mayReplace = true;

    QString searchDirPathForFindViewController(KVFindViewController&) override { return dir; }
    QString searchFilePathForFindViewController(KVFindViewController&) override { return file; }
    void findViewControllerWillSearch(KVFindViewController&) override {
        calls.append(QStringLiteral("willSearch"));
    }
    void findViewControllerDidSearch(KVFindViewController&) override {
        calls.append(QStringLiteral("didSearch"));
    }
    bool findViewControllerWillStartReplacingInFiles(KVFindViewController&, const QStringList&) override {
        calls.append(QStringLiteral("willReplace"));
        return mayReplace;
    }
    void findViewControllerDidFinishReplacingInFiles(KVFindViewController&,
                                                     const QStringList& paths) override {
        calls.append(QStringLiteral("didReplace"));
        finishedFiles = paths;
    }
    void findViewControllerDidSkipFiles(KVFindViewController&, const QStringList& reasons) override {
        skipped = reasons;
    }
    QStringList unsavedFilePathsForFindViewController(KVFindViewController&) override {
        return unsaved.keys();
    }
    std::optional<LXSource> findViewControllerSourceForFileAtPath(KVFindViewController&, const QString& path,
                                                                  platform::Error* error) override {
        EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
        ++sourceRequests;
        if (unsaved.contains(path))
            return LXSource(unsaved.value(path), platform::UTF8StringEncoding);
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) {
            platform::setError(error, platform::Error{QStringLiteral("test"), 1, f.errorString(), {}, {}});
            return std::nullopt;
        }
        const QByteArray bytes = f.readAll();
        const platform::StringEncoding encoding =
            KVFileEncodingDetector::instance().stringEncodingForDataFromPath(bytes, path);
        platform::Result<QString> text =
            KVDecodeText(bytes, encoding ? encoding : platform::UTF8StringEncoding);
        if (!text) {
            platform::setError(error, text.error());
            return std::nullopt;
        }
        return LXSource(text.value(), encoding);
    }
    void findViewControllerDidActivateFileLocation(KVFindViewController&,
                                                   const KVFileLocation& location) override {
        activated.append(location);
    }
    void findViewControllerDidDismiss(KVFindViewController&) override {
        calls.append(QStringLiteral("dismiss"));
    }
};

void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

class KVFindViewControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        window.dir = dir.path();
        writeFile(dir.filePath(QStringLiteral("a/z.py")), "def one():\n    return 1\n");
        writeFile(dir.filePath(QStringLiteral("a/b.py")), "def two():\n    Def = 2\n  DEF three\n");
        writeFile(dir.filePath(QStringLiteral("c.txt")), "nothing here\n");
        writeFile(dir.filePath(QStringLiteral(".hidden/d.py")), "def hidden\n");
        KVUserDefaults::instance().setFindInProjectMatchCase(false);
        KVUserDefaults::instance().setFindInProjectUseRegex(false);
        KVUserDefaults::instance().setFindInProjectWrapAround(false);
        controller.setDelegate(&window);
        controller.view()->resize(600, 400);
    }

    void searchFor(const QString& text) {
        controller.setSearchText(text);
        controller.search();
        QTRY_VERIFY_WITH_TIMEOUT(!controller.busy(), 10000);
    }

    QString path(const char* relative) { return dir.filePath(QString::fromLatin1(relative)); }

    platform::ScopedRecordingPresenter presenter;
    QTemporaryDir dir;
    FakeWindow window;
    KVFindViewController controller;
};

} // namespace

TEST_F(KVFindViewControllerTest, SearchListsFilesSortedWithTheirHitsAndCountsThem) {
    searchFor(QStringLiteral("def"));
    EXPECT_EQ(window.calls, (QStringList{QStringLiteral("willSearch"), QStringLiteral("didSearch")}));
    EXPECT_EQ(controller.searchResultFilenames(), (QStringList{path("a/b.py"), path("a/z.py")}));
    EXPECT_EQ(controller.searchResults().value(path("a/b.py")).size(), 3);
    EXPECT_EQ(controller.resultCountLabel()->text(), QStringLiteral("4 Results"));
    EXPECT_TRUE(controller.canReplace());
    EXPECT_FALSE(controller.emptyResultSet());
    EXPECT_EQ(controller.outlineView()->numberOfRows(), 2 + 4);
    EXPECT_EQ(controller.searchTextHistory(), QStringList{QStringLiteral("def")});

    KVUserDefaults::instance().setFindInProjectMatchCase(true);
    searchFor(QStringLiteral("def"));
    EXPECT_EQ(controller.resultCountLabel()->text(), QStringLiteral("2 Results"));
    // The same text again is not repeated at the front of the history.
    EXPECT_EQ(controller.searchTextHistory(), QStringList{QStringLiteral("def")});

    searchFor(QStringLiteral("absent"));
    EXPECT_EQ(controller.resultCountLabel()->text(), QStringLiteral("No Results"));
    EXPECT_TRUE(controller.emptyResultSet());
    EXPECT_FALSE(controller.canReplace());
    EXPECT_EQ(controller.searchTextHistory(), (QStringList{QStringLiteral("absent"), QStringLiteral("def")}));
}

TEST_F(KVFindViewControllerTest, CurrentFileScopeSearchesOnlyThatFile) {
    window.file = path("a/z.py");
    controller.setSearchEntireProject(false);
    searchFor(QStringLiteral("def"));
    EXPECT_EQ(controller.searchResultFilenames(), QStringList{path("a/z.py")});
}

TEST_F(KVFindViewControllerTest, EmptySearchOrSearchWhileBusyBeeps) {
    controller.setSearchText(QString());
    controller.search();
    EXPECT_EQ(presenter->beeps, 1);
    EXPECT_TRUE(window.calls.isEmpty());

    controller.setSearchText(QStringLiteral("def"));
    controller.search();
    ASSERT_TRUE(controller.busy());
    controller.search();
    controller.replace();
    EXPECT_EQ(presenter->beeps, 3);
    QTRY_VERIFY_WITH_TIMEOUT(!controller.busy(), 10000);
}

TEST_F(KVFindViewControllerTest, LiteralReplaceChangesCheckedHitsOnlyAndIsThenRefusedUntilTheNextSearch) {
    searchFor(QStringLiteral("def"));
    controller.setHitSelected(path("a/b.py"), 1, false); // "Def = 2"
    controller.setReplaceText(QStringLiteral("fn"));
    controller.replace();
    EXPECT_TRUE(controller.busy());
    QTRY_VERIFY_WITH_TIMEOUT(!controller.busy(), 10000);
    EXPECT_EQ(readFile(path("a/b.py")), QByteArray("fn two():\n    Def = 2\n  fn three\n"));
    EXPECT_EQ(readFile(path("a/z.py")), QByteArray("fn one():\n    return 1\n"));
    EXPECT_EQ(readFile(path("c.txt")), QByteArray("nothing here\n"));
    EXPECT_EQ(window.calls.mid(2),
              (QStringList{QStringLiteral("willReplace"), QStringLiteral("didReplace")}));
    EXPECT_EQ(window.finishedFiles, (QStringList{path("a/b.py"), path("a/z.py")}));
    EXPECT_EQ(controller.replaceTextHistory(), QStringList{QStringLiteral("fn")});
    EXPECT_FALSE(controller.canReplace());
    // The results are what the files hold now: the unticked hit, which is still there.
    EXPECT_EQ(controller.resultCountLabel()->text(), QStringLiteral("3 Replaced, 1 Results"));
    EXPECT_EQ(controller.searchResultFilenames(), QStringList{path("a/b.py")});

    const int beeps = presenter->beeps;
    controller.replace();
    EXPECT_EQ(presenter->beeps, beeps + 1);
}

TEST_F(KVFindViewControllerTest, ReplaceIsRefusedWithAnEmptyReplacementOrAfterAnEdit) {
    searchFor(QStringLiteral("def"));
    controller.setReplaceText(QString());
    controller.replace();
    EXPECT_EQ(presenter->beeps, 1);
    controller.setReplaceText(QStringLiteral("x"));
    controller.setCanReplace(false); // what the window does when an editor's text changes
    controller.replace();
    EXPECT_EQ(presenter->beeps, 2);
    EXPECT_EQ(readFile(path("a/z.py")), QByteArray("def one():\n    return 1\n"));

    // The window refuses (a file has unsaved text it could not write): nothing is written, and
    // the hits are not replaced later without a new search.
    searchFor(QStringLiteral("def"));
    window.mayReplace = false;
    controller.replace();
    EXPECT_FALSE(controller.busy());
    EXPECT_FALSE(controller.canReplace());
    EXPECT_EQ(window.calls.last(), QStringLiteral("willReplace"));
    EXPECT_EQ(readFile(path("a/z.py")), QByteArray("def one():\n    return 1\n"));
}

TEST_F(KVFindViewControllerTest, RegexReplaceChangesTheTickedMatchesWithGroupsAndReportsFilesItSkips) {
    KVUserDefaults::instance().setFindInProjectUseRegex(true);
    KVUserDefaults::instance().setFindInProjectMatchCase(true);
    searchFor(QStringLiteral("[dD][eE][fF] (\\w+)"));
    ASSERT_EQ(controller.searchResultFilenames().size(), 2);
    ASSERT_EQ(controller.searchResults().value(path("a/b.py")).size(), 2);
    controller.setHitSelected(path("a/b.py"), 1, false); // "DEF three" stays
    // A file that stopped being text since the search is left as it is, and said so.
    const QByteArray broken("def \xFF\xFE\xFD broken\n");
    writeFile(path("a/z.py"), broken);
    controller.setReplaceText(QStringLiteral("async def $1"));
    controller.replace();
    QTRY_VERIFY_WITH_TIMEOUT(!controller.busy(), 10000);
    EXPECT_EQ(readFile(path("a/b.py")), QByteArray("async def two():\n    Def = 2\n  DEF three\n"));
    EXPECT_EQ(readFile(path("a/z.py")), broken);
    ASSERT_EQ(window.skipped.size(), 1);
    EXPECT_TRUE(window.skipped.first().contains(path("a/z.py")));
    // The pane says so too, and gives the reason; the file that is no text now is not searched.
    EXPECT_EQ(controller.resultCountLabel()->text(),
              QStringLiteral("1 Replaced, 2 Results, 1 File Not Searched, 1 File Left Unchanged"));
    EXPECT_TRUE(controller.resultCountLabel()->toolTip().contains(path("a/z.py")));
    EXPECT_GE(presenter->beeps, 1);
}

TEST_F(KVFindViewControllerTest, AnInvalidRegularExpressionOrReplacementIsShownNotReportedAsNoResults) {
    KVUserDefaults::instance().setFindInProjectUseRegex(true);
    searchFor(QStringLiteral("def"));
    ASSERT_TRUE(controller.canReplace());

    searchFor(QStringLiteral("(def"));
    EXPECT_EQ(controller.resultCountLabel()->text(), QStringLiteral("Invalid Regular Expression"));
    EXPECT_TRUE(controller.resultCountLabel()->toolTip().contains(QStringLiteral("(def")));
    EXPECT_EQ(presenter->beeps, 1);
    // The earlier results are gone and cannot be replaced with the broken expression.
    EXPECT_TRUE(controller.searchResultFilenames().isEmpty());
    EXPECT_EQ(controller.outlineView()->numberOfRows(), 0);
    EXPECT_FALSE(controller.canReplace());

    // A replacement naming a group the expression lacks changes no file, and says so.
    searchFor(QStringLiteral("d(e)f"));
    controller.setReplaceText(QStringLiteral("$7"));
    controller.replace();
    QTRY_VERIFY_WITH_TIMEOUT(!controller.busy(), 10000);
    EXPECT_EQ(readFile(path("a/z.py")), QByteArray("def one():\n    return 1\n"));
    EXPECT_EQ(controller.resultCountLabel()->text(),
              QStringLiteral("0 Replaced, 4 Results, 2 Files Left Unchanged"));
    EXPECT_TRUE(controller.resultCountLabel()->toolTip().contains(QStringLiteral("$7")));
}

TEST_F(KVFindViewControllerTest, NextAndPreviousStepThroughHitsWithAndWithoutWrapAround) {
    searchFor(QStringLiteral("def"));
    KVFindOutlineView* outline = controller.outlineView();
    // Rows: 0 b.py, 1-3 its hits, 4 z.py, 5 its hit.
    const struct {
        bool wrap;
        int startRow;
        bool forward;
        int expectedRow;
    } cases[] = {
        {false, -1, true, 1}, {false, 1, true, 2}, {false, 3, true, 5},  {false, 5, true, 5},
        {true, 5, true, 1},   {true, 1, false, 5}, {false, 1, false, 1}, {true, 5, false, 3},
    };
    for (const auto& c : cases) {
        KVUserDefaults::instance().setFindInProjectWrapAround(c.wrap);
        outline->clearSelection();
        if (c.startRow >= 0)
            outline->itemAtRow(c.startRow)->setSelected(true);
        window.activated.clear();
        controller.performNextPrev(c.forward);
        EXPECT_EQ(outline->selectedRow(), c.expectedRow) << c.startRow << " " << c.forward << " " << c.wrap;
        ASSERT_EQ(window.activated.size(), 1);
        EXPECT_EQ(window.activated.first().URLString(), c.expectedRow == 5 ? path("a/z.py") : path("a/b.py"));
    }

    // Every file row collapsed: nothing to step to.
    outline->collapseAll();
    outline->clearSelection();
    window.activated.clear();
    controller.next();
    controller.prev();
    EXPECT_TRUE(window.activated.isEmpty());
    EXPECT_EQ(outline->selectedRow(), -1);
}

TEST_F(KVFindViewControllerTest, ChoosingAHitOpensItOnceAndEscapeDismisses) {
    controller.view()->show();
    searchFor(QStringLiteral("def"));
    KVFindOutlineView* outline = controller.outlineView();
    const QRect hitRect = outline->visualItemRect(outline->itemAtRow(2));
    QTest::mouseClick(outline->viewport(), Qt::LeftButton, {}, hitRect.center());
    QTRY_VERIFY_WITH_TIMEOUT(!window.activated.isEmpty(), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(platform::pendingMainQueueJobs(&controller), 0,
                              30000); // no second opening on its way
    ASSERT_EQ(window.activated.size(), 1);
    EXPECT_EQ(window.activated.first().lineNumber(), 2u);

    // Below the last row: nothing reported.
    window.activated.clear();
    const int below = outline->visualItemRect(outline->itemAtRow(5)).bottom() + 10;
    ASSERT_LT(below, outline->viewport()->height());
    QTest::mouseClick(outline->viewport(), Qt::LeftButton, {}, QPoint(5, below));
    EXPECT_EQ(platform::pendingMainQueueJobs(&controller), 0) << "no opening on its way";
    EXPECT_TRUE(window.activated.isEmpty());

    QTest::keyClick(outline, Qt::Key_Escape);
    QTest::keyClick(controller.searchComboBox()->lineEdit(), Qt::Key_Escape);
    EXPECT_EQ(window.calls.count(QStringLiteral("dismiss")), 2);
}

TEST(KVFindViewControllerLifetime, APaneThatGoesDuringASearchNeverCallsItsWindowAgain) {
    QTemporaryDir dir;
    for (int i = 0; i < 400; ++i)
        writeFile(dir.filePath(QStringLiteral("f%1.py").arg(i)), QByteArray("needle\n").repeated(50));
    auto window = std::make_unique<FakeWindow>();
    window->dir = dir.path();
    auto controller = std::make_unique<KVFindViewController>();
    controller->setDelegate(window.get());
    controller->setSearchText(QStringLiteral("needle"));
    controller->search();
    ASSERT_TRUE(controller->busy());
    controller.reset();
    // The search's worker runs to its end, and then what it would have posted falls due.
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(60000)) << "the search never ended";
    waitPastMainQueueJobsDueWithin(0.1);
    EXPECT_FALSE(window->calls.contains(QStringLiteral("didSearch")));
    // The background search asks the window nothing: only the unsaved files' text, when it starts.
    EXPECT_EQ(window->sourceRequests, 0);
}

// A file the window holds unsaved is searched in the text the window shows; every other file
// in what the disk holds, without the window being asked for it.
TEST_F(KVFindViewControllerTest, AFileWithUnsavedTextIsSearchedInThatText) {
    window.unsaved.insert(path("c.txt"), QStringLiteral("def typed\ndef again\n"));
    window.unsaved.insert(path("a/z.py"), QStringLiteral("nothing left\n"));
    searchFor(QStringLiteral("def"));
    EXPECT_EQ(window.sourceRequests, 2);
    EXPECT_EQ(controller.searchResultFilenames(), (QStringList{path("a/b.py"), path("c.txt")}));
    const QList<KVFileLocation> typed = controller.searchResults().value(path("c.txt"));
    ASSERT_EQ(typed.size(), 2);
    EXPECT_EQ(typed.at(1).lineNumber(), 2u);
    EXPECT_TRUE(typed.at(1).preview().text.endsWith(QStringLiteral("def again\n")));
    EXPECT_EQ(controller.resultCountLabel()->text(), QStringLiteral("5 Results"));
}

// A search shows its first hits alone, in the files' order of the walk, and counts the others
// exactly; a replace changes the hits shown and ticked, and nothing the user did not see.
TEST_F(KVFindViewControllerTest, ASearchShowsItsFirstHitsAndCountsTheRestAndReplacesWhatItShows) {
    const qsizetype limit = KVFindEngine::ShownHitLimit;
    writeFile(path("big/log.txt"), QByteArray("x needle\n").repeated(limit + 5000));
    writeFile(path("big/more.txt"), QByteArray("needle\n").repeated(7));
    searchFor(QStringLiteral("needle"));
    qsizetype shown = 0;
    for (const QList<KVFileLocation>& hits : controller.searchResults())
        shown += hits.size();
    EXPECT_EQ(shown, limit);
    EXPECT_EQ(controller.hitsNotShown(), 5007);
    EXPECT_EQ(controller.resultCountLabel()->text(),
              QStringLiteral("%1 Results, 5007 more not shown").arg(limit + 5007));
    EXPECT_EQ(controller.outlineView()->numberOfRows(), controller.searchResultFilenames().size() + limit);
    const QList<KVFileLocation> log = controller.searchResults().value(path("big/log.txt"));
    ASSERT_FALSE(log.isEmpty());
    EXPECT_EQ(log.first().lineNumber(), 1u);
    EXPECT_EQ(log.last().lineNumber(), quint64(log.size())); // the file's first hits

    // The shown hits of the log, all but its first one ticked, are replaced; no other.
    controller.setHitSelected(path("big/log.txt"), 0, false);
    const qsizetype replacedInLog = log.size() - 1;
    controller.setReplaceText(QStringLiteral("pin"));
    controller.replace();
    QTRY_VERIFY_WITH_TIMEOUT(!controller.busy(), 60000);
    const QByteArray after = readFile(path("big/log.txt"));
    EXPECT_EQ(after.count("x pin\n"), replacedInLog);
    EXPECT_EQ(after.count("x needle\n"), limit + 5000 - replacedInLog);
    EXPECT_TRUE(after.startsWith("x needle\nx pin\n"));
    EXPECT_TRUE(
        controller.resultCountLabel()->text().startsWith(QStringLiteral("%1 Replaced").arg(limit - 1)));
}

TEST_F(KVFindViewControllerTest, ReplaceDoesNotWriteThroughALinkThatLeadsOutOfTheProject) {
    QTemporaryDir elsewhere;
    const QString outside = elsewhere.filePath(QStringLiteral("outside.py"));
    writeFile(outside, "def outside():\n");
    ASSERT_TRUE(QFile::link(outside, path("linked.py")));
    searchFor(QStringLiteral("def"));
    ASSERT_TRUE(controller.searchResultFilenames().contains(path("linked.py")));
    controller.setReplaceText(QStringLiteral("fn"));
    controller.replace();
    QTRY_VERIFY_WITH_TIMEOUT(!controller.busy(), 10000);
    EXPECT_EQ(readFile(outside), QByteArray("def outside():\n"));
    EXPECT_EQ(readFile(path("a/z.py")), QByteArray("fn one():\n    return 1\n"));
    ASSERT_EQ(window.skipped.size(), 1);
    EXPECT_TRUE(window.skipped.first().contains(path("linked.py")));
}

TEST(KVFindViewControllerLargeProject, TheSearchEndsOnlyAfterEveryFilesHitsAreShown) {
    // Many files with many hits: the main thread is busy showing them while the search goes on.
    QTemporaryDir dir;
    QByteArray body;
    for (int line = 0; line < 15; ++line) // the hits of all files stay within those shown
        body += "self.value = self\n";
    const int files = 600;
    for (int i = 0; i < files; ++i)
        writeFile(dir.filePath(QStringLiteral("p%1/m%2.py").arg(i / 40).arg(i)), body);
    writeFile(dir.filePath(QStringLiteral("other.py")), "needle\n");
    FakeWindow window;
    window.dir = dir.path();
    KVUserDefaults::instance().setFindInProjectUseRegex(false);
    KVFindViewController controller;
    controller.setDelegate(&window);
    controller.view()->resize(600, 400);
    controller.setSearchText(QStringLiteral("self"));
    controller.search();
    QTRY_VERIFY_WITH_TIMEOUT(!controller.busy(), 120000);
    EXPECT_EQ(controller.searchResultFilenames().size(), files);
    EXPECT_EQ(controller.resultCountLabel()->text(), QStringLiteral("%1 Results").arg(files * 30));
    EXPECT_EQ(controller.outlineView()->numberOfRows(), files * 31);
    EXPECT_EQ(window.calls.count(QStringLiteral("didSearch")), 1);

    // The next search shows its own hits only.
    controller.setSearchText(QStringLiteral("needle"));
    controller.search();
    QTRY_VERIFY_WITH_TIMEOUT(!controller.busy(), 120000);
    QCoreApplication::processEvents();
    EXPECT_EQ(controller.searchResultFilenames(), QStringList{dir.filePath(QStringLiteral("other.py"))});
    EXPECT_EQ(controller.outlineView()->numberOfRows(), 2);
}

TEST(KVFindViewControllerRows, FileRowsAbbreviateTheHomeFolderAndHitRowsCarryTheirCheckBox) {
    const QString home = QDir::homePath() + QStringLiteral("/findrows");
    QDir(home).removeRecursively();
    writeFile(home + QStringLiteral("/x.py"), "needle\n");
    FakeWindow window;
    window.dir = home;
    KVFindViewController controller;
    controller.setDelegate(&window);
    controller.view();
    controller.setSearchText(QStringLiteral("needle"));
    controller.search();
    QTRY_VERIFY_WITH_TIMEOUT(!controller.busy(), 10000);
    QTreeWidgetItem* fileRow = controller.outlineView()->itemAtRow(0);
    ASSERT_NE(fileRow, nullptr);
    EXPECT_EQ(fileRow->text(0), QStringLiteral("~/findrows/x.py"));
    QTreeWidgetItem* hitRow = controller.outlineView()->itemAtRow(1);
    ASSERT_NE(hitRow, nullptr);
    EXPECT_EQ(hitRow->checkState(1), Qt::Checked);
    // The file row is bold; the hit row has its line number in the fixed-pitch font and the
    // matched characters bold.
    const auto fileTitle = fileRow->data(0, KVFindResultsCell::FormatRole).value<KVFindFormattedText>();
    ASSERT_EQ(fileTitle.formats.size(), 1);
    EXPECT_TRUE(fileTitle.formats[0].format.font().bold());
    EXPECT_EQ(fileTitle.formats[0].length, fileTitle.text.size());
    const auto preview = hitRow->data(0, KVFindResultsCell::FormatRole).value<KVFindFormattedText>();
    EXPECT_EQ(preview.text, QStringLiteral("  1: needle\n"));
    QStringList bold;
    for (const QTextLayout::FormatRange& range : preview.formats) {
        if (range.format.font().bold())
            bold.append(preview.text.mid(range.start, range.length));
        else if (range.start == 0) {
            EXPECT_EQ(range.format.font().family(),
                      QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
        }
    }
    EXPECT_EQ(bold, QStringList{QStringLiteral("needle")});
    // Shown, the file row has its icon after the disclosure arrow, then a gap, then its title:
    // nothing of them is cut off at the cell's left.
    QTreeWidget* outline = controller.outlineView();
    outline->resize(400, 200);
    outline->show();
    QCoreApplication::processEvents();
    const QRect cell = outline->visualItemRect(fileRow);
    const QImage shown = outline->viewport()->grab().toImage();
    const QColor base = shown.pixelColor(shown.width() - 2, shown.height() - 2);
    const auto inkInColumns = [&](int from, int to) {
        for (int x = from; x < to; ++x)
            for (int y = cell.top() + 1; y < cell.bottom(); ++y)
                if (shown.pixelColor(x, y) != base)
                    return true;
        return false;
    };
    const int left = outline->visualRect(outline->indexFromItem(fileRow, 0)).left();
    EXPECT_TRUE(inkInColumns(left, left + 16)) << "the icon";
    EXPECT_FALSE(inkInColumns(left + 17, left + 21)) << "the gap between icon and title";
    EXPECT_TRUE(inkInColumns(left + 21, left + 60)) << "the title";
    hitRow->setCheckState(1, Qt::Unchecked);
    EXPECT_FALSE(controller.searchResults().value(home + QStringLiteral("/x.py")).first().selected());
    QDir(home).removeRecursively();
}

TEST_F(KVFindViewControllerTest, FilesThatCannotBeDecodedAreSaidAndACodingLineIsHonoured) {
    writeFile(path("latin1.py"), "# -*- coding: latin-1 -*-\nname = 'caf\xe9'  # def\n");
    writeFile(path("undeclared.py"), "def f(): return 'caf\xe9'\n");
    searchFor(QStringLiteral("def"));
    EXPECT_TRUE(controller.searchResultFilenames().contains(path("latin1.py")));
    EXPECT_FALSE(controller.searchResultFilenames().contains(path("undeclared.py")));
    EXPECT_EQ(controller.resultCountLabel()->text(), QStringLiteral("5 Results, 1 File Not Searched"));
    EXPECT_TRUE(controller.resultCountLabel()->toolTip().contains(path("undeclared.py")));

    // The next search that can read everything says nothing of skipped files.
    QFile::remove(path("undeclared.py"));
    searchFor(QStringLiteral("def"));
    EXPECT_EQ(controller.resultCountLabel()->text(), QStringLiteral("5 Results"));
    EXPECT_TRUE(controller.resultCountLabel()->toolTip().isEmpty());
}

// A named pipe in the folder never holds the search up: it ends with the other files' hits and
// says that the pipe was not searched.
TEST_F(KVFindViewControllerTest, ANamedPipeInTheFolderIsSaidNotSearchedAndTheSearchEnds) {
    ASSERT_EQ(mkfifo(QFile::encodeName(path("a/pipe.py")).constData(), 0600), 0);
    searchFor(QStringLiteral("def"));
    EXPECT_EQ(controller.searchResultFilenames(), (QStringList{path("a/b.py"), path("a/z.py")}));
    EXPECT_EQ(controller.resultCountLabel()->text(), QStringLiteral("4 Results, 1 File Not Searched"));
    EXPECT_TRUE(controller.resultCountLabel()->toolTip().contains(QStringLiteral("named pipe")));
}

// A Python file in the encoding its coding line names: the search reads it in that encoding,
// and so does the replace, which writes it back in it with only the matched text changed.
TEST_F(KVFindViewControllerTest, AReplaceInAFileOfItsCodingLinesEncodingKeepsThatEncoding) {
    writeFile(path("latin1.py"),
              "# -*- coding: latin-1 -*-\r\nname = 'caf\xe9'\r\nother = 'caf\xe9 au lait'\r\n");
    searchFor(QStringLiteral("caf\u00e9"));
    ASSERT_EQ(controller.searchResults().value(path("latin1.py")).size(), 2);
    controller.setReplaceText(QStringLiteral("th\u00e9"));
    controller.replace();
    QTRY_VERIFY_WITH_TIMEOUT(!controller.busy(), 10000);
    EXPECT_TRUE(window.skipped.isEmpty()) << qPrintable(window.skipped.join(u'\n'));
    EXPECT_EQ(readFile(path("latin1.py")),
              QByteArray("# -*- coding: latin-1 -*-\r\nname = 'th\xe9'\r\nother = 'th\xe9 au lait'\r\n"));
    EXPECT_NE(controller.resultCountLabel()->text(), QStringLiteral("1 File Left Unchanged"));
}

namespace {

// The strongest contrast between the row's background and any pixel of the columns [from, to)
// of the row: how well its text reads there.
double inkContrast(const QImage& image, const QRect& row, int from, int to) {
    const QColor background = image.pixelColor(row.right() - 3, row.center().y());
    double best = 1;
    for (int x = from; x < to; ++x)
        for (int y = row.top(); y <= row.bottom(); ++y)
            best = std::max(best, contrastRatio(image.pixelColor(x, y), background));
    return best;
}

} // namespace

TEST_F(KVFindViewControllerTest, ASelectedHitReadsInTheLightAndTheDarkPaletteWithOrWithoutTheFocus) {
    writeFile(path("long.py"), "    label = 'some words before the match and then needle'\n");
    searchFor(QStringLiteral("needle"));
    KVFindOutlineView* outline = controller.outlineView();
    QWidget* top = controller.view();
    top->resize(700, 300);
    top->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(top));
    QLineEdit* elsewhere = controller.searchComboBox()->lineEdit();

    QPalette dark = outline->palette();
    dark.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
    dark.setColor(QPalette::Text, QColor(0xe6, 0xe6, 0xe6));
    dark.setColor(QPalette::Window, QColor(0x2d, 0x2d, 0x2d));
    dark.setColor(QPalette::WindowText, QColor(0xe6, 0xe6, 0xe6));
    dark.setColor(QPalette::Highlight, QColor(0x26, 0x4f, 0x78));
    dark.setColor(QPalette::HighlightedText, QColor(Qt::white));
    const struct {
        const char* name;
        QPalette palette;
    } palettes[] = {{"light", outline->palette()}, {"dark", dark}};
    for (const auto& p : palettes) {
        outline->setPalette(p.palette);
        controller.performNextPrev(true);
        QTreeWidgetItem* hit = outline->itemAtRow(outline->selectedRow());
        ASSERT_NE(hit, nullptr);
        // The hit's line before its match is preview text, the dim part of the row. At least
        // 3:1, what the style's own white on its selection blue gives.
        const QRect title = outline->visualRect(outline->indexFromItem(hit, 0));
        for (const bool focused : {true, false}) {
            QWidget* focus = focused ? static_cast<QWidget*>(outline) : elsewhere;
            top->activateWindow();
            focus->setFocus();
            QTRY_VERIFY_WITH_TIMEOUT(focus->hasFocus(), 5000);
            const QImage shown = outline->viewport()->grab().toImage();
            EXPECT_GE(inkContrast(shown, title, title.left(), title.left() + 150), 3.0)
                << p.name << (focused ? " focused" : " unfocused") << " selected row";
        }
        // Unselected, the row reads on the list's own base colour.
        outline->clearSelection();
        const QImage plain = outline->viewport()->grab().toImage();
        EXPECT_GE(inkContrast(plain, title, title.left(), title.left() + 150), 3.0)
            << p.name << " unselected row";
    }
}

// Odd names: one that is not valid UTF-8 is said not searched, with the reason, instead of being
// passed over (or said unreadable, "No such file or directory"); one with a line break shows
// whole in its row, the break as a mark; the search of a folder that is gone says so instead
// of "No Results".
TEST_F(KVFindViewControllerTest, OddNamesAndAMissingFolderAreSaidNotPassedOver) {
    const QByteArray invalid = QFile::encodeName(dir.path()) + "/a/bad\xff.py";
    {
        const int fd = ::open(invalid.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, "def bad\n", 8), 8);
        ::close(fd);
    }
    writeFile(path("a/two\nlines.py"), "def broken\n");
    searchFor(QStringLiteral("def"));
    EXPECT_EQ(controller.searchResultFilenames(),
              (QStringList{path("a/b.py"), path("a/two\nlines.py"), path("a/z.py")}));
    EXPECT_EQ(controller.resultCountLabel()->text(), QStringLiteral("5 Results, 1 File Not Searched"));
    const QString reason = controller.resultCountLabel()->toolTip();
    EXPECT_EQ(reason, QStringLiteral(
                          "“%1” was not searched: its name is not valid UTF-8, so it cannot be opened by it.")
                          .arg(dir.filePath(QStringLiteral("a/bad\uFFFD.py"))));
    const QString shown = KVFindViewController::shownFilePath(path("a/two\nlines.py"));
    EXPECT_EQ(shown, KVTildeAbbreviatedPath(dir.filePath(QStringLiteral("a/two\u2424lines.py"))));
    bool rowFound = false;
    for (qint64 row = 0; QTreeWidgetItem* item = controller.outlineView()->itemAtRow(row); ++row) {
        if (item->data(0, KVFindResultsCell::FormatRole).value<KVFindFormattedText>().text == shown)
            rowFound = true;
    }
    EXPECT_TRUE(rowFound);

    const QString gone = path("a");
    ASSERT_EQ(::unlink(invalid.constData()), 0); // a name the folder's removal cannot reach
    ASSERT_TRUE(QDir(gone).removeRecursively());
    window.dir = gone;
    searchFor(QStringLiteral("def"));
    EXPECT_TRUE(controller.searchResultFilenames().isEmpty());
    EXPECT_EQ(controller.resultCountLabel()->text(), QStringLiteral("No Results: the folder “a” is missing"));
    EXPECT_EQ(controller.resultCountLabel()->toolTip(),
              QStringLiteral("“%1” does not exist: it was deleted or moved outside Korvane.")
                  .arg(KVTildeAbbreviatedPath(gone)));
}
