// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// Breakpoints edited in the gutter of a project window: what the project document keeps,
// what is announced, what Undo restores, and what a running debugger is given.
#include "tests/workspace/windowdebug/DebugWindowFixture.h"

#include "debug/navigators/KVBreakpointListViewController.h"
#include "model/notifications/KVNotifications.h"
#include "platform/NotificationCenter.h"
#include "platform/UndoManager.h"
#include "workspace/toolbar/KVToolbarButtonItem.h"

#include <QTreeWidget>

using namespace korvane::testing;

namespace {

class BreakpointEditing : public DebugWindowFixture {
protected:
    void SetUp() override
    {
        DebugWindowFixture::SetUp();
        m_observer = platform::NotificationCenter::instance().addObserver(
            KVBreakpointsDidChangeNotification, nullptr, [this](const platform::Notification&) { ++m_announced; });
    }

    LXGutterView& gutter() const { return *editor()->gutterView(); }
    // A click on an empty line of the gutter, as the gutter reports it.
    void clickToAdd(quint64 line)
    {
        m_window->captureBreakpointsForUndoInGutterView(gutter());
        m_window->gutterViewDidAddBreakpoint(
            gutter(), LXBreakpoint(0, m_window->filePathForGutterView(gutter()), QString(), line, true));
    }
    // The breakpoint rows the list shows, as "file:line".
    QStringList listedBreakpoints() const
    {
        QStringList rows;
        QTreeWidget* outline = m_window->breakpointListViewController()->outlineView();
        for (int i = 0; i < outline->topLevelItemCount(); ++i) {
            for (int j = 0; j < outline->topLevelItem(i)->childCount(); ++j) {
                if (const auto breakpoint =
                        KVBreakpointListViewController::breakpointForItem(outline->topLevelItem(i)->child(j)))
                    rows << QStringLiteral("%1:%2").arg(breakpoint->file()).arg(breakpoint->lineNumber());
            }
        }
        return rows;
    }

    int m_announced = 0;
    platform::ObserverToken m_observer;
};

const QByteArray kLoopScript = "for i in range(3):\n"
                               "    x = i * 2\n"
                               "print('looped', x)\n";

} // namespace

TEST_F(BreakpointEditing, TheFirstBreakpointActivatesBreakpointsAndTheToolbarButton)
{
    writeSource("main.py", kLoopScript);
    openProject();
    ASSERT_FALSE(m_document->breakpointsEnabled());
    ASSERT_NE(m_window->breakpointsEnabledToolbarItem(), nullptr);
    EXPECT_FALSE(m_window->breakpointsEnabledToolbarItem()->button()->isChecked());

    clickToAdd(2);
    EXPECT_TRUE(m_document->breakpointsEnabled());
    EXPECT_TRUE(m_window->breakpointsEnabledToolbarItem()->button()->isChecked());
    EXPECT_EQ(m_announced, 1);
    EXPECT_TRUE(m_document->isDocumentEdited());
    ASSERT_TRUE(m_window->breakpointsForGutterView(gutter()).has_value());
    EXPECT_EQ(m_window->breakpointsForGutterView(gutter())->keys(), QList<quint64>{2});
    EXPECT_EQ(m_window->allEnabledBreakpointsPlist()->size(), 1);

    // Toggling flips the stored breakpoint; removing takes it out.
    const LXBreakpoint stored = m_window->breakpointsForGutterView(gutter())->value(2);
    m_window->gutterViewDidToggleBreakpoint(gutter(), stored);
    EXPECT_FALSE(m_window->breakpointsForGutterView(gutter())->value(2).enabled());
    EXPECT_EQ(m_window->allEnabledBreakpointsPlist(), QVariantList());
    m_window->gutterViewDidRemoveBreakpoint(gutter(), stored);
    EXPECT_FALSE(m_window->breakpointsForGutterView(gutter()).has_value());
    EXPECT_EQ(m_window->allEnabledBreakpointsPlist(), std::nullopt);
    EXPECT_EQ(m_announced, 3);

    // The command flips the project's flag and the button with it.
    m_window->toggleBreakpointsEnabled();
    EXPECT_FALSE(m_document->breakpointsEnabled());
    EXPECT_FALSE(m_window->breakpointsEnabledToolbarItem()->button()->isChecked());
    EXPECT_FALSE(m_window->breakpointsEnabledForGutterView(gutter()));
    EXPECT_EQ(m_announced, 4);
}

TEST_F(BreakpointEditing, AddingInATabThatIsNoPythonFileStoresNothing)
{
    writeSource("main.py", kLoopScript);
    writeSource("notes.txt", "one\ntwo\nthree\n");
    openProject(false);
    platform::Error error;
    ASSERT_TRUE(m_window->addTabWithContentsOfURLString(sourceDir() + "notes.txt", KVTabModelTypeSourceCodeFile, &error));
    ASSERT_NE(editor(), nullptr);
    EXPECT_EQ(m_window->filePathForGutterView(gutter()), QStringLiteral("notes.txt"));

    clickToAdd(2);
    EXPECT_TRUE(m_document->breakpoints()->isEmpty());
    EXPECT_FALSE(m_document->breakpointsEnabled());
    EXPECT_EQ(m_announced, 0);
}

TEST_F(BreakpointEditing, UndoPutsTheFormerCollectionBackAndTheListShowsIt)
{
    writeSource("main.py", kLoopScript);
    openProject();
    clickToAdd(1);
    QCoreApplication::processEvents(); // one undo group per event-loop turn
    clickToAdd(3);
    QCoreApplication::processEvents();
    EXPECT_EQ(listedBreakpoints(), (QStringList{"main.py:1", "main.py:3"}));
    const KVBreakpointCollection* edited = m_document->breakpoints().get();

    m_document->undoManager()->undo();
    EXPECT_NE(m_document->breakpoints().get(), edited);
    EXPECT_EQ(m_window->breakpointListViewController()->collection(), m_document->breakpoints().get());
    EXPECT_EQ(listedBreakpoints(), QStringList{"main.py:1"});
    EXPECT_EQ(m_window->breakpointsForGutterView(gutter())->keys(), QList<quint64>{1});

    m_document->undoManager()->redo();
    EXPECT_EQ(listedBreakpoints(), (QStringList{"main.py:1", "main.py:3"}));
}

TEST_F(BreakpointEditing, ActivatingAListedBreakpointShowsItsLine)
{
    writeSource("main.py", kLoopScript);
    writeSource("other.py", "a = 1\nb = 2\nc = 3\n");
    openProject();
    m_window->breakpointListViewControllerDidActivateFileAtPathLineNumber(m_window->breakpointListViewController(),
                                                                        QStringLiteral("other.py"), 3);
    EXPECT_EQ(m_window->selectedTabModel()->URLString(), QStringLiteral("other.py"));
    EXPECT_EQ(editor()->textView()->textCursor().blockNumber(), 2);
}
