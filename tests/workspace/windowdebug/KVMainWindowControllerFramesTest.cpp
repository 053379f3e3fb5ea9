// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// The frame the window shows, with a real /usr/bin/python3 child: the editor's marked line, the
// row selected in the stack list and the variables listed are always of one frame, at a stop,
// after a post-mortem inside a library, after Up and after a click in the stack list.
#include "tests/workspace/windowdebug/DebugWindowFixture.h"
#include "workspace/window/KVRunCoordinator.h"

#include "debug/navigators/KVStackTraceViewController.h"

#include <QTest>
#include <QTreeWidget>

using namespace korvane::testing;

namespace {

class FrameAgreement : public DebugWindowFixture {
protected:
    KVStackTraceViewController* stack() const { return m_window->stackTraceViewController(); }
    // The stack list's selected row, as the view shows it; -1 for none.
    int selectedRow() const {
        QTreeWidget* outline = stack()->outlineView();
        const QList<QTreeWidgetItem*> selected = outline->selectedItems();
        return selected.size() == 1 ? outline->indexOfTopLevelItem(selected.first()) : -1;
    }
    QVariantMap row(int index) const {
        return stack()->debugInfo().value_or(QVariantList()).value(index).toMap();
    }
    // The row of the first frame (innermost first) whose function is `function`; -1 for none.
    int rowOfFunction(const QString& function) const {
        const QVariantList rows = stack()->debugInfo().value_or(QVariantList());
        for (int i = 0; i < rows.size(); ++i) {
            if (rows.at(i).toMap().value("funcName").toString() == function)
                return i;
        }
        return -1;
    }
    bool debuggerWaitsWithVariables() const {
        return debuggerWaits() && console()->debugInfo().has_value() &&
               m_window->runCoordinator()->currentConsoleStrategy() ==
                   &m_window->runCoordinator()->strategies().filterConsoleStrategy();
    }
};

const QByteArray kLibraryCrash = "import json\n"
                                 "def load(text):\n"
                                 "    data = json.loads(text)\n"
                                 "    return data\n"
                                 "x = 5\n"
                                 "load('{')\n";

} // namespace

TEST_F(FrameAgreement, APostMortemInALibraryShowsSelectsAndListsTheProjectsFrame) {
    writeSource("main.py", kLibraryCrash);
    m_document->setBreakpointsEnabled(true); // under the debugger, without any breakpoint
    openProject();
    m_window->runCoordinator()->run();
    QTRY_VERIFY_WITH_TIMEOUT(m_window->statusText() == QStringLiteral("Post Mortem Debugging…") &&
                                 debuggerWaitsWithVariables(),
                             kWait);
    // The editor marks the project's line that called the library; the stack list selects
    // that frame, below the library's frames; the variables are that frame's.
    EXPECT_EQ(markedLine(), 3u);
    const int loadRow = rowOfFunction("load()");
    ASSERT_GT(loadRow, 0) << "the library's frames are innermost";
    EXPECT_EQ(selectedRow(), loadRow);
    EXPECT_EQ(row(loadRow).value("lineNum").toString(), "3");
    EXPECT_EQ(m_window->runCoordinator()->stackFrameIndex(), quint64(loadRow));
    EXPECT_EQ(localValue("text"), QStringLiteral("'{'"));
    EXPECT_FALSE(localValue("idx").has_value()) << "the library frame's variables are not listed";

    // What is typed at the prompt acts on that frame too.
    typeLine(console()->textView(), QStringLiteral("p text * 2"));
    QTRY_VERIFY_WITH_TIMEOUT(consoleText().endsWith("'{{'\n(Pdb) ") && debuggerWaits(), kWait);

    // Up goes to the frame that called it: the module, with its line and its variables.
    m_window->runCoordinator()->up();
    QTRY_VERIFY_WITH_TIMEOUT(markedLine() == 6u && debuggerWaitsWithVariables(), kWait);
    const int moduleRow = rowOfFunction("<module>()");
    ASSERT_GT(moduleRow, loadRow);
    EXPECT_EQ(selectedRow(), moduleRow);
    EXPECT_EQ(localValue("x"), QStringLiteral("5"));
    EXPECT_FALSE(localValue("text").has_value());
    m_window->runCoordinator()->stop();
    QTRY_VERIFY_WITH_TIMEOUT(isIdle(), kWait);
}

TEST_F(FrameAgreement, AClickInTheStackListMovesTheMarkTheSelectionAndTheVariablesTogether) {
    writeSource("main.py", "import textwrap\n"
                           "def inner(v):\n"
                           "    w = textwrap.dedent(v)\n"
                           "    return w\n"
                           "def outer(o):\n"
                           "    return inner(o + ' ')\n"
                           "outer('a')\n");
    addBreakpoint(3);
    openProject();
    m_window->runCoordinator()->run();
    QTRY_VERIFY_WITH_TIMEOUT(markedLine() == 3u && isPausedAndGathered(), kWait);
    EXPECT_EQ(selectedRow(), 0);
    EXPECT_EQ(localValue("v"), QStringLiteral("'a '"));

    // Clicking the outer frame: its line, its row and its variables.
    QTreeWidget* outline = stack()->outlineView();
    const int outerRow = rowOfFunction("outer()");
    ASSERT_GT(outerRow, 0);
    outline->setCurrentItem(outline->topLevelItem(outerRow));
    QTRY_VERIFY_WITH_TIMEOUT(localValue("o") == QStringLiteral("'a'") && debuggerWaits(), kWait);
    EXPECT_EQ(markedLine(), 6u);
    EXPECT_EQ(selectedRow(), outerRow);
    EXPECT_FALSE(localValue("v").has_value());

    // A frame outside the project cannot be chosen: everything stays on the outer frame.
    const int libraryRow = [&] {
        for (int i = 0; i < outline->topLevelItemCount(); ++i) {
            if (!row(i).value("enabled").toBool())
                return i;
        }
        return -1;
    }();
    ASSERT_GE(libraryRow, 0);
    outline->setCurrentItem(outline->topLevelItem(libraryRow));
    QTRY_COMPARE_WITH_TIMEOUT(selectedRow(), outerRow, kWait);
    EXPECT_EQ(markedLine(), 6u);
    EXPECT_EQ(localValue("o"), QStringLiteral("'a'"));

    // Step into the library and Up back out: the debugger's frame is then the caller, and a
    // click on the innermost project frame lists that frame's variables, not a frame further up.
    m_window->runCoordinator()->step();
    QTRY_VERIFY_WITH_TIMEOUT(debuggerWaitsWithVariables() &&
                                 m_window->statusText() == QStringLiteral("Paused…") &&
                                 row(0).value("absPath").toString().endsWith("textwrap.py"),
                             kWait);
    EXPECT_EQ(selectedRow(), 0);
    m_window->runCoordinator()->up();
    QTRY_VERIFY_WITH_TIMEOUT(markedLine() == 3u && debuggerWaitsWithVariables(), kWait);
    const int innerRow = rowOfFunction("inner()");
    EXPECT_EQ(selectedRow(), innerRow);
    EXPECT_EQ(localValue("v"), QStringLiteral("'a '"));
    const int outerAgain = rowOfFunction("outer()");
    outline->setCurrentItem(outline->topLevelItem(outerAgain));
    QTRY_VERIFY_WITH_TIMEOUT(localValue("o") == QStringLiteral("'a'") && debuggerWaits(), kWait);
    EXPECT_EQ(markedLine(), 6u);
    EXPECT_EQ(selectedRow(), outerAgain);
    m_window->runCoordinator()->stop();
    QTRY_VERIFY_WITH_TIMEOUT(isIdle(), kWait);
}

// Stepping into a file another tab shows selects that tab, and stepping back out selects the
// caller's tab again: each tab keeps its file and only the tab shown marks the debugger's line.
// Before, the selected tab went to the other file, so two tabs showed it and the caller's tab
// was gone.
TEST_F(FrameAgreement, SteppingIntoAFileOpenInAnotherTabSelectsThatTab) {
    writeSource("helper.py", "def f(a):\n    b = a * 2\n    return b\n");
    writeSource("main.py", "import helper\nx = 1\ny = helper.f(x)\nprint(y)\n");
    addBreakpoint(3);
    openProject();
    const QString main = sourceDir() + QStringLiteral("main.py");
    const QString helper = sourceDir() + QStringLiteral("helper.py");
    platform::Error error;
    ASSERT_TRUE(m_window->addTabWithContentsOfURLString(helper, KVTabModelTypeSourceCodeFile, &error));
    const auto tabPaths = [this] {
        QStringList paths;
        for (const WTTabModel* tab : m_window->tabModels())
            paths << m_window->absolutePathForTabModel(tab);
        return paths;
    };
    const auto markOfTab = [this](int index) {
        const LXViewController* editor =
            KVSourceTabsHost::sourceViewControllerOfTabModel(m_window->tabModels().value(index));
        return editor && editor->gutterView() ? editor->gutterView()->highlightedLineNumber() : ~0ull;
    };
    ASSERT_EQ(tabPaths(), (QStringList{main, helper}));
    m_window->setSelectedTabIndex(0);
    m_window->runCoordinator()->run();
    QTRY_VERIFY_WITH_TIMEOUT(markedLine() == 3u && debuggerWaitsWithVariables(), kWait);

    m_window->runCoordinator()->step();
    QTRY_VERIFY_WITH_TIMEOUT(markedLine() == 1u && debuggerWaitsWithVariables(), kWait);
    EXPECT_EQ(m_window->absolutePathForTabModel(m_window->selectedTabModel()), helper);
    EXPECT_EQ(tabPaths(), (QStringList{main, helper}));
    EXPECT_EQ(markOfTab(0), 0u);

    // Out of the function and back in the caller's tab.
    for (int steps = 0; steps < 10 && m_window->absolutePathForTabModel(m_window->selectedTabModel()) != main;
         ++steps) {
        m_window->runCoordinator()->next();
        QTRY_VERIFY_WITH_TIMEOUT(debuggerWaitsWithVariables(), kWait);
    }
    EXPECT_EQ(m_window->absolutePathForTabModel(m_window->selectedTabModel()), main);
    EXPECT_EQ(tabPaths(), (QStringList{main, helper}));
    EXPECT_TRUE(markedLine() == 3u || markedLine() == 4u) << markedLine(); // the call's line, or the next
    EXPECT_EQ(markOfTab(1), 0u);
    m_window->runCoordinator()->stop();
    QTRY_VERIFY_WITH_TIMEOUT(isIdle(), kWait);
}
