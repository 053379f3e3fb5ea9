// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "debug/interpreter/KVPythonInterpreterRunner.h"

#include "debug/runner/KVCodeRunnerDelegate.h"
#include "tests/harness/InstalledExtensionModule.h"
#include "tests/model/support/LogCapture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointF>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <memory>

#include <unistd.h>

namespace {

// Only catches a hang: jedi's first answer under the sanitizers on a busy machine takes a minute.
constexpr int kHang = 180000;

// The window controller's side as the completion runner needs it: a name for its thread.
class NamingDelegate : public KVIgnoringCodeRunnerDelegate {
public:
    // The argument is ignored, so runners made with this delegate share one name. A case below
    // expects the thread to be called COMPLETION-THREAD.
    QString nameForCodeRunner(KVCodeRunner*) override { return QStringLiteral("COMPLETION"); }
};

// The runner is given the delegate's address, not a copy, so the delegate has to outlive the
// runner. Callers keep to this by declaring the delegate first, or by deleting it last.
std::unique_ptr<KVPythonInterpreterRunner> newRunner(NamingDelegate& delegate) {
    return std::make_unique<KVPythonInterpreterRunner>(&delegate, QStringList{QStringLiteral("(Pdb)")},
                                                       QStringLiteral("COMPLETION"));
}

// ASSERT_TRUE needs a function returning void and leaves only this helper: the test is marked as
// failed, but its caller carries on. An existing file is replaced by the new text. A missing
// folder is not made, so callers create it beforehand.
void writeFile(const QString& path, const QByteArray& text) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The text is surely on disk only once the QFile is destroyed at the end of the function,
    // which is before the caller reads the file or hands it to Python.
    file.write(text);
}

// An invalid answer gives an empty list, just as an empty answer does. Tests that must tell the
// two apart look at isValid() or the meta type of the QVariant itself.
QStringList strings(const QVariant& value) {
    QStringList out;
    for (const QVariant& item : value.toList())
        out.append(item.toString());
    return out;
}

TEST(KVPythonInterpreterRunnerEnvironment, AddsAndRemovesAFolderInAColonSeparatedList) {
    const char* key = "KORVANE_TEST_SEARCH_PATH";
    struct Case {
        const char* before; // nullptr: unset
        const char* after;
    };
    // A missing folder goes to the front: "/a:/b" becomes "/res:/a:/b". One that is already an
    // entry stays where it is, so "/a:/res:/b" is left unchanged and not reordered. An unset
    // variable becomes "/res" with no colon after it.
    const Case cases[] = {
        {nullptr, "/res"},
        {"", "/res"},
        {"/a:/b", "/res:/a:/b"},
        {"/a:/res:/b", "/a:/res:/b"},
        {"/a:/res/x", "/res:/a:/res/x"}, // an entry that only begins with the folder is another one
    };
    for (const Case& c : cases) {
        // Each case sets up the variable from scratch, so no row depends on what the row before it
        // left behind. The null check matters because an unset variable cannot be written with
        // qputenv.
        if (c.before)
            qputenv(key, c.before);
        else
            qunsetenv(key);
        KVPythonInterpreterRunner::addEnvPathForKey(QStringLiteral("/res"), QString::fromLatin1(key));
        EXPECT_EQ(qEnvironmentVariable(key), QString::fromLatin1(c.after))
            << (c.before ? c.before : "(unset)");
    }

    // The folder is listed twice, and one call has to take out both entries. The return value
    // tells whether there was anything to remove.
    qputenv(key, "/res:/a:/res:/b:/a");
    EXPECT_TRUE(
        KVPythonInterpreterRunner::removeEnvPathForKey(QStringLiteral("/res"), QString::fromLatin1(key)));
    QStringList left = qEnvironmentVariable(key).split(QLatin1Char(':'));
    // Sorting keeps the order of the remaining entries out of the check. "/a" was in the list
    // twice and is expected once, so removal also drops repeated entries.
    left.sort();
    EXPECT_EQ(left, (QStringList{"/a", "/b"}));
    // The previous call left no "/res" behind, so the same request now reports that nothing was
    // removed.
    EXPECT_FALSE(
        KVPythonInterpreterRunner::removeEnvPathForKey(QStringLiteral("/res"), QString::fromLatin1(key)));
    // Removal from an unset variable reports false too. Unsetting it here also leaves the process
    // environment without the test's key.
    qunsetenv(key);
    EXPECT_FALSE(
        KVPythonInterpreterRunner::removeEnvPathForKey(QStringLiteral("/res"), QString::fromLatin1(key)));
}

TEST(KVPythonInterpreterRunnerEnvironment, ResourcesFolderHoldsTheCompletionModuleAndIsRewrittenWhenChanged) {
    // Asking for the path is what puts complete.py in place: the file is opened right after this
    // call, with no other step in between.
    const QString folder = KVPythonInterpreterRunner::resourcesFolderPath();
    const QString path = folder + QStringLiteral("/complete.py");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The text as first delivered is the reference for the comparison after the file has been
    // spoilt.
    const QByteArray built = file.readAll();
    // The same QFile is opened again further down, and opening it while it is still open would
    // fail.
    file.close();
    EXPECT_TRUE(built.contains("def findCompletions("));
    EXPECT_TRUE(built.contains("def findDefinition("));

    // A compiled form of the stale text goes with it: the new text may have its size and time.
    QDir().mkpath(folder + QStringLiteral("/__pycache__"));
    // Both names begin with "complete", but only the first has a dot straight after it. The pair
    // checks that clearing the module's compiled form does not match on the bare prefix and take
    // "completely" with it.
    const QString compiled = folder + QStringLiteral("/__pycache__/complete.cpython-311.pyc");
    const QString other = folder + QStringLiteral("/__pycache__/completely.cpython-311.pyc");
    writeFile(compiled, "old code");
    writeFile(other, "another module's");
    // From here the text on disk differs from the built one, which the next call for the folder
    // has to notice and repair.
    writeFile(path, "stale");
    // The call matters for its effect as much as for its answer: it compares the file, rewrites it
    // and drops the compiled form, while the path stays the same.
    EXPECT_EQ(KVPythonInterpreterRunner::resourcesFolderPath(), folder);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), built);
    EXPECT_FALSE(QFile::exists(compiled));
    EXPECT_TRUE(QFile::exists(other));
    // An unchanged text keeps its compiled form.
    writeFile(compiled, "current code");
    // This time complete.py already holds the right text, so the call must leave the compiled file
    // alone. Otherwise Python would have to compile the module again after each such call.
    EXPECT_EQ(KVPythonInterpreterRunner::resourcesFolderPath(), folder);
    EXPECT_TRUE(QFile::exists(compiled));
    // The made-up compiled files must not stay behind. A later case expects exactly one file
    // matching complete.*.pyc, and a leftover with another interpreter's tag would be counted as a
    // second one.
    QFile::remove(compiled);
    QFile::remove(other);
}

TEST(KVPythonInterpreterRunnerDefinitions, AnswerBecomesALocationOnlyWhenItHasExactlyTwoParts) {
    auto location = KVPythonInterpreterRunner::locationFromDefinitionAnswer(QStringLiteral("/p/src/m.py:12"));
    ASSERT_TRUE(location.has_value());
    EXPECT_EQ(location->URLString(), QStringLiteral("/p/src/m.py"));
    EXPECT_EQ(location->lineNumber(), 12u);

    // A colon inside the path makes three parts of "/p/a:b/m.py:12", and "/p/m.py" has only one,
    // so neither is taken. QVariant(0) is what Python's None is converted to, and an invalid
    // QVariant stands for a call that gave no answer.
    const QVariant refused[] = {QStringLiteral("/p/a:b/m.py:12"), QStringLiteral("/p/m.py"),
                                QStringLiteral(""), QVariant(0), QVariant()};
    for (const QVariant& answer : refused)
        EXPECT_FALSE(KVPythonInterpreterRunner::locationFromDefinitionAnswer(answer).has_value())
            << answer.toString().toStdString();
}

// One runner (and so one interpreter) for the cases that use it, as a window keeps one.
class KVPythonInterpreterRunnerTest : public ::testing::Test {
protected:
    // Runs once before the first case of the fixture. What one case does to the interpreter, such
    // as imported modules or attributes set on kvprobe, is therefore still there in the next, and
    // some cases depend on the order in which they are written.
    static void SetUpTestSuite() {
        s_delegate = new NamingDelegate;
        // The pointer is released from its unique_ptr because the static member owns the runner
        // until TearDownTestSuite deletes it.
        s_runner = newRunner(*s_delegate).release();
        s_modules = new QTemporaryDir;
        writeFile(s_modules->filePath(QStringLiteral("kvprobe.py")), R"(
import sys
def echo(*args):
    return [type(a).__name__ + ":" + repr(a) for a in args]
def mixed():
    return ["one", "two", b"bytes", "three", 4]
def nothing():
    return None
def pair():
    return (1, 2)
def mapping():
    return {"a": 1}
def number():
    return 12345678901
def truth():
    return True
def real():
    return 2.5
def utf8():
    return "caf\u00e9".encode("utf-8")
def broken_bytes():
    return b"\xff\xfe"
def text():
    return "/src/m.py:3"
def huge():
    return 2 ** 80
def fails():
    raise ValueError("boom")
def leaves():
    sys.exit(3)
not_callable = 5
names = ["x", "y"]
)");
        // The folder has to be on sys.path before any case imports kvprobe, hence the synchronous
        // call. The path is placed between single quotes as it is, which relies on it holding no
        // quote or backslash.
        s_runner->thread()->performSync([] {
            s_runner->evalString(QStringLiteral("import sys\nsys.path.insert(0, %1)\n")
                                     .arg(QStringLiteral("'") + s_modules->path() + QStringLiteral("'")));
        });
    }
    static void TearDownTestSuite() {
        // The runner goes first, since it was given the delegate's address. The folder is removed
        // from disk last, once no interpreter work of this runner can still need its files.
        delete s_runner;
        delete s_delegate;
        delete s_modules;
    }

    // Calls into a module are only accepted on the interpreter's thread, so this helper moves
    // there and waits. Waiting is also what makes capturing the local answer and the arguments by
    // reference valid. A failed call leaves the answer invalid.
    static QVariant call(const QString& function, const QString& module, const QVariantList& args = {}) {
        QVariant answer;
        s_runner->thread()->performSync(
            [&] { answer = s_runner->callFunctionInModuleWithArgs(function, module, args); });
        return answer;
    }

    static inline NamingDelegate* s_delegate = nullptr;
    static inline KVPythonInterpreterRunner* s_runner = nullptr;
    static inline QTemporaryDir* s_modules = nullptr;
};

TEST_F(KVPythonInterpreterRunnerTest, KeepsTheCompletionModulesCompiledFormAndWritesNoOther) {
    // The fixture's runner has imported the completion module; a module imported since gets no
    // compiled form written beside it.
    EXPECT_EQ(strings(call(QStringLiteral("echo"), QStringLiteral("kvprobe"), {QStringLiteral("x")})),
              QStringList{"str:'x'"}); // behind the imports
    // The version tag in the file name depends on the interpreter in use, so the filter leaves it
    // open. Exactly one match means that the completion module's compiled form was written, and
    // for one interpreter only.
    const QDir cache(KVPythonInterpreterRunner::resourcesFolderPath() + QStringLiteral("/__pycache__"));
    const QStringList compiled = cache.entryList({QStringLiteral("complete.*.pyc")}, QDir::Files);
    EXPECT_EQ(compiled.size(), 1) << cache.entryList().join(QLatin1Char(' ')).toStdString();
    // kvprobe was imported from this folder by the call above, so a __pycache__ here would show
    // that compiled files are written for modules other than the completion one.
    EXPECT_FALSE(QFileInfo::exists(s_modules->filePath(QStringLiteral("__pycache__"))));
}

TEST_F(KVPythonInterpreterRunnerTest, RunsOnTheCompletionThreadWithTheResourcesFolderFirstOnThePath) {
    EXPECT_EQ(s_runner->thread()->threadName(), QStringLiteral("COMPLETION-THREAD"));
    // The folder must be a whole entry at the front, either followed by a colon or standing alone.
    // A plain prefix test would also accept a folder whose name merely begins the same way.
    EXPECT_TRUE(qEnvironmentVariable("PYTHONPATH")
                    .startsWith(KVPythonInterpreterRunner::resourcesFolderPath() + QStringLiteral(":")) ||
                qEnvironmentVariable("PYTHONPATH") == KVPythonInterpreterRunner::resourcesFolderPath());
    // The interpreter is the system's, whatever python comes first on PATH.
    EXPECT_EQ(strings(call(QStringLiteral("echo"), QStringLiteral("kvprobe"), {QStringLiteral("x")})),
              QStringList{"str:'x'"});
    // The prefix is wrapped in a list because reading an attribute back gives no answer for a
    // plain value: a later case sees this for the number in not_callable.
    s_runner->thread()->performSync(
        [] { s_runner->evalString(QStringLiteral("import kvprobe, sys\nkvprobe.prefix = [sys.prefix]\n")); });
    QVariant prefix;
    s_runner->thread()->performSync([&] {
        prefix = s_runner->getObjectAttrInModule(QStringLiteral("prefix"), QStringLiteral("kvprobe"));
    });
    EXPECT_EQ(strings(prefix), QStringList{"/usr"});
    // Readiness may come a little after the first answers, so it is polled for up to ten seconds
    // rather than checked once.
    QTRY_VERIFY_WITH_TIMEOUT(s_runner->isReady(), 10000);
}

TEST_F(KVPythonInterpreterRunnerTest, ArgumentsGoInOrderEachOnceStringsAsStrAndNumbersAsInt) {
    // echo returns the type and repr of what it received, which shows the conversion from Python's
    // side. The boolean arrives as the int 1, and 2.9 arrives as 2, cut off rather than rounded to
    // 3.
    const QVariantList args{QStringLiteral("caf\u00e9"), quint64(3), qint64(-4), true, 2.9,
                            QStringLiteral("")};
    EXPECT_EQ(strings(call(QStringLiteral("echo"), QStringLiteral("kvprobe"), args)),
              (QStringList{"str:'caf\u00e9'", "int:3", "int:-4", "int:1", "int:2", "str:''"}));
}

TEST_F(KVPythonInterpreterRunnerTest, AnswersAreConvertedByTheirKind) {
    struct Case {
        const char* function;
        QVariant expected; // invalid: no answer
    };
    // In a list only the str items survive: the bytes and the 4 from mixed() are dropped, although
    // bytes returned on their own are decoded as UTF-8. 12345678901 needs more than 32 bits and
    // must arrive whole, while 2 ** 80 exceeds 64 bits and gives no answer. Tuples, dicts and
    // bytes that are not UTF-8 give none either.
    const Case cases[] = {
        {"mixed", QVariantList{QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")}},
        {"nothing", QVariant(0)},
        {"pair", QVariant()},
        {"mapping", QVariant()},
        {"number", QVariant(qint64(12345678901))},
        {"truth", QVariant(qint64(1))},
        {"real", QVariant(2.5)},
        {"utf8", QVariant(QStringLiteral("caf\u00e9"))},
        {"broken_bytes", QVariant()},
        {"text", QVariant(QStringLiteral("/src/m.py:3"))},
        {"huge", QVariant()},
    };
    for (const Case& c : cases) {
        const QVariant answer = call(QString::fromLatin1(c.function), QStringLiteral("kvprobe"));
        EXPECT_EQ(answer.isValid(), c.expected.isValid()) << c.function;
        if (c.expected.isValid()) {
            // Comparing QVariants converts between number types, so an int 1 would equal a qint64
            // 1. The separate type check keeps None, which becomes an int 0, distinct from Python
            // numbers, which become qint64 or double.
            EXPECT_EQ(answer.metaType(), c.expected.metaType()) << c.function;
            EXPECT_EQ(answer, c.expected) << c.function;
        }
    }
}

TEST_F(KVPythonInterpreterRunnerTest, FailuresAnswerNothingAndSayWhy) {
    struct Case {
        const char* function;
        const char* module;
        QVariantList args;
        const char* logged;
    };
    // In the fourth row the first argument could be converted and the QPointF could not. The whole
    // call is given up, since echo called with fewer arguments would have returned a valid list.
    const Case cases[] = {
        {"echo", "kv_no_such_module", {}, "Failed to load 'kv_no_such_module'"},
        {"missing", "kvprobe", {}, "Cannot find function 'missing'"},
        {"not_callable", "kvprobe", {}, "Cannot find function 'not_callable'"},
        {"echo", "kvprobe", {QStringLiteral("a"), QPointF(1, 2)}, "Cannot convert argument"},
        {"fails", "kvprobe", {}, "Call failed"},
        // Exiting from the module must not end the application.
        {"leaves", "kvprobe", {}, "Call failed"},
    };
    for (const Case& c : cases) {
        // The capture is made anew for each row, so a message logged by an earlier row cannot
        // satisfy the check of a later one.
        LogCapture log;
        EXPECT_FALSE(call(QString::fromLatin1(c.function), QString::fromLatin1(c.module), c.args).isValid())
            << c.function;
        EXPECT_TRUE(log.contains(QString::fromLatin1(c.logged)))
            << c.function << " " << log.lines().join("|").toStdString();
    }
    // Still alive and answering.
    EXPECT_EQ(call(QStringLiteral("nothing"), QStringLiteral("kvprobe")), QVariant(0));
}

TEST_F(KVPythonInterpreterRunnerTest, AttributesAndClassesAreLookedUpWithTheirOwnMessages) {
    QVariant names;
    QVariant notList;
    // Both flags start with the opposite of the expected result, so the checks below fail if the
    // lambda does not assign them.
    bool made = false;
    bool missing = true;
    LogCapture log;
    // These lookups are made inside one job on the interpreter's thread, as calls into modules
    // have to be. The results are checked after it, back on the test's own thread.
    s_runner->thread()->performSync([&] {
        names = s_runner->getObjectAttrInModule(QStringLiteral("names"), QStringLiteral("kvprobe"));
        // The attribute does exist in kvprobe, with the value 5, and is still answered and logged
        // like one that was not found.
        notList = s_runner->getObjectAttrInModule(QStringLiteral("not_callable"), QStringLiteral("kvprobe"));
        made = s_runner->instantiateClassInModuleWithArgs(QStringLiteral("OrderedDict"),
                                                          QStringLiteral("collections"), {});
        missing = s_runner->instantiateClassInModuleWithArgs(QStringLiteral("Nope"),
                                                             QStringLiteral("collections"), {});
    });
    EXPECT_EQ(strings(names), (QStringList{"x", "y"}));
    EXPECT_FALSE(notList.isValid());
    EXPECT_TRUE(log.contains(QStringLiteral("Cannot find attr object 'not_callable' in module 'kvprobe'")));
    EXPECT_TRUE(made);
    EXPECT_FALSE(missing);
    EXPECT_TRUE(log.contains(QStringLiteral("Cannot find class 'Nope'")));
}

TEST_F(KVPythonInterpreterRunnerTest, CallsOffTheInterpreterThreadAreRefused) {
    LogCapture log;
    // This goes around the call() helper on purpose and runs on the test's thread. On the right
    // thread the same function answers a valid 0, so an invalid result can only mean that the call
    // was turned away.
    EXPECT_FALSE(
        s_runner->callFunctionInModuleWithArgs(QStringLiteral("nothing"), QStringLiteral("kvprobe"), {})
            .isValid());
}

TEST_F(KVPythonInterpreterRunnerTest, JediCompletesAModuleAttribute) {
    const QString source = QStringLiteral("import os\nos.pa");
    const QVariant answer = s_runner->completionsForLineColPathLineStartIndexInsertionIndexSelectionIndex(
        source, 2, 5, QStringLiteral("/tmp/korvane-test.py"), 10, 13, quint64(source.size()));
    // The type is checked first because strings() would turn an invalid answer into an empty list
    // and hide the reason for the failure.
    ASSERT_EQ(answer.metaType().id(), QMetaType::QVariantList);
    const QStringList names = strings(answer);
    EXPECT_TRUE(names.contains(QStringLiteral("path"))) << names.join(",").toStdString();
    EXPECT_TRUE(names.contains(QStringLiteral("pardir")));
    // Completion ignores case, so a name beginning with "PA" would be a proper answer too.
    for (const QString& name : names)
        EXPECT_TRUE(name.startsWith(QStringLiteral("pa"), Qt::CaseInsensitive)) << name.toStdString();
}

// What jedi imports for work a question never does is not loaded by the import, the preload or a
// question; each such work, when it comes, finds its module and is done. (Before the cases that
// ask jedi's helper process, which loads some of those modules.)
TEST_F(KVPythonInterpreterRunnerTest, ModulesForRareWorkAreLoadedOnlyWhenThatWorkComes) {
    // The check below concerns what is loaded after the preload, so it must not run while that is
    // still going on.
    QTRY_VERIFY_WITH_TIMEOUT(s_runner->hasPreloaded(), 30000);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("edited.py"));
    // Asks with the caret at the end of the text and derives the positions from it. For "import
    // zpkg.zm" no newline is found, so the line start is -1 + 1 = 0, the line is 1 and the column
    // is 14.
    const auto ask = [&path](const QString& source) {
        const quint64 end = quint64(source.size());
        const quint64 lineStart = quint64(source.lastIndexOf(QLatin1Char('\n')) + 1);
        return strings(s_runner->completionsForLineColPathLineStartIndexInsertionIndexSelectionIndex(
            source, quint64(source.count(QLatin1Char('\n')) + 1), end - lineStart, path, lineStart, end,
            end));
    };
    // The script leaves its result in kvprobe.values, which is read in the same job so that no
    // other work on the thread comes between. A script that stops before assigning leaves the
    // earlier values in place, so each one assigns them itself.
    const auto evaluated = [](const QString& source) {
        QVariant values;
        s_runner->thread()->performSync([&] {
            s_runner->evalString(QStringLiteral("import sys, kvprobe\n") + source);
            values = s_runner->getObjectAttrInModule(QStringLiteral("values"), QStringLiteral("kvprobe"));
        });
        return strings(values);
    };
    const QString rare = QStringLiteral("['subprocess', 'queue', 'json', 'filecmp', 'zipfile', 'bz2', "
                                        "'lzma', 'jedi.api.refactoring', 'ntpath', "
                                        "'ipaddress']");
    // Looking names up in sys.modules does not import them, so the question can be repeated
    // without changing its own answer.
    const QString loaded = QStringLiteral("kvprobe.values = [m for m in %1 if m in sys.modules]\n").arg(rare);
    const QString filler = QStringLiteral("x = 1\n").repeated(40);
    EXPECT_TRUE(
        ask(QStringLiteral("import os\n") + filler + QStringLiteral("os.path.is")).contains("isdir(${s})"));
    // One completion has been answered by now and still none of the listed modules is loaded.
    EXPECT_EQ(evaluated(loaded), QStringList());

    // The same file asked again after an edit: parsed again by parso's diff parser, which the
    // preload loaded.
    const QStringList again =
        ask(QStringLiteral("import os\n") + filler + QStringLiteral("y = 2\nos.path.is"));
    EXPECT_TRUE(again.contains(QStringLiteral("isdir(${s})"))) << again.join(u',').toStdString();
    // The modules of a package inside a zip archive on the path.
    const QString archive = folder.filePath(QStringLiteral("lib.zip"));
    // Writing the archive needs zipfile in this interpreter, which would spoil the check at the
    // end. It is therefore taken out of sys.modules again, so that completing inside the archive
    // has to load it by itself. Each %1 in the script is replaced by the same path.
    evaluated(QStringLiteral("import zipfile\n"
                             "with zipfile.ZipFile(%1, 'w') as z:\n"
                             "    z.writestr('zpkg/__init__.py', '')\n"
                             "    z.writestr('zpkg/zmodule.py', 'def zfunction(a): pass\\n')\n"
                             "sys.path.insert(0, %1)\n"
                             "del sys.modules['zipfile']\n"
                             "kvprobe.values = []\n")
                  .arg(QStringLiteral("'") + archive + QStringLiteral("'")));
    const QStringList zipped = ask(QStringLiteral("import zpkg.zm"));
    // The archive is taken off sys.path again so that later cases, which share this interpreter,
    // do not search it.
    evaluated(QStringLiteral("sys.path.remove(%1)\nkvprobe.values = []\n")
                  .arg(QStringLiteral("'") + archive + QStringLiteral("'")));
    EXPECT_EQ(zipped, QStringList{QStringLiteral("zmodule")});
    // A rename, and a jedi project saved and read back.
    EXPECT_EQ(evaluated(QStringLiteral("import jedi\n"
                                       "script = jedi.Script('a = 1\\nprint(a)\\n', path=%1)\n"
                                       "changed = script.rename(2, 7, new_name='b').get_changed_files()\n"
                                       "project = jedi.Project(%2)\n"
                                       "project.save()\n"
                                       "kvprobe.values = [changed[next(iter(changed))].get_new_code(),\n"
                                       "                  str(jedi.api.project.Project.load(%2).path)]\n")
                            .arg(QStringLiteral("'") + path + QStringLiteral("'"),
                                 QStringLiteral("'") + folder.path() + QStringLiteral("'"))),
              (QStringList{QStringLiteral("b = 1\nprint(b)\n"), folder.path()}));
    // The same expression that gave an empty list before must now name these modules. That also
    // shows the earlier emptiness did not come from a list that could never match.
    const QStringList nowLoaded = evaluated(loaded);
    for (const char* module : {"json", "zipfile", "jedi.api.refactoring"})
        EXPECT_TRUE(nowLoaded.contains(QLatin1String(module))) << module;
}

// The program's own index of a parsed module's names, which jedi reads after each new parse of
// the edited file, holds what parso's walk gives: the same leaves, in the tree's order, after
// random edits of real modules (broken ones among them) parsed again through the diff parser.
TEST_F(KVPythonInterpreterRunnerTest, TheNameIndexOfAModuleParsedAgainAfterEditsIsParsosOwn) {
    QTRY_VERIFY_WITH_TIMEOUT(s_runner->hasPreloaded(), 30000);
    QTemporaryDir folder;
    QVariant problems;
    s_runner->thread()->performSync([&] {
        // The delimiter PY is needed because the script itself contains a closing parenthesis
        // followed by a quote, which would end a plain raw string. Only %1 is filled in by arg();
        // %s and %d are left for Python. The fixed seed repeats the same edits on each run over
        // the same sources. Comparing id() values demands the very same leaf objects in the same
        // order, not just equal names. An added line leaves its parenthesis open unless the step
        // divides by three, so broken text is parsed as well.
        s_runner->evalString(QStringLiteral(R"PY(
import importlib.util, random, kvprobe, parso, complete, korvane_names

def walked(node, index):
    try:
        children = node.children
    except AttributeError:
        if node.type == "name":
            index.setdefault(node.value, []).append(node)
    else:
        for child in children:
            walked(child, index)

def ids(index):
    return {text: [id(leaf) for leaf in leaves] for text, leaves in index.items()}

grammar = parso.load_grammar()
path = %1
rng = random.Random(5)
kvprobe.values = []
for name in ("difflib", "argparse", "tarfile", "dataclasses"):
    with open(importlib.util.find_spec(name).origin, encoding="utf-8") as source:
        text = source.read()
    for step in range(12):
        module = grammar.parse(text, path=path, cache=False, diff_cache=True)
        expected = {}
        walked(module, expected)
        if ids(korvane_names.used_names(module)) != ids(expected):
            kvprobe.values.append("%s step %d: the index" % (name, step))
        if ids(dict(module.get_used_names())) != ids(expected):
            kvprobe.values.append("%s step %d: the module's names" % (name, step))
        lines = text.split("\n")
        at = rng.randrange(len(lines))
        edit = rng.randrange(4)
        if edit == 0:
            lines.insert(at, "    added_%d = value_%d(" % (step, step) + ("" if step % 3 else ")"))
        elif edit == 1:
            del lines[at]
        elif edit == 2:
            column = rng.randrange(len(lines[at]) + 1)
            lines[at] = lines[at][:column] + rng.choice(["(", '"""', ":", " ", "x", "\t"]) + lines[at][column:]
        else:
            lines[at:at] = lines[rng.randrange(len(lines))::97][:5]
        text = "\n".join(lines)

class Broken:
    @property
    def children(self):
        raise ValueError("unreadable")
try:
    korvane_names.used_names(Broken())
    kvprobe.values.append("an unreadable node passed")
except ValueError:
    pass
kvprobe.values.append("done")
)PY")
                                 .arg(QStringLiteral("'") + folder.filePath(QStringLiteral("edited.py")) +
                                      QStringLiteral("'")));
        problems = s_runner->getObjectAttrInModule(QStringLiteral("values"), QStringLiteral("kvprobe"));
    });
    // "done" is appended last, so the list holds it alone only if the script ran to its end and
    // reported no difference. A script stopped by an exception would lack it.
    EXPECT_EQ(strings(problems), QStringList{QStringLiteral("done")})
        << strings(problems).join(u'\n').toStdString();
}

// What the import of jedi leaves out while the window idles (OpenSSL's library behind hashlib,
// pydoc and its keyword texts) is there when first asked for.
TEST_F(KVPythonInterpreterRunnerTest, JediIsImportedWithoutOpenSslOrKeywordHelpAndBothServeWhenAsked) {
    QTRY_VERIFY_WITH_TIMEOUT(s_runner->hasPreloaded(), 30000);
    // The kernel lists in this file the libraries mapped into the process, which shows whether
    // OpenSSL was loaded by any route, not only through Python.
    const auto mapped = [] {
        QFile maps(QStringLiteral("/proc/self/maps"));
        return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/libcrypto.so");
    };
    const auto evaluated = [](const QString& source) {
        QVariant values;
        s_runner->thread()->performSync([&] {
            s_runner->evalString(QStringLiteral("import kvprobe\n") + source);
            values = s_runner->getObjectAttrInModule(QStringLiteral("values"), QStringLiteral("kvprobe"));
        });
        return strings(values);
    };
    // This has to come before the import of _hashlib further down, because a library once loaded
    // by an extension module normally stays mapped for the life of the process.
    EXPECT_FALSE(mapped());
    // The booleans are turned into strings because only str items of a list are passed on. The
    // digest is the start of the well-known SHA-256 value of "abc", so hashlib gives right results
    // in this state.
    EXPECT_EQ(evaluated(QStringLiteral("import sys, hashlib\n"
                                       "kvprobe.values = [str('pydoc' in sys.modules), "
                                       "str('pydoc_data.topics' in sys.modules), "
                                       "hashlib.sha256(b'abc').hexdigest()[:16]]\n")),
              (QStringList{"False", "False", "ba7816bf8f01cfea"}));

    // The help for a keyword comes from pydoc's topic texts, which the previous check found not
    // yet loaded. Asking for the docstring of "while" makes jedi fetch them.
    const QStringList help = evaluated(
        QStringLiteral("import jedi\nkvprobe.values = [c.docstring() for c in jedi.Script('whil').complete() "
                       "if c.name == 'while']\n"));
    // A fatal check, because first() below must not be called on an empty list.
    ASSERT_EQ(help.size(), 1);
    EXPECT_TRUE(help.first().contains(QStringLiteral("The \"while\" statement"))) << qPrintable(help.first());
    // _hashlib is Python's binding to OpenSSL, so importing it brings the library in. It must give
    // the same digest as before, and the mapping must then be visible.
    EXPECT_EQ(
        evaluated(QStringLiteral("import _hashlib\n"
                                 "kvprobe.values = [_hashlib.new('sha256', b'abc').hexdigest()[:16]]\n")),
        QStringList{"ba7816bf8f01cfea"});
    EXPECT_TRUE(mapped());
}

TEST_F(KVPythonInterpreterRunnerTest, JediAnswersInThisProcessAndAsksItsHelperOnlyForAnInstalledExtension) {
    pid_t tid = 0;
    // Linux lists child processes by the thread that started them, so the id must be the
    // interpreter thread's and not that of the thread running the test.
    s_runner->thread()->performSync([&] { tid = ::gettid(); });
    const auto helpers = [tid] {
        QFile children(QStringLiteral("/proc/self/task/%1/children").arg(tid));
        return children.open(QIODevice::ReadOnly)
                   ? QString::fromLatin1(children.readAll()).split(u' ', Qt::SkipEmptyParts)
                   : QStringList();
    };
    // The line is always given as 2, so each source passed here must hold exactly one newline.
    const auto ask = [](const QString& source) {
        const quint64 end = quint64(source.size());
        const quint64 lineStart = quint64(source.lastIndexOf(QLatin1Char('\n')) + 1);
        return strings(s_runner->completionsForLineColPathLineStartIndexInsertionIndexSelectionIndex(
            source, 2, end - lineStart, QStringLiteral("/tmp/korvane-test.py"), lineStart, end, end));
    };
    // Candidates for functions carry a template after the name, so a prefix is compared: "floor("
    // matches whatever placeholders follow it.
    const auto offers = [](const QStringList& names, const QString& name) {
        return std::any_of(names.cbegin(), names.cend(),
                           [&name](const QString& candidate) { return candidate.startsWith(name); });
    };
    // The children are compared with this snapshot rather than with an empty list, so processes
    // that already exist do not matter.
    const QStringList before = helpers();
    // The interpreter's own library, its compiled modules too, is inspected in this process.
    const struct {
        const char* source;
        const char* offered;
    } ownLibrary[] = {
        {"import os\nos.pa", "path"},
        {"import math\nmath.fl", "floor("},
        {"import _socket\n_socket.getho", "gethostname("},
    };
    for (const auto& probe : ownLibrary) {
        const QStringList names = ask(QString::fromLatin1(probe.source));
        EXPECT_TRUE(offers(names, QString::fromLatin1(probe.offered))) << probe.source;
    }
    EXPECT_EQ(helpers(), before) << "a process was started for the interpreter's own library";

    // A compiled module of an installed package is inspected by jedi's helper process.
    const korvane::testing::InstalledExtensionModule installed = korvane::testing::installedExtensionModule();
    // Whether such a package exists depends on the machine. The checks on the interpreter's own
    // library have already run by this point, so skipping loses only the second half.
    if (installed.module.isEmpty())
        GTEST_SKIP() << "no installed package with a compiled module";
    // Only the first two letters of the known name are typed, and the completion has to supply the
    // rest. %1 fills both places where the module is named.
    const QStringList names =
        ask(QStringLiteral("import %1\n%1.%2").arg(installed.module, installed.name.left(2)));
    EXPECT_TRUE(offers(names, installed.name)) << qPrintable(installed.module);
    EXPECT_NE(helpers(), before);
    // A right answer alone would not show where the module was loaded. Its absence from
    // sys.modules confirms that the extension's code was not imported into this process.
    QVariant inThisProcess;
    s_runner->thread()->performSync([&] {
        s_runner->evalString(
            QStringLiteral("import sys, kvprobe\nkvprobe.loaded = [str(%1 in sys.modules)]\n")
                .arg(QStringLiteral("'%1'").arg(installed.module)));
        inThisProcess = s_runner->getObjectAttrInModule(QStringLiteral("loaded"), QStringLiteral("kvprobe"));
    });
    EXPECT_EQ(strings(inThisProcess), QStringList{QStringLiteral("False")}) << "it was imported here";
}

TEST_F(KVPythonInterpreterRunnerTest, JediCompletesAfterNonAsciiTextAndOffersCallTemplates) {
    // UTF-16 positions from the editor: the emoji counts two units before the caret.
    const QString source = QStringLiteral("s = '\U0001F600'\nimport os\nos.getc");
    const QVariant answer = s_runner->completionsForLineColPathLineStartIndexInsertionIndexSelectionIndex(
        source, 3, 7, QString(), 0, 0, quint64(source.size()));
    EXPECT_TRUE(strings(answer).contains(QStringLiteral("getcwd()")))
        << strings(answer).join(",").toStdString();

    // A caret past the end, or a line that does not exist, answers no completion.
    EXPECT_EQ(strings(s_runner->completionsForLineColPathLineStartIndexInsertionIndexSelectionIndex(
                  source, 40, 2, QString(), 0, 0, 9999)),
              QStringList());
}

TEST_F(KVPythonInterpreterRunnerTest, JediFindsTheDefinitionInAProjectFile) {
    QTemporaryDir project;
    const QString helper = project.filePath(QStringLiteral("helper.py"));
    writeFile(helper, "# helpers\n\ndef greet(name):\n    return 'hi ' + name\n");
    const QString mainPath = project.filePath(QStringLiteral("main.py"));
    const QString source = QStringLiteral("import helper\nhelper.greet('x')\n");
    writeFile(mainPath, source.toUtf8());

    const QList<KVFileLocation> found = s_runner->definitionLocationsForLineColPath(source, 2, 9, mainPath);
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found.first().URLString(), helper);
    EXPECT_EQ(found.first().lineNumber(), 3u);
    // The second form gives the same locations wrapped in QVariants, each of which must hold a
    // KVFileLocation.
    const QVariantList asValues = s_runner->definitionsForLineColPath(source, 2, 9, mainPath);
    ASSERT_EQ(asValues.size(), 1);
    EXPECT_EQ(asValues.first().value<KVFileLocation>().URLString(), helper);

    // A built-in has no file to open; nor does a position past the text.
    EXPECT_TRUE(
        s_runner->definitionLocationsForLineColPath(QStringLiteral("len([])"), 1, 1, mainPath).isEmpty());
    EXPECT_TRUE(s_runner->definitionLocationsForLineColPath(source, 9, 0, mainPath).isEmpty());
}

TEST_F(KVPythonInterpreterRunnerTest, CallTemplatesOfTheEditedFileFollowTheSignatureJediGives) {
    // Read from the definition where that alone decides, through jedi's signatures elsewhere
    // (decorators, star parameters, a first parameter that is not self, __class__): the same
    // templates either way.
    const QString source = QStringLiteral(R"(import functools, dataclasses
def plain(a, b, c=3):
    return a
def starred(*args, **kwargs):
    return plain(*args, **kwargs)
def kwonly(a, *, b, c=1):
    pass
def annotated(a: "x=y", b: int, c: int = 2) -> int:
    return 1
@functools.lru_cache()
def cached(a, b):
    return a
async def coro(x, y=1):
    pass
class Thing:
    def __init__(self, value, other=None):
        self.value = value
    def method(self, a, b=2):
        return a
    def weird(this, a):
        return a
    @staticmethod
    def static(a, b):
        return a
@dataclasses.dataclass
class Data:
    x: int
    y: int = 0
def plain(a, b, c, d):
    return a
t = Thing(1)
)");
    struct Case {
        const char* typed;
        const char* name;
        const char* template_;
    };
    // Parameters with a default are left out, as y is for coro and Data. The stars of starred are
    // resolved through its call to plain, whose later definition has four parameters. An instance
    // already supplies the first parameter, whatever its name, so t.weir offers only a, while
    // Thing.weir offers this as well.
    const Case cases[] = {
        {"pla", "plain", "plain(${a}, ${b}, ${c}, ${d})"}, // the later definition
        {"star", "starred", "starred(${a}, ${b}, ${c}, ${d})"},
        {"kwo", "kwonly", "kwonly(${a}, ${b})"},
        {"annot", "annotated", "annotated(${b})"},
        {"cach", "cached", "cached()"},
        {"cor", "coro", "coro(${x})"},
        {"t.meth", "method", "method(${a})"},
        {"t.weir", "weird", "weird(${a})"},
        {"Thing.weir", "weird", "weird(${this}, ${a})"},
        {"t.stat", "static", "static(${a}, ${b})"},
        {"t.__cla", "__class__", "__class__(${value})"},
        {"Dat", "Data", "Data(${x})"},
        {"Thin", "Thing", "Thing(${value})"},
    };
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("edited.py"));
    for (const Case& c : cases) {
        // The source ends with a newline, so the typed text stands alone on the last line and its
        // column equals its length: 6 for "t.meth".
        const QString text = source + QString::fromLatin1(c.typed);
        const quint64 lineStart = quint64(text.lastIndexOf(QLatin1Char('\n')) + 1);
        const QStringList names =
            strings(s_runner->completionsForLineColPathLineStartIndexInsertionIndexSelectionIndex(
                text, quint64(text.count(QLatin1Char('\n')) + 1), quint64(text.size()) - lineStart, path,
                lineStart, lineStart, quint64(text.size())));
        // All candidates with the wanted name are collected, that is, those whose text before the
        // first parenthesis equals it. Comparing with a list of one then catches a missing
        // candidate, a wrong template and a name offered twice, as plain could be with its two
        // definitions.
        QStringList found;
        for (const QString& name : names)
            if (name.section(QLatin1Char('('), 0, 0) == QLatin1String(c.name))
                found << name;
        EXPECT_EQ(found, QStringList{QString::fromLatin1(c.template_)}) << c.typed;
    }
}

TEST_F(KVPythonInterpreterRunnerTest,
       QuestionsAskedWithoutWaitingAnswerOnTheMainQueueAndUnwantedOnesAreSkipped) {
    // Holds the thread so that both questions are queued before either's turn comes.
    std::promise<void> release;
    // A shared_future can be copied into the job's closure, which a plain future does not allow.
    // The job's own copy also stays valid independently of the local variable.
    std::shared_future<void> released = release.get_future().share();
    s_runner->thread()->performAsync([released](std::optional<platform::Error>&) {
        released.wait();
        return QVariant();
    });
    const QString source = QStringLiteral("import os\nos.pa");
    const KVCompletionQuestion question{source, 2, 5, QString(), 10, 13, quint64(source.size())};
    bool staleAnswered = false;
    QStringList answer;
    bool onMainThread = false;
    // The context is declared after the variables the callbacks write to, so it is destroyed
    // before them.
    QObject context;
    // The predicate says that this answer is no longer wanted, as when the user has typed on. It
    // is queued first, so by the time the second question is answered its turn has passed.
    s_runner->completionsAsync(
        question, [] { return false; }, [&](const QVariant&) { staleAnswered = true; }, &context);
    s_runner->completionsAsync(
        question, [] { return true; },
        [&](const QVariant& value) {
            // Recorded inside the callback, because afterwards there is no way to tell which
            // thread it ran on.
            onMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
            answer = strings(value);
        },
        &context);
    // Both questions are in the queue by now. Had the thread been let go earlier, the first could
    // have had its turn before the second was asked.
    release.set_value();
    // The waiting macro keeps the event loop running, which the callbacks need in order to be
    // delivered on this thread.
    QTRY_VERIFY_WITH_TIMEOUT(!answer.isEmpty(), kHang);
    EXPECT_TRUE(answer.contains(QStringLiteral("path")));
    EXPECT_TRUE(onMainThread);
    s_runner->thread()->performSync([] {}); // both have had their turn
    // An answer to the unwanted question could still be waiting in the event queue. Delivering it
    // now means the check below would see it.
    QCoreApplication::processEvents();
    EXPECT_FALSE(staleAnswered);

    // A definition asked without waiting.
    QList<KVFileLocation> locations{KVFileLocation()};
    bool defined = false;
    s_runner->definitionsAsync(
        QStringLiteral("len([])"), 1, 1, QString(),
        [&](const QList<KVFileLocation>& found) {
            locations = found;
            defined = true;
        },
        &context);
    QTRY_VERIFY_WITH_TIMEOUT(defined, kHang);
    EXPECT_TRUE(locations.isEmpty()) << "a built-in has no file";
}

TEST(KVPythonInterpreterRunnerSharing, RunnersShareTheInterpreterAndOneGoingLeavesTheOthersAnswering) {
    NamingDelegate delegate;
    // Both runners are alive together and each has its own unique_ptr, so they can be ended one at
    // a time while the shared interpreter stays in use.
    auto first = newRunner(delegate);
    auto second = newRunner(delegate);
    const QString source = QStringLiteral("import os\nos.pa");
    auto ask = [&](KVPythonInterpreterRunner& runner) {
        return strings(runner.completionsForLineColPathLineStartIndexInsertionIndexSelectionIndex(
            source, 2, 5, QString(), 10, 13, quint64(source.size())));
    };
    EXPECT_TRUE(ask(*first).contains(QStringLiteral("path")));
    // The first runner has already answered a question, so it is ended after real use and not just
    // after being created. The second must not notice.
    first.reset();
    EXPECT_TRUE(ask(*second).contains(QStringLiteral("path")));
    // None of this test's runners is left at this point, and the interpreter has to outlast that
    // for the next one to answer.
    second.reset();
    // A later window finds the interpreter ready.
    auto third = newRunner(delegate);
    EXPECT_TRUE(ask(*third).contains(QStringLiteral("path")));
    // An ended runner answers nothing and waits for nobody.
    third->finalizePython();
    EXPECT_TRUE(ask(*third).isEmpty());
}

TEST(KVPythonInterpreterRunnerSharing, ARunnerLetGoInTheMiddleOfAQuestionIsEndedWhenTheApplicationEnds) {
    NamingDelegate delegate;
    auto runner = newRunner(delegate);
    // The runner has to be ready before the endless question is queued, so that the wait for the
    // marker file below measures only the start of that question.
    QTRY_VERIFY_WITH_TIMEOUT(runner->isReady(), kHang);
    QTemporaryDir folder;
    const QString started = folder.filePath(QStringLiteral("started"));
    // A question that never ends by itself; it tells when it is inside the interpreter.
    KVPythonInterpreterRunner* const asked = runner.get();
    // The job uses a raw pointer because the unique_ptr is moved away while the job is still
    // running. The runner must therefore stay alive until the question has been interrupted. Being
    // asynchronous, the call returns at once although the script never does.
    asked->thread()->performAsync([asked, started](std::optional<platform::Error>&) {
        asked->evalString(
            QStringLiteral("import time\nopen(%1, 'w').close()\nwhile True:\n    time.sleep(0.01)\n")
                .arg(QStringLiteral("'%1'").arg(started)));
        return QVariant();
    });
    // The script creates the file just before its loop, so once the file exists the thread is
    // known to be executing Python code. Letting the runner go earlier could end it before the
    // question had begun, and the interruption would go untested.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(started), kHang);
    // Ownership passes to the class here without waiting for the question, so the local pointer
    // must not be used any more.
    KVPythonInterpreterRunner::endWithoutWaiting(std::move(runner));
    // What the application does as it ends: returns once the question is interrupted and the
    // runner's thread has ended (a thread left inside the interpreter would crash the exit).
    KVPythonInterpreterRunner::finishRunnersLetGo();

    // The interpreter answers the next runner.
    auto next = newRunner(delegate);
    const QString source = QStringLiteral("import os\nos.pa");
    EXPECT_TRUE(strings(next->completionsForLineColPathLineStartIndexInsertionIndexSelectionIndex(
                            source, 2, 5, QString(), 10, 13, quint64(source.size())))
                    .contains(QStringLiteral("path")));
}

} // namespace
