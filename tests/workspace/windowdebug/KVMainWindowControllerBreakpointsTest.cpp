// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// Breakpoints edited in the gutter of a project window: what the project document keeps,
// what is announced, what Undo restores, and what a running debugger is given.
#include "tests/workspace/windowdebug/DebugWindowFixture.h"

#include "tests/harness/ColourContrast.h"

#include "debug/navigators/KVBreakpointListViewController.h"
#include "model/notifications/KVNotifications.h"
#include "platform/NotificationCenter.h"
#include "platform/UndoManager.h"
#include "workspace/filesystem/KVFilesystemViewController.h"
#include "workspace/toolbar/KVToolbarButtonItem.h"

#include "editor/themes/KVThemeManager.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

#include <functional>
#include <optional>

using namespace korvane::testing;

namespace {

// Edits breakpoints through a project window and checks that the document's collection, the
// gutter, the breakpoint list and the toolbar button tell the same story afterwards. The base
// fixture here counts change announcements and offers a shortcut for adding at a line; a derived
// fixture adds caret placement and key presses, so that later tests can watch breakpoints move
// with the text. Text edits and breakpoint edits meet in the document's undo manager, which groups
// steps by event-loop turn, so tests let events run between steps that must be undone separately.
// The last tests read painted pixels, since correct state alone does not prove that a view was
// redrawn.
class BreakpointEditing : public DebugWindowFixture {
protected:
    void SetUp() override {
        DebugWindowFixture::SetUp();
        // The handler writes to this fixture through the captured pointer, so the registration
        // must not outlive the fixture; its token is held as a member.
        m_observer = platform::NotificationCenter::instance().addObserver(
            KVBreakpointsDidChangeNotification, nullptr,
            [this](const platform::Notification&) { ++m_announced; });
    }

    LXGutterView& gutter() const { return *editor()->gutterView(); }
    // A click on an empty line of the gutter, as the gutter reports it.
    void clickToAdd(quint64 line) {
        // Calls the gutter's delegate method directly, without a mouse event. The path is asked of
        // the sync for the current gutter, so the same helper works in whichever tab is selected,
        // main.py or notes.txt.
        m_window->breakpointSync().gutterViewDidAddBreakpoint(
            gutter(), LXBreakpoint(0, m_window->breakpointSync().filePathForGutterView(gutter()), QString(),
                                   line, true));
    }
    // The breakpoint rows the list shows, as "file:line".
    QStringList listedBreakpoints() const {
        QStringList rows;
        // The outline has two levels: top-level items group the rows, and their children are the
        // breakpoints. Rows are gathered in display order, so comparing the result also checks the
        // sorting.
        QTreeWidget* outline = m_window->breakpointListViewController()->outlineView();
        for (int i = 0; i < outline->topLevelItemCount(); ++i) {
            for (int j = 0; j < outline->topLevelItem(i)->childCount(); ++j) {
                // A child for which the list reports no breakpoint is skipped, so the result holds
                // breakpoint rows only.
                if (const auto breakpoint =
                        KVBreakpointListViewController::breakpointForItem(outline->topLevelItem(i)->child(j)))
                    rows << QStringLiteral("%1:%2").arg(breakpoint->file()).arg(breakpoint->lineNumber());
            }
        }
        return rows;
    }

    // Counts from SetUp on and is not reset between steps, so the values a test expects are
    // running totals.
    int m_announced = 0;
    platform::ObserverToken m_observer;
};

// The last pass has i = 2 and so x = 4: "looped 4" in the console proves that the loop ran to its
// end.
const QByteArray kLoopScript = "for i in range(3):\n"
                               "    x = i * 2\n"
                               "print('looped', x)\n";

} // namespace

TEST_F(BreakpointEditing, TheFirstBreakpointActivatesBreakpointsAndTheToolbarButton) {
    writeSource("main.py", kLoopScript);
    openProject();
    // The flag must start off, or the checks after the click could not show that the click turned
    // it on.
    ASSERT_FALSE(m_document->breakpointsEnabled());
    ASSERT_NE(m_window->breakpointsEnabledToolbarItem(), nullptr);
    EXPECT_FALSE(m_window->breakpointsEnabledToolbarItem()->button()->isChecked());

    clickToAdd(2);
    EXPECT_TRUE(m_document->breakpointsEnabled());
    EXPECT_TRUE(m_window->breakpointsEnabledToolbarItem()->button()->isChecked());
    // Storing the breakpoint and switching the flag on are two changes to the document, yet
    // observers hear of them once.
    EXPECT_EQ(m_announced, 1);
    EXPECT_TRUE(m_document->isDocumentEdited());
    // The gutter's breakpoints are an optional: it has a value while the file has a breakpoint and
    // none once the last is removed, as checked further down.
    ASSERT_TRUE(m_window->breakpointSync().breakpointsForGutterView(gutter()).has_value());
    EXPECT_EQ(m_window->breakpointSync().breakpointsForGutterView(gutter())->keys(), QList<quint64>{2});
    EXPECT_EQ(m_window->allEnabledBreakpointsPlist()->size(), 1);

    // Toggling flips the stored breakpoint; removing takes it out.
    const LXBreakpoint stored = m_window->breakpointSync().breakpointsForGutterView(gutter())->value(2);
    m_window->breakpointSync().gutterViewDidToggleBreakpoint(gutter(), stored);
    EXPECT_FALSE(m_window->breakpointSync().breakpointsForGutterView(gutter())->value(2).enabled());
    // A project whose only breakpoint is disabled gives an empty list, while one with no
    // breakpoints left gives no list at all. Callers have to tell these two results apart.
    EXPECT_EQ(m_window->allEnabledBreakpointsPlist(), QVariantList());
    // The value read before the toggle still serves to name the breakpoint, although the enabled
    // state has changed since.
    m_window->breakpointSync().gutterViewDidRemoveBreakpoint(gutter(), stored);
    EXPECT_FALSE(m_window->breakpointSync().breakpointsForGutterView(gutter()).has_value());
    EXPECT_EQ(m_window->allEnabledBreakpointsPlist(), std::nullopt);
    // One announcement each for the add, the toggle and the removal.
    EXPECT_EQ(m_announced, 3);

    // The command flips the project's flag and the button with it.
    m_window->toggleBreakpointsEnabled();
    // Removing the last breakpoint did not switch the flag off, so this toggle takes it from on to
    // off.
    EXPECT_FALSE(m_document->breakpointsEnabled());
    EXPECT_FALSE(m_window->breakpointsEnabledToolbarItem()->button()->isChecked());
    EXPECT_FALSE(m_window->breakpointSync().breakpointsEnabledForGutterView(gutter()));
    EXPECT_EQ(m_announced, 4);
}

// The refusal has to be complete: nothing stored, the flag still off and no announcement, so that
// a click in a text file leaves no trace in the project.
TEST_F(BreakpointEditing, AddingInATabThatIsNoPythonFileStoresNothing) {
    writeSource("main.py", kLoopScript);
    writeSource("notes.txt", "one\ntwo\nthree\n");
    openProject(false);
    platform::Error error;
    ASSERT_TRUE(m_window->addTabWithContentsOfURLString(sourceDir() + "notes.txt",
                                                        KVTabModelTypeSourceCodeFile, &error));
    ASSERT_NE(editor(), nullptr);
    // Shows that the gutter does have a path to offer, so the click below is turned down for the
    // kind of file and not for want of a name.
    EXPECT_EQ(m_window->breakpointSync().filePathForGutterView(gutter()), QStringLiteral("notes.txt"));

    clickToAdd(2);
    EXPECT_TRUE(m_document->breakpoints()->isEmpty());
    EXPECT_FALSE(m_document->breakpointsEnabled());
    EXPECT_EQ(m_announced, 0);
}

TEST_F(BreakpointEditing, UndoPutsTheFormerCollectionBackAndTheListShowsIt) {
    writeSource("main.py", kLoopScript);
    openProject();
    clickToAdd(1);
    QCoreApplication::processEvents(); // one undo group per event-loop turn
    clickToAdd(3);
    QCoreApplication::processEvents();
    EXPECT_EQ(listedBreakpoints(), (QStringList{"main.py:1", "main.py:3"}));
    // Kept only to compare identities: undo installs another collection object and does not edit
    // this one in place.
    const KVBreakpointCollection* edited = m_document->breakpoints().get();

    m_document->undoManager()->undo();
    EXPECT_NE(m_document->breakpoints().get(), edited);
    EXPECT_EQ(m_window->breakpointListViewController()->collection(), m_document->breakpoints().get());
    EXPECT_EQ(listedBreakpoints(), QStringList{"main.py:1"});
    EXPECT_EQ(m_window->breakpointSync().breakpointsForGutterView(gutter())->keys(), QList<quint64>{1});

    m_document->undoManager()->redo();
    EXPECT_EQ(listedBreakpoints(), (QStringList{"main.py:1", "main.py:3"}));
}

TEST_F(BreakpointEditing, ActivatingAListedBreakpointShowsItsLine) {
    writeSource("main.py", kLoopScript);
    writeSource("other.py", "a = 1\nb = 2\nc = 3\n");
    openProject();
    // What the list tells its delegate when the row is activated.
    KVBreakpointListViewController* list = m_window->breakpointListViewController();
    // Calls the delegate directly, so the test covers the window's answer to an activation and not
    // the list's own mouse handling.
    list->delegate()->breakpointListViewControllerDidActivateFileAtPathLineNumber(
        list, QStringLiteral("other.py"), 3);
    EXPECT_EQ(m_window->selectedTabModel()->URLString(), QStringLiteral("other.py"));
    EXPECT_EQ(editor()->textView()->textCursor().blockNumber(), 2);
}

// The user selects a breakpoint in the list and presses Delete: it is gone from the list, the
// gutter and the project, and the next run does not stop there.
TEST_F(BreakpointEditing, DeleteInTheListRemovesTheBreakpointAndTheNextRunPassesIt) {
    writeSource("main.py", kLoopScript);
    addBreakpoint(2);
    addBreakpoint(3);
    openProject();
    m_window->window()->activateWindow();
    // Key presses and focus depend on an active window, so the test goes no further until the
    // window system has made it one.
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_window->window()));
    m_window->showBreakpointListNavigator();
    QTreeWidget* outline = m_window->breakpointListViewController()->outlineView();
    QTRY_VERIFY_WITH_TIMEOUT(outline->isVisible(), kWait);
    ASSERT_EQ(listedBreakpoints(), (QStringList{"main.py:2", "main.py:3"}));
    QTreeWidgetItem* line2 = outline->topLevelItem(0)->child(0);
    // Item views take mouse events on their viewport, and visualItemRect answers in the viewport's
    // coordinates, so the click has to be sent there and not to the tree itself.
    QTest::mouseClick(outline->viewport(), Qt::LeftButton, {}, outline->visualItemRect(line2).center());
    ASSERT_TRUE(line2->isSelected());
    outline->setFocus();
    QTest::keyClick(outline, Qt::Key_Delete);

    EXPECT_EQ(listedBreakpoints(), QStringList{"main.py:3"});
    // The gutter is checked apart from the list, since a row could vanish from the list while the
    // project still kept the breakpoint.
    EXPECT_EQ(m_window->breakpointSync().breakpointsForGutterView(gutter())->keys(), QList<quint64>{3});
    EXPECT_TRUE(m_document->isDocumentEdited());
    m_window->runCoordinator()->run();
    QTRY_VERIFY_WITH_TIMEOUT(isPausedAndGathered(), kWait);
    EXPECT_EQ(markedLine(), 3u);
    EXPECT_FALSE(consoleText().contains(QStringLiteral("main.py(2)"))) << qPrintable(consoleText());
    m_window->runCoordinator()->contine();
    QTRY_VERIFY_WITH_TIMEOUT(isIdle(), kWait);
    EXPECT_TRUE(consoleText().contains(QStringLiteral("looped 4"))) << qPrintable(consoleText());
}

namespace {

// Edits typed into the selected editor of a project window, with the keys a user presses.
class EditingAroundBreakpoints : public BreakpointEditing {
public:
    LXTextView& text() const { return *editor()->textView(); }
    // Places the caret (or a selection) by text offsets.
    void select(std::uint64_t location, std::uint64_t length = 0) const {
        // A length of 0 places a caret without selecting anything.
        text().setSelectedRange({location, length});
    }
    std::uint64_t offsetOfLine(quint64 line) const { return text().rangeOfLine(line).location; }
    QList<quint64> breakpointLines() const {
        // Reads the document's collection and not the gutter, so the result is what the project
        // would keep. Only main.py is looked at.
        return m_document->breakpoints()->breakpointsDictionaryForFile(QStringLiteral("main.py")).keys();
    }
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const {
        QTest::keyClick(&text(), k, modifiers);
        QCoreApplication::processEvents(); // each key a turn of its own, as a user types
    }
};

// The lines are equally long but differ in their digit, so offsets are easy to work out and a
// moved line can still be recognised.
const QByteArray kSixLines = "l1\nl2\nl3\nl4\nl5\nl6\n";

} // namespace

TEST_F(EditingAroundBreakpoints, TypingPastingAndAThemeChangeWithoutBreakpointsLeaveTheProjectAlone) {
    writeSource("main.py", kSixLines);
    openProject();
    ASSERT_FALSE(m_document->isDocumentEdited());
    platform::UndoManager* undo = m_document->undoManager();
    const QString before = text().string();

    select(offsetOfLine(2) + 2);
    key(Qt::Key_Return);
    QGuiApplication::clipboard()->setText(QStringLiteral("a\nb\n"));
    key(Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(text().string(), QStringLiteral("l1\nl2\na\nb\n\nl3\nl4\nl5\nl6\n"));
    const platform::Range caret = text().selectedRange();

    KVThemeManager& themes = KVThemeManager::instance();
    // The theme manager is one shared instance, so the former theme is remembered here and put
    // back below; otherwise Midnight would carry over into later tests.
    const KVThemePtr previous = themes.selectedTheme();
    themes.setSelectedTheme(themes.themeNamed(QStringLiteral("Midnight")));
    platform::NotificationCenter::instance().post(KVSelectedThemeDidChangeNotification);
    QCoreApplication::processEvents();
    EXPECT_EQ(text().selectedRange(), caret) << "a restyle leaves the caret where it was";
    themes.setSelectedTheme(previous);
    platform::NotificationCenter::instance().post(KVSelectedThemeDidChangeNotification);
    QCoreApplication::processEvents();

    EXPECT_FALSE(m_document->isDocumentEdited()) << "text edits are no project edits";
    // Lines moved during the typing and the paste, but with no breakpoint to move there was
    // nothing to announce.
    EXPECT_EQ(m_announced, 0);
    // The undo steps are the text's own: two of them, and then nothing of the project.
    key(Qt::Key_Z, Qt::ControlModifier);
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(text().string(), before);
    // The Return and the paste were the only two steps. A restyle that had pushed its formatting
    // as an edit would show up here as a third.
    EXPECT_FALSE(undo->canUndo());
    EXPECT_FALSE(m_document->isDocumentEdited());
}

TEST_F(EditingAroundBreakpoints, BreakpointsGoWhereTheirLinesGoAndOneUndoBringsThemBack) {
    struct Case {
        const char* name;
        // The edits take the fixture by its base type, and protected members cannot be reached
        // through a base reference; that is why the fixture's helpers are public.
        std::function<void(EditingAroundBreakpoints&)> edit;
        QList<quint64> after;
    };
    const Case cases[] = {
        {"Backspace over two whole lines",
         [](EditingAroundBreakpoints& t) {
             t.select(t.offsetOfLine(4), t.offsetOfLine(6) - t.offsetOfLine(4));
             t.key(Qt::Key_Backspace);
         },
         {2, 4}},
        {"typing over a selection across two lines",
         [](EditingAroundBreakpoints& t) {
             t.select(t.offsetOfLine(4) + 1, 3);
             t.key(Qt::Key_X);
         },
         {2, 4, 5}},
        {"forward Delete joining line 5 onto line 4",
         [](EditingAroundBreakpoints& t) {
             t.select(t.offsetOfLine(4) + 2);
             t.key(Qt::Key_Delete);
         },
         {2, 4, 5}},
        {"a paste over a selection of lines 4 and 5",
         [](EditingAroundBreakpoints& t) {
             QGuiApplication::clipboard()->setText(QStringLiteral("p\nq\nr\n"));
             t.select(t.offsetOfLine(4), t.offsetOfLine(6) - t.offsetOfLine(4));
             t.key(Qt::Key_V, Qt::ControlModifier);
         },
         {2, 7}},
        {"Return at the start of line 4",
         [](EditingAroundBreakpoints& t) {
             t.select(t.offsetOfLine(4));
             t.key(Qt::Key_Return);
         },
         {2, 5, 6, 7}},
    };
    writeSource("main.py", kSixLines);
    openProject();
    // The rounds share one window, so each has to leave the text as it found it and the collection
    // empty for the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString before = text().string();
        for (quint64 line : {2, 4, 5, 6})
            addBreakpoint(line);
        // Closes the undo group of the setup. Without this turn the undo below could take the
        // added breakpoints back together with the edit.
        QCoreApplication::processEvents();
        c.edit(*this);
        EXPECT_EQ(breakpointLines(), c.after);
        EXPECT_EQ(listedBreakpoints().size(), c.after.size()) << "the list shows them";
        key(Qt::Key_Z, Qt::ControlModifier);
        // One undo has to bring back both the text and the breakpoints, so the two changes must
        // sit in the same undo group.
        EXPECT_EQ(text().string(), before);
        EXPECT_EQ(breakpointLines(), (QList<quint64>{2, 4, 5, 6}));
        key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(breakpointLines(), c.after) << "redo moves them again";
        key(Qt::Key_Z, Qt::ControlModifier);
        // Undoing the edit leaves the four starting breakpoints in place. A fresh collection
        // clears them, so the next round does not add to leftovers.
        m_document->setBreakpoints(std::make_shared<KVBreakpointCollection>());
        QCoreApplication::processEvents();
    }
}

TEST_F(EditingAroundBreakpoints, UndoTakesBackTypingAndAGutterClickInTheOrderTheyCame) {
    writeSource("main.py", kSixLines);
    openProject();
    // The click position below comes from the gutter's line rectangles, so the gutter is rendered
    // first to have them ready.
    editor()->renderGutterNow();
    select(offsetOfLine(1) + 2);
    key(Qt::Key_A);
    key(Qt::Key_B);
    const auto rect = gutter().rectForLineNumber(3);
    ASSERT_TRUE(rect);
    QTest::mouseClick(&gutter(), Qt::RightButton, {}, rect->center().toPoint());
    EXPECT_TRUE(breakpointLines().isEmpty()) << "only the left button sets breakpoints";
    QTest::mouseClick(&gutter(), Qt::LeftButton, {}, rect->center().toPoint());
    QCoreApplication::processEvents();
    ASSERT_EQ(breakpointLines(), QList<quint64>{3});
    // Typed after the click, this letter starts an undo step of its own and does not join "ab".
    key(Qt::Key_C);
    ASSERT_TRUE(text().string().startsWith(QStringLiteral("l1abc\n")));

    platform::UndoManager* undo = m_document->undoManager(); // what Edit ▸ Undo calls
    // Steps come back newest first: "c", then the breakpoint, then "ab". The two letters typed in
    // a row count as one step, although each had its own event-loop turn.
    undo->undo();
    EXPECT_TRUE(text().string().startsWith(QStringLiteral("l1ab\n")));
    EXPECT_EQ(breakpointLines(), QList<quint64>{3});
    undo->undo();
    EXPECT_TRUE(breakpointLines().isEmpty());
    EXPECT_TRUE(text().string().startsWith(QStringLiteral("l1ab\n")));
    undo->undo();
    EXPECT_TRUE(text().string().startsWith(QStringLiteral("l1\n")));
    EXPECT_FALSE(undo->canUndo());
}

namespace {

// What the screen shows of a widget: the pixels its window last put out, not a fresh paint.
QImage shownOnScreen(QWidget& widget, const QRect& rect) {
    QWidget* window = widget.window();
    // grabWindow takes its offsets relative to the window it is given, so the widget's rectangle
    // is mapped to the top-level window first.
    const QPoint origin = widget.mapTo(window, rect.topLeft());
    return window->screen()
        ->grabWindow(window->winId(), origin.x(), origin.y(), rect.width(), rect.height())
        .toImage();
}

} // namespace

TEST_F(EditingAroundBreakpoints, UndoOfAGutterClickTakesTheMarkerOffTheScreen) {
    QByteArray twelveLines;
    for (int i = 1; i <= 12; ++i)
        twelveLines += "x" + QByteArray::number(i) + " = " + QByteArray::number(i) + "\n";
    writeSource("main.py", twelveLines);
    openProject();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window->window()));
    editor()->renderGutterNow();
    const std::optional<QRectF> line = gutter().rectForLineNumber(10);
    ASSERT_TRUE(line);
    // Rounds out to whole pixels, then clips to the gutter, so that a change in a neighbouring
    // widget cannot alter the comparison.
    const QRect cell = line->toAlignedRect().intersected(gutter().rect());
    QTRY_VERIFY_WITH_TIMEOUT(!shownOnScreen(gutter(), cell).isNull(), kWait);
    QCoreApplication::processEvents();
    // The reference is taken before any marker exists. Each later check asks only whether the
    // screen equals or differs from this image.
    const QImage without = shownOnScreen(gutter(), cell);

    QTest::mouseClick(&gutter(), Qt::LeftButton, {}, line->center().toPoint());
    ASSERT_EQ(breakpointLines(), QList<quint64>{10});
    // The model changes during the click but the repaint follows in the event loop, so the screen
    // is polled while the line number above is checked at once.
    QTRY_VERIFY_WITH_TIMEOUT(shownOnScreen(gutter(), cell) != without, kWait);

    // The user goes to the navigator, then Edit ▸ Undo.
    m_window->filesystemViewController()->outlineView()->setFocus();
    QCoreApplication::processEvents();
    m_document->undoManager()->undo();
    EXPECT_TRUE(breakpointLines().isEmpty());
    // Every pixel has to match the reference again, so a leftover part of the marker would fail as
    // well.
    QTRY_VERIFY_WITH_TIMEOUT(shownOnScreen(gutter(), cell) == without, kWait);

    // Redo puts it on the screen again.
    m_document->undoManager()->redo();
    EXPECT_EQ(breakpointLines(), QList<quint64>{10});
    QTRY_VERIFY_WITH_TIMEOUT(shownOnScreen(gutter(), cell) != without, kWait);
}

namespace {

// The colour painted at the character at `offset` of a text view, as the user sees it: at the
// middle of its cell, or `fromTop` pixels under the top of its line box (above the ink of a
// lower-case letter, where a line band shows).
QColor paintedBehindCharacter(LXTextView& view, int offset, std::optional<int> fromTop = std::nullopt) {
    // The caret positions before and after the character mark the left and right edges of its
    // cell. Both must lie on the same line, so the offset may not be that of a line's last
    // character before a wrap or newline.
    QTextCursor cursor(view.document());
    cursor.setPosition(offset);
    const QRect before = view.cursorRect(cursor);
    cursor.setPosition(offset + 1);
    const QRect after = view.cursorRect(cursor);
    const QImage image = view.viewport()->grab().toImage();
    // Caret rectangles are in logical pixels and the grabbed image in device pixels. At a ratio of
    // 2, the point (10, 5) is read at (20, 10).
    const qreal ratio = image.devicePixelRatio();
    const QPoint point((before.left() + after.left()) / 2,
                       fromTop ? before.top() + *fromTop : before.center().y());
    return image.pixelColor(QPoint(int(point.x() * ratio), int(point.y() * ratio)));
}

} // namespace

TEST_F(EditingAroundBreakpoints, AfterASwitchToMidnightTheGutterAndTheConsoleFollowTheTheme) {
    writeSource("main.py", "def f():\n    return 1\n");
    openProject();
    KVConsoleViewController* console = m_window->consoleViewController();
    ASSERT_NE(console, nullptr);
    console->append(QStringLiteral("one two three\n"));
    QCoreApplication::processEvents();
    select(0); // the caret away from the blanks looked at

    KVThemeManager& themes = KVThemeManager::instance();
    const KVThemePtr previous = themes.selectedTheme();
    themes.setSelectedTheme(themes.themeNamed(QStringLiteral("Midnight")));
    platform::NotificationCenter::instance().post(KVSelectedThemeDidChangeNotification);
    QCoreApplication::processEvents();
    // The colour Midnight is expected to paint behind text; the editor, the console and the
    // variables list are all held to this one value.
    const QColor background(0x1e, 0x1e, 0x1e);

    // The blanks of the indentation show the theme's background, not the former white.
    EXPECT_EQ(paintedBehindCharacter(text(), int(offsetOfLine(2)) + 1), background);
    // The debugger's line band shows behind the words of its line as behind its blanks.
    text().setHighlightedLineNumber(2);
    // Sampled 3 pixels under the top of the line box, on a blank. The same height behind a letter
    // must give the same colour, which fails if the text's own background is painted over the
    // band.
    const QColor band = paintedBehindCharacter(text(), int(offsetOfLine(2)) + 1, 3);
    EXPECT_NE(band, background);
    EXPECT_EQ(paintedBehindCharacter(text(), int(offsetOfLine(2)) + 5, 3), band)
        << "behind the \"e\" of \"return\"";
    // Lines count from 1, so 0 names none and takes the band away.
    text().setHighlightedLineNumber(0);
    LXTextView* consoleText = console->textView();
    ASSERT_NE(consoleText, nullptr);
    // Gives the viewport a definite size, so that the first line of the console lies within the
    // grabbed picture.
    consoleText->viewport()->resize(600, 200);
    EXPECT_EQ(paintedBehindCharacter(*consoleText, 3), background) << "the blank after \"one\"";
    // The gutter is a dark strip with numbers lighter than it.
    EXPECT_LT(gutter().backgroundColor().lightnessF(), 0.3);
    EXPECT_GT(gutter().lineNumberColor().lightnessF(), gutter().backgroundColor().lightnessF());
    const QImage strip = gutter().grab().toImage();
    // Near the bottom left corner, below the numbers of a two-line file, the strip shows nothing
    // but its own colour. This checks the painting, where the lines above check the colour
    // properties.
    EXPECT_LT(strip.pixelColor(2, strip.height() - 3).lightnessF(), 0.3);
    // The variables list beside the console is dark too, under its light text.
    QTreeWidget* variables = console->varsOutlineView();
    ASSERT_NE(variables, nullptr);
    variables->resize(300, 200);
    const QImage list = variables->viewport()->grab().toImage();
    // No debugger has run, so the list has no rows and a point near its bottom shows plain
    // background.
    EXPECT_EQ(list.pixelColor(list.width() / 2, list.height() - 3), background);

    themes.setSelectedTheme(previous);
    platform::NotificationCenter::instance().post(KVSelectedThemeDidChangeNotification);
    QCoreApplication::processEvents();
    EXPECT_GT(gutter().backgroundColor().lightnessF(), 0.8) << "and back to the light one";
}

namespace {

// The ink of `area` of an image painted over `background`: how many rows hold some, and the
// colour that stands out most.
struct Ink {
    // Pixel rows with at least one clearly visible pixel, which serves as the height of the drawn
    // text.
    int rows = 0;
    QColor strongest;
};
// Starts from the background colour itself, so a picture without ink gives 0 rows and a strongest
// colour equal to the background.
Ink inkIn(const QImage& image, const QRect& area, const QColor& background) {
    Ink ink;
    ink.strongest = background;
    // QRect's bottom and right are the last pixels inside it, hence the inclusive comparison; the
    // image's own size bounds the scan as well.
    for (int y = area.top(); y <= area.bottom() && y < image.height(); ++y) {
        bool inked = false;
        for (int x = area.left(); x <= area.right() && x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // The threshold keeps pixels that hardly differ from the background from counting as a
            // row of ink. The strongest colour is chosen without it.
            if (contrastRatio(c, background) > 1.5)
                inked = true;
            if (contrastRatio(c, background) > contrastRatio(ink.strongest, background))
                ink.strongest = c;
        }
        ink.rows += inked ? 1 : 0;
    }
    return ink;
}

} // namespace

// At 16 points in the dark theme the line numbers grow with the text and stand out from the
// gutter, and the variables list's header reads in the theme's colours.
TEST_F(EditingAroundBreakpoints, AtALargerFontTheGutterFollowsTheTextAndReadsInTheDarkTheme) {
    writeSource("main.py", kSixLines);
    openProject();
    QWidget* window = m_window->window();
    window->activateWindow();
    QApplication::setActiveWindow(window);
    QTRY_VERIFY_WITH_TIMEOUT(window->isActiveWindow(), kWait);
    const int narrowWidth = gutter().width();
    // The ink of line 1's number in `strip`, over the strip's own colour.
    const auto lineOneNumber = [this](const QImage& strip) {
        const QRectF row = gutter().lineNumberRects().at(0);
        // The strip's colour is read from the picture and not from the theme, so the same
        // measurement works before and after the switch.
        const QColor stripColour = strip.pixelColor(2, int(row.center().y()));
        const Ink ink = inkIn(strip,
                              QRect(int(LXGutterView::marginLeft()), int(row.top()),
                                    gutter().width() - int(LXGutterView::marginLeft()), int(row.height())),
                              stripColour);
        return std::make_pair(ink, stripColour);
    };
    QTRY_VERIFY_WITH_TIMEOUT(!gutter().lineNumberRects().isEmpty(), kWait);
    // Measured in the former theme and size as the baseline for the comparison at 16 points.
    const int smallRows = lineOneNumber(gutter().grab().toImage()).first.rows;
    auto& defaults = KVUserDefaults::instance();
    // Font size and theme live in shared instances, so both are remembered here and restored at
    // the end.
    const double size = defaults.selectedFontSize();
    KVThemeManager& themes = KVThemeManager::instance();
    const KVThemePtr previous = themes.selectedTheme();
    themes.setSelectedTheme(themes.themeNamed(QStringLiteral("Midnight")));
    defaults.setSelectedFontSize(16);
    platform::NotificationCenter::instance().post(KVSelectedThemeDidChangeNotification);
    // Numbers are set smaller than the text: 16-point text is expected to bring them to 12.
    QTRY_COMPARE_WITH_TIMEOUT(gutter().numberFontSize(), 12.0, kWait);
    // The line rectangles may follow later than the font size, so the picture is taken only once
    // all six lines are laid out at the new height.
    QTRY_VERIFY_WITH_TIMEOUT(
        gutter().lineNumberRects().size() >= 6 && gutter().lineNumberRects().at(0).height() > 18, kWait);
    EXPECT_GT(gutter().width(), narrowWidth) << "three columns of larger digits";

    // The number of line 1: taller than at 12 points, and about five to one against the strip.
    const auto [number, stripColour] = lineOneNumber(gutter().grab().toImage());
    EXPECT_GE(number.rows, smallRows + 2) << "the digit's height in pixels";
    EXPECT_GE(contrastRatio(number.strongest, stripColour), 4.5) << qPrintable(number.strongest.name());

    // The header of the empty variables list: its "Name" stands out from its background.
    QTreeWidget* variables = m_window->consoleViewController()->varsOutlineView();
    ASSERT_NE(variables, nullptr);
    variables->resize(300, 200);
    QHeaderView* header = variables->header();
    const QImage top = header->grab().toImage();
    // Read close to the right edge at half height, away from the "Name" label, which is looked for
    // in the left half only.
    const QColor headerColour = top.pixelColor(top.width() - 4, top.height() / 2);
    EXPECT_LT(headerColour.lightnessF(), 0.3) << "a header of the dark theme";
    const Ink name = inkIn(top, QRect(0, 0, top.width() / 2, top.height()), headerColour);
    EXPECT_GE(contrastRatio(name.strongest, headerColour), 4.5) << qPrintable(name.strongest.name());

    defaults.setSelectedFontSize(size);
    themes.setSelectedTheme(previous);
    platform::NotificationCenter::instance().post(KVSelectedThemeDidChangeNotification);
    // Waits until the gutter is back at its usual number size, so that the restoring has taken
    // effect before the window is torn down.
    QTRY_COMPARE_WITH_TIMEOUT(gutter().numberFontSize(), LXGutterView::fontSize(), kWait);
}
