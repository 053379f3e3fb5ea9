// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "workspace/completion/KVCompletionProvider.h"

#include "editor/completion/LXCompletionTextView.h"
#include "editor/textview/LXTextView.h"
#include "editor/viewcontroller/LXViewController.h"
#include "model/settings/KVUserDefaults.h"
#include "platform/AbbreviationScorer.h"
#include "platform/MainQueue.h"
#include "platform/Presenter.h"
#include "platform/SettingsStore.h"
#include "workspace/web/KVDocumentationURLs.h"

#include <QEvent>
#include <QLoggingCategory>
#include <QMimeData>
#include <QUrl>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace {

// Gathers completion candidates for a text view from jedi, run in a Python interpreter, and from a
// fixed snippet table, and looks up documentation and definitions. Jedi answers asynchronously: a
// new question makes the request report Later, and its answer is stored before the view is told,
// so repeating the request finds it. Each question carries a ticket, and an answer to a replaced
// question is dropped. The merged, sorted list is kept with its prefix for the row and inline
// lookups. The interpreter starts at the window's first exposure, at a key press or when first
// needed.
Q_LOGGING_CATEGORY(completionLog, "korvane.workspace.completion")

// Matching passes this fuzziness and keeps what scores at least the threshold.
constexpr double CompletionFuzziness = 0.9;
// A score of exactly 0.5 is kept. The test is made on the raw score, before setScoreOnTrigger()
// takes its deduction, so a kept trigger can hold 0.49.
constexpr double CompletionKeepScore = 0.5;

// Read from the settings at each call, so a change takes effect with the next request. It governs
// the snippets and the inline completion; the interpreter's answers are scored either way.
bool fuzzyMatchingEnabled() {
    return platform::SettingsStore::instance().boolValue(QStringLiteral("LXAutocompletionFuzzyMatch"));
}

// The start of the line holding `index`.
std::uint64_t lineStartIndex(const QString& text, std::uint64_t index) {
    const qsizetype at = qsizetype(std::min<std::uint64_t>(index, std::uint64_t(text.size())));
    // At 0 the search below would start from -1, which Qt takes as the last character, and would
    // find the last newline of the text instead of none.
    if (at == 0)
        return 0;
    // Searching from the character before the index keeps a newline at the index itself out of it.
    // In "ab\ncd", index 4 finds the newline at 2 and gives 3; index 1 finds none, and -1 + 1
    // gives 0.
    return std::uint64_t(text.lastIndexOf(QLatin1Char('\n'), at - 1) + 1);
}

// The interpreter's 1-based line of the line that starts at `lineStart`. Counted here rather
// than asked of the text view, whose line of an index at a line's very start is the line
// before, which would pair the column with the wrong line.
std::uint64_t interpreterLineNumber(const QString& text, std::uint64_t lineStart) {
    return std::uint64_t(QStringView(text).left(qsizetype(lineStart)).count(QLatin1Char('\n'))) + 1;
}

} // namespace

// The host is kept by reference and must outlive the provider. The interpreter is made later, by
// startInterpreter() or runner().
KVCompletionProvider::KVCompletionProvider(KVCompletionHost& host) : m_host(host) {}

KVCompletionProvider::~KVCompletionProvider() {
    // Answers still on their way find this object gone and are dropped.
    m_latestTicket->store(0);
    // The runner may outlive this object once it is handed over below, so it must let go of its
    // delegate first.
    if (m_runner)
        m_runner->setDelegate(nullptr);
    // A question jedi is still answering does not hold the window's close.
    KVPythonInterpreterRunner::endWithoutWaiting(std::move(m_runner));
}

void KVCompletionProvider::attachTextView(LXTextView* view) {
    if (!view)
        return;
    view->setListDataSource(this);
    view->setListDelegate(this);
    watchTextView(view);
}

void KVCompletionProvider::detachTextView(LXTextView* view) {
    if (!view)
        return;
    view->setListDataSource(nullptr);
    view->setListDelegate(nullptr);
}

// ---- Data source -----------------------------------------------------------------------------

bool KVCompletionProvider::textViewCompletedString(LXTextView* view, const QString& prefix) {
    // Later counts as false here, just like Nothing: a caller that has to tell a pending answer
    // from an empty one needs textViewAnswerForPrefix().
    return textViewAnswerForPrefix(view, prefix) == LXCompletionAnswer::Candidates;
}

LXCompletionAnswer KVCompletionProvider::textViewAnswerForPrefix(LXTextView* view, const QString& prefix) {
    if (!view)
        return LXCompletionAnswer::Nothing;
    const LXViewController* editor = m_host.selectedSourceViewController();
    const bool isSourceView = editor && editor->textView() == view;
    platform::Range range = view->selectedRange();
    if (!isSourceView && editor) {
        // Another view (the debug console): complete at the end of the debugger's current line.
        if (const std::uint64_t line = editor->textView()->highlightedLineNumber(); line != 0) {
            const platform::Range lineRange = view->rangeOfLine(line);
            if (!lineRange.isNotFound())
                range = {lineRange.location + lineRange.length, 0};
        }
    }
    std::optional<QList<LXTrigger>> candidates =
        textViewFilteredDataForPrefixGivenRangeIncludeDomainSpecific(view, prefix, range, isSourceView);
    if (!candidates)
        return LXCompletionAnswer::Later; // the list keeps the candidates it shows meanwhile
    // List and prefix are replaced together, and before inlineCompletion() reads both. While an
    // answer is pending neither is touched, so rows and inline text still belong to the same
    // earlier prefix.
    m_filteredData = std::move(*candidates);
    m_lastPrefix = prefix;
    // The result depends on the inline text, not on the list's size: with fuzzy matching off, a
    // filled list in which no specifier begins with the prefix still yields Nothing.
    return inlineCompletion() ? LXCompletionAnswer::Candidates : LXCompletionAnswer::Nothing;
}

// With fuzzy matching the best-ranked candidate is offered, whatever it begins with. Otherwise the
// first one in list order whose specifier continues the prefix in the same case is taken. The test
// is on the specifier but the text is returned, so "pa" can match "package" and offer
// "__package__".
std::optional<QString> KVCompletionProvider::inlineCompletion() const {
    if (fuzzyMatchingEnabled()) {
        if (m_filteredData.isEmpty())
            return std::nullopt;
        return m_filteredData.first().string();
    }
    for (const LXTrigger& trigger : m_filteredData) {
        if (trigger.specifier().startsWith(m_lastPrefix))
            return trigger.string();
    }
    return std::nullopt;
}

std::optional<LXTrigger> KVCompletionProvider::textViewObjectAtIndex(LXTextView*, std::uint64_t index) {
    // Past the end there is no candidate; the list shows an empty row for it.
    if (index >= std::uint64_t(m_filteredData.size()))
        return std::nullopt;
    // Rows count from 0 in the sorted order of the last finished request.
    return m_filteredData.at(qsizetype(index));
}

// ---- Candidates ------------------------------------------------------------------------------

std::optional<QList<LXTrigger>>
KVCompletionProvider::textViewFilteredDataForPrefixGivenRangeIncludeDomainSpecific(
    LXTextView* view, const QString& prefix, platform::Range range, bool includeDomainSpecific) {
    const InterpreterCandidates jedi = textViewJediFilteredDataForPrefixGivenRange(view, prefix, range);
    // Snippets wait for jedi too: returning here keeps a half-filled list from replacing the one
    // in m_filteredData.
    if (jedi.pending)
        return std::nullopt;
    QList<LXTrigger> candidates;
    // Interpreter answers go in ahead of the snippets, and the stable sort below keeps that order
    // among candidates of equal group and score.
    if (jedi.triggers)
        candidates.append(*jedi.triggers);
    if (auto snippets = customFilteredDataForPrefixIncludeDomainSpecific(prefix, includeDomainSpecific))
        candidates.append(*snippets);
    // A name that begins with what was typed is what the user looks for: those come first (in
    // the typed case, then in any case), public names before private ones, and the score
    // ranks within each group. A snippet whose specifier matches but whose text does not
    // ("__package__" for "pa") thus follows "path".
    const auto group = [&prefix](const LXTrigger& trigger) {
        // A lower number comes first. For "pa", "path" gets 0, "Path" 2, "os_path" 4 and
        // "__package__" 2 * 2 + 1 = 5. Once the prefix itself starts with an underscore, the
        // private names lose their handicap.
        const QString& text = trigger.string();
        const int begins = text.startsWith(prefix) ? 0 : text.startsWith(prefix, Qt::CaseInsensitive) ? 1 : 2;
        const bool hidden = text.startsWith(QLatin1Char('_')) && !prefix.startsWith(QLatin1Char('_'));
        return begins * 2 + (hidden ? 1 : 0);
    };
    std::stable_sort(candidates.begin(), candidates.end(), [&group](const LXTrigger& a, const LXTrigger& b) {
        const int ga = group(a);
        const int gb = group(b);
        return ga != gb ? ga < gb : a.score() > b.score();
    });
    return candidates;
}

// Describes the cursor's place in the terms jedi needs: lines count from 1, columns from 0. For
// "import os\nos.pa" with the cursor at 15, the line starts at 10, so the line is 2 and the column
// 5. Without a view, a prefix or any text there is no question, and the caller goes on with the
// snippets alone.
std::optional<KVCompletionQuestion> KVCompletionProvider::questionFor(LXTextView* view, const QString& prefix,
                                                                      platform::Range range) const {
    if (!view || prefix.isEmpty())
        return std::nullopt;
    KVCompletionQuestion question;
    question.source = view->string();
    if (question.source.isEmpty())
        return std::nullopt;
    // A range past the end of the text is pulled back to the end; the column is then computed from
    // a valid index.
    const std::uint64_t location =
        std::min<std::uint64_t>(range.location, std::uint64_t(question.source.size()));
    question.lineStartIndex = lineStartIndex(question.source, location);
    question.line = interpreterLineNumber(question.source, question.lineStartIndex);
    question.col = location - question.lineStartIndex;
    question.path = m_host.selectedTabFilePath();
    // The insertion point falls back to the cursor. If the view is already completing a range, its
    // start is used, so in the example above a range that begins at "pa" gives 13 while the
    // selection index stays 15.
    question.insertionIndex = location;
    if (const auto* completing = qobject_cast<const LXCompletionTextView*>(view)) {
        if (!completing->currentCompletionRange().isNotFound())
            question.insertionIndex = completing->currentCompletionRange().location;
    }
    question.selectionIndex = location;
    return question;
}

// Three outcomes: pending with no list, when the question has just been asked or is under way; a
// list made from the stored answer; or neither, when there is no question or jedi had nothing. The
// caller must check pending first, since the list is missing in two of them.
KVCompletionProvider::InterpreterCandidates
KVCompletionProvider::textViewJediFilteredDataForPrefixGivenRange(LXTextView* view, const QString& prefix,
                                                                  platform::Range range) {
    const std::optional<KVCompletionQuestion> question = questionFor(view, prefix, range);
    if (!question)
        return {};
    // A stored answer serves only the question it was given for; one that differs sends a new
    // question. The same question again is answered from here without another trip to the
    // interpreter.
    if (!m_answer || m_answer->question != *question) {
        ask(*question, view);
        return {true, std::nullopt};
    }
    // An empty answer is still an answer: it is not pending, so the snippets are shown and jedi is
    // not asked again.
    if (m_answer->completions.isEmpty())
        return {};
    return {false, triggersForInterpreterAnswer(m_answer->completions, prefix)};
}

// Turns jedi's strings into scored triggers. It runs again for each request that finds the answer
// stored, and leaves the sorting to the caller.
QList<LXTrigger> KVCompletionProvider::triggersForInterpreterAnswer(const QVariantList& answer,
                                                                    const QString& prefix) {
    QList<LXTrigger> triggers;
    for (const QVariant& completion : answer) {
        const QString string = completion.toString();
        if (string.isEmpty())
            continue;
        // A completion ending in ")" is read as a template, so its arguments can become
        // placeholders; any other is plain text without ranges.
        LXTrigger trigger = string.endsWith(QLatin1Char(')'))
                                ? LXTrigger::triggerWithTemplate(string)
                                : LXTrigger::triggerWithStringRanges(string, {});
        const QString& specifier = trigger.specifier();
        if (specifier.size() < prefix.size())
            continue;
        // Specifier and prefix go in as they are written here, whereas the snippet filter lowers
        // the case of both first.
        const double score = platform::scoreAbbreviation(specifier, prefix, CompletionFuzziness);
        if (score < CompletionKeepScore)
            continue;
        setScoreOnTrigger(score, trigger);
        triggers.append(trigger);
    }
    return triggers;
}

// Sends a question at most once while it is pending. A new one replaces m_pending, and the raised
// counter tells the runner that the older question is no longer wanted.
void KVCompletionProvider::ask(const KVCompletionQuestion& question, LXTextView* view) {
    if (m_pending && m_pending->question == question) {
        // Only the view is renewed, so the answer is reported to whoever asked last.
        m_pending->view = view; // already on its way
        return;
    }
    KVPythonInterpreterRunner* interpreter = runner();
    if (!interpreter)
        return;
    // fetch_add() returns the old value, so adding 1 gives this question the counter's new value:
    // from 4, both the counter and the ticket become 5.
    const quint64 ticket = m_latestTicket->fetch_add(1) + 1;
    // Stored before the call below, so answered() finds its question however soon the answer
    // arrives.
    m_pending = Pending{question, view, ticket};
    // The check captures the shared counter instead of this, so it can still be run after the
    // provider is gone; the destructor's 0 then makes it fail.
    std::shared_ptr<std::atomic<quint64>> latest = m_latestTicket;
    interpreter->completionsAsync(
        question, [latest, ticket] { return latest->load() == ticket; },
        [this, ticket](const QVariant& answer) { answered(ticket, answer); }, this);
}

void KVCompletionProvider::answered(quint64 ticket, const QVariant& answer) {
    if (!m_pending || m_pending->ticket != ticket)
        return; // a newer question replaced this one
    // Taken out and cleared before anyone is told: the signal and the view may lead straight back
    // into ask(), and clearing afterwards would wipe the new question.
    Pending pending = std::move(*m_pending);
    m_pending.reset();
    // A result that is not a list is stored as an empty one, which settles the question instead of
    // leaving it to be asked again. It has to be in place before the notifications, whose
    // receivers may request the same prefix at once.
    m_answer = Answer{pending.question,
                      answer.typeId() == QMetaType::QVariantList ? answer.toList() : QVariantList()};
    emit interpreterCandidatesArrived();
    // Other kinds of view, and a null one, get no call; the signal above goes out regardless.
    if (auto* view = qobject_cast<LXCompletionTextView*>(pending.view.data()))
        view->completionCandidatesArrived();
}

// Filters the snippet table in one of two ways. With fuzzy matching off, a specifier must begin
// with the prefix in the same case and no score is computed; with it on, a specifier is scored
// without regard to case unless its trigger wants an exact match.
std::optional<QList<LXTrigger>>
KVCompletionProvider::customFilteredDataForPrefixIncludeDomainSpecific(const QString& prefix,
                                                                       bool includeDomainSpecific) {
    if (prefix.isEmpty())
        return std::nullopt;
    const bool fuzzy = fuzzyMatchingEnabled();
    const QString lowerPrefix = prefix.toLower();
    QList<LXTrigger> kept;
    // The loop works on the shared table itself, so the scores are written into it; what goes into
    // the result are copies.
    for (LXTrigger& trigger : currentTriggers(includeDomainSpecific)) {
        const QString& specifier = trigger.specifier();
        if (specifier.size() < prefix.size())
            continue;
        if (!fuzzy) {
            if (specifier.startsWith(prefix))
                kept.append(trigger);
            continue;
        }
        // Such a trigger skips the scoring: it needs at least two typed characters that begin the
        // specifier in the same case, and then ranks with the full 1.0.
        if (trigger.wantsExactMatch()) {
            if (prefix.size() >= 2 && specifier.startsWith(prefix)) {
                setScoreOnTrigger(1.0, trigger);
                kept.append(trigger);
            }
            continue;
        }
        const double score =
            platform::scoreAbbreviation(specifier.toLower(), lowerPrefix, CompletionFuzziness,
                                        platform::AbbreviationScoreOption::LongCandidatesPenalisedLess);
        if (score >= CompletionKeepScore) {
            // The score is set before the append, so the copy in the result carries it into the
            // sort.
            setScoreOnTrigger(score, trigger);
            kept.append(trigger);
        }
    }
    return kept;
}

QList<LXTrigger>& KVCompletionProvider::currentTriggers(bool) {
    return allTriggers();
}

QList<LXTrigger>& KVCompletionProvider::allTriggers() {
    return pythonTriggers();
}

QList<LXTrigger>& KVCompletionProvider::pythonTriggers() {
    // Built at the first call and then shared by all providers. Callers get a reference and write
    // scores through it, so they have to stay on one thread.
    static QList<LXTrigger> triggers = [] {
        // Each row holds the text to insert and the specifier that the prefix is matched against.
        // Specifiers may repeat, and each row is a candidate of its own: "main" offers both
        // "__main__" and the if statement.
        const char* const table[][2] = {
            {"dir()", "dir"},
            {"def ${function}(${arg}):", "def"},
            {"def ${function}(${arg}):", "function"},
            {"def ${method}(self${, }):", "def"},
            {"def ${method}(self${, }):", "method"},
            {"def __init__(self${, }):", "init"},
            {"def __del__(self):", "del"},
            {"def __cmp__(self, ${other}):", "cmp"},
            {"def __getattr__(self, ${name}):", "getattr"},
            {"def __setattr__(self, ${name}, ${value}):", "setattr"},
            {"def __hash__(self):", "hash"},
            {"def __repr__(self):", "repr"},
            {"def __str__(self):", "str"},
            {"def __unicode__(self):", "unicode"},
            {"__file__", "file"},
            {"__builtins__", "builtins"},
            {"__package__", "package"},
            {"__class__", "class"},
            {"__bases__", "bases"},
            {"__dict__", "dict"},
            {"__name__", "name"},
            {"__main__", "main"},
            {"__debug__", "debug"},
            {"if __name__ == '__main__':", "main"},
            {"class ${MyClass}(${object}):", "class"},
            {"for ${i} in range(${n}):", "range"},
            {"for ${i} in range(${n}):", "forin"},
            {"for ${obj} in ${iterable}:", "forin"},
            {"if ${test}:", "if"},
            {"elif ${test}:", "elif"},
            {"else:", "else"},
            {"while ${test}:", "while"},
            {"from ${module} import ${*}", "from"},
            {"import ${module}", "import"},
            {"import ${module} as ${foo}", "importas"},
            {"print(${value})", "print"},
        };
        QList<LXTrigger> list;
        list.reserve(std::size(table));
        for (const auto& entry : table)
            list.append(LXTrigger::triggerWithTemplateSpecifier(QString::fromUtf8(entry[0]),
                                                                QString::fromUtf8(entry[1])));
        return list;
    }();
    return triggers;
}

// The small deduction puts a name with a leading underscore behind another of equal score in the
// same group: 0.9 becomes 0.89. Callers compare with the threshold before coming here.
void KVCompletionProvider::setScoreOnTrigger(double score, LXTrigger& trigger) {
    trigger.setScore(trigger.string().startsWith(QLatin1Char('_')) ? score - 0.01 : score);
}

// ---- Delegate --------------------------------------------------------------------------------

bool KVCompletionProvider::textViewWriteDataToPasteboard(LXTextView*, QMimeData& data) {
    // The same address is offered as a URL and as plain text, so a drop target that takes only one
    // of them can still use it.
    const QString address = KVUserDefaults::instance().documentationHomeURLString();
    data.setUrls({QUrl(address)});
    data.setText(address);
    return true;
}

void KVCompletionProvider::textViewWantsDocumentationForStringInRange(LXTextView* view, const QString& word,
                                                                      platform::Range) {
    const LXViewController* editor = m_host.selectedSourceViewController();
    // Only the selected source editor may open documentation; a request from another view, such as
    // a console, ends here silently.
    if (!view || !editor || editor->textView() != view)
        return;
    // The word goes into the query percent-encoded, so "&" or "#" in it cannot change the address.
    const QString address = KVDocumentationURLs::documentationSearchURLString(
        KVUserDefaults::instance().documentationHomeURLString(), word);
    platform::Error error;
    if (!m_host.openWebTabWithFindTerm(address, word, &error))
        qCWarning(completionLog, "%s", qUtf8Printable(error.description()));
}

void KVCompletionProvider::textViewWantsHeaderSourceForStringInRange(LXTextView* view, const QString& word,
                                                                     platform::Range range) {
    const LXViewController* editor = m_host.selectedSourceViewController();
    if (!view || !editor || editor->textView() != view)
        return;
    searchPythonSourceForInRange(word, range);
}

// Jedi finds the definition by line and column alone. The word is not sent; it is carried along to
// be highlighted once the definition is shown.
void KVCompletionProvider::searchPythonSourceForInRange(const QString& word, platform::Range range) {
    LXViewController* editor = m_host.selectedSourceViewController();
    if (!editor)
        return;
    LXTextView* textView = editor->textView();
    const QString text = textView->string();
    if (text.isEmpty())
        return;
    const std::uint64_t location = std::min<std::uint64_t>(range.location, std::uint64_t(text.size()));
    const std::uint64_t lineStart = lineStartIndex(text, location);
    const std::uint64_t line = interpreterLineNumber(text, lineStart);
    const std::uint64_t column = location - lineStart;
    const QString path = m_host.selectedTabFilePath();

    KVPythonInterpreterRunner* interpreter = runner();
    if (!interpreter) {
        definitionAnswered(textView, word, {});
        return;
    }
    // The view may be destroyed before the answer comes; the guarded pointer then turns null, and
    // definitionAnswered() stops there.
    QPointer<LXTextView> asking(textView);
    interpreter->definitionsAsync(
        text, line, column, path,
        [this, asking, word](const QList<KVFileLocation>& locations) {
            definitionAnswered(asking, word, locations);
        },
        this);
}

// Takes the first location and ignores the rest. Each way out emits definitionLookUpEnded() once,
// so whoever shows a search in progress can rely on it; a new early return must do the same.
void KVCompletionProvider::definitionAnswered(const QPointer<LXTextView>& view, const QString& word,
                                              const QList<KVFileLocation>& locations) {
    const LXViewController* editor = m_host.selectedSourceViewController();
    if (!view || !editor || editor->textView() != view) {
        emit definitionLookUpEnded(); // the user has moved to another tab since
        return;
    }
    const std::optional<KVFileLocation> definition =
        locations.isEmpty() ? std::nullopt : std::optional<KVFileLocation>(locations.first());
    // Only Python source can be shown: a location ending in ".so" or ".pyi" gets the beep, as does
    // an empty answer.
    if (!definition || definition->URLString() == QLatin1String("__builtin__") ||
        !definition->URLString().endsWith(QLatin1String(".py"))) {
        platform::Presenter::instance().beep();
        emit definitionLookUpEnded();
        return;
    }

    m_host.navigateToFileLocationInCurrentTab(*definition);
    // Once the definition's file is laid out, flash the word on its line.
    const quint64 definitionLine = definition->lineNumber();
    QPointer<LXTextView> shown(view);
    platform::runOnMainQueueAfter(0, this, [shown, word, definitionLine] {
        if (!shown)
            return;
        // Looked up only now, in the text the view holds after the navigation. A line that does
        // not exist there leaves the view without a highlight.
        const platform::Range lineRange = shown->rangeOfLine(definitionLine);
        if (lineRange.isNotFound())
            return;
        const QString lineText =
            shown->string().mid(qsizetype(lineRange.location), qsizetype(lineRange.length));
        // The position counts from the line's start, so the line's own location is added: a line
        // at 200 with the word at 4 gives 204.
        const qsizetype at = lineText.indexOf(word);
        if (at >= 0)
            shown->showFindIndicatorForRange(
                {lineRange.location + std::uint64_t(at), std::uint64_t(word.size())});
    });
    emit definitionLookUpEnded();
}

// ---- The interpreter -------------------------------------------------------------------------

void KVCompletionProvider::watchTextView(LXTextView* view) {
    // Once the interpreter is ready, its first key press has nothing left to prepare, so no filter
    // is needed.
    if (view && (!m_runner || !m_runner->isReady()))
        view->installEventFilter(this);
}

void KVCompletionProvider::prepareInterpreterOnceShown(QWidget* window) {
    if (!window || m_runner)
        return;
    m_windowToBeShown = window;
    // A window that is already exposed may send no further expose event soon, so the start cannot
    // wait for one.
    if (window->windowHandle() && window->windowHandle()->isExposed()) {
        startInterpreter();
        return;
    }
    // The native window exists once the widget is shown; its exposure is where it is painted.
    window->installEventFilter(this);
    // The native window may exist before it is exposed. If the Show branch installs the filter on
    // it again, Qt moves the existing one, and events are not seen twice.
    if (QWindow* handle = window->windowHandle())
        handle->installEventFilter(this);
}

// Waits for up to three events: the widget's Show, which leads to the native window, that window's
// Expose, which starts the interpreter, and a key press in a text view, which prepares it fully.
// Each filter removes itself when it has done its work.
bool KVCompletionProvider::eventFilter(QObject* watched, QEvent* event) {
    QWidget* shown = m_windowToBeShown.data();
    if (shown && watched == shown && event->type() == QEvent::Show) {
        watched->removeEventFilter(this);
        if (QWindow* handle = shown->windowHandle())
            handle->installEventFilter(this);
    } else if (shown && watched == shown->windowHandle() && event->type() == QEvent::Expose &&
               shown->windowHandle()->isExposed()) {
        // Removed at once, since a window is exposed many times and each would queue another
        // start.
        watched->removeEventFilter(this);
        // After this exposure's painting, which runs as the event is handled.
        platform::runOnMainQueueAfter(0, this, [this] { startInterpreter(); });
    }
    // The first key pressed in a source editor: the user is about to type, and the first list
    // should not wait for the interpreter to start or jedi to load.
    if (event->type() == QEvent::KeyPress && qobject_cast<LXTextView*>(watched) &&
        (!m_runner || !m_runner->isReady())) {
        watched->removeEventFilter(this);
        prepareInterpreter();
    }
    // The base class returns false, so the watched object still receives the event and the key
    // press is typed as usual.
    return QObject::eventFilter(watched, event);
}

void KVCompletionProvider::startInterpreter() {
    if (m_windowToBeShown) {
        // Both filters go before the pointer is cleared; after that the window could no longer be
        // reached through it.
        m_windowToBeShown->removeEventFilter(this);
        if (QWindow* handle = m_windowToBeShown->windowHandle())
            handle->removeEventFilter(this);
    }
    m_windowToBeShown.clear();
    // A key press may have created the runner before the window was exposed; that one is kept.
    // Made here, it starts with the imports only, and runner() completes it when completions are
    // needed.
    if (!m_runner)
        m_runner = std::make_unique<KVPythonInterpreterRunner>(this, QStringList{QStringLiteral("(Pdb)")},
                                                               QStringLiteral("COMPLETION"),
                                                               KVPythonInterpreterRunner::Start::ImportsOnly);
}

void KVCompletionProvider::prepareInterpreter() {
    runner();
}

// Gives the runner ready for questions, creating it if needed. An existing one, perhaps started
// with imports only, is told to initialize its completions at every call, so that call must bear
// repetition.
KVPythonInterpreterRunner* KVCompletionProvider::runner() {
    if (!m_runner)
        m_runner = std::make_unique<KVPythonInterpreterRunner>(this, QStringList{QStringLiteral("(Pdb)")},
                                                               QStringLiteral("COMPLETION"));
    else
        m_runner->initializeCompletions();
    return m_runner.get();
}

// Must stay the same as the name passed to the runner in startInterpreter() and runner().
QString KVCompletionProvider::nameForCodeRunner(KVCodeRunner*) {
    return QStringLiteral("COMPLETION");
}
