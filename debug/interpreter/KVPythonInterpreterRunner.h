// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "debug/interpreter/ZRRunLoopThread.h"
#include "debug/runner/KVBaseCodeRunner.h"
#include "model/locations/KVFileLocation.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include <sys/types.h>

// A completion question: the text, the caret's line (1-based) and column, the file's path,
// the start of the caret's line, the start of the word being completed and the caret, the
// indexes in UTF-16 units of the text.
struct KVCompletionQuestion {
    QString source;
    quint64 line = 0;
    quint64 col = 0;
    QString path;
    quint64 lineStartIndex = 0;
    quint64 insertionIndex = 0;
    quint64 selectionIndex = 0;

    bool operator==(const KVCompletionQuestion&) const = default;
};

// The runner that answers completion and go-to-definition questions with the Python
// interpreter embedded in the application and the jedi library. It owns a dedicated thread,
// named from the name its delegate gives it ("COMPLETION" → COMPLETION-THREAD), and every use
// of the interpreter happens there: start-up, the jedi preload, the questions and the end.
// The questions come from the main thread, which either waits for the answer or asks without
// waiting and is handed the answer on the main queue.
//
// The interpreter exists once per process, from the first runner's start until the process
// ends; runners on several threads share it, one question at a time.
class KVPythonInterpreterRunner : public KVBaseCodeRunner {
public:
    // What the start does besides starting the interpreter and importing jedi and the
    // completion module: loading what the first question needs too (initializeCompletions),
    // or leaving that to a later initializeCompletions(), as it holds some 20 MB.
    enum class Start { WithPreload, ImportsOnly };
    // Starts the thread and, on it, the interpreter. The delegate must answer
    // nameForCodeRunner().
    KVPythonInterpreterRunner(KVCodeRunnerDelegate* delegate, QStringList prompts, QString name,
                              Start start = Start::WithPreload);
    ~KVPythonInterpreterRunner() override;

    // Puts `path` in front of the colon-separated list in the environment variable `key`,
    // unless it is already one of its entries.
    static void addEnvPathForKey(const QString& path, const QString& key);
    // Removes every copy of `path` from such a list; false when it was not there.
    static bool removeEnvPathForKey(const QString& path, const QString& key);

    // The folder that holds the application's Python modules ("complete"): the copy of the
    // modules built into the program, written to the user's cache folder when it differs.
    static QString resourcesFolderPath();

    // On the thread, waiting: ends this runner's use of the interpreter, then stops the
    // thread. No call reaches the interpreter through this runner afterwards.
    void finalizePython();
    // Lets the runner go without waiting for a question the interpreter is answering (jedi may
    // take seconds): questions not started yet are dropped, every answer still to come is
    // dropped, and the runner ends its use of the interpreter and is deleted, on the main
    // queue, once the question under way is done.
    static void endWithoutWaiting(std::unique_ptr<KVPythonInterpreterRunner> runner);
    // Ends every runner let go and not yet deleted, interrupting the question it is answering
    // and ending the helper processes the interpreter's threads started (jedi's, whose answer
    // a thread may be waiting for), and waits for their threads. The application calls it as it ends (it is
    // registered when the first runner is let go): a thread still inside the interpreter while the process's
    // exit handlers tear down the libraries it uses would crash the exit.
    static void finishRunnersLetGo();

    // The first time only, on the main queue: sends the initial breakpoints.
    void willRun(const QString& identifier);
    // Runs the source in the interpreter's main module; always 0. Must run on the thread.
    int evalString(const QString& source);

    // The bridge into the interpreter; must run on the thread. Arguments: strings become
    // str, numbers become int; anything else fails the call. The answer: a list becomes a
    // QVariantList of its str items; None becomes 0; int and bool a qint64; float a double;
    // str and UTF-8 bytes a QString; anything else, and every failure, an invalid QVariant.
    QVariant callFunctionInModuleWithArgs(const QString& function, const QString& module,
                                          const QVariantList& args);
    // The attribute, when it exists and is a list, converted as above.
    QVariant getObjectAttrInModule(const QString& attribute, const QString& module);
    // Whether the class exists, is callable and an instance of it could be made with the
    // arguments (the instance itself is no value here and is let go).
    bool instantiateClassInModuleWithArgs(const QString& className, const QString& module,
                                          const QVariantList& args);

    // The modules jedi preloads: "django".
    QStringList completionModules() const { return {QStringLiteral("django")}; }
    // On the thread, without waiting: imports the completion module (and jedi with it), then
    // has it load completionModules() and the built-in names in this process; no other
    // process is started for it. Once only.
    void initializeCompletions() override;

    QVariant completionsForLineColPathLineStartIndexInsertionIndexSelectionIndex(
        const QString& source, quint64 line, quint64 col, const QString& path, quint64 lineStartIndex,
        quint64 insertionIndex, quint64 selectionIndex) override;

    // Answers to questions asked without waiting: on the main queue, unless the context given
    // with the question has gone by then.
    using CompletionsAnswered = std::function<void(const QVariant& answer)>;
    using DefinitionsAnswered = std::function<void(const QList<KVFileLocation>& locations)>;
    // Whether a question still wants its answer; asked on the interpreter's thread just before
    // the question would reach the interpreter.
    using StillWanted = std::function<bool()>;

    // The completion question without waiting. A question that is no longer wanted when its
    // turn comes (the user has typed on and asked again) is skipped: it costs nothing and its
    // `answered` is not called.
    void completionsAsync(const KVCompletionQuestion& question, StillWanted stillWanted,
                          CompletionsAnswered answered, QObject* context);
    // The definition question without waiting; `answered` gets the locations (at most one).
    void definitionsAsync(const QString& source, quint64 line, quint64 col, const QString& path,
                          DefinitionsAnswered answered, QObject* context);
    // KVFileLocation values (at most one).
    QVariantList definitionsForLineColPath(const QString& source, quint64 line, quint64 col,
                                           const QString& path) override;
    // The same, typed.
    QList<KVFileLocation> definitionLocationsForLineColPath(const QString& source, quint64 line, quint64 col,
                                                            const QString& path);
    // The location of an answer "path:line"; none unless it has exactly two parts.
    static std::optional<KVFileLocation> locationFromDefinitionAnswer(const QVariant& answer);

    ZRRunLoopThread* thread() const { return m_thread.get(); }
    // Whether the interpreter's start and jedi's preload have been handed in.
    bool isReady() const { return m_ready; }
    // Whether the imports of jedi and the completion module have run; set on the thread.
    bool hasImportedCompletionModules() const { return m_imported.load(); }
    // Whether the preload has run; set on the thread.
    bool hasPreloaded() const { return m_preloaded.load(); }

private:
    void initializePython(Start start);
    // On the thread, without waiting: imports the completion module, and jedi with it.
    void importCompletionModules();
    // Kills the processes the runners' threads started, and those that threads which have left
    // started, while they are still this process's children.
    static void endHelperProcesses(const std::vector<KVPythonInterpreterRunner*>& runners);
    // Whether the interpreter may be used now: it has started, and this is its thread (a use
    // from another thread is a programming error, logged).
    bool isUsableHere() const;

    std::unique_ptr<ZRRunLoopThread> m_thread;
    // Context of the main-queue completions, so none runs after the runner has gone.
    std::unique_ptr<QObject> m_context = std::make_unique<QObject>();
    bool m_started = false;                      // on the thread: this runner holds a use of the interpreter
    std::atomic<unsigned long> m_threadIdent{0}; // the interpreter's name for the thread, once started
    std::atomic<pid_t> m_threadTid{0};           // the system's, once started
    bool m_finalized = false;
    bool m_ready = false;
    std::atomic<bool> m_imported{false};
    std::atomic<bool> m_preloaded{false};
};
