// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// After every edit the editor shows its text in the colours a highlight of the whole text gives,
// in and around multi-line strings, comments and f-strings of real modules.
#include "tests/editor/viewcontroller/ShownEditorFixture.h"

#include "editor/completion/LXCompletionTextView.h"
#include "tests/editor/viewcontroller/TemplateSource.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QTest>

#include <random>
#include <string>
#include <vector>

namespace {

class LXRestyleAfterEditTest : public ShownEditorFixture {
protected:
    // The selector each character is drawn with: the editor's, and a whole highlight's.
    std::vector<QString> shownSelectors() {
        std::vector<QString> selectors(std::size_t(text().textLength()));
        for (QTextBlock block = text().document()->begin(); block.isValid(); block = block.next())
            for (const auto& range : block.layout()->formats())
                for (int k = range.start; k < range.start + range.length; ++k)
                    if (std::size_t(block.position() + k) < selectors.size())
                        selectors[std::size_t(block.position() + k)] =
                            range.format.property(LXViewController::StyleSelectorProperty).toString();
        return selectors;
    }
    std::vector<QString> wholeSelectors() {
        std::vector<QString> selectors(std::size_t(text().textLength()));
        for (const LXHighlightRun& run : expectedRuns())
            for (std::uint64_t k = run.offset; k < run.offset + run.length && k < selectors.size(); ++k)
                selectors[std::size_t(k)] = run.selector;
        return selectors;
    }
    // The first character (not a line end) of [from, to) drawn otherwise than a whole highlight
    // draws it, described; empty when there is none.
    std::string firstDifference(std::uint64_t from, std::uint64_t to) {
        const std::vector<QString> shown = shownSelectors();
        const std::vector<QString> whole = wholeSelectors();
        const QString string = text().string();
        for (std::uint64_t i = from; i < std::min<std::uint64_t>(to, shown.size()); ++i) {
            if (string.at(qsizetype(i)) == u'\n' || shown[i] == whole[i])
                continue;
            const QTextBlock block = text().document()->findBlock(int(i));
            return "line " + std::to_string(block.blockNumber() + 1) + " column " +
                   std::to_string(i - std::uint64_t(block.position()) + 1) + " (" +
                   block.text().trimmed().left(60).toStdString() + "): shown '" + shown[i].toStdString() +
                   "', whole '" + whole[i].toStdString() + "'";
        }
        return {};
    }
    // The lines the editor styles: all of a text of ordinary size, the visible ones of a large one.
    std::string firstDifferenceWhereStyled() {
        if (text().textLength() <= 200000)
            return firstDifference(0, text().textLength());
        const platform::Range visible = text().visibleRange();
        const auto from = std::uint64_t(text().document()->findBlock(int(visible.location)).position());
        const QTextBlock last = text().document()->findBlock(int(visible.location + visible.length));
        return firstDifference(from, std::uint64_t(last.position()));
    }

    // Where random edits go: near the openers and closers of strings, comments and f-strings.
    std::vector<std::uint64_t> editPlaces() {
        const QString shown = text().string();
        std::vector<std::uint64_t> places;
        for (const QString& mark : {QStringLiteral("\"\"\""), QStringLiteral("'''"), QStringLiteral("#"),
                                    QStringLiteral("f\""), QStringLiteral("f'")})
            for (qsizetype at = shown.indexOf(mark); at >= 0; at = shown.indexOf(mark, at + 1))
                places.push_back(std::uint64_t(at));
        return places;
    }

    // One random edit near one of `places`, told in `history`: typed quotes, brackets,
    // backslashes and line ends, deletions and undos; with `more`, also pastes of a piece of
    // `source` (line ends and all) over a selection, indenting, outdenting and commenting of
    // the lines of a selection, and redos.
    void randomEdit(std::mt19937& random, const std::vector<std::uint64_t>& places, const QString& source,
                    bool more, std::string& history) {
        static const QStringList typed = {
            QStringLiteral("\""),       QStringLiteral("'"),      QStringLiteral("\"\"\""),
            QStringLiteral("'''"),      QStringLiteral("#"),      QStringLiteral("("),
            QStringLiteral(")"),        QStringLiteral("["),      QStringLiteral("}"),
            QStringLiteral("\\"),       QStringLiteral("\n"),     QStringLiteral(" now"),
            QStringLiteral("x"),        QStringLiteral("f\"{a}"), QStringLiteral("and in"),
            QStringLiteral("\"\"\"\n"), QStringLiteral("{b}"),    QStringLiteral("'s"),
        };
        const std::uint64_t n = text().textLength();
        const std::uint64_t place = places[random() % places.size()];
        const std::uint64_t at =
            std::min<std::uint64_t>(n, place + random() % 60 - std::min<std::uint64_t>(place, 20));
        text().setSelectedRange({at, 0});
        text().ensureCursorVisible();
        const unsigned kind = random() % (more ? 14 : 10);
        const std::string where = "@" + std::to_string(at);
        if (kind < 6) {
            const QString& what = typed[qsizetype(random() % typed.size())];
            history +=
                " type" + where + ":" + QString(what).replace(u'\n', QStringLiteral("\\n")).toStdString();
            text().insertText(what);
        } else if (kind < 8) {
            const std::uint64_t length = std::min<std::uint64_t>(1 + random() % 5, n - at);
            history += " delete" + where + "+" + std::to_string(length);
            text().setSelectedRange({at, length});
            QTest::keyClick(&text(), Qt::Key_Delete);
        } else if (!more || kind >= 12) {
            history += (more && kind == 13 ? " redo" : " undo") + where;
            more&& kind == 13 ? text().redo() : text().undo();
        } else if (kind < 10) {
            const auto from = qsizetype(random() % std::uint64_t(source.size()));
            const QString piece = source.mid(from, qsizetype(1 + random() % 400));
            const std::uint64_t replaced = std::min<std::uint64_t>(random() % 30, n - at);
            history += " paste" + where + "+" + std::to_string(replaced) + ":" + std::to_string(from) + "+" +
                       std::to_string(piece.size());
            QGuiApplication::clipboard()->setText(piece);
            text().setSelectedRange({at, replaced});
            text().paste();
        } else {
            const std::uint64_t length = std::min<std::uint64_t>(random() % 300, n - at);
            const unsigned command = random() % 3;
            history += std::string(command == 0   ? " indent"
                                   : command == 1 ? " outdent"
                                                  : " comment") +
                       where + "+" + std::to_string(length);
            text().setSelectedRange({at, length});
            if (command == 0)
                text().increseIndentOnSelectedLines();
            else if (command == 1)
                text().decreaseIndentOnSelectedLines();
            else
                text().toggleCommentsOnSelectedLines();
        }
        QCoreApplication::processEvents();
    }
};

QString readModule(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

} // namespace

// Random edits of real modules where strings, comments and f-strings begin and end: typed
// quotes, brackets, backslashes and line ends, deletions and undos.
TEST_F(LXRestyleAfterEditTest, EveryEditOfARealModuleShowsTheColoursOfAWholeHighlight) {
    const struct {
        const char* path;
        int edits;
    } modules[] = {
        {"/usr/lib/python3.11/textwrap.py", 150},
        {"/usr/lib/python3.11/json/decoder.py", 80},
        {"/usr/lib/python3.11/json/encoder.py", 80},
        {"/usr/lib/python3.11/_pydecimal.py", 40},
    };
    std::mt19937 random(52);
    for (const auto& module : modules) {
        const QString source = readModule(QString::fromUtf8(module.path));
        ASSERT_FALSE(source.isEmpty()) << module.path;
        controller->view()->resize(700, 500);
        controller->setSourceString(source, 4);
        ASSERT_EQ(firstDifferenceWhereStyled(), "") << module.path << " as opened";
        const std::vector<std::uint64_t> anchors = editPlaces();
        std::string history;
        for (int edit = 0; edit < module.edits; ++edit) {
            randomEdit(random, anchors, source, false, history);
            QCoreApplication::processEvents();
            const std::string difference = firstDifferenceWhereStyled();
            ASSERT_EQ(difference, "") << module.path << " after" << history;
        }
    }
}

// Where an edit leaves a text Python cannot read (a stray bracket, a triple quote that turns the
// docstrings below into code), the highlighter's recovery depends on all the text before a line,
// which an edit's stretch alone cannot show: once the typing pauses the whole text is coloured
// again, and shows what a highlight of it all shows. Random edits of every kind, many seeds.
TEST_F(LXRestyleAfterEditTest, OnceTheTypingPausesAnyEditsShowTheColoursOfAWholeHighlight) {
    const char* const paths[] = {"/usr/lib/python3.11/textwrap.py", "/usr/lib/python3.11/json/decoder.py"};
    for (const unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
        std::mt19937 random(seed);
        for (const char* path : paths) {
            const QString source = readModule(QString::fromUtf8(path));
            ASSERT_FALSE(source.isEmpty()) << path;
            controller->view()->resize(700, 500);
            controller->setSourceString(source, 4);
            const std::vector<std::uint64_t> anchors = editPlaces();
            std::string history;
            for (int edit = 0; edit < 40; ++edit) {
                randomEdit(random, anchors, source, true, history);
                if (controller->stylesSettlePending())
                    controller->settleStyles(); // as the pause would
                ASSERT_EQ(firstDifferenceWhereStyled(), "")
                    << path << " seed " << seed << " after" << history;
            }
        }
    }
    // The pause itself: its restyle comes without another key.
    controller->setSourceString(
        QStringLiteral("def f():\n    \"\"\"Doc.\"\"\"\n    return [1, 2]\n\n\nx = f()\n"), 4);
    text().setSelectedRange({9, 0});
    text().insertText(QStringLiteral(")"));
    QCoreApplication::processEvents();
    ASSERT_TRUE(controller->stylesSettlePending());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !controller->stylesSettlePending(); }, 60000));
    EXPECT_EQ(firstDifferenceWhereStyled(), "");
}

// The docstring of a function, typed into at a line's end with real keys: every line of it stays
// string-coloured, as when the file is opened again.
TEST_F(LXRestyleAfterEditTest, TypingAtALineEndInsideADocstringKeepsItAString) {
    const QColor string(0, 0xaa, 0);
    const QString source = QStringLiteral("def f():\n"
                                          "    \"\"\"Return the value for a key and its count.\n"
                                          "\n"
                                          "    The caller passes a key in the table, and this returns\n"
                                          "    its value if it is there.\n"
                                          "    \"\"\"\n");
    controller->setSourceString(source, 4);
    QTest::mouseClick(text().viewport(), Qt::LeftButton, Qt::NoModifier,
                      text().cursorRect(QTextCursor(text().document()->findBlockByNumber(3))).center() +
                          QPoint(2000, 0));
    const QTextBlock line4 = text().document()->findBlockByNumber(3);
    ASSERT_EQ(text().selectedRange().location, std::uint64_t(line4.position() + line4.length() - 1));
    QTest::keyClicks(&text(), QStringLiteral(" now"));
    QCoreApplication::processEvents();
    const QString typed = text().string();
    ASSERT_EQ(typed, QString(source).replace(QStringLiteral("returns\n"), QStringLiteral("returns now\n")));
    for (const char* word : {"for a", "and its", "in the", "and this", "now", "if it"})
        EXPECT_EQ(colourAt(std::uint64_t(typed.indexOf(QString::fromUtf8(word)))), string) << word;
    EXPECT_EQ(firstDifference(0, text().textLength()), "");
    // More keys on the next line, and the same once the text is opened again.
    QTest::keyClick(&text(), Qt::Key_Down);
    QTest::keyClicks(&text(), QStringLiteral("x"));
    QCoreApplication::processEvents();
    EXPECT_EQ(firstDifference(0, text().textLength()), "");
    EXPECT_EQ(colourAt(std::uint64_t(text().string().indexOf(QStringLiteral("for a")))), string);
}

// Random edits of real modules, pastes of several lines and line commands among them: undone to
// the start the text is the module again, byte for byte, each line with its own end (a file with
// CR LF ends, one with both kinds, one indented with tabs), and shows its colours; redone, it is
// the edited text again.
TEST_F(LXRestyleAfterEditTest, UndoingEveryEditOfARealModuleGivesBackItsBytesAndRedoingTheEditedText) {
    const struct {
        const char* path;
        const char* lineEnds; // "crlf", "mixed" or "lf"
        bool tabs;            // indented with tabs instead of four spaces
    } modules[] = {
        {"/usr/lib/python3.11/textwrap.py", "lf", false},
        {"/usr/lib/python3.11/json/decoder.py", "crlf", false},
        {"/usr/lib/python3.11/json/encoder.py", "mixed", false},
        {"/usr/lib/python3.11/string.py", "lf", true},
    };
    std::mt19937 random(7);
    for (const auto& module : modules) {
        QStringList lines = readModule(QString::fromUtf8(module.path)).split(u'\n');
        ASSERT_GT(lines.size(), 100) << module.path;
        QString source;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            QString line = lines.at(i);
            if (module.tabs) {
                qsizetype spaces = 0;
                while (spaces < line.size() && line.at(spaces) == u' ')
                    ++spaces;
                line = QString(spaces / 4, u'\t') + line.mid(spaces / 4 * 4);
            }
            const bool crLf = qstrcmp(module.lineEnds, "crlf") == 0 ||
                              (qstrcmp(module.lineEnds, "mixed") == 0 && i % 3 == 0);
            source += line + (i + 1 == lines.size() ? QString()
                              : crLf                ? QStringLiteral("\r\n")
                                                    : QStringLiteral("\n"));
        }
        controller->view()->resize(700, 500);
        controller->setSourceString(source, 4);
        ASSERT_TRUE(controller->sourceString() == source) << module.path << " as opened";
        const std::vector<std::uint64_t> places = editPlaces();
        std::string history;
        for (int edit = 0; edit < 120; ++edit)
            randomEdit(random, places, source, true, history);
        const QString edited = controller->sourceString();
        ASSERT_FALSE(edited == source) << module.path;
        int steps = 0;
        for (; text().document()->isUndoAvailable(); ++steps)
            text().undo();
        EXPECT_TRUE(controller->sourceString() == source) << module.path << " undone after" << history;
        for (int step = 0; step < steps; ++step)
            text().redo();
        EXPECT_TRUE(controller->sourceString() == edited) << module.path << " redone after" << history;
        // Undone again and shown from the top: the module's own colours.
        while (text().document()->isUndoAvailable())
            text().undo();
        text().setSelectedRange({0, 0});
        text().ensureCursorVisible();
        const platform::Range visible = text().visibleRange();
        QTRY_COMPARE(firstDifference(0, visible.location + visible.length), "");
    }
}

// Completions accepted at random places of real modules, the rows chosen with Up and Down, their
// placeholders typed into (quotes, brackets and comments among what is typed) and stepped through
// with Tab, some left with Return or Escape, and undone now and then: once each snippet is done
// and the typing pauses, the text shows what a highlight of it all shows.
TEST_F(LXRestyleAfterEditTest, AcceptedCompletionsAndTheirPlaceholdersShowTheColoursOfAWholeHighlight) {
    auto& settings = platform::SettingsStore::instance();
    settings.setValue(QStringLiteral("LXAutocompletionEnabled"), true);
    settings.setValue(QStringLiteral("LXAutocompletionDelay"), 0.0);
    settings.setValue(QStringLiteral("LXCanAcceptCompletionDelay"), 0.0);
    TemplateSource source({QStringLiteral("print(${value})"), QStringLiteral("while ${test}:"),
                           QStringLiteral("wrap(${text}, ${width})"), QStringLiteral("raise ${error}"),
                           QStringLiteral("return ${value}"), QStringLiteral("fill(${text}, width=${w})"),
                           QStringLiteral("dedent(${text})"), QStringLiteral("isinstance(${obj}, ${cls})")},
                          Qt::CaseInsensitive);
    auto& view = static_cast<LXCompletionTextView&>(text());
    view.setListDataSource(&source);
    view.setFocus();
    static const QStringList typed = {QStringLiteral("x"),   QStringLiteral("'s'"), QStringLiteral("a + b"),
                                      QStringLiteral("\""),  QStringLiteral("(1"),  QStringLiteral("# c"),
                                      QStringLiteral("f'{"), QStringLiteral("]"),   QStringLiteral("\"\"\"")};
    std::mt19937 random(5);
    for (const char* path : {"/usr/lib/python3.11/textwrap.py", "/usr/lib/python3.11/json/decoder.py"}) {
        const QString module = readModule(QString::fromUtf8(path));
        ASSERT_FALSE(module.isEmpty()) << path;
        controller->view()->resize(700, 500);
        controller->setSourceString(module, 4);
        std::string history;
        for (int round = 0; round < 30; ++round) {
            // At the end of a random line, on a line of its own.
            const QTextBlock line = text().document()->findBlockByNumber(
                int(random() % std::uint64_t(text().document()->blockCount())));
            view.setSelectedRange({std::uint64_t(line.position() + line.length() - 1), 0});
            view.ensureCursorVisible();
            QTest::keyClick(&view, Qt::Key_Return);
            const QString& snippet = source.snippets.at(qsizetype(random() % source.snippets.size()));
            QString prefix = snippet.left(2);
            if (random() % 3 == 0)
                prefix = prefix.toUpper();
            history += " @" + std::to_string(line.blockNumber() + 1) + ":" + prefix.toStdString();
            QTest::keyClicks(&view, prefix);
            QTRY_VERIFY_WITH_TIMEOUT(view.isListShown() && view.canAcceptCompletion(), 10000);
            for (unsigned down = random() % 3; down > 0; --down)
                QTest::keyClick(&view, Qt::Key_Down);
            QTest::keyClick(&view, random() % 2 ? Qt::Key_Return : Qt::Key_Tab);
            while (!view.triggerStack().isEmpty()) {
                const unsigned step = random() % 8;
                if (step < 5) {
                    const QString& what = typed.at(qsizetype(random() % typed.size()));
                    history += " type:" + what.toStdString();
                    QTest::keyClicks(&view, what);
                    view.closeList();
                    QTest::keyClick(&view, Qt::Key_Tab);
                } else if (step < 7) {
                    history += " tab";
                    QTest::keyClick(&view, Qt::Key_Tab);
                } else {
                    history += " return";
                    QTest::keyClick(&view, Qt::Key_Return);
                }
                QCoreApplication::processEvents();
            }
            if (random() % 4 == 0) {
                history += " undo";
                view.undo();
            }
            if (controller->stylesSettlePending())
                controller->settleStyles(); // as the pause would
            ASSERT_EQ(firstDifferenceWhereStyled(), "") << path << " after" << history;
        }
    }
    view.setListDataSource(nullptr);
    for (const char* key : {"LXAutocompletionEnabled", "LXAutocompletionDelay", "LXCanAcceptCompletionDelay"})
        settings.setValue(QString::fromLatin1(key), QVariant());
}
