// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "debug/interpreter/KVPythonInterpreterRunner.h"
#include "debug/runner/KVCodeRunnerDelegate.h"
#include "editor/textview/LXTextViewDelegate.h"
#include "editor/triggers/LXTrigger.h"
#include "platform/NotFound.h"
#include "workspace/completion/KVCompletionHost.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

class LXTextView;
class QMimeData;
class QWidget;

// The project window's completion candidates and its documentation and definition look-ups.
// Candidates are jedi's names for the caret's position, answered by the embedded interpreter,
// followed by a table of Python snippets, ranked: names that begin with the typed prefix first,
// public before private, then by a fuzzy abbreviation score.
//
// The interpreter is asked without waiting: a request whose answer is not in yet answers
// "later", the text view keeps its list as it is, and when the answer comes the view is told
// and asks again, which this provider then answers at once. A question asked while an older
// one is still on its way replaces it: the older one is skipped when its turn comes, or its
// answer is dropped when it was already running. Once the window is first on screen the
// interpreter starts and imports jedi and the completion module; the first key pressed in a
// source editor (or the first question) has it load what the first question needs, which holds
// some 20 MB, while the user types on. All of it runs off the main thread and in this process,
// so the application's end can always interrupt it.
//
// It is the list data source and delegate of the window's text views; what it needs of the
// window it asks through KVCompletionHost.
class KVCompletionProvider : public QObject,
                             public KVIgnoringCodeRunnerDelegate,
                             public LXTextViewListDataSource,
                             public LXTextViewListDelegate {
    Q_OBJECT

public:
    explicit KVCompletionProvider(KVCompletionHost& host);
    ~KVCompletionProvider() override;

    // Makes this provider the view's list data source and delegate, and lets the first key
    // pressed in it start the interpreter; `detachTextView` undoes the first part.
    void attachTextView(LXTextView* view);
    static void detachTextView(LXTextView* view);

    // ---- The list data source ----
    bool textViewCompletedString(LXTextView* view, const QString& prefix) override;
    // Recomputes the candidates for the typed prefix; "later" while the interpreter's part is
    // being worked out.
    LXCompletionAnswer textViewAnswerForPrefix(LXTextView* view, const QString& prefix) override;
    std::uint64_t numberOfItemsInTextView(LXTextView*) override {
        return std::uint64_t(m_filteredData.size());
    }
    // None past the end.
    std::optional<LXTrigger> textViewObjectAtIndex(LXTextView* view, std::uint64_t index) override;
    const QList<LXTrigger>& filteredData() const { return m_filteredData; }
    // The inline completion of the current candidates for the last prefix: with fuzzy matching
    // the first candidate's text, else the first whose specifier begins with the prefix.
    std::optional<QString> inlineCompletion() const;

    // The interpreter's part of a request: its candidates (none when it has nothing), or, while
    // `pending`, that the question is on its way.
    struct InterpreterCandidates {
        bool pending = false;
        std::optional<QList<LXTrigger>> triggers;
    };
    // The interpreter's candidates followed by the snippets: those whose text begins with the
    // prefix first (typed case, then any case), public names before private ones, then by score
    // (highest first, stable); none while the interpreter's part is pending.
    std::optional<QList<LXTrigger>> textViewFilteredDataForPrefixGivenRangeIncludeDomainSpecific(
        LXTextView* view, const QString& prefix, platform::Range range, bool includeDomainSpecific);
    // Jedi's completions at the range, scored against the prefix: asked of the interpreter
    // unless the answer to exactly this question is in. No candidates for an empty prefix or
    // text.
    InterpreterCandidates textViewJediFilteredDataForPrefixGivenRange(LXTextView* view, const QString& prefix,
                                                                      platform::Range range);
    // The interpreter's answer made into candidates: a text ending with ")" becomes a template,
    // any other a plain trigger; kept when its specifier is as long as the prefix and scores
    // 0.5 or more against it.
    static QList<LXTrigger> triggersForInterpreterAnswer(const QVariantList& answer, const QString& prefix);
    // The snippet table's matches for the prefix; none for an empty prefix.
    static std::optional<QList<LXTrigger>>
    customFilteredDataForPrefixIncludeDomainSpecific(const QString& prefix, bool includeDomainSpecific);
    // The snippet table, whatever the flag. Shared by every window; scores stay on it.
    static QList<LXTrigger>& currentTriggers(bool includeDomainSpecific);
    static QList<LXTrigger>& pythonTriggers();
    static QList<LXTrigger>& allTriggers();
    // Stores the score, 0.01 lower for a text that begins with "_" (private names rank later).
    static void setScoreOnTrigger(double score, LXTrigger& trigger);

    // ---- The list delegate ----
    // Writes the documentation home's address; always true.
    bool textViewWriteDataToPasteboard(LXTextView* view, QMimeData& data);
    // Opens the documentation's search page for the word in a web tab.
    void textViewWantsDocumentationForStringInRange(LXTextView* view, const QString& word,
                                                    platform::Range range) override;
    void textViewWantsHeaderSourceForStringInRange(LXTextView* view, const QString& word,
                                                   platform::Range range) override;
    // Asks the interpreter where the word at the range is defined and, when the answer comes
    // and the same editor is still selected, opens that place; a beep for a built-in, a
    // compiled module or no answer.
    void searchPythonSourceForInRange(const QString& word, platform::Range range);

    // ---- The interpreter ----
    // Lets the first key press in the view bring the interpreter up with jedi's preload.
    void watchTextView(LXTextView* view);
    // Starts the interpreter now with jedi's preload, or hands the preload to one started
    // with the imports only.
    void prepareInterpreter();
    // Once `window` is first exposed (painted), and not before, starts the interpreter with the
    // imports of jedi and the completion module only, so the window's first paint does not
    // share the processor with them.
    void prepareInterpreterOnceShown(QWidget* window);
    bool hasInterpreter() const { return m_runner != nullptr; }
    // The interpreter for a question: started when it is not yet, with jedi's preload handed in.
    KVPythonInterpreterRunner* runner();
    // The interpreter as it is, started or not; asking it changes nothing.
    KVPythonInterpreterRunner* interpreter() const { return m_runner.get(); }

    // The interpreter's runner reports nothing the provider needs, but its thread gets a name.
    QString nameForCodeRunner(KVCodeRunner* runner) override;

signals:
    // The answer to the latest completion question is in (stale answers say nothing).
    void interpreterCandidatesArrived();
    // A definition look-up has ended: a place opened, a beep, or dropped as the user moved on.
    void definitionLookUpEnded();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The question of a request: none without a prefix or text.
    std::optional<KVCompletionQuestion> questionFor(LXTextView* view, const QString& prefix,
                                                    platform::Range range) const;
    void ask(const KVCompletionQuestion& question, LXTextView* view);
    void answered(quint64 ticket, const QVariant& answer);
    void definitionAnswered(const QPointer<LXTextView>& view, const QString& word,
                            const QList<KVFileLocation>& locations);

    void startInterpreter();

    KVCompletionHost& m_host;
    std::unique_ptr<KVPythonInterpreterRunner> m_runner;
    // The window whose first exposure starts the interpreter, until it has.
    QPointer<QWidget> m_windowToBeShown;
    QList<LXTrigger> m_filteredData;
    QString m_lastPrefix;

    // The last answer that came in, for the question it answers.
    struct Answer {
        KVCompletionQuestion question;
        QVariantList completions;
    };
    std::optional<Answer> m_answer;
    // The question on its way, and the view that waits for it.
    struct Pending {
        KVCompletionQuestion question;
        QPointer<LXTextView> view;
        quint64 ticket = 0;
    };
    std::optional<Pending> m_pending;
    // The ticket of the latest question; read on the interpreter's thread to skip stale ones.
    std::shared_ptr<std::atomic<quint64>> m_latestTicket = std::make_shared<std::atomic<quint64>>(0);
};
