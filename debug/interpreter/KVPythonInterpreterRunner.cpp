// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers

// Python's headers come first: they define names that Qt's keywords would otherwise clash with.
#define PY_SSIZE_T_CLEAN
#pragma push_macro("slots")
#undef slots
#include <Python.h>
#pragma pop_macro("slots")

#include "debug/interpreter/KVPythonInterpreterRunner.h"

#include "debug/interpreter/KVPythonModules.h"
#include "debug/interpreter/KVPythonNameIndex.h"
#include "debug/runner/DebugLog.h"
#include "debug/runner/KVCodeRunnerDelegate.h"
#include "platform/Assert.h"
#include "platform/FileReader.h"
#include "platform/FileWriter.h"
#include "platform/MainQueue.h"
#include "platform/StringEncodings.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <csignal>
#include <mutex>
#include <set>
#include <vector>

#include <malloc.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

// The one interpreter of the process, shared by every runner's thread. A use holds `useMutex`
// from start to end, and the interpreter lock inside it: the interpreter lock alone is let go
// now and then during a call, and jedi's state (its helper process above all) must not be
// entered by a second caller half-way through the first one's question.
struct PythonHost {
    std::mutex mutex;
    int users = 0; // runners that have started and not ended their use
    std::mutex useMutex;
};

PythonHost& host() {
    static PythonHost instance;
    return instance;
}

// Set while the runners let go are ended: the questions interrupted then leave quietly.
std::atomic<bool> g_endingRunnersLetGo{false};

// Runners let go whose thread still finishes a question; only the main thread touches it.
std::vector<KVPythonInterpreterRunner*>& runnersLetGo() {
    static auto* runners = new std::vector<KVPythonInterpreterRunner*>;
    return *runners;
}

// Processes the interpreter's threads started (jedi's helper, which answers over pipes) whose
// thread has left since: they stay children of this process, now under another of its threads.
std::mutex g_helpersMutex;
std::set<pid_t>& helpersOfLeftThreads() {
    static auto* helpers = new std::set<pid_t>;
    return *helpers;
}

// The processes the thread `tid` of this process started and that still run under it.
std::vector<pid_t> childrenOfThread(pid_t tid) {
    std::vector<pid_t> children;
    if (tid <= 0)
        return children;
    QFile file(QStringLiteral("/proc/self/task/%1/children").arg(tid));
    if (!file.open(QIODevice::ReadOnly))
        return children;
    for (const QByteArray& field : file.readAll().split(' ')) {
        bool ok = false;
        const long pid = field.trimmed().toLong(&ok);
        if (ok && pid > 0)
            children.push_back(pid_t(pid));
    }
    return children;
}

// Whether `pid` is still a child of this process (and not a number reused since).
bool isChildOfThisProcess(pid_t pid) {
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = file.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 1 && fields.at(1).toLong() == long(::getpid());
}

// On a thread that is about to leave: remembers the helpers it started.
void rememberHelpersOfThisThread() {
    const std::vector<pid_t> children = childrenOfThread(::gettid());
    std::lock_guard lock(g_helpersMutex);
    helpersOfLeftThreads().insert(children.begin(), children.end());
}

void logLine(const QString& line) {
    qCWarning(korvaneDebugLog, "%s", qUtf8Printable(line));
}

// Prints a pending error to standard error. A SystemExit is only logged: printing it would
// end the whole application.
void printPendingError() {
    if (!PyErr_Occurred())
        return;
    if (PyErr_ExceptionMatches(PyExc_SystemExit)) {
        PyErr_Clear();
        logLine(QStringLiteral("The completion module asked the interpreter to exit; ignored"));
        return;
    }
    if (g_endingRunnersLetGo.load()) {
        PyErr_Clear(); // the question the application's end interrupted, or its helper ended
        return;
    }
    PyErr_Print();
}

// Holds the interpreter lock for one use, and prints what the use left pending.
// Set as the application's end is over: the next use of the interpreter, which holds it, tells
// the completion module that the application no longer ends. The end cannot take the
// interpreter again itself: a thread it interrupted may have left without handing it back.
std::atomic<bool> g_applicationEndsToClear{false};
void setApplicationEnds(bool ends);

class InterpreterUse {
public:
    InterpreterUse() : m_lock(host().useMutex), m_state(PyGILState_Ensure()) {
        if (g_applicationEndsToClear.exchange(false))
            setApplicationEnds(false);
    }
    ~InterpreterUse() {
        printPendingError();
        PyGILState_Release(m_state);
    }
    InterpreterUse(const InterpreterUse&) = delete;
    InterpreterUse& operator=(const InterpreterUse&) = delete;

private:
    std::lock_guard<std::mutex> m_lock;
    PyGILState_STATE m_state;
};

// A new reference that is released when it goes.
class PyRef {
public:
    explicit PyRef(PyObject* object = nullptr) : m_object(object) {}
    ~PyRef() { Py_XDECREF(m_object); }
    PyRef(const PyRef&) = delete;
    PyRef& operator=(const PyRef&) = delete;
    PyObject* get() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }

private:
    PyObject* m_object;
};

bool startInterpreter() {
    // jedi writes its questions to a helper process over a pipe; a helper that has ended (out
    // of memory, or ended as the application ends) must fail that write, not end the program,
    // and the interpreter installs no handlers of its own here.
    std::signal(SIGPIPE, SIG_IGN);
    PyConfig config;
    PyConfig_InitPythonConfig(&config);
    // The program name decides where the standard library is looked for.
    PyConfig_SetString(&config, &config.program_name, L"/usr/bin/python3");
    config.install_signal_handlers = 0;
    config.write_bytecode = 0;
    config.parse_argv = 0;
    KVAddPythonNameIndexModule();
    const PyStatus status = Py_InitializeFromConfig(&config);
    PyConfig_Clear(&config);
    if (PyStatus_Exception(status)) {
        logLine(QStringLiteral("Cannot start the embedded interpreter: %1")
                    .arg(QString::fromUtf8(status.err_msg ? status.err_msg : "unknown error")));
        return false;
    }
    PyEval_SaveThread(); // the lock is taken for each use from now on
    return true;
}

// Registers one more user of the interpreter, starting it for the first.
bool acquireInterpreter() {
    std::lock_guard lock(host().mutex);
    if (host().users == 0 && !Py_IsInitialized() && !startInterpreter())
        return false;
    ++host().users;
    return true;
}

// Ends one user's use. The interpreter itself stays until the process ends: ending it would
// wait for ever on the thread jedi keeps reading its helper process, and an interpreter
// started again after loading extension modules is not reliable.
void releaseInterpreter() {
    std::lock_guard lock(host().mutex);
    if (host().users > 0)
        --host().users;
}

PyObject* newPyString(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    return PyUnicode_DecodeUTF8(utf8.constData(), utf8.size(), "replace");
}

bool isNumber(const QVariant& value) {
    switch (value.metaType().id()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// A new reference to the argument, or none (with the reason logged) when it has no form here.
PyObject* newPyArgument(const QVariant& value) {
    if (value.metaType().id() == QMetaType::QString)
        return newPyString(value.toString());
    if (value.metaType().id() == QMetaType::ULongLong || value.metaType().id() == QMetaType::ULong ||
        value.metaType().id() == QMetaType::UInt)
        return PyLong_FromUnsignedLongLong(value.toULongLong());
    if (value.metaType().id() == QMetaType::Double || value.metaType().id() == QMetaType::Float)
        return PyLong_FromDouble(value.toDouble()); // its integer part
    if (isNumber(value))
        return PyLong_FromLongLong(value.toLongLong());
    QString text;
    QDebug(&text).noquote() << value;
    logLine(QStringLiteral("Cannot convert argument '%1'").arg(text));
    return nullptr;
}

std::optional<QString> stringFromUnicode(PyObject* object) {
    Py_ssize_t size = 0;
    const char* utf8 = PyUnicode_AsUTF8AndSize(object, &size);
    if (!utf8) {
        PyErr_Clear(); // a lone surrogate, say
        return std::nullopt;
    }
    return QString::fromUtf8(utf8, size);
}

QVariant valueFromPython(PyObject* object) {
    if (PyList_Check(object)) {
        QVariantList items;
        const Py_ssize_t count = PyList_Size(object);
        for (Py_ssize_t i = 0; i < count; ++i) {
            PyObject* item = PyList_GetItem(object, i);
            if (!PyUnicode_Check(item))
                continue;
            if (std::optional<QString> text = stringFromUnicode(item))
                items.append(*text);
        }
        return items;
    }
    if (PyTuple_Check(object) || PyDict_Check(object))
        return {};
    if (object == Py_None)
        return QVariant(0);
    if (PyLong_Check(object)) {
        const long long value = PyLong_AsLongLong(object);
        if (value == -1 && PyErr_Occurred()) {
            PyErr_Clear(); // beyond 64 bits
            return {};
        }
        return QVariant(qint64(value));
    }
    if (PyFloat_Check(object))
        return QVariant(PyFloat_AsDouble(object));
    if (PyUnicode_Check(object)) {
        if (std::optional<QString> text = stringFromUnicode(object))
            return *text;
        return {};
    }
    if (PyBytes_Check(object)) {
        if (std::optional<QString> text =
                platform::decodeStrictUtf8(QByteArrayView(PyBytes_AsString(object), PyBytes_Size(object))))
            return *text;
        return {};
    }
    return {};
}

// Tells the completion module, when it is loaded, whether the application is ending: a question
// whose helper process ended is then given up rather than asked again. The caller holds the
// interpreter.
void setApplicationEnds(bool ends) {
    PyObject* module = PyDict_GetItemString(PyImport_GetModuleDict(), "complete"); // borrowed
    if (module && PyObject_SetAttrString(module, "application_ends", ends ? Py_True : Py_False) != 0)
        PyErr_Clear();
}

// A new reference to the module, or none with the reason logged.
PyObject* importModule(const QString& module) {
    PyRef name(newPyString(module));
    if (!name) {
        logLine(QStringLiteral("Cannot build python string from '%1'").arg(module));
        return nullptr;
    }
    PyObject* imported = PyImport_Import(name.get());
    if (!imported || !PyModule_Check(imported)) {
        Py_XDECREF(imported);
        logLine(QStringLiteral("Failed to load '%1'").arg(module));
        return nullptr;
    }
    return imported;
}

// A new reference to the argument tuple, or none with the reason logged.
PyObject* newArgumentTuple(const QVariantList& args) {
    PyObject* tuple = PyTuple_New(args.size());
    if (!tuple) {
        logLine(QStringLiteral("Cannot build python tuple of size %1").arg(args.size()));
        return nullptr;
    }
    for (qsizetype i = 0; i < args.size(); ++i) {
        PyObject* argument = newPyArgument(args.at(i));
        if (!argument) {
            Py_DECREF(tuple);
            return nullptr;
        }
        PyTuple_SET_ITEM(tuple, i, argument); // steals the reference
    }
    return tuple;
}

// A new reference to what calling `name` of `module` with `args` answers, or none with the
// reason logged; `kind` says what the name should be ("function", "class"). The caller holds
// the interpreter.
PyObject* callInModule(const QString& name, const QString& module, const QVariantList& args,
                       const char* kind) {
    PyRef imported(importModule(module));
    if (!imported)
        return nullptr;
    PyRef callable(PyObject_GetAttrString(imported.get(), name.toUtf8().constData()));
    if (!callable || !PyCallable_Check(callable.get())) {
        PyErr_Clear();
        logLine(QStringLiteral("Cannot find %1 '%2'").arg(QLatin1String(kind), name));
        return nullptr;
    }
    PyRef tuple(newArgumentTuple(args));
    if (!tuple)
        return nullptr;
    PyObject* answer = PyObject_CallObject(callable.get(), tuple.get());
    if (!answer)
        logLine(QStringLiteral("Call failed"));
    return answer;
}

} // namespace

KVPythonInterpreterRunner::KVPythonInterpreterRunner(KVCodeRunnerDelegate* delegate, QStringList prompts,
                                                     QString name, Start start)
    : KVBaseCodeRunner(delegate, std::move(prompts), std::move(name)) {
    initializePython(start);
}

KVPythonInterpreterRunner::~KVPythonInterpreterRunner() {
    finalizePython();
    m_context.reset();
    m_thread.reset();
}

void KVPythonInterpreterRunner::addEnvPathForKey(const QString& path, const QString& key) {
    const QByteArray name = key.toLocal8Bit();
    const QString value = qEnvironmentVariable(name.constData());
    QString updated = path;
    if (!value.isEmpty()) {
        if (value.split(QLatin1Char(':')).contains(path))
            updated = value;
        else
            updated = QStringLiteral("%1:%2").arg(path, value);
    }
    qputenv(name.constData(), updated.toLocal8Bit());
}

bool KVPythonInterpreterRunner::removeEnvPathForKey(const QString& path, const QString& key) {
    const QByteArray name = key.toLocal8Bit();
    const QString value = qEnvironmentVariable(name.constData());
    QStringList entries = value.split(QLatin1Char(':'));
    if (value.isEmpty() || !entries.contains(path))
        return false;
    entries.removeAll(path);
    entries.removeDuplicates();
    qputenv(name.constData(), entries.join(QLatin1Char(':')).toLocal8Bit());
    return true;
}

QString KVPythonInterpreterRunner::resourcesFolderPath() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
                           QStringLiteral("/Korvane/python");
    static std::mutex written;
    std::lock_guard lock(written);
    if (!QDir().mkpath(folder)) {
        logLine(QStringLiteral("Cannot create the folder %1").arg(folder));
        return folder;
    }
    for (const KVPythonModule& module : KVPythonModules()) {
        const QString path = folder + QLatin1Char('/') + module.fileName;
        if (const platform::Result<QByteArray> current = platform::readRegularFile(path);
            current && current.value() == module.source)
            continue;
        const platform::Result<void> written = platform::writeFileAtomically(path, module.source);
        if (!written)
            logLine(QStringLiteral("Cannot write %1: %2").arg(path, written.error().failureReason));
        // Its compiled form from before goes with it, even when the new text has the old one's
        // size and time to the second, which is all the interpreter compares.
        const QString stem = module.fileName.section(QLatin1Char('.'), 0, 0);
        QDir cache(folder + QStringLiteral("/__pycache__"));
        for (const QString& compiled : cache.entryList({stem + QStringLiteral(".*.pyc")}, QDir::Files))
            cache.remove(compiled);
    }
    return folder;
}

void KVPythonInterpreterRunner::initializePython(Start start) {
    KVCodeRunnerDelegate* runnerDelegate = delegate();
    KORVANE_ASSERT(runnerDelegate, platform::InternalInconsistency,
                   "the completion runner needs a delegate that names it", return );
    m_thread = std::make_unique<ZRRunLoopThread>(runnerDelegate->nameForCodeRunner(this));
    m_thread->start();
    const QString folder = resourcesFolderPath();
    m_thread->performAsync([this, folder](std::optional<platform::Error>&) {
        addEnvPathForKey(folder, QStringLiteral("PYTHONPATH"));
        m_threadTid.store(::gettid());
        m_started = acquireInterpreter();
        // Only now may the application's end interrupt this thread: an interrupt that reached
        // the interpreter's own start (its import of site) would leave it unusable.
        if (m_started)
            m_threadIdent.store(PyThread_get_thread_ident());
        return QVariant();
    });
    // Right behind the start on the thread: a hop through the main queue in between would
    // wait for whatever the main thread paints meanwhile.
    importCompletionModules();
    if (start == Start::WithPreload)
        initializeCompletions();
}

void KVPythonInterpreterRunner::finalizePython() {
    if (!m_thread || m_finalized)
        return;
    m_finalized = true;
    m_thread->performSync([this] {
        if (m_started)
            releaseInterpreter();
        m_started = false;
        rememberHelpersOfThisThread();
    });
    m_thread->stop();
}

void KVPythonInterpreterRunner::endWithoutWaiting(std::unique_ptr<KVPythonInterpreterRunner> runner) {
    if (!runner)
        return;
    runner->m_context.reset(); // no answer reaches anyone from now on
    if (!runner->m_thread || runner->m_finalized)
        return; // nothing runs on its thread that could hold the deletion up
    runner->m_finalized = true;
    KVPythonInterpreterRunner* const ending = runner.get();
    const bool handedOver = ending->m_thread->finishWith([ending] {
        if (ending->m_started)
            releaseInterpreter();
        ending->m_started = false;
        rememberHelpersOfThisThread();
        // The thread leaves right after this piece, so the deletion's join is immediate. The
        // application's end may have deleted the runner first.
        if (g_endingRunnersLetGo.load())
            return; // finishRunnersLetGo() deletes it
        platform::runOnMainQueue([ending] {
            if (std::erase(runnersLetGo(), ending) > 0)
                delete ending;
        });
    });
    if (!handedOver)
        return;
    (void)runner.release();
    runnersLetGo().push_back(ending);
    static bool registered = false;
    if (!registered && QCoreApplication::instance()) {
        qAddPostRoutine(&KVPythonInterpreterRunner::finishRunnersLetGo);
        registered = true;
    }
}

void KVPythonInterpreterRunner::finishRunnersLetGo() {
    std::vector<KVPythonInterpreterRunner*> runners;
    runners.swap(runnersLetGo());
    if (runners.empty())
        return;
    g_endingRunnersLetGo.store(true);
    if (Py_IsInitialized()) {
        // The question under way ends at its next step instead of running to its end.
        const PyGILState_STATE state = PyGILState_Ensure();
        setApplicationEnds(true);
        for (KVPythonInterpreterRunner* runner : runners)
            if (const unsigned long ident = runner->m_threadIdent.load())
                PyThreadState_SetAsyncExc(ident, PyExc_KeyboardInterrupt);
        PyGILState_Release(state);
    }
    // The interrupt does not reach a thread blocked reading a helper process's answer: the
    // helpers end, so that read ends too.
    endHelperProcesses(runners);
    for (KVPythonInterpreterRunner* runner : runners)
        delete runner; // joins its thread
    // The interpreter stays: a runner made after this one asks again as before.
    g_applicationEndsToClear.store(true);
    g_endingRunnersLetGo.store(false);
}

void KVPythonInterpreterRunner::endHelperProcesses(const std::vector<KVPythonInterpreterRunner*>& runners) {
    std::set<pid_t> helpers;
    for (const KVPythonInterpreterRunner* runner : runners)
        for (const pid_t child : childrenOfThread(runner->m_threadTid.load()))
            helpers.insert(child);
    {
        std::lock_guard lock(g_helpersMutex);
        for (const pid_t helper : helpersOfLeftThreads())
            if (isChildOfThisProcess(helper))
                helpers.insert(helper);
        helpersOfLeftThreads().clear();
    }
    for (const pid_t helper : helpers)
        ::kill(helper, SIGKILL);
}

void KVPythonInterpreterRunner::willRun(const QString& identifier) {
    if (hasPerformedInitialContinue())
        return;
    setHasPerformedInitialContinue(true);
    platform::runOnMainQueueAfter(0, m_context.get(), [this, identifier] {
        setAllBreakpointsIdentifier(initialBreakpoints(), identifier);
        setInitialBreakpoints({});
    });
}

int KVPythonInterpreterRunner::evalString(const QString& source) {
    if (!m_started)
        return 0;
    InterpreterUse use;
    PyObject* main = PyImport_AddModule("__main__"); // borrowed
    if (!main)
        return 0;
    PyObject* globals = PyModule_GetDict(main); // borrowed
    PyRef result(PyRun_String(source.toUtf8().constData(), Py_file_input, globals, globals));
    if (!result && PyErr_Occurred() && !PyErr_ExceptionMatches(PyExc_SystemExit)) {
        PyObject *type = nullptr, *value = nullptr, *traceback = nullptr;
        PyErr_Fetch(&type, &value, &traceback);
        PyRef text(value ? PyObject_Str(value) : nullptr);
        if (text)
            logLine(valueFromPython(text.get()).toString());
        PyErr_Restore(type, value, traceback);
    }
    return 0;
}

bool KVPythonInterpreterRunner::isUsableHere() const {
    KORVANE_ASSERT(m_thread && m_thread->isCurrent(), platform::InternalInconsistency,
                   "the interpreter is used off its thread", return false);
    return m_started;
}

QVariant KVPythonInterpreterRunner::callFunctionInModuleWithArgs(const QString& function,
                                                                 const QString& module,
                                                                 const QVariantList& args) {
    if (!isUsableHere())
        return {};
    InterpreterUse use;
    PyRef answer(callInModule(function, module, args, "function"));
    return answer ? valueFromPython(answer.get()) : QVariant();
}

QVariant KVPythonInterpreterRunner::getObjectAttrInModule(const QString& attribute, const QString& module) {
    if (!isUsableHere())
        return {};
    InterpreterUse use;
    PyRef imported(importModule(module));
    if (!imported)
        return {};
    PyRef value(PyObject_GetAttrString(imported.get(), attribute.toUtf8().constData()));
    if (!value || !PyList_Check(value.get())) {
        PyErr_Clear();
        logLine(QStringLiteral("Cannot find attr object '%1' in module '%2'").arg(attribute, module));
        return {};
    }
    return valueFromPython(value.get());
}

bool KVPythonInterpreterRunner::instantiateClassInModuleWithArgs(const QString& className,
                                                                 const QString& module,
                                                                 const QVariantList& args) {
    if (!isUsableHere())
        return false;
    InterpreterUse use;
    // The instance itself is no value here and goes at once.
    return bool(PyRef(callInModule(className, module, args, "class")));
}

void KVPythonInterpreterRunner::initializeCompletions() {
    if (!m_thread || m_ready)
        return;
    QVariantList modules;
    for (const QString& name : completionModules())
        modules.append(name);
    m_thread->performAsync([this, modules](std::optional<platform::Error>&) {
        if (!m_started)
            return QVariant();
        const QVariant answer =
            callFunctionInModuleWithArgs(QStringLiteral("preload"), QStringLiteral("complete"), modules);
        if (!isNumber(answer) || answer.toLongLong() != 0)
            logLine(QStringLiteral("initialize completions failed"));
        // Loading leaves much freed memory behind (the parser's passes over the built-in
        // names); the window idles until the first key, so it goes back to the system now.
        ::malloc_trim(0);
        m_preloaded.store(true);
        return QVariant();
    });
    m_ready = true;
}

void KVPythonInterpreterRunner::importCompletionModules() {
    if (!m_thread)
        return;
    // Pure imports, interruptible like any Python code: nothing here waits for another
    // process, so a window closed meanwhile never holds the application's end.
    m_thread->performAsync([this](std::optional<platform::Error>&) {
        if (m_started) {
            InterpreterUse use;
            // The completion module's compiled form is kept beside it in the cache folder, so a
            // later start does not compile it again (the modules it imports get theirs written
            // where they have none, as python3 does); nothing else is written.
            PySys_SetObject("dont_write_bytecode", Py_False);
            PyRef(importModule(QStringLiteral("complete")));
            PySys_SetObject("dont_write_bytecode", Py_True);
            m_imported.store(true);
        }
        return QVariant();
    });
}

QVariant KVPythonInterpreterRunner::completionsForLineColPathLineStartIndexInsertionIndexSelectionIndex(
    const QString& source, quint64 line, quint64 col, const QString& path, quint64 lineStartIndex,
    quint64 insertionIndex, quint64 selectionIndex) {
    QVariant answer;
    if (!m_thread)
        return answer;
    const QVariantList args{source, line, col, path, lineStartIndex, insertionIndex, selectionIndex};
    m_thread->performSync([&] {
        answer =
            callFunctionInModuleWithArgs(QStringLiteral("findCompletions"), QStringLiteral("complete"), args);
    });
    return answer;
}

void KVPythonInterpreterRunner::completionsAsync(const KVCompletionQuestion& question,
                                                 StillWanted stillWanted, CompletionsAnswered answered,
                                                 QObject* context) {
    if (!m_thread)
        return;
    const QVariantList args{question.source,        question.line,           question.col,
                            question.path,          question.lineStartIndex, question.insertionIndex,
                            question.selectionIndex};
    // Set on the thread, read on the main queue after the hand-over.
    auto skipped = std::make_shared<bool>(false);
    m_thread->performAsyncCompletion(
        [this, args, stillWanted = std::move(stillWanted), skipped](std::optional<platform::Error>&) {
            if (stillWanted && !stillWanted()) {
                *skipped = true;
                return QVariant();
            }
            return callFunctionInModuleWithArgs(QStringLiteral("findCompletions"), QStringLiteral("complete"),
                                                args);
        },
        [answered = std::move(answered), skipped](const QVariant& answer,
                                                  const std::optional<platform::Error>&) {
            if (!*skipped && answered)
                answered(answer);
        },
        context ? context : m_context.get());
}

void KVPythonInterpreterRunner::definitionsAsync(const QString& source, quint64 line, quint64 col,
                                                 const QString& path, DefinitionsAnswered answered,
                                                 QObject* context) {
    if (!m_thread)
        return;
    const QVariantList args{source, line, col, path};
    m_thread->performAsyncCompletion(
        [this, args](std::optional<platform::Error>&) {
            return callFunctionInModuleWithArgs(QStringLiteral("findDefinition"), QStringLiteral("complete"),
                                                args);
        },
        [answered = std::move(answered)](const QVariant& answer, const std::optional<platform::Error>&) {
            if (!answered)
                return;
            QList<KVFileLocation> locations;
            if (std::optional<KVFileLocation> location = locationFromDefinitionAnswer(answer))
                locations.append(*location);
            answered(locations);
        },
        context ? context : m_context.get());
}

std::optional<KVFileLocation>
KVPythonInterpreterRunner::locationFromDefinitionAnswer(const QVariant& answer) {
    if (answer.metaType().id() != QMetaType::QString)
        return std::nullopt;
    const QStringList parts = answer.toString().split(QLatin1Char(':'));
    if (parts.size() != 2 || parts.at(0).isEmpty())
        return std::nullopt;
    bool ok = false;
    const qint64 line = parts.at(1).trimmed().toLongLong(&ok);
    return KVFileLocation::fileLocationWithURLStringLineNumber(parts.at(0),
                                                               ok && line > 0 ? quint64(line) : 0);
}

QList<KVFileLocation> KVPythonInterpreterRunner::definitionLocationsForLineColPath(const QString& source,
                                                                                   quint64 line, quint64 col,
                                                                                   const QString& path) {
    QVariant answer;
    if (m_thread) {
        const QVariantList args{source, line, col, path};
        m_thread->performSync([&] {
            answer = callFunctionInModuleWithArgs(QStringLiteral("findDefinition"),
                                                  QStringLiteral("complete"), args);
        });
    }
    if (std::optional<KVFileLocation> location = locationFromDefinitionAnswer(answer))
        return {*location};
    return {};
}

QVariantList KVPythonInterpreterRunner::definitionsForLineColPath(const QString& source, quint64 line,
                                                                  quint64 col, const QString& path) {
    QVariantList locations;
    for (const KVFileLocation& location : definitionLocationsForLineColPath(source, line, col, path))
        locations.append(QVariant::fromValue(location));
    return locations;
}
