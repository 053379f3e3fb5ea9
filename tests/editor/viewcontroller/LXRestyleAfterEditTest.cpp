// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// After every edit the editor shows its text in the colours a highlight of the whole text gives,
// in and around multi-line strings, comments and f-strings of real modules.
#include "tests/editor/viewcontroller/ShownEditorFixture.h"

#include <QFile>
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
    const QStringList typed = {
        QStringLiteral("\""),  QStringLiteral("'"),      QStringLiteral("\"\"\""), QStringLiteral("'''"),
        QStringLiteral("#"),   QStringLiteral("("),      QStringLiteral(")"),      QStringLiteral("["),
        QStringLiteral("}"),   QStringLiteral("\\"),     QStringLiteral("\n"),     QStringLiteral(" now"),
        QStringLiteral("x"),   QStringLiteral("f\"{a}"), QStringLiteral("and in"), QStringLiteral("\"\"\"\n"),
        QStringLiteral("{b}"), QStringLiteral("'s"),
    };
    std::mt19937 random(52);
    for (const auto& module : modules) {
        const QString source = readModule(QString::fromUtf8(module.path));
        ASSERT_FALSE(source.isEmpty()) << module.path;
        controller->view()->resize(700, 500);
        controller->setSourceString(source, 4);
        ASSERT_EQ(firstDifferenceWhereStyled(), "") << module.path << " as opened";
        // Where the edits go: near the openers and closers of strings, comments and f-strings.
        std::vector<std::uint64_t> anchors;
        for (const QString& mark : {QStringLiteral("\"\"\""), QStringLiteral("'''"), QStringLiteral("#"),
                                    QStringLiteral("f\""), QStringLiteral("f'")})
            for (qsizetype at = source.indexOf(mark); at >= 0; at = source.indexOf(mark, at + 1))
                anchors.push_back(std::uint64_t(at));
        ASSERT_FALSE(anchors.empty());
        std::string history;
        for (int edit = 0; edit < module.edits; ++edit) {
            const std::uint64_t n = text().textLength();
            const std::uint64_t anchor = anchors[random() % anchors.size()];
            const std::uint64_t at =
                std::min<std::uint64_t>(n, anchor + random() % 60 - std::min<std::uint64_t>(anchor, 20));
            text().setSelectedRange({at, 0});
            text().ensureCursorVisible();
            const unsigned kind = random() % 10;
            if (kind < 6) {
                const QString& what = typed[qsizetype(random() % typed.size())];
                history += " type@" + std::to_string(at) + ":" + what.toStdString();
                text().insertText(what);
            } else if (kind < 8) {
                const std::uint64_t length = std::min<std::uint64_t>(1 + random() % 5, n - at);
                history += " delete@" + std::to_string(at) + "+" + std::to_string(length);
                text().setSelectedRange({at, length});
                QTest::keyClick(&text(), Qt::Key_Delete);
            } else {
                history += " undo";
                text().undo();
            }
            QCoreApplication::processEvents();
            const std::string difference = firstDifferenceWhereStyled();
            ASSERT_EQ(difference, "") << module.path << " after" << history;
        }
    }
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
