// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "CommandsWindowFixture.h"

#include "debug/views/KVReplViewController.h"
#include "editor/completion/LXCompletionTextView.h"
#include "platform/SettingsStore.h"
#include "tests/harness/InstalledExtensionModule.h"
#include "workspace/completion/KVCompletionProvider.h"
#include "workspace/web/KVWebViewController.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <csignal>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>

using korvane::testing::CommandsWindowFixture;

namespace {

// A completion runner's delegate for a runner of the test's own.
class NamingCompletionDelegate : public KVIgnoringCodeRunnerDelegate {
public:
    QString nameForCodeRunner(KVCodeRunner*) override { return QStringLiteral("COMPLETION"); }
};

class WindowCompletion : public CommandsWindowFixture {
protected:
    void SetUp() override {
        CommandsWindowFixture::SetUp();
        m_fuzzyBefore = platform::SettingsStore::instance().boolValue(FuzzyKey);
        platform::SettingsStore::instance().setValue(QStringLiteral("LXAutocompletionDelay"), 0.0);
    }
    void TearDown() override {
        setFuzzy(m_fuzzyBefore);
        CommandsWindowFixture::TearDown();
    }

    static inline const QString FuzzyKey = QStringLiteral("LXAutocompletionFuzzyMatch");
    static void setFuzzy(bool on) { platform::SettingsStore::instance().setValue(FuzzyKey, on); }

    // Puts the text in the selected editor with the caret at its end.
    void type(const QString& text) {
        ASSERT_NE(editor(), nullptr);
        editor()->setSourceString(text, platform::UTF8StringEncoding, true);
        textView()->setSelectedRange({std::uint64_t(text.size()), 0});
    }

    KVCompletionProvider& provider() const { return m_window->completionProvider(); }

    // main.py holding "import os" with the caret after it, the window active (its deactivation
    // closes the list) and the editor focused, as a user is before typing; null if not so.
    LXCompletionTextView* focusedEditorAfterImportingOs() {
        openProject();
        addTab(QStringLiteral("main.py"));
        type(QStringLiteral("import os\n"));
        auto* view = qobject_cast<LXCompletionTextView*>(textView());
        if (!view)
            return nullptr;
        view->window()->activateWindow();
        if (!QTest::qWaitForWindowActive(view->window()))
            return nullptr;
        view->setFocus();
        return view;
    }

    // The provider's answer for the prefix at the caret, once the interpreter's part is in.
    LXCompletionAnswer answerFor(const QString& prefix) {
        LXCompletionAnswer answer = provider().textViewAnswerForPrefix(textView(), prefix);
        if (answer == LXCompletionAnswer::Later) {
            QSignalSpy arrived(&provider(), &KVCompletionProvider::interpreterCandidatesArrived);
            EXPECT_TRUE(arrived.wait(kWait));
            answer = provider().textViewAnswerForPrefix(textView(), prefix);
        }
        return answer;
    }

    // Jedi's candidates at the range, once they are in.
    std::optional<QList<LXTrigger>> jediCandidates(const QString& prefix, platform::Range range) {
        KVCompletionProvider::InterpreterCandidates candidates =
            provider().textViewJediFilteredDataForPrefixGivenRange(textView(), prefix, range);
        if (candidates.pending) {
            QSignalSpy arrived(&provider(), &KVCompletionProvider::interpreterCandidatesArrived);
            EXPECT_TRUE(arrived.wait(kWait));
            candidates = provider().textViewJediFilteredDataForPrefixGivenRange(textView(), prefix, range);
        }
        EXPECT_FALSE(candidates.pending);
        return candidates.triggers;
    }

    QStringList listRows() const {
        QStringList rows;
        auto* view = qobject_cast<LXCompletionTextView*>(textView());
        for (int i = 0; view && i < view->listView()->count(); ++i)
            rows << view->listView()->item(i)->text();
        return rows;
    }
    bool listShown() const {
        auto* view = qobject_cast<LXCompletionTextView*>(textView());
        return view && view->isListShown();
    }

    static QStringList specifiersOf(const QList<LXTrigger>& triggers) {
        QStringList specifiers;
        for (const LXTrigger& trigger : triggers)
            specifiers << trigger.specifier();
        return specifiers;
    }

    bool m_fuzzyBefore = false;
};

} // namespace

TEST(WindowSnippets, TableHoldsTheThirtySixPythonSnippetsInOrder) {
    const QStringList specifiers = {
        "dir",     "def",  "function", "def",  "method",  "init", "del",      "cmp",      "getattr",
        "setattr", "hash", "repr",     "str",  "unicode", "file", "builtins", "package",  "class",
        "bases",   "dict", "name",     "main", "debug",   "main", "class",    "range",    "forin",
        "forin",   "if",   "elif",     "else", "while",   "from", "import",   "importas", "print"};
    const QList<LXTrigger>& table = KVCompletionProvider::pythonTriggers();
    ASSERT_EQ(table.size(), 36);
    EXPECT_EQ(&KVCompletionProvider::allTriggers(), &table);
    EXPECT_EQ(&KVCompletionProvider::currentTriggers(false), &table);
    for (qsizetype i = 0; i < table.size(); ++i) {
        EXPECT_EQ(table.at(i).specifier(), specifiers.at(i)) << i;
        EXPECT_TRUE(table.at(i).wantsExactMatch()) << i;
    }
    // Templates lose their "${" "}" marks; each placeholder becomes a range, and the caret's
    // last stop one more.
    struct Case {
        qsizetype index;
        const char* string;
        qsizetype ranges;
    };
    const Case cases[] = {{0, "dir()", 1},
                          {1, "def function(arg):", 3},
                          {23, "if __name__ == '__main__':", 1},
                          {35, "print(value)", 2}};
    for (const Case& c : cases) {
        EXPECT_EQ(table.at(c.index).string(), QString::fromUtf8(c.string)) << c.index;
        EXPECT_EQ(table.at(c.index).ranges().size(), c.ranges) << c.index;
    }
}

TEST(WindowSnippets, ScoreOfAPrivateNameIsLowered) {
    LXTrigger plain = LXTrigger::triggerWithStringRanges(QStringLiteral("name"), {});
    LXTrigger dunder = LXTrigger::triggerWithStringRanges(QStringLiteral("__name__"), {});
    KVCompletionProvider::setScoreOnTrigger(0.8, plain);
    KVCompletionProvider::setScoreOnTrigger(0.8, dunder);
    EXPECT_DOUBLE_EQ(plain.score(), 0.8);
    EXPECT_DOUBLE_EQ(dunder.score(), 0.79);
}

TEST_F(WindowCompletion, SnippetsForAPrefixWithFuzzyMatchingOnAndOff) {
    openProject();
    addTab(QStringLiteral("main.py"));
    KVCompletionProvider& window = provider();
    setFuzzy(true);
    EXPECT_FALSE(window.customFilteredDataForPrefixIncludeDomainSpecific(QString(), true).has_value());
    // Exact-match snippets need two characters.
    EXPECT_TRUE(
        window.customFilteredDataForPrefixIncludeDomainSpecific(QStringLiteral("d"), true)->isEmpty());

    auto fuzzy = window.customFilteredDataForPrefixIncludeDomainSpecific(QStringLiteral("de"), true);
    ASSERT_TRUE(fuzzy.has_value());
    EXPECT_EQ(specifiersOf(*fuzzy), (QStringList{"def", "def", "del", "debug"}));
    const std::vector<double> scores = {1.0, 1.0, 1.0, 0.99};
    for (qsizetype i = 0; i < fuzzy->size(); ++i)
        EXPECT_DOUBLE_EQ(fuzzy->at(i).score(), scores.at(std::size_t(i))) << i;

    // Ranked: the private name comes last, and the inline completion is the first candidate.
    type(QStringLiteral("de"));
    ASSERT_EQ(answerFor(QStringLiteral("de")), LXCompletionAnswer::Candidates);
    QList<LXTrigger> snippets;
    std::copy_if(window.filteredData().begin(), window.filteredData().end(), std::back_inserter(snippets),
                 [](const LXTrigger& t) { return t.wantsExactMatch(); });
    EXPECT_EQ(specifiersOf(snippets), (QStringList{"def", "def", "del", "debug"}));
    EXPECT_EQ(window.inlineCompletion(), window.filteredData().first().string());

    // Off: the same four, scores left as they were; the inline completion is the first whose
    // specifier begins with the prefix.
    setFuzzy(false);
    auto plain = window.customFilteredDataForPrefixIncludeDomainSpecific(QStringLiteral("de"), true);
    ASSERT_TRUE(plain.has_value());
    EXPECT_EQ(specifiersOf(*plain), (QStringList{"def", "def", "del", "debug"}));
    EXPECT_DOUBLE_EQ(plain->last().score(), 0.99);
    ASSERT_EQ(answerFor(QStringLiteral("de")), LXCompletionAnswer::Candidates);
    const auto completed = window.inlineCompletion();
    ASSERT_TRUE(completed.has_value());
    const auto first =
        std::find_if(window.filteredData().begin(), window.filteredData().end(),
                     [](const LXTrigger& t) { return t.specifier().startsWith(QStringLiteral("de")); });
    ASSERT_NE(first, window.filteredData().end());
    EXPECT_EQ(*completed, first->string());
    // A single letter offers snippets without fuzzy matching.
    EXPECT_FALSE(
        window.customFilteredDataForPrefixIncludeDomainSpecific(QStringLiteral("d"), true)->isEmpty());
}

TEST_F(WindowCompletion, APrefixLongerThanASpecifierNeverMatchesIt) {
    openProject();
    for (const bool fuzzy : {true, false}) {
        setFuzzy(fuzzy);
        const auto matches =
            provider().customFilteredDataForPrefixIncludeDomainSpecific(QStringLiteral("importx"), true);
        ASSERT_TRUE(matches.has_value());
        EXPECT_FALSE(specifiersOf(*matches).contains(QStringLiteral("import"))) << fuzzy;
        const auto longer =
            provider().customFilteredDataForPrefixIncludeDomainSpecific(QStringLiteral("import"), true);
        EXPECT_TRUE(specifiersOf(*longer).contains(QStringLiteral("importas"))) << fuzzy;
    }
}

TEST_F(WindowCompletion, ObjectPastTheEndIsNone) {
    openProject();
    addTab(QStringLiteral("main.py"));
    setFuzzy(true);
    type(QStringLiteral("wh"));
    answerFor(QStringLiteral("wh"));
    const std::uint64_t count = textView()->listDataSource()->numberOfItemsInTextView(textView());
    ASSERT_GT(count, 0u);
    EXPECT_TRUE(textView()->listDataSource()->textViewObjectAtIndex(textView(), count - 1).has_value());
    EXPECT_FALSE(textView()->listDataSource()->textViewObjectAtIndex(textView(), count).has_value());
    EXPECT_FALSE(
        textView()->listDataSource()->textViewObjectAtIndex(textView(), std::uint64_t(-1)).has_value());
}

TEST_F(WindowCompletion, JediCompletesNamesOfTheFileAndTurnsCallsIntoTemplates) {
    openProject();
    addTab(QStringLiteral("main.py"));
    setFuzzy(true);
    const QString text =
        QStringLiteral("import os\n\ndef greet_user(name):\n    return name\n\nvalue = 1\ngreet_u");
    type(text);
    const platform::Range caret{std::uint64_t(text.size()), 0};

    const auto calls = jediCandidates(QStringLiteral("greet_u"), caret);
    ASSERT_TRUE(calls.has_value());
    ASSERT_FALSE(calls->isEmpty());
    const LXTrigger& greet = calls->first();
    EXPECT_EQ(greet.string(), QStringLiteral("greet_user(name)"));
    EXPECT_EQ(greet.specifier(), QStringLiteral("greet_user("));
    EXPECT_FALSE(greet.wantsExactMatch());
    EXPECT_FALSE(greet.ranges().isEmpty());
    EXPECT_GE(greet.score(), 0.5);

    const QString attribute = QStringLiteral("import os\nos.pat");
    type(attribute);
    const auto names = jediCandidates(QStringLiteral("pat"), {std::uint64_t(attribute.size()), 0});
    ASSERT_TRUE(names.has_value());
    const auto path = std::find_if(names->begin(), names->end(),
                                   [](const LXTrigger& t) { return t.string() == QStringLiteral("path"); });
    ASSERT_NE(path, names->end());
    EXPECT_EQ(path->specifier(), QStringLiteral("path"));
    EXPECT_TRUE(path->ranges().isEmpty());

    // The interpreter's candidates come first among equals, and make the inline completion.
    type(text);
    ASSERT_EQ(answerFor(QStringLiteral("greet_u")), LXCompletionAnswer::Candidates);
    EXPECT_EQ(provider().inlineCompletion(), QStringLiteral("greet_user(name)"));
    // Nothing to ask without a prefix.
    const auto none = provider().textViewJediFilteredDataForPrefixGivenRange(textView(), QString(), caret);
    EXPECT_FALSE(none.pending);
    EXPECT_FALSE(none.triggers.has_value());
}

TEST_F(WindowCompletion, DefinitionOfABuiltInBeepsAndOfAProjectNameOpensIt) {
    writeSource(QStringLiteral("helpers.py"), "# helpers\n\ndef shout(text):\n    return text.upper()\n");
    openProject();
    addTab(QStringLiteral("main.py"));
    const QString text = QStringLiteral("from helpers import shout\nprint(len('a'))\nshout('x')\n");
    type(text);
    const int beeps = m_presenter->beeps;
    QSignalSpy ended(&provider(), &KVCompletionProvider::definitionLookUpEnded);
    const qsizetype len = text.indexOf(QStringLiteral("len"));
    textView()->listDelegate()->textViewWantsHeaderSourceForStringInRange(textView(), QStringLiteral("len"),
                                                                          {std::uint64_t(len), 3});
    ASSERT_TRUE(ended.wait(kWait));
    EXPECT_EQ(m_presenter->beeps, beeps + 1);
    EXPECT_EQ(selectedPath(), sourcePath(QStringLiteral("main.py")));
    EXPECT_EQ(textView()->string(), text);

    const qsizetype shout = text.lastIndexOf(QStringLiteral("shout"));
    textView()->listDelegate()->textViewWantsHeaderSourceForStringInRange(textView(), QStringLiteral("shout"),
                                                                          {std::uint64_t(shout), 5});
    ASSERT_TRUE(ended.wait(kWait));
    EXPECT_EQ(m_presenter->beeps, beeps + 1);
    EXPECT_EQ(selectedPath(), sourcePath(QStringLiteral("helpers.py")));
    EXPECT_EQ(textView()->lineNumberForGlyphAtIndex(textView()->selectedRange().location), 3u);
}

TEST_F(WindowCompletion, ADefinitionOutOfViewShowsWithLinesAboveItAndOneInViewKeepsTheView) {
    // helpers.py: `target` defined on line 301 of 600, used on line 305.
    QByteArray helpers;
    for (int line = 1; line <= 600; ++line) {
        if (line == 301)
            helpers += "def target():\n";
        else if (line == 302)
            helpers += "    return 1\n";
        else if (line == 305)
            helpers += "again = target()\n";
        else
            helpers += "value_" + QByteArray::number(line) + " = " + QByteArray::number(line) + "\n";
    }
    writeSource(QStringLiteral("helpers.py"), helpers);
    openProject();
    addTab(QStringLiteral("main.py"));
    const QString text = QStringLiteral("from helpers import target\ntarget()\n");
    type(text);
    QSignalSpy ended(&provider(), &KVCompletionProvider::definitionLookUpEnded);
    const auto lookUp = [this](qsizetype at) {
        textView()->listDelegate()->textViewWantsHeaderSourceForStringInRange(
            textView(), QStringLiteral("target"), {std::uint64_t(at), 6});
    };
    lookUp(text.lastIndexOf(QStringLiteral("target")));
    ASSERT_TRUE(ended.wait(kWait));
    ASSERT_EQ(selectedPath(), sourcePath(QStringLiteral("helpers.py")));
    LXTextView* view = textView();
    QTRY_COMPARE_WITH_TIMEOUT(view->textCursor().blockNumber(), 300, kWait);
    const int spacing = view->fontMetrics().lineSpacing();
    const int rows = view->viewport()->height() / spacing;
    ASSERT_GT(rows, 6) << "the view shows lines";
    // The definition's line a third of the way down the view, its body in view below it.
    EXPECT_EQ(view->cursorRect().top() / spacing, rows / 3);
    const platform::Range body = view->rangeOfLine(302);
    EXPECT_TRUE(view->isRangeInView(body));

    // From the use four lines further down the definition is in view: nothing scrolls.
    const QString shown = view->string();
    const qsizetype use = shown.indexOf(QStringLiteral("again = target")) + 8;
    view->setSelectedRange({std::uint64_t(use), 0});
    const int top = view->verticalScrollBar()->value();
    lookUp(use);
    ASSERT_TRUE(ended.wait(kWait));
    QTRY_COMPARE_WITH_TIMEOUT(view->textCursor().blockNumber(), 300, kWait);
    EXPECT_EQ(view->verticalScrollBar()->value(), top);
}

TEST_F(WindowCompletion, DocumentationOpensTheSearchPageWithTheWordEncoded) {
    openProject();
    addTab(QStringLiteral("main.py"));
    type(QStringLiteral("a&b"));
    LXTextView* source = textView();
    source->listDelegate()->textViewWantsDocumentationForStringInRange(source, QStringLiteral("a&b#c"),
                                                                       {0, 3});
    const WTTabModel* tab = m_window->selectedTabModel();
    ASSERT_EQ(tab->type(), KVTabModelTypeWebLocation);
    auto* web = qobject_cast<KVWebViewController*>(tab->representedObject());
    ASSERT_NE(web, nullptr);
    EXPECT_EQ(web->initialFindPanelTerm(), QStringLiteral("a&b#c"));
    // The search page lies beside the home's front page.
    QString folder = KVUserDefaults::instance().documentationHomeURLString();
    if (folder.endsWith(QStringLiteral("/index.html")))
        folder.chop(int(qstrlen("/index.html")));
    EXPECT_EQ(tab->URLString(),
              folder + QStringLiteral("/search.html?q=a%26b%23c&check_keywords=yes&area=default"));

    // Only the selected source tab's text view asks.
    const std::uint64_t tabs = m_window->numberOfTabs();
    source->listDelegate()->textViewWantsDocumentationForStringInRange(source, QStringLiteral("len"), {0, 3});
    EXPECT_EQ(m_window->numberOfTabs(), tabs);
}

namespace {

// The processes this one started that still run (a killed child that nobody waited for is a
// zombie: it runs no more).
QStringList runningChildren() {
    QStringList running;
    for (const QString& task :
         QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile children(QStringLiteral("/proc/self/task/%1/children").arg(task));
        if (!children.open(QIODevice::ReadOnly))
            continue;
        for (const QString& pid : QString::fromLatin1(children.readAll()).split(u' ', Qt::SkipEmptyParts)) {
            QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
            if (!stat.open(QIODevice::ReadOnly))
                continue;
            const QByteArray text = stat.readAll();
            if (text.mid(text.lastIndexOf(')') + 2, 1) != "Z")
                running << pid;
        }
    }
    return running;
}

} // namespace

TEST_F(WindowCompletion, TheWindowOnScreenLoadsJediAndTheFirstKeyItsPreloadAllInThisProcess) {
    const QStringList before = runningChildren();
    const auto startedSince = [&before] {
        QStringList started;
        for (const QString& child : runningChildren())
            if (!before.contains(child))
                started << child;
        return started;
    };
    openProject();
    addTab(QStringLiteral("main.py"));
    // Once the window is on screen, the interpreter starts and imports jedi and the completion
    // module on its own thread; what the first question needs waits for the first key.
    QTRY_VERIFY_WITH_TIMEOUT(
        provider().interpreter() && provider().interpreter()->hasImportedCompletionModules(), kWait);
    KVPythonInterpreterRunner* const interpreter = provider().interpreter();
    EXPECT_FALSE(interpreter->isReady());

    // The first key press in a source editor hands the preload to the same interpreter, which
    // loads it in this process: no process is started, for it or for the first question.
    textView()->setSelectedRange({0, 0});
    QTest::keyClick(textView(), Qt::Key_Right); // any key, even one that only moves
    EXPECT_EQ(provider().interpreter(), interpreter);
    EXPECT_TRUE(interpreter->isReady());
    interpreter->thread()->performSync([] {}); // the preload's piece is over
    EXPECT_TRUE(interpreter->hasPreloaded());
    type(QStringLiteral("import os\nos.path.is"));
    ASSERT_EQ(answerFor(QStringLiteral("is")), LXCompletionAnswer::Candidates);
    EXPECT_EQ(startedSince(), QStringList());
}

TEST_F(WindowCompletion, AWindowClosedWhileJediWaitsForItsHelperLetsTheApplicationEndAtOnce) {
    const korvane::testing::InstalledExtensionModule installed = korvane::testing::installedExtensionModule();
    if (installed.module.isEmpty())
        GTEST_SKIP() << "no installed package with a compiled module, so jedi starts no helper";
    setFuzzy(true);
    const QStringList before = runningChildren();
    openProject();
    addTab(QStringLiteral("main.py"));
    // A compiled module of an installed package is inspected by jedi's helper process, which
    // is then running.
    const QString prefix = installed.name.left(2);
    type(QStringLiteral("import %1\n%1.%2").arg(installed.module, prefix));
    ASSERT_EQ(answerFor(prefix), LXCompletionAnswer::Candidates);
    const QStringList stopped = runningChildren();
    ASSERT_NE(stopped, before);
    // The helper stops answering (as one stuck or swapped out would), and the next question,
    // about the same module in another text, waits for it on the interpreter's thread.
    for (const QString& child : stopped)
        ::kill(child.toInt(), SIGSTOP);
    type(QStringLiteral("import %1\n\n%1.%2").arg(installed.module, prefix));
    ASSERT_EQ(provider().textViewAnswerForPrefix(textView(), prefix), LXCompletionAnswer::Later);
    m_document->close();
    m_document.reset();

    // The application's end joins the interpreter's thread, whatever it waits for: this
    // returns, and every process started since ends.
    KVPythonInterpreterRunner::finishRunnersLetGo();
    for (const QString& child : stopped)
        ::kill(child.toInt(), SIGCONT); // those of other tests, left alone
    const auto startedSinceRunOn = [&before] {
        const QStringList running = runningChildren();
        return std::any_of(running.cbegin(), running.cend(),
                           [&before](const QString& child) { return !before.contains(child); });
    };
    QTRY_VERIFY_WITH_TIMEOUT(!startedSinceRunOn(), kWait);

    // The interpreter stays for the rest of the process: a new window completes as before.
    openProject();
    addTab(QStringLiteral("main.py"));
    type(QStringLiteral("import math\nmath.fl"));
    ASSERT_EQ(answerFor(QStringLiteral("fl")), LXCompletionAnswer::Candidates);
    const QList<LXTrigger>& shown = provider().filteredData();
    EXPECT_TRUE(std::any_of(shown.cbegin(), shown.cend(), [](const LXTrigger& trigger) {
        return trigger.string().startsWith(QStringLiteral("floor("));
    }));
}

TEST_F(WindowCompletion, AWindowClosedWhileJediLoadsLetsTheApplicationEndAtOnce) {
    const auto completionThreads = [] {
        int count = 0;
        for (const QString& task :
             QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(task));
            if (comm.open(QIODevice::ReadOnly) && comm.readAll().startsWith("COMPLETION"))
                ++count;
        }
        return count;
    };
    const int threadsBefore = completionThreads();
    openProject();
    addTab(QStringLiteral("main.py"));
    // Closed as soon as the interpreter is on its way, while it starts or loads jedi.
    QTRY_VERIFY_WITH_TIMEOUT(provider().interpreter() != nullptr, kWait);
    m_document->close();
    m_document.reset();
    // What the application does as it ends: it interrupts the load, ends the thread and
    // returns; a thread left inside the interpreter would crash the exit.
    KVPythonInterpreterRunner::finishRunnersLetGo();
    EXPECT_EQ(completionThreads(), threadsBefore);

    // The interpreter answers the next window, jedi loaded again where the load was cut off.
    openProject();
    addTab(QStringLiteral("main.py"));
    type(QStringLiteral("import os\nos.path.is"));
    ASSERT_EQ(answerFor(QStringLiteral("is")), LXCompletionAnswer::Candidates);
    const QList<LXTrigger>& shown = provider().filteredData();
    EXPECT_TRUE(std::any_of(shown.cbegin(), shown.cend(), [](const LXTrigger& trigger) {
        return trigger.string().startsWith(QStringLiteral("isabs("));
    }));
}

TEST_F(WindowCompletion, TypingAsksWithoutWaitingAndTheListShowsTheNewestQuestionsAnswer) {
    setFuzzy(true);
    auto* view = focusedEditorAfterImportingOs();
    ASSERT_NE(view, nullptr);

    QTest::keyClicks(view, QStringLiteral("os.path.is"));
    // Each request answers at once; the list opens when jedi's answer is in.
    QTRY_VERIFY_WITH_TIMEOUT(listShown() && listRows().contains(QStringLiteral("isabs(s)")), kWait);

    // Typed on while the list shows: a question per key, each replacing the one before, whose
    // answer is dropped (or which is never asked when its turn comes too late).
    QSignalSpy arrived(&provider(), &KVCompletionProvider::interpreterCandidatesArrived);
    QTest::keyClicks(view, QStringLiteral("di"));
    EXPECT_TRUE(view->isAwaitingCandidates());
    EXPECT_TRUE(listRows().contains(QStringLiteral("isabs(s)"))) << "the list stays as it was meanwhile";
    QTRY_VERIFY_WITH_TIMEOUT(!view->isAwaitingCandidates(), kWait);
    ASSERT_TRUE(listShown());
    EXPECT_TRUE(listRows().contains(QStringLiteral("isdir(s)")));
    for (const QString& row : listRows())
        EXPECT_TRUE(row.startsWith(QStringLiteral("isdi"))) << qPrintable(row);
    EXPECT_EQ(arrived.count(), 1) << "only the newest question's answer is taken";
    EXPECT_EQ(textView()->string(), QStringLiteral("import os\nos.path.isdi"));

    // Accepting takes the newest answer's first row.
    QTRY_VERIFY_WITH_TIMEOUT(view->canAcceptCompletion(), kWait);
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_EQ(textView()->string(), QStringLiteral("import os\nos.path.isdir(s)"));
}

TEST_F(WindowCompletion, AFileShownAgainInTheTabOpensNoListOnlyTypingDoes) {
    writeSource("main.py", "import time\n");
    writeSource("other.py", "x = 1\n");
    openProject();
    addTab(QStringLiteral("main.py"));
    textView()->setSelectedRange({11, 0}); // the caret after "time"
    auto* view = qobject_cast<LXCompletionTextView*>(textView());
    ASSERT_NE(view, nullptr);
    view->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view->window()));

    // Another file in the tab, then back: the caret comes back after "time".
    m_window->navigatorAdapter().filesystemViewControllerDidActivateItemAtPath(nullptr,
                                                                               sourcePath("other.py"));
    m_window->navigatorAdapter().filesystemViewControllerDidActivateItemAtPath(nullptr,
                                                                               sourcePath("main.py"));
    view = qobject_cast<LXCompletionTextView*>(textView());
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->string(), QStringLiteral("import time\n"));
    view->setFocus();
    // A pause that asked would ask now, and its answer would open the list.
    QTRY_VERIFY_WITH_TIMEOUT(!view->autocompletionTimer().isActive(), kWait);
    if (view->isAwaitingCandidates()) {
        QSignalSpy arrived(&provider(), &KVCompletionProvider::interpreterCandidatesArrived);
        EXPECT_TRUE(arrived.wait(kWait));
    }
    QCoreApplication::processEvents();
    EXPECT_FALSE(listShown()) << "the list opened without a key typed";

    // Typing opens it.
    view->setSelectedRange({12, 0});
    QTest::keyClicks(view, QStringLiteral("time.sle"));
    QTRY_VERIFY_WITH_TIMEOUT(listShown() && !listRows().filter(QRegularExpression("^sleep")).isEmpty(),
                             kWait);
}

TEST_F(WindowCompletion, ClosingTheWindowDoesNotWaitForAQuestionJediIsStillAnswering) {
    openProject();
    addTab(QStringLiteral("main.py"));
    type(QStringLiteral("import os\nos.pa"));
    KVPythonInterpreterRunner* interpreter = provider().runner();
    ASSERT_NE(interpreter, nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(interpreter->isReady(), kWait);
    // A slow answer: the interpreter's thread is busy until the test lets it go (or a minute).
    std::promise<void> letGo;
    std::shared_future<void> released = letGo.get_future().share();
    auto slowStarted = std::make_shared<std::atomic<bool>>(false);
    auto slowEnded = std::make_shared<std::atomic<bool>>(false);
    interpreter->thread()->performAsync([released, slowStarted, slowEnded](std::optional<platform::Error>&) {
        slowStarted->store(true);
        released.wait_for(std::chrono::seconds(60));
        slowEnded->store(true);
        return QVariant();
    });
    QTRY_VERIFY_WITH_TIMEOUT(slowStarted->load(), kWait);
    // A question behind it, whose answer nobody will take.
    type(QStringLiteral("import os\nos.sep"));
    provider().textViewAnswerForPrefix(textView(), QStringLiteral("sep"));

    m_document->close();
    m_document.reset();
    EXPECT_FALSE(slowEnded->load()) << "the close waited for the interpreter's answer";
    letGo.set_value();
    // The interpreter serves the next window as before.
    NamingCompletionDelegate delegate;
    KVPythonInterpreterRunner next(&delegate, {QStringLiteral("(Pdb)")}, QStringLiteral("COMPLETION"));
    const QString source = QStringLiteral("import os\nos.pa");
    const QVariant answer = next.completionsForLineColPathLineStartIndexInsertionIndexSelectionIndex(
        source, 2, 5, QString(), 10, 13, quint64(source.size()));
    EXPECT_TRUE(answer.toList().contains(QStringLiteral("path")));
    QTRY_VERIFY_WITH_TIMEOUT(slowEnded->load(), kWait);
}

TEST_F(WindowCompletion, ADefinitionAnswerForAnEditorNoLongerSelectedIsDropped) {
    writeSource(QStringLiteral("helpers.py"), "def shout(text):\n    return text.upper()\n");
    writeSource(QStringLiteral("other.py"), "x = 1\n");
    openProject();
    addTab(QStringLiteral("main.py"));
    const QString text = QStringLiteral("from helpers import shout\nshout('x')\n");
    type(text);
    QSignalSpy ended(&provider(), &KVCompletionProvider::definitionLookUpEnded);
    const qsizetype shout = text.lastIndexOf(QStringLiteral("shout"));
    textView()->listDelegate()->textViewWantsHeaderSourceForStringInRange(textView(), QStringLiteral("shout"),
                                                                          {std::uint64_t(shout), 5});
    addTab(QStringLiteral("other.py")); // before the answer can come: it comes on the main queue
    ASSERT_TRUE(ended.wait(kWait));
    EXPECT_EQ(selectedPath(), sourcePath(QStringLiteral("other.py")));
}

// "os.pa" lists the names that begin with "pa" first ("path" among them), then the others,
// public names before private ones: the "__package__" snippet, whose specifier "package"
// matches exactly, comes after them.
TEST_F(WindowCompletion, NamesThatBeginWithTheTypedTextComeFirstAndPublicBeforePrivate) {
    setFuzzy(true);
    auto* view = focusedEditorAfterImportingOs();
    ASSERT_NE(view, nullptr);

    QTest::keyClicks(view, QStringLiteral("os.pa"));
    QTRY_VERIFY_WITH_TIMEOUT(
        listShown() && !view->isAwaitingCandidates() && listRows().contains(QStringLiteral("path")), kWait);
    const QStringList rows = listRows();
    ASSERT_TRUE(rows.contains(QStringLiteral("__package__"))) << qPrintable(rows.join(u' '));
    EXPECT_LT(rows.indexOf(QStringLiteral("path")), rows.indexOf(QStringLiteral("__package__")));
    const auto group = [](const QString& row) {
        return (row.startsWith(QStringLiteral("pa"))                        ? 0
                : row.startsWith(QStringLiteral("pa"), Qt::CaseInsensitive) ? 1
                                                                            : 2) *
                   2 +
               (row.startsWith(u'_') ? 1 : 0);
    };
    for (qsizetype i = 1; i < rows.size(); ++i)
        EXPECT_LE(group(rows.at(i - 1)), group(rows.at(i)))
            << qPrintable(rows.at(i - 1)) << " before " << qPrintable(rows.at(i));
    EXPECT_TRUE(rows.first().startsWith(QStringLiteral("pa"))) << qPrintable(rows.first());

    // A typed underscore asks for private names: they are no longer put last.
    type(QStringLiteral("import os\nos.__pa"));
    ASSERT_EQ(answerFor(QStringLiteral("__pa")), LXCompletionAnswer::Candidates);
    ASSERT_FALSE(provider().filteredData().isEmpty());
    EXPECT_TRUE(provider().filteredData().first().string().startsWith(QStringLiteral("__pa")));
}

// Look Up in Documentation takes the word at the caret (or the selected one) to the search
// page, as an Alt+click on it does; it beeps where there is no word.
TEST_F(WindowCompletion, LookUpInDocumentationSearchesForTheWordAtTheCaret) {
    openProject();
    addTab(QStringLiteral("main.py"));
    QString folder = KVUserDefaults::instance().documentationHomeURLString();
    if (folder.endsWith(QStringLiteral("/index.html")))
        folder.chop(int(qstrlen("/index.html")));
    const auto searchPage = [&folder](const char* word) {
        return folder +
               QStringLiteral("/search.html?q=%1&check_keywords=yes&area=default").arg(QLatin1String(word));
    };
    const struct {
        platform::Range selection;
        const char* word;
    } cases[] = {
        {{2, 0}, "print"},  // inside
        {{0, 0}, "print"},  // at its start
        {{5, 0}, "print"},  // at its end
        {{6, 3}, "len"},    // selected
        {{12, 0}, nullptr}, // between the brackets: no word
    };
    for (const auto& c : cases) {
        const qsizetype before = qsizetype(m_window->numberOfTabs());
        m_window->selectTabWithPath(sourcePath(QStringLiteral("main.py")));
        ASSERT_NE(textView(), nullptr);
        type(QStringLiteral("print(len(x[]))"));
        textView()->setSelectedRange(c.selection);
        const int beeps = m_presenter->beeps;
        m_window->lookUpInDocumentation(nullptr);
        if (!c.word) {
            EXPECT_EQ(m_presenter->beeps, beeps + 1);
            EXPECT_EQ(qsizetype(m_window->numberOfTabs()), before);
            continue;
        }
        const WTTabModel* tab = m_window->selectedTabModel();
        ASSERT_EQ(tab->type(), KVTabModelTypeWebLocation) << c.word;
        EXPECT_EQ(tab->URLString(), searchPage(c.word));
        auto* web = qobject_cast<KVWebViewController*>(tab->representedObject());
        ASSERT_NE(web, nullptr);
        EXPECT_EQ(web->initialFindPanelTerm(), QString::fromLatin1(c.word));
    }
    // Without a source tab selected (the page it opened is) the command is off.
    m_window->selectTabWithPath(sourcePath(QStringLiteral("main.py")));
    textView()->setSelectedRange({2, 0});
    m_window->lookUpInDocumentation(nullptr);
    ASSERT_EQ(m_window->selectedTabModel()->type(), KVTabModelTypeWebLocation);
    QAction item;
    item.setObjectName(QStringLiteral("lookUpInDocumentation:"));
    EXPECT_FALSE(m_window->validateMenuItem(&item));
}

// Documentation whose home page is not on this computer is said to be missing, with what to do,
// by Show Reference and by a look-up alike, and no tab opens on the web view's "file not found".
TEST_F(WindowCompletion, MissingDocumentationIsSaidAndOpensNoTab) {
    openProject();
    addTab(QStringLiteral("main.py"));
    const QString home = KVUserDefaults::instance().documentationHomeURLString();
    const QString missing = m_dir.filePath(QStringLiteral("gone/index.html"));
    KVUserDefaults::instance().setDocumentationHomeURLString(QUrl::fromLocalFile(missing).toString());
    const auto look = [this] {
        m_window->selectTabWithPath(sourcePath(QStringLiteral("main.py")));
        type(QStringLiteral("print(x)"));
        textView()->setSelectedRange({2, 0});
        m_window->lookUpInDocumentation(nullptr);
    };
    const std::function<void()> commands[] = {[this] { m_window->showReference(nullptr); }, look};
    for (const auto& command : commands) {
        m_presenter->alerts.clear();
        const std::uint64_t tabs = m_window->numberOfTabs();
        command();
        ASSERT_EQ(m_presenter->alerts.size(), 1u);
        EXPECT_EQ(m_presenter->alerts.front().alert.messageText,
                  QStringLiteral("The documentation is not on this computer."));
        EXPECT_TRUE(
            m_presenter->alerts.front().alert.informativeText.contains(QStringLiteral("python3-doc")));
        EXPECT_EQ(m_window->numberOfTabs(), tabs);
        EXPECT_EQ(m_window->selectedTabModel()->type(), KVTabModelTypeSourceCodeFile);
    }
    // With the documentation there, the tab opens and nothing is said.
    KVUserDefaults::instance().setDocumentationHomeURLString(home);
    m_presenter->alerts.clear();
    m_window->showReference(nullptr);
    EXPECT_TRUE(m_presenter->alerts.empty());
    EXPECT_EQ(m_window->selectedTabModel()->type(), KVTabModelTypeWebLocation);
}

// The interpreter tab's editor completes as a source tab's does, from the window's provider.
TEST_F(WindowCompletion, AnInterpreterTabListsCandidatesForWhatIsTypedAtItsPrompt) {
    openProject();
    platform::Error error;
    ASSERT_TRUE(m_window->addTabWithContentsOfURLString(QStringLiteral("REPL"), KVTabModelTypeREPL, &error));
    auto* repl = qobject_cast<KVReplViewController*>(m_window->selectedTabModel()->representedObject());
    ASSERT_NE(repl, nullptr);
    auto* view = qobject_cast<LXCompletionTextView*>(repl->textView());
    ASSERT_NE(view, nullptr);
    view->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view->window()));
    view->setFocus();
    QTRY_VERIFY_WITH_TIMEOUT(view->string().endsWith(QStringLiteral(">>> ")), kWait);

    QTest::keyClicks(view, QStringLiteral("import jso"));
    auto rows = [view] {
        QStringList texts;
        for (int i = 0; i < view->listView()->count(); ++i)
            texts << view->listView()->item(i)->text();
        return texts;
    };
    QTRY_VERIFY_WITH_TIMEOUT(view->isListShown() && rows().contains(QStringLiteral("json")), kWait);
    QTRY_VERIFY_WITH_TIMEOUT(view->canAcceptCompletion(), kWait);
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_TRUE(view->string().endsWith(QStringLiteral(">>> import json"))) << qPrintable(view->string());
}
