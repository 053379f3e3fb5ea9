// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "debug/console/KVConsoleStrategyEcho.h"
#include "debug/console/KVConsoleStrategyFilter.h"
#include "debug/console/KVConsoleStrategyLocalVars.h"
#include "debug/console/KVConsoleStrategyPartner.h"
#include "debug/console/KVConsoleStrategyStackTrace.h"
#include "debug/console/KVConsoleStrategyTable.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// Ends in a slash, so that file names can be appended directly and it can replace the whole of
// "@SRC@/".
const QString sourceDir = QStringLiteral("/p/src/");

struct Stop {
    QString file;
    quint64 line = 0;
    bool postMortem = false;
    friend bool operator==(const Stop&, const Stop&) = default;
};

// GoogleTest finds this overload through the namespace of Stop, so it must stay beside the type.
// Without it a failed comparison would show a stop as raw bytes.
void PrintTo(const Stop& stop, std::ostream* os) {
    *os << stop.file.toStdString() << ":" << stop.line << (stop.postMortem ? " post mortem" : "");
}

// The window's side, written down.
class Partner : public KVConsoleStrategyPartner {
public:
    // Grows with each text printed and is what a strategy reads back, so later pieces are handled
    // against what the earlier ones left on the console. A test may fill it beforehand without
    // adding to printed.
    QString console;
    QStringList printed; // every non-empty text printed
    QList<Stop> stops;
    QStringList stackTraces;
    QStringList localVars;

    QString currentConsoleStringForConsoleStrategy(KVConsoleStrategy*) override { return console; }
    QString sourceDirPathForConsoleStrategy(KVConsoleStrategy*) override { return sourceDir; }
    QString promptForConsoleStrategy(KVConsoleStrategy*) override { return QStringLiteral("(Pdb)"); }
    void consoleStrategyDidBreakInFileLineNumberPostMortem(KVConsoleStrategy*, const QString& file,
                                                           quint64 line, bool postMortem) override {
        stops.append({file, line, postMortem});
    }
    void consoleStrategyPrintToConsole(KVConsoleStrategy*, const QString& text) override {
        // Leaving empty texts out keeps printed.isEmpty() meaning that nothing showed, even if a
        // strategy prints an empty text.
        if (text.isEmpty())
            return;
        printed.append(text);
        console += text;
    }
    void consoleStrategyDidGatherStackTraceDebugInfo(KVConsoleStrategy*, const QString& text) override {
        stackTraces.append(text);
    }
    void consoleStrategyDidGatherLocalVarsDebugInfo(KVConsoleStrategy*, const QString& text) override {
        localVars.append(text);
    }
};

// The pieces Python 3.11's pdb really delivered, with the source folder written "@SRC@/".
QString realPiece(const char* name) {
    // Read on the first call and kept for the later ones. A file that cannot be opened gives an
    // empty object, so the check below then fails for the name that was asked for.
    static const QJsonObject pieces = [] {
        QFile file(QStringLiteral(KORVANE_FIXTURES_DIR "/debug/pdb-pieces.json"));
        if (!file.open(QIODevice::ReadOnly))
            return QJsonObject();
        return QJsonDocument::fromJson(file.readAll()).object();
    }();
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and so needs a void
    // function.
    EXPECT_TRUE(pieces.contains(QLatin1String(name))) << name;
    return pieces.value(QLatin1String(name)).toString().replace(QStringLiteral("@SRC@/"), sourceDir);
}

struct FilterCase {
    const char* name;
    QString piece;
    QString consoleBefore;
    QList<Stop> stops;
    QString printed; // empty: nothing printed
};

// Each case gets a new partner and a new filter, so text held back in one case cannot reach the
// next.
void checkFilter(const FilterCase& c) {
    Partner partner;
    partner.console = c.consoleBefore;
    KVConsoleStrategyFilter filter;
    filter.handleMessagefromStdoutWithPartner(c.piece, partner);
    EXPECT_EQ(partner.stops, c.stops) << c.name;
    // Joins the texts, so a case fixes what is printed and not in how many calls.
    EXPECT_EQ(partner.printed.join(QString()), c.printed) << c.name;
}

} // namespace

TEST(KVConsoleStrategyFilter, RealPdbPieces) {
    const QString src = sourceDir;
    const FilterCase cases[] = {
        {"initial stop", realPiece("initial_stop"), "", {{src + "finishes.py", 3, false}}, ""},
        {"stop after output holding (x) and a > b",
         realPiece("stop_after_output_with_parentheses_and_greater_than"),
         "",
         {{src + "shapes.py", 5, false}},
         "f(x) = 3\r\na > b\r\n"},
        // The program's output before a stop keeps every line end, after a console line end too.
        {"the same after a console line end",
         realPiece("stop_after_output_with_parentheses_and_greater_than"),
         "(Pdb) c\n",
         {{src + "shapes.py", 5, false}},
         "f(x) = 3\r\na > b\r\n"},
        // The window's own breakpoints are set unseen: a confirmation that arrives answers one the
        // user typed, and shows.
        {"breakpoint confirmation",
         realPiece("breakpoint_confirmation"),
         "",
         {},
         realPiece("breakpoint_confirmation")},
        {"answer to p", realPiece("answer_to_p"), "(Pdb) p 6*7\n", {}, "42\r\n(Pdb) "},
        {"program finished",
         realPiece("program_finished_and_restarts"),
         "",
         {{src + "finishes.py", 3, false}},
         "total 3\r\nThe program finished and will be restarted\r\n"},
        {"post mortem",
         realPiece("post_mortem_after_uncaught_exception"),
         "",
         {{src + "crash.py", 4, true}},
         realPiece("post_mortem_after_uncaught_exception")
             .section(QStringLiteral("\r\n> "), 0, 0)
             .append(QStringLiteral("\r\n"))
             .remove(QStringLiteral("Running 'cont' or 'step' will restart the program"))},
        {"traceback through the project without the debugger",
         realPiece("traceback_through_project_without_debugger"),
         "",
         {{src + "crash.py", 4, false}},
         realPiece("traceback_through_project_without_debugger")},
        // Shown at the project's last frame, as a post-mortem there is.
        {"traceback through the standard library without the debugger",
         realPiece("traceback_through_stdlib_without_debugger"),
         "",
         {{src + "lib_crash.py", 6, false}},
         realPiece("traceback_through_stdlib_without_debugger")},
        // A stop in a library is reported too, so the window shows the debugger's prompt there.
        {"stop inside the json library",
         realPiece("stop_inside_stdlib_json"),
         "",
         {{"/usr/lib/python3.11/json/__init__.py", 299, false}},
         "--Call--\r\n"},
        {"stop after a warning",
         realPiece("stop_after_warning"),
         "",
         {{src + "warn.py", 6, false}},
         src + "warn.py:5: UserWarning: careful\r\n  warnings.warn(\"careful\")\r\n"},
        {"warning in a run without the debugger",
         realPiece("warning_without_debugger"),
         "",
         {},
         realPiece("warning_without_debugger")},
        {"folder with a parenthesis, file with a second dot",
         realPiece("stop_in_folder_with_parenthesis_and_dotted_file"),
         "",
         {{src + "pkg (v2)/my.mod.py", 3, false}},
         ""},
    };
    for (const FilterCase& c : cases)
        checkFilter(c);
}

TEST(KVConsoleStrategyFilter, SyntheticPieces) {
    const QString src = sourceDir;
    const FilterCase cases[] = {
        {"confirmation with prompt",
         "Breakpoint 1 at /p/src/main.py:12\n(Pdb) ",
         "",
         {},
         "Breakpoint 1 at /p/src/main.py:12\n(Pdb) "},
        {"two confirmations",
         "Breakpoint 1 at /p/src/a.py:1\r\nBreakpoint 2 at /p/src/b.py:2\r\n",
         "",
         {},
         "Breakpoint 1 at /p/src/a.py:1\r\nBreakpoint 2 at /p/src/b.py:2\r\n"},
        {"a confirmation then program text is printed",
         "Breakpoint 1 at /p/src/a.py:1\nmain.py:3 done\n",
         "",
         {},
         "Breakpoint 1 at /p/src/a.py:1\nmain.py:3 done\n"},
        {"location with output before it",
         "hello\n> /p/src/main.py(7)<module>()\n-> x = 1\n(Pdb) ",
         "",
         {{src + "main.py", 7, false}},
         "hello\n"},
        {"location in a library prints the program's output only",
         "out\n> /usr/lib/python3.11/json/decoder.py(337)decode()\n-> obj\n(Pdb) ",
         "",
         {{"/usr/lib/python3.11/json/decoder.py", 337, false}},
         "out\n"},
        {"post mortem in a library shows the project's last frame",
         "Traceback (most recent call last):\n  File \"/p/src/main.py\", line 4, in <module>\n    "
         "json.loads('{')\n"
         "  File \"/usr/lib/python3.11/json/decoder.py\", line 353, in raw_decode\n    obj, end = x\n"
         "json.decoder.JSONDecodeError: bad\nUncaught exception. Entering post mortem debugging\n"
         "> /usr/lib/python3.11/json/decoder.py(353)raw_decode()\n-> obj\n(Pdb) ",
         "",
         {{src + "main.py", 4, true}},
         "Traceback (most recent call last):\n  File \"/p/src/main.py\", line 4, in <module>\n    "
         "json.loads('{')\n"
         "  File \"/usr/lib/python3.11/json/decoder.py\", line 353, in raw_decode\n    obj, end = x\n"
         "json.decoder.JSONDecodeError: bad\nUncaught exception. Entering post mortem debugging\n"},
        {"the last location line counts",
         "> /p/src/a.py(1)f()\nx\n> /p/src/b.py(2)g()\n(Pdb) ",
         "",
         {{src + "b.py", 2, false}},
         "> /p/src/a.py(1)f()\nx\n"},
        {"a return value that looks like a location",
         "--Return--\n> /p/src/a.py(4)f()->'/q/b.py(9)'\n-> return c\n",
         "",
         {{src + "a.py", 4, false}},
         "--Return--\n->'/q/b.py(9)'\n"},
        {"displayed expressions after the current line",
         "> /p/src/a.py(3)f()\r\n-> y = x\r\ndisplay x: 2  [old: 1]\r\ndisplay y: 0\r\n(Pdb) ",
         "(Pdb) n\n",
         {{src + "a.py", 3, false}},
         "display x: 2  [old: 1]\ndisplay y: 0\n"},
        {"traceback with post mortem and no location",
         "Traceback (most recent call last):\n  File \"/p/src/main.py\", line 7, in "
         "<module>\nZeroDivisionError\n"
         "Uncaught exception. Entering post mortem debugging\nRunning 'cont' or 'step' will restart the "
         "program\n",
         "",
         {{src + "main.py", 7, true}},
         "Traceback (most recent call last):\n  File \"/p/src/main.py\", line 7, in "
         "<module>\nZeroDivisionError\n"
         "Uncaught exception. Entering post mortem debugging\n\n"},
        {"held output ending with a project traceback keeps the output",
         "line 1\nline 2\nTraceback (most recent call last):\n  File '/p/src/main.py', line 3, in "
         "<module>\nKeyError\n",
         "",
         {{src + "main.py", 3, false}},
         "line 1\nline 2\nTraceback (most recent call last):\n  File '/p/src/main.py', line 3, in "
         "<module>\nKeyError\n"},
        {"a traceback ending in a library is shown at its last frame in the project",
         "Traceback (most recent call last):\n  File \"/p/src/main.py\", line 4, in <module>\n    load('{')\n"
         "  File \"/p/src/main.py\", line 3, in load\n    return json.loads(t)\n"
         "  File \"/usr/lib/python3.11/json/decoder.py\", line 353, in raw_decode\n    obj, end = x\n"
         "json.decoder.JSONDecodeError: bad\n",
         "",
         {{src + "main.py", 3, false}},
         "Traceback (most recent call last):\n  File \"/p/src/main.py\", line 4, in <module>\n    load('{')\n"
         "  File \"/p/src/main.py\", line 3, in load\n    return json.loads(t)\n"
         "  File \"/usr/lib/python3.11/json/decoder.py\", line 353, in raw_decode\n    obj, end = x\n"
         "json.decoder.JSONDecodeError: bad\n"},
        {"a traceback of no project file shows no stop",
         "Traceback (most recent call last):\n  File \"<string>\", line 1, in <module>\nZeroDivisionError\n",
         "",
         {},
         "Traceback (most recent call last):\n  File \"<string>\", line 1, in <module>\nZeroDivisionError\n"},
        {"value and prompt", "3\r\n(Pdb) ", "", {}, "3\r\n(Pdb) "},
        // The runner's last line follows the output without a blank line, a signal's name too.
        {"the exit-status line", "\nExit status: 3\n", "out\n", {}, "Exit status: 3"},
        {"the exit-status line of a signal",
         "\nExit status: -11 (Segmentation fault)\n",
         "out\n",
         {},
         "Exit status: -11 (Segmentation fault)"},
        {"the exit-status line after output without a line end",
         "\nExit status: -9 (Killed)\n",
         "working... ",
         {},
         "\nExit status: -9 (Killed)"},
        {"the exit-status line of a run that printed nothing",
         "\nExit status: 0\n",
         "",
         {},
         "Exit status: 0"},
        {"exactly >", ">", "", {}, ""},
        {"blanks only", "  \t ", "", {}, ""},
        {"the debugger repeating the console's end",
         "same text\n(Pdb) ",
         "before\nsame text\n(Pdb) ",
         {},
         ""},
        {"the program repeating the console's end", "same text\n", "before\nsame text\n", {}, "same text\n"},
        {"a bare path(line) without > is program output",
         "see /p/src/main.py(3) here\n",
         "",
         {},
         "see /p/src/main.py(3) here\n"},
        {"a stop after output that did not end its line",
         "about to fail> /p/src/main.py(4)<module>()\r\n-> y = 2\r\n(Pdb) ",
         "(Pdb) n\n",
         {{src + "main.py", 4, false}},
         "about to fail"},
        {"a blank line printed just before a stop",
         "\r\n> /p/src/main.py(5)<module>()\r\n-> x\r\n(Pdb) ",
         "(Pdb) n\n",
         {{src + "main.py", 5, false}},
         "\r\n"},
        {"blank lines and a line printed just before a stop",
         "\r\n\r\nsame\r\n> /p/src/main.py(5)<module>()\r\n-> x\r\n(Pdb) ",
         "same\n(Pdb) n\n",
         {{src + "main.py", 5, false}},
         "\r\n\r\nsame\r\n"},
        {"a location after output, not at the prompt, is program output",
         "see> /p/src/main.py(3)f()\n",
         "",
         {},
         "see> /p/src/main.py(3)f()\n"},
        {"a return value holding a location after the mark",
         "--Return--\r\n> /p/src/a.py(4)f()->'x> /q/b.py(9)'\r\n-> return c\r\n(Pdb) ",
         "",
         {{src + "a.py", 4, false}},
         "--Return--\r\n->'x> /q/b.py(9)'\n"},
    };
    // Some results depend on consoleBefore. After "out\n" the exit-status piece loses its leading
    // line end, but after "working... " it keeps it, so the status starts on a line of its own
    // either way. A piece that repeats the end of the console is dropped when it ends at the
    // prompt and printed when it does not, since a program may print the same line twice.
    for (const FilterCase& c : cases)
        checkFilter(c);
}

TEST(KVConsoleStrategyFilter, NewlineOnlyOutputIsHeldForTheNextText) {
    Partner partner;
    KVConsoleStrategyFilter filter;
    filter.handleMessagefromStdoutWithPartner("\r\n", partner);
    EXPECT_TRUE(partner.printed.isEmpty());
    EXPECT_EQ(filter.consoleBuffer(), QString("\r\n"));
    filter.handleMessagefromStdoutWithPartner("\n", partner); // a second blank line is kept too
    EXPECT_EQ(filter.consoleBuffer(), QString("\r\n\n"));
    filter.handleMessagefromStdoutWithPartner("next", partner);
    // Both held line ends go out in front of the new text, in the same print and each in the form
    // it arrived in.
    EXPECT_EQ(partner.printed, QStringList{"\r\n\nnext"});
    // No value, rather than an empty text, marks that nothing is held.
    EXPECT_FALSE(filter.consoleBuffer().has_value());
}

TEST(KVConsoleStrategyFilter, TheProgramsLinesArePrintedAsTheyCame) {
    // A loop printing now and then: each line its own piece. The console ends as the program wrote.
    const QStringList pieces{
        "tick 0\n",    "tick 1\n",      "tick 1\n", "tick 1\n", "\n", "\n", "after two blank lines\n",
        "no line end", " then more\r\n"};
    Partner partner;
    // One filter serves all the pieces, since it holds text from one call to the next. "tick 1"
    // comes three times although the console already ends with it, so repeated output must not be
    // taken for an echo.
    KVConsoleStrategyFilter filter;
    for (const QString& piece : pieces)
        filter.handleMessagefromStdoutWithPartner(piece, partner);
    // Compares the console and not the list of prints, because lone line ends are held and come
    // out together with the text after them.
    EXPECT_EQ(partner.console,
              "tick 0\ntick 1\ntick 1\ntick 1\n\n\nafter two blank lines\nno line end then more\r\n");
}

TEST(KVConsoleStrategyFilter, LargePiecesKeepTheirResults) {
    // A megabyte of text that looks almost like every pattern, then the real thing.
    QString noise;
    // Adds whole lines, so the noise finishes with a line end and the text appended in the cases
    // starts on a line of its own.
    while (noise.size() < 1024 * 1024)
        noise += "> a > b (x) File \"q\" line / c.py( Breakpoint 1 at x.py:1 (Pdb) ...?\n";
    const FilterCase cases[] = {
        {"location after noise",
         noise + "> /p/src/main.py(9)<module>()\n(Pdb) ",
         "",
         {{sourceDir + "main.py", 9, false}},
         noise},
        {"traceback after noise",
         noise + "  File \"/p/src/main.py\", line 4, in f\nValueError\n",
         "",
         {{sourceDir + "main.py", 4, false}},
         noise + "  File \"/p/src/main.py\", line 4, in f\nValueError\n"},
        {"noise alone", noise, "", {}, noise},
    };
    for (const FilterCase& c : cases)
        checkFilter(c);
}

TEST(KVConsoleStrategyEcho, PrintsEveryPieceAsItIs) {
    Partner partner;
    KVConsoleStrategyEcho echo;
    echo.handleMessagefromStdoutWithPartner("  1  ->\tx = 1\r\n(Pdb) ", partner);
    echo.handleMessagefromStdoutWithPartner("Breakpoint 1 at /p/src/a.py:1\n", partner);
    // Two pieces give two prints, unjoined and unfiltered, with the prompt and the breakpoint
    // confirmation left in.
    EXPECT_EQ(partner.printed, (QStringList{"  1  ->\tx = 1\r\n(Pdb) ", "Breakpoint 1 at /p/src/a.py:1\n"}));
    EXPECT_TRUE(partner.stops.isEmpty());
}

TEST(KVConsoleStrategyLocalVars, ReportsTheTextBetweenTheMarkers) {
    struct Case {
        QString piece;
        QStringList reported;
    };
    // The text between the markers is reported raw, with ___SEP___ left in it. What stands outside
    // them, such as quotes, locations or the prompt, is dropped. A start without an end reports
    // nothing.
    const Case cases[] = {
        {"___START___a=1___SEP___b='x'___END___\r\n(Pdb) ", {"a=1___SEP___b='x'"}},
        {"'___START___a=1___END___'", {"a=1"}},
        {"> /p/src/a.py(11)<module>()\r\n___START___x=10___END___\r\n> /p/src/a.py(4)add()\r\n(Pdb) ",
         {"x=10"}},
        {"___START______END___", {""}},
        {"no markers\r\n(Pdb) ", {}},
        {"___START___a=1\r\n(Pdb) ", {}},
    };
    for (const Case& c : cases) {
        Partner partner;
        KVConsoleStrategyLocalVars strategy;
        strategy.handleMessagefromStdoutWithPartner(c.piece, partner);
        EXPECT_EQ(partner.localVars, c.reported) << c.piece.toStdString();
        EXPECT_TRUE(partner.printed.isEmpty());
    }
}

TEST(KVConsoleStrategyLocalVars, JoinsAPrintoutThatCameInPieces) {
    struct Case {
        QStringList pieces;
        QStringList reported;
    };
    // Pieces may cut a marker anywhere. "___EN" and "D___" must still end the printout, so the end
    // marker has to be found in the joined text and not in one piece alone.
    const Case cases[] = {
        {{"___START___a=[1, 2", ", 3]___SEP___b=", "2___END___\r\n(Pdb) "}, {"a=[1, 2, 3]___SEP___b=2"}},
        {{"___START___a=1___SE", "P___b=2___EN", "D___\r\n(Pdb) "}, {"a=1___SEP___b=2"}},
        // Output before a printout starts is not part of it.
        {{"stray", "___END___\r\n(Pdb) "}, {""}},
        // A printout given up half-way is dropped when the next one starts.
        {{"___START___old=1", "___START___new=2", "___END___"}, {"new=2"}},
        {{"___START___old=1", "___START___new=2___END___"}, {"new=2"}},
    };
    for (const Case& c : cases) {
        Partner partner;
        KVConsoleStrategyLocalVars strategy;
        for (const QString& piece : c.pieces)
            strategy.handleMessagefromStdoutWithPartner(piece, partner);
        EXPECT_EQ(partner.localVars, c.reported) << c.pieces.join('|').toStdString();
        EXPECT_TRUE(partner.printed.isEmpty());
    }

    // A long printout in the terminal's small pieces comes whole, once.
    QString longText = QStringLiteral("big=[");
    for (int n = 0; n < 100000; ++n)
        longText += QString::number(n) + QStringLiteral(", ");
    const QString printout = "___START___" + longText + "___SEP___x=1___END___\r\n(Pdb) ";
    {
        Partner partner;
        KVConsoleStrategyLocalVars strategy;
        // About 689,000 characters go in as 169 pieces, the last one shorter because mid() stops
        // at the end of the text. The list compared below has one entry, so an early or repeated
        // report would fail.
        for (qsizetype at = 0; at < printout.size(); at += 4093)
            strategy.handleMessagefromStdoutWithPartner(printout.mid(at, 4093), partner);
        EXPECT_EQ(partner.localVars, QStringList{longText + "___SEP___x=1"});
    }

    // Reset forgets a printout in progress.
    Partner partner;
    KVConsoleStrategyLocalVars strategy;
    strategy.handleMessagefromStdoutWithPartner("___START___a=1", partner);
    strategy.reset();
    // A piece with an end marker but no start is reported from its beginning, so "b=2" comes out.
    // Without the reset, the kept "a=1" would stand in front of it.
    strategy.handleMessagefromStdoutWithPartner("b=2___END___", partner);
    EXPECT_EQ(partner.localVars, QStringList{"b=2"});
}

TEST(KVConsoleStrategyStackTrace, GathersUpToThePrompt) {
    Partner partner;
    KVConsoleStrategyStackTrace strategy;
    strategy.reset();
    strategy.handleMessagefromStdoutWithPartner("  /p/src/a.py(9)<module>()\r\n", partner);
    // The first piece has no prompt, so its frames are held until more text arrives.
    EXPECT_TRUE(partner.stackTraces.isEmpty());
    strategy.handleMessagefromStdoutWithPartner("> /p/src/a.py(4)add()\r\n-> c = a + b\r\n(Pdb) ", partner);
    // The prompt ends the trace and is cut off, while the line end before it stays. Both pieces
    // come out as one text.
    EXPECT_EQ(partner.stackTraces,
              QStringList{"  /p/src/a.py(9)<module>()\r\n> /p/src/a.py(4)add()\r\n-> c = a + b\r\n"});
    // Starts a new gathering, so the frames reported above must not appear in the next report.
    strategy.reset();
    strategy.handleMessagefromStdoutWithPartner("(Pdb) ", partner);
    EXPECT_EQ(partner.stackTraces.last(), "");
    EXPECT_TRUE(partner.printed.isEmpty());
}

TEST(KVConsoleStrategyTable, CommandsPickTheirStrategy) {
    KVConsoleStrategyTable table;
    // Strategies are compared by address, so the table must hand out the same object each time it
    // is asked.
    KVConsoleStrategy* echo = &table.echoConsoleStrategy();
    KVConsoleStrategy* filter = &table.filterConsoleStrategy();
    // A command goes to echo when the whole of it matches, with letter case and outer semicolons
    // set aside, as "LIST" and ";;where;" show. "list 3" and "w " go to the filter, since an
    // argument or even a trailing blank breaks the match.
    const std::pair<const char*, KVConsoleStrategy*> cases[] = {
        {"l", echo},    {"LIST", echo}, {"w", echo},     {";;where;", echo},
        {"h", echo},    {"help", echo}, {"c", filter},   {"list 3", filter},
        {"w ", filter}, {"", filter},   {"p x", filter},
    };
    for (const auto& [command, strategy] : cases)
        EXPECT_EQ(table.strategyForCommand(command), strategy) << command;
    EXPECT_EQ(KVConsoleStrategyTable::keyForCommand(";;WHERE;;"), "where");
}
