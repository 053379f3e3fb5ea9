// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "workspace/web/KVWebViewController.h"

#include "model/notifications/KVNotifications.h"
#include "model/settings/KVUserDefaults.h"
#include "platform/Presenter.h"
#include "toolkit/combo/ZRComboField.h"
#include "workspace/web/KVBackForwardButtons.h"
#include "workspace/web/KVFindPanel.h"
#include "workspace/web/KVRecentURLController.h"
#include "workspace/web/KVWebContainerView.h"

#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QWebEngineHistory>
#include <QWebEnginePage>

#include <unistd.h>

#include <optional>

#include <gtest/gtest.h>

namespace {

// These tests drive a web view controller in two ways. Some load small pages, written to a
// temporary folder, into the real web engine; others use a subclass that only records the
// addresses it is asked to load, so they can call the controller directly and check the result at
// once. Engine loads, titles, searches and script answers arrive later through the event loop, so
// the engine tests poll for a state before checking it. Settings and the list of recent addresses
// are shared by the whole process, so tests that change them put them back or clear them.
constexpr int kWait = 60000; // only catches a hang

// Records the addresses it is asked to load instead of loading them.
class RecordingWebViewController : public KVWebViewController {
public:
    // Addresses in the order they were asked for, so a test can check both the text and the number
    // of loads.
    QStringList loaded;
    // The base method is not called, so no page changes and no load ever finishes; only the
    // controller's own bookkeeping can be checked with this class.
    void loadURLString(const QString& string) override { loaded.append(string); }
};

class WebViewControllerTest : public ::testing::Test {
protected:
    // The test framework runs this once, before the first test of the suite, so the variable is in
    // place before a test creates a web view. A non-empty value set by whoever runs the tests is
    // kept.
    static void SetUpTestSuite() {
        // The web engine refuses to start as root with its sandbox on.
        if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
            qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    }

    // A fatal failure here makes the framework skip the test body, so no test writes pages into a
    // folder that was not created.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    // Returns the page's file URL. The QFile closes as the function returns, which flushes the
    // text, so the page is complete on disk before the caller can load it.
    QString writePage(const QString& name, const QString& html) {
        QFile file(m_dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(html.toUtf8());
        return QUrl::fromLocalFile(file.fileName()).toString();
    }

    // A controller whose view is in a shown window, loading the address.
    std::unique_ptr<KVWebViewController> openOn(const QString& url, const QString& findTerm = QString()) {
        auto controller = std::make_unique<KVWebViewController>();
        // The address and the search term are handed over before the view is first asked for. The
        // address has been taken by the time this function returns, which the first test checks.
        controller->setInitialURLString(url);
        controller->setInitialFindPanelTerm(findTerm);
        QWidget* view = controller->view();
        // The size matters to the anchor test, which measures where an entry stands in the visible
        // part of the page.
        view->resize(640, 480);
        view->show();
        return controller;
    }

    // The framework builds a new fixture for each test, so each has its own folder, removed with
    // its pages at the end. Two tests can therefore both write a search.html.
    QTemporaryDir m_dir;
};

TEST_F(WebViewControllerTest, LoadsAPageAndTakesItsTitle) {
    const QString url =
        writePage(QStringLiteral("index.html"),
                  QStringLiteral("<html><head><title>Korvane Docs</title></head><body>x</body></html>"));
    int titleNotices = 0;
    // Declared empty before the observer so that the callback can compare against it. The pointer
    // stays null until openOn returns, so a notice sent by the controller before then is not
    // counted.
    std::unique_ptr<KVWebViewController> controller;
    // The token is declared after the counter and the controller that the callback refers to, so
    // it is destroyed before them.
    auto token = platform::NotificationCenter::instance().addObserver(
        KVWebViewControllerTitleDidChangeNotification, nullptr, [&](const platform::Notification& n) {
            if (n.object == controller.get())
                ++titleNotices;
        });
    controller = openOn(url);
    // The initial address is used once: it is cleared when the load has been started from it.
    EXPECT_TRUE(controller->initialURLString().isEmpty());
    // Both conditions are needed, since the title can arrive while the page is still loading.
    QTRY_VERIFY_WITH_TIMEOUT(controller->title() == QStringLiteral("Korvane Docs") && !controller->busy(),
                             kWait);
    EXPECT_EQ(controller->URLString(), url);
    EXPECT_TRUE(controller->didReceiveTitle());
    EXPECT_EQ(controller->locationTextField()->stringValue(), url);
    // The notice may come later than the title itself, so it gets its own wait.
    QTRY_VERIFY_WITH_TIMEOUT(titleNotices > 0, kWait);
    EXPECT_TRUE(controller->recentURLs().contains(QUrl(url).path()));
}

TEST_F(WebViewControllerTest, APageWithoutTitleIsNamedByItsAddress) {
    const QString url =
        writePage(QStringLiteral("plain.html"), QStringLiteral("<html><body>no title</body></html>"));
    auto controller = openOn(url);
    // "Loading…" is the title shown in the meantime, so the wait has to get past it before the
    // final name can be checked.
    QTRY_VERIFY_WITH_TIMEOUT(!controller->busy() && controller->title() != QStringLiteral("Loading…"), kWait);
    EXPECT_EQ(controller->title(), url);
    // The address only stands in as the title; the flag still says that the page itself gave none.
    EXPECT_FALSE(controller->didReceiveTitle());
}

TEST_F(WebViewControllerTest, ALookUpOpensTheFindBarAndMarksEveryOccurrence) {
    const QString url =
        writePage(QStringLiteral("search.html"),
                  QStringLiteral("<html><head><title>Search</title></head>"
                                 "<body><p>range one</p><p>Range two</p><p>RANGE three</p></body></html>"));
    auto controller = openOn(url, QStringLiteral("range"));
    // -1 means that no answer has come yet; 0 would be a real answer, a term that was not found.
    int matches = -1;
    int active = -1;
    QObject::connect(controller.get(), &KVWebViewController::findFinished,
                     [&](const QString& term, int count, int activeMatch) {
                         // An empty term is answered through the same signal, so such an answer
                         // must not be taken for the result of the look-up.
                         if (term.isEmpty())
                             return;
                         matches = count;
                         active = activeMatch;
                     });
    QTRY_VERIFY_WITH_TIMEOUT(matches >= 0, kWait);
    // The page has "range", "Range" and "RANGE", so a count of 3 shows that case is ignored.
    EXPECT_EQ(matches, 3);
    // The active match is counted from 1, so the first occurrence is 1 and the last of three is 3.
    EXPECT_EQ(active, 1);
    EXPECT_TRUE(controller->isFindPanelVisible());
    EXPECT_TRUE(controller->findPanel()->isVisibleTo(controller->view()));
    EXPECT_EQ(controller->findPanelSearchField()->text(), QStringLiteral("range"));
    // Like the initial address, the initial term is used once, so a later load does not start the
    // look-up again.
    EXPECT_TRUE(controller->initialFindPanelTerm().isEmpty());

    // Find Previous goes back around to the last occurrence.
    matches = -1;
    // With matches back at -1, the wait below ends on the answer to this step and not on the 3
    // left from the first search.
    controller->performFindPanelAction(KVWebViewController::FindPrevious);
    QTRY_VERIFY_WITH_TIMEOUT(matches >= 0 && !controller->isFinding(), kWait);
    EXPECT_EQ(active, 3);
}

TEST_F(WebViewControllerTest, ATermNotFoundBeepsAndAnEmptyOneDoesNot) {
    const QString url =
        writePage(QStringLiteral("a.html"),
                  QStringLiteral("<html><head><title>A</title></head><body>alpha</body></html>"));
    auto controller = openOn(url);
    QTRY_VERIFY_WITH_TIMEOUT(!controller->busy() && controller->title() == QStringLiteral("A"), kWait);
    // Installed after the page has loaded, so the beeps counted are those of the searches below.
    platform::ScopedRecordingPresenter presenter;

    int answers = 0;
    // Unlike the look-up test, this counts the answers for an empty term too, because the second
    // half waits for one.
    QObject::connect(controller.get(), &KVWebViewController::findFinished,
                     [&](const QString&, int, int) { ++answers; });
    controller->setFindPanelTerm(QStringLiteral("omega"));
    controller->find();
    QTRY_VERIFY_WITH_TIMEOUT(answers == 1, kWait);
    EXPECT_EQ(presenter->beeps, 1);

    controller->setFindPanelTerm(QString());
    controller->find();
    // Searching for nothing still gives an answer, which ends the wait; the beep count stays at
    // the 1 from "omega".
    QTRY_VERIFY_WITH_TIMEOUT(answers == 2, kWait);
    EXPECT_EQ(presenter->beeps, 1);
}

TEST_F(WebViewControllerTest, SearchesAskedWhileOneIsOutWaitForItAndOnlyTheLastRuns) {
    const QString url =
        writePage(QStringLiteral("b.html"),
                  QStringLiteral("<html><head><title>B</title></head><body>aa ab ac abc</body></html>"));
    auto controller = openOn(url);
    QTRY_VERIFY_WITH_TIMEOUT(!controller->busy() && controller->title() == QStringLiteral("B"), kWait);
    // One count for each answered search with a term, in the order the answers came.
    std::vector<int> counts;
    QObject::connect(controller.get(), &KVWebViewController::findFinished,
                     [&](const QString& term, int count, int) {
                         if (!term.isEmpty())
                             counts.push_back(count);
                     });
    // The three searches are asked for in a row, with no wait between them, so the later two meet
    // one that is still out.
    for (const char* term : {"a", "ab", "abc"}) {
        controller->setFindPanelTerm(QString::fromUtf8(term));
        controller->find();
    }
    QTRY_VERIFY_WITH_TIMEOUT(!controller->isFinding() && !counts.empty(), kWait);
    // The first one was out already; "ab" was replaced by "abc" before it could start.
    EXPECT_EQ(counts.back(), 1);
    // The text "aa ab ac abc" holds "a" 5 times, "ab" twice and "abc" once. The last count of 1
    // therefore belongs to "abc", and at most the answer for "a" comes before it; a third entry
    // would mean that "ab" had run as well.
    EXPECT_LE(counts.size(), 2u);
}

TEST_F(WebViewControllerTest, EscapeInTheFindFieldHidesTheBarAndFocusesThePage) {
    const QString url = writePage(QStringLiteral("c.html"),
                                  QStringLiteral("<html><head><title>C</title></head><body>c</body></html>"));
    auto controller = openOn(url);
    QTRY_VERIFY_WITH_TIMEOUT(!controller->busy(), kWait);
    controller->performFindPanelAction(KVWebViewController::ShowFindPanel);
    ASSERT_TRUE(controller->isFindPanelVisible());
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // sendEvent delivers the key before it returns and does not take ownership, so the event can
    // live on the stack. The bar is still visible right after it because hiding is put off to a
    // later turn of the event loop.
    QCoreApplication::sendEvent(controller->findPanelSearchField(), &escape);
    EXPECT_TRUE(controller->isFindPanelVisible()); // hidden on the next turn
    QTRY_VERIFY_WITH_TIMEOUT(!controller->isFindPanelVisible(), kWait);
    // This looks at the widget itself, while isFindPanelVisible gives the controller's own view of
    // the state; the two must agree.
    EXPECT_FALSE(controller->findPanel()->isVisibleTo(controller->view()));
    EXPECT_FALSE(controller->isTypingInFindPanel());
}

TEST_F(WebViewControllerTest, GoLoadsTheTidiedLocationAndAnEmptyOneBeeps) {
    platform::ScopedRecordingPresenter presenter;
    RecordingWebViewController controller;
    controller.setURLString(QStringLiteral("python"));
    controller.goToLocation();
    EXPECT_EQ(controller.loaded, QStringList({QStringLiteral("http://python.com")}));
    EXPECT_EQ(controller.URLString(), QStringLiteral("http://python.com"));

    controller.setURLString(QString());
    controller.goToLocation();
    // The count is still 1 from the first call, so the empty address was not passed on. The single
    // beep also shows that the first call made none.
    EXPECT_EQ(controller.loaded.size(), 1);
    EXPECT_EQ(presenter->beeps, 1);
}

TEST_F(WebViewControllerTest, TypingListsAtMostTwentyTwoMatchingRecentAddresses) {
    KVRecentURLController& recent = KVRecentURLController::instance();
    // The list belongs to a shared object, so it is emptied first, whatever earlier tests left in
    // it, and again at the end.
    recent.resetRecentURLs();
    for (int i = 0; i < 30; ++i)
        recent.addRecentURL(QStringLiteral("docs%1.example").arg(i, 2, 10, QLatin1Char('0')));
    recent.addRecentURL(QStringLiteral("other.example"));

    RecordingWebViewController controller;
    ZRComboField* field = controller.locationTextField();
    // No one types here, so the test calls the field's delegate methods itself, in the order of an
    // edit: begin, change, end. Beginning switches the list from all recent addresses to the
    // matching ones.
    controller.controlTextDidBeginEditing(*field);
    EXPECT_TRUE(controller.displayingMatchingRecentURLs());
    field->setStringValue(QStringLiteral("docs"));
    controller.controlTextDidChange(*field);
    // Thirty addresses, docs00 to docs29, match "docs", but the list stops at 22. Rows 0 to 21
    // hold docs00 to docs21, and row 22 is past the end and gives an empty string.
    EXPECT_EQ(controller.numberOfItemsInComboField(*field), 22u);
    EXPECT_EQ(controller.comboFieldObjectAtIndex(*field, 0), QStringLiteral("docs00.example"));
    EXPECT_EQ(controller.comboFieldObjectAtIndex(*field, 21), QStringLiteral("docs21.example"));
    EXPECT_TRUE(controller.comboFieldObjectAtIndex(*field, 22).isEmpty());

    // Leaving the field without Return puts the current address back and lists everything.
    controller.setURLString(QStringLiteral("http://current.example"));
    field->setStringValue(QStringLiteral("doc"));
    controller.controlTextDidEndEditing(*field);
    EXPECT_FALSE(controller.displayingMatchingRecentURLs());
    EXPECT_EQ(field->stringValue(), QStringLiteral("http://current.example"));
    // The limit of 22 applies to the matching list only; the full list has the 30 docs addresses
    // and other.example.
    EXPECT_EQ(controller.numberOfItemsInComboField(*field), 31u);
    recent.resetRecentURLs();
    recent.resetMatchingRecentURLs();
}

TEST_F(WebViewControllerTest, SaysWhereTheLinkUnderTheMouseLeads) {
    RecordingWebViewController controller;
    struct Case {
        const char* url;
        bool newWindow;
        const char* status;
    };
    // The cases share one controller, so each starts with the status text of the one before. The
    // empty address comes last to show that leaving a link clears the text.
    for (const Case& c :
         {Case{"https://docs.example/a.html", false, "Go to “https://docs.example/a.html”"},
          Case{"javascript:void(0)", false, "Run script “javascript:void(0)”"},
          Case{"https://docs.example/b.html", true, "Open “https://docs.example/b.html” in a new tab"},
          Case{"", false, ""}}) {
        controller.mouseDidMoveOverLink(QString::fromUtf8(c.url), c.newWindow);
        EXPECT_EQ(controller.statusText(), QString::fromUtf8(c.status)) << c.url;
    }
}

TEST_F(WebViewControllerTest, LaysOutThePageAboveTheFindBarAndStatusBar) {
    KVUserDefaults& defaults = KVUserDefaults::instance();
    // The setting is shared, so its value is kept here and put back at the end. The checks in this
    // test do not stop it on failure, so the last line is reached.
    const bool wasVisible = defaults.statusBarVisible();
    RecordingWebViewController controller;
    KVWebContainerView* container = controller.containerView();
    container->resize(600, 400);
    const QRectF bounds(0, 0, 600, 400);
    // The row's position is read from the real widget, so the expected values below follow it
    // instead of fixing numbers for the toolbar.
    const QRect row = container->comboField()->geometry();

    defaults.setStatusBarVisible(true);
    container->setFindPanelVisible(true);
    // The bars are stacked up from the bottom edge: the status bar takes 18 of 400 and starts at
    // 382, the find bar takes 26 more and starts at 356, and the page ends where the find bar
    // starts.
    EXPECT_EQ(container->statusBarRectForBounds(bounds), QRectF(0, 382, 600, 18));
    EXPECT_EQ(container->findPanelRectForBounds(bounds), QRectF(0, 356, 600, 26));
    // The field keeps its left edge, top and height and stretches to 12 short of the right edge.
    EXPECT_EQ(container->comboFieldRectForBounds(bounds),
              QRectF(row.x(), row.y(), 600 - (row.x() + 12), row.height()));
    const QRectF page = container->browserViewRectForBounds(bounds);
    EXPECT_EQ(page.bottom(), 356);
    EXPECT_GT(page.top(), row.bottom());

    // Without the status bar and the find bar the page reaches the bottom edge.
    defaults.setStatusBarVisible(false);
    container->setFindPanelVisible(false);
    EXPECT_EQ(container->statusBarRectForBounds(bounds).height(), 0);
    EXPECT_EQ(container->browserViewRectForBounds(bounds).bottom(), 400);
    // The rectangle methods only calculate; this call applies the result to the widgets, which the
    // next check reads.
    container->layoutSubviews();
    // QRect::bottom() is the last row inside the rectangle, one less than top plus height, hence
    // the + 1. The QRectF values above need no such correction.
    EXPECT_EQ(controller.webView()->geometry().bottom() + 1, 400);
    defaults.setStatusBarVisible(wasVisible);
}

} // namespace

#include "toolkit/utils/KVUtilities.h"

#include <QMimeData>
#include <QToolButton>

namespace {

TEST_F(WebViewControllerTest, DraggingTheLocationCarriesItWithATitle) {
    RecordingWebViewController controller;
    controller.setURLString(QStringLiteral("https://docs.example/lib/index.html"));
    QMimeData data;
    ASSERT_TRUE(controller.comboFieldWriteDataToPasteboard(*controller.locationTextField(), data));
    // No page title yet: the address without its scheme stands in.
    const std::unique_ptr<QMimeData> expected(
        KVNewURLWithTitleMimeData(QStringLiteral("https://docs.example/lib/index.html"),
                                  QStringLiteral("docs.example/lib/index.html"), false));
    EXPECT_EQ(data.formats(), expected->formats());
    for (const QString& format : expected->formats())
        EXPECT_EQ(data.data(format), expected->data(format)) << format.toStdString();
}

TEST_F(WebViewControllerTest, TheReloadButtonStopsWhileBusyAndNeedsAnAddressOtherwise) {
    RecordingWebViewController controller;
    QToolButton* button = controller.reloadStopButton();
    // The button is usable when there is something to stop or something to reload. A new
    // controller is neither busy nor has an address.
    EXPECT_FALSE(button->isEnabled());
    controller.setBusy(true);
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(button->toolTip(), QStringLiteral("Stop"));
    controller.setBusy(false);
    EXPECT_FALSE(button->isEnabled());
    controller.setURLString(QStringLiteral("file:///docs/index.html"));
    // The state is checked after busy has gone on and off again, so the test does not depend on
    // the address alone refreshing the button.
    controller.setBusy(true);
    controller.setBusy(false);
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(button->toolTip(), QStringLiteral("Reload"));
}

} // namespace

namespace {

TEST_F(WebViewControllerTest, UseSelectionForFindSearchesTheSelectedText) {
    const QString url =
        writePage(QStringLiteral("sel.html"),
                  QStringLiteral("<html><head><title>Sel</title></head>"
                                 "<body><p><span id=\"w\">beta</span> alpha beta gamma</p></body></html>"));
    auto controller = openOn(url);
    QTRY_VERIFY_WITH_TIMEOUT(!controller->busy() && controller->title() == QStringLiteral("Sel"), kWait);
    QWebEnginePage* page = controller->webView()->page();
    // The script selects the first "beta" as a user would. It runs in the page asynchronously, so
    // the selection has to show up in selectedText() before the find command reads it.
    page->runJavaScript(
        QStringLiteral("var r=document.createRange();r.selectNodeContents(document.getElementById('w'));"
                       "getSelection().removeAllRanges();getSelection().addRange(r);"));
    QTRY_VERIFY_WITH_TIMEOUT(page->selectedText() == QStringLiteral("beta"), kWait);

    int matches = -1;
    QObject::connect(controller.get(), &KVWebViewController::findFinished,
                     [&](const QString& term, int count, int) {
                         if (term == QStringLiteral("beta"))
                             matches = count;
                     });
    // This one command takes the selection as the term, opens the bar and starts the search; no
    // separate find() is needed.
    controller->performFindPanelAction(KVWebViewController::SetFindString);
    EXPECT_TRUE(controller->isFindPanelVisible());
    EXPECT_EQ(controller->findPanelTerm(), QStringLiteral("beta"));
    EXPECT_EQ(controller->findPanelSearchField()->text(), QStringLiteral("beta"));
    QTRY_VERIFY_WITH_TIMEOUT(matches >= 0, kWait);
    // The selected "beta" is counted along with the other one in the paragraph.
    EXPECT_EQ(matches, 2);

    // Escape in the location field puts the page's address back.
    controller->setURLString(QStringLiteral("typed"));
    // The typed text is dropped in favour of the address of the page that is loaded.
    controller->comboFieldDidEscape(*controller->locationTextField());
    EXPECT_EQ(controller->URLString(), url);
}

TEST_F(WebViewControllerTest, AnAddressThatCannotBeReachedStaysNamedLoadFailed) {
    // There is no network here: the host is never found, and the engine shows its own error
    // page, whose title may arrive after the failure.
    auto controller = openOn(QStringLiteral("http://docs.example.invalid/3/"), QStringLiteral("print"));
    QTRY_VERIFY_WITH_TIMEOUT(!controller->busy() && controller->title() == QStringLiteral("Load Failed"),
                             kWait);
    // The term is dropped when the load fails, so no search is made in the error page and the bar
    // stays closed.
    EXPECT_TRUE(controller->initialFindPanelTerm().isEmpty());
    EXPECT_FALSE(controller->isFindPanelVisible());
    QWebEnginePage* page = controller->webView()->page();
    // Sends a late title by hand, so this case is tested whatever the timing of the engine's own
    // error page.
    Q_EMIT page->titleChanged(QStringLiteral("docs.example.invalid"));
    bool answered = false;
    // Waiting for a script's answer gives the engine a full round trip, in which a real late title
    // can arrive too. The title is checked only after that.
    page->runJavaScript(QStringLiteral("document.title"), [&](const QVariant&) { answered = true; });
    QTRY_VERIFY_WITH_TIMEOUT(answered, kWait);
    QCoreApplication::processEvents();
    EXPECT_EQ(controller->title(), QStringLiteral("Load Failed"));
    // The failed address is still there, so it can be tried again.
    EXPECT_TRUE(controller->reloadStopButton()->isEnabled());
}

TEST_F(WebViewControllerTest, BackAndForwardButtonsStepThroughThePageHistory) {
    const QString one =
        writePage(QStringLiteral("one.html"),
                  QStringLiteral("<html><head><title>one</title></head><body>1</body></html>"));
    const QString two =
        writePage(QStringLiteral("two.html"),
                  QStringLiteral("<html><head><title>two</title></head><body>2</body></html>"));
    auto controller = openOn(one);
    KVBackForwardPopUpButton* back = controller->backButton();
    KVBackForwardPopUpButton* forward = controller->forwardButton();
    ASSERT_NE(back, nullptr);
    ASSERT_NE(forward, nullptr);
    EXPECT_TRUE(back->goesBack());
    EXPECT_FALSE(forward->goesBack());
    QTRY_VERIFY_WITH_TIMEOUT(!controller->busy() && controller->title() == QStringLiteral("one"), kWait);
    // With one page in the history there is nowhere to go in either direction.
    EXPECT_FALSE(back->isEnabled());
    EXPECT_FALSE(forward->isEnabled());

    controller->loadURLString(two);
    QTRY_VERIFY_WITH_TIMEOUT(!controller->busy() && controller->title() == QStringLiteral("two"), kWait);
    // The buttons can be updated later than the title, so their state is waited for separately.
    QTRY_VERIFY_WITH_TIMEOUT(back->isEnabled(), kWait);
    EXPECT_FALSE(forward->isEnabled());
    EXPECT_EQ(back->webView(), controller->webView());

    QTest::mouseClick(back, Qt::LeftButton);
    // The address and the title can change at different moments, so the wait asks for both.
    QTRY_VERIFY_WITH_TIMEOUT(controller->URLString() == one && controller->title() == QStringLiteral("one"),
                             kWait);
    // The history still holds both pages and now stands on the first, so only forward is possible.
    QTRY_VERIFY_WITH_TIMEOUT(forward->isEnabled() && !back->isEnabled(), kWait);

    QTest::mouseClick(forward, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(controller->URLString() == two && controller->title() == QStringLiteral("two"),
                             kWait);
    QTRY_VERIFY_WITH_TIMEOUT(back->isEnabled() && !forward->isEnabled(), kWait);
}

// A documentation result opens at its entry: the look-up's search on the results page (done,
// or still out when the link is followed) is not run again on the new page, so nothing there
// is selected and the page stands at the anchor's entry, not at an earlier mention of the term.
TEST_F(WebViewControllerTest, APageOpenedAtAnAnchorShowsItsEntryAndNoSearchFromThePageBefore) {
    const QString results =
        writePage(QStringLiteral("search.html"),
                  QStringLiteral("<html><head><title>Search</title></head><body><p>join</p><p>path.join</p>"
                                 "<p>str.join</p></body></html>"));
    QString filler;
    // The filler goes on both sides of the wanted entry. Above it, it pushes the entry out of view
    // unless the page scrolls; below it, it leaves enough page to scroll the entry up to the top.
    // The arg call at the end fills both %1 places. The first entry mentions "join" earlier, where
    // a repeated search would stop.
    for (int i = 0; i < 120; ++i)
        filler += QStringLiteral("<p>Paragraph %1 of the text around the entries.</p>").arg(i);
    const QString entries = writePage(
        QStringLiteral("path.html"),
        QStringLiteral("<html><head><title>os.path</title></head><body>"
                       "<dl><dt id=\"os.path.abspath\">os.path.abspath(path)</dt>"
                       "<dd>Equivalent to normpath(join(os.getcwd(), path)).</dd></dl>%1"
                       "<dl><dt id=\"os.path.join\">os.path.join(path, *paths)</dt><dd>Joins.</dd></dl>%1"
                       "</body></html>")
            .arg(filler));
    for (const bool stillSearching : {false, true}) {
        SCOPED_TRACE(stillSearching ? "followed while the page still searches" : "followed after the search");
        auto controller = openOn(results, QStringLiteral("join"));
        // The look-up's own search has to be over first, so that both rounds start from the same
        // state.
        QTRY_VERIFY_WITH_TIMEOUT(
            !controller->busy() && controller->isFindPanelVisible() && !controller->isFinding(), kWait);
        if (stillSearching) {
            // Two steps in a row with no wait between them leave a search unanswered when the link
            // is followed; the assertion makes sure of it.
            controller->performFindPanelAction(KVWebViewController::FindNext);
            controller->performFindPanelAction(KVWebViewController::FindNext);
            ASSERT_TRUE(controller->isFinding());
        }
        controller->loadURLString(entries + QStringLiteral("#os.path.join"));
        QTRY_VERIFY_WITH_TIMEOUT(!controller->busy() && controller->title() == QStringLiteral("os.path"),
                                 kWait);
        // A search asked for now is answered on the new page.
        QTRY_VERIFY_WITH_TIMEOUT(!controller->isFinding(), kWait);

        QWebEnginePage* page = controller->webView()->page();
        // Runs a script and waits for its value, so the checks below can read like ordinary calls.
        // The optional tells an answer with no value from no answer yet.
        const auto ask = [&](const QString& script) {
            std::optional<QVariant> answer;
            page->runJavaScript(script, [&](const QVariant& value) { answer = value; });
            EXPECT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, kWait));
            return answer.value_or(QVariant());
        };

        EXPECT_EQ(ask(QStringLiteral("window.getSelection().toString()")).toString(), QString());
        const double top =
            ask(QStringLiteral("document.getElementById('os.path.join').getBoundingClientRect().top"))
                .toDouble();
        // The value is the distance from the top of the visible area, so about 0 means the entry
        // was scrolled to the top. The range leaves a little room; without scrolling, 120
        // paragraphs would stand above the entry.
        EXPECT_GE(top, -1.0);
        EXPECT_LE(top, 40.0);
        // The bar and its term are carried over to the new page; only the search is not repeated.
        EXPECT_TRUE(controller->isFindPanelVisible());
        EXPECT_EQ(controller->findPanelSearchField()->text(), QStringLiteral("join"));
    }
}

} // namespace
