// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "platform/UndoManager.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <memory>

using namespace platform;

namespace {

// A value whose changes are undoable, as a model's setters are.
class Value : public QObject {
public:
    explicit Value(UndoManager& undo) : m_undo(undo) {}
    int value = 0;
    void set(int v) {
        const int old = value;
        // The old value is copied into the action. Undoing runs set(old), which registers the
        // value it replaces, and that registration becomes the redo.
        m_undo.registerUndo(this, [this, old] { set(old); });
        value = v;
    }

private:
    // Must outlive this object, so the tests declare the manager first.
    UndoManager& m_undo;
};

// Lets the event loop close the group opened by this turn's registrations. The second pass takes
// up events posted during the first.
void endTurn() {
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

} // namespace

TEST(UndoManager, RegistrationsOfOneTurnFormOneGroup) {
    UndoManager undo;
    Value a(undo);
    a.set(1);
    a.set(2); // same turn as 1
    endTurn();
    a.set(3);
    endTurn();
    EXPECT_EQ(undo.undoCount(), 2);

    undo.undo();
    EXPECT_EQ(a.value, 2);
    // Runs the group newest first: set(1), then set(0). In the order of registration the value
    // would end at 1.
    undo.undo();
    EXPECT_EQ(a.value, 0); // 2 and 1 undone together, in reverse order
    EXPECT_FALSE(undo.canUndo());
    // The undo registered 2 and then 1, so the redo, again newest first, sets 1 and then 2.
    undo.redo();
    EXPECT_EQ(a.value, 2);
    undo.redo();
    EXPECT_EQ(a.value, 3);
    EXPECT_FALSE(undo.canRedo());
}

TEST(UndoManager, UndoingInsideTheTurnClosesItsGroupFirst) {
    UndoManager undo;
    Value a(undo);
    a.set(5);
    // The group is still open here, and canUndo already counts it.
    EXPECT_TRUE(undo.canUndo());
    undo.undo();
    EXPECT_EQ(a.value, 0);
    EXPECT_TRUE(undo.canRedo());
    endTurn(); // the pending close finds nothing to close
    EXPECT_EQ(undo.undoCount(), 0);
    EXPECT_EQ(undo.redoCount(), 1);
}

TEST(UndoManager, AFreshRegistrationClearsRedoButRedoingDoesNot) {
    UndoManager undo;
    Value a(undo);
    a.set(1);
    endTurn();
    a.set(2);
    endTurn();
    undo.undo();
    undo.undo();
    EXPECT_EQ(undo.redoCount(), 2);
    undo.redo(); // its own registrations go to the undo stack and leave the redo stack
    EXPECT_EQ(a.value, 1);
    EXPECT_EQ(undo.redoCount(), 1);
    // Changes 1 to 7 as a fresh edit, which drops the one redo still left. The undo below
    // therefore returns to 1.
    a.set(7);
    endTurn();
    EXPECT_FALSE(undo.canRedo());
    undo.undo();
    EXPECT_EQ(a.value, 1);
}

TEST(UndoManager, FlagsAndSignalsFollowUndoAndRedo) {
    UndoManager undo;
    Value a(undo);
    bool sawUndoing = false;
    bool sawRedoing = false;
    // The outer action runs during undo and registers the inner one, which then runs during redo.
    // Each notes the flag that should be set at that moment.
    undo.registerUndo(&a, [&] {
        sawUndoing = undo.isUndoing();
        undo.registerUndo(&a, [&] { sawRedoing = undo.isRedoing(); });
    });
    // Attached after the registration but before the turn ends, since the group closes in endTurn.
    QSignalSpy closed(&undo, &UndoManager::didCloseUndoGroup);
    QSignalSpy undone(&undo, &UndoManager::didUndoChange);
    QSignalSpy redone(&undo, &UndoManager::didRedoChange);
    endTurn();
    EXPECT_EQ(closed.size(), 1);
    undo.undo();
    undo.redo();
    EXPECT_TRUE(sawUndoing);
    EXPECT_TRUE(sawRedoing);
    EXPECT_FALSE(undo.isUndoing());
    EXPECT_FALSE(undo.isRedoing());
    EXPECT_EQ(undone.size(), 1);
    EXPECT_EQ(redone.size(), 1);
    EXPECT_EQ(closed.size(), 1); // the groups of undo and redo are no fresh changes
}

TEST(UndoManager, ExplicitGroupsNestAndKeepTheirNames) {
    UndoManager undo;
    // Turns no longer open or close groups, so the begin and end calls below must do it, and no
    // endTurn is needed.
    undo.setGroupsByEvent(false);
    Value a(undo);
    undo.beginUndoGrouping();
    a.set(1);
    undo.beginUndoGrouping();
    a.set(2);
    // Closes the inner group into the outer one: the level falls from 2 to 1, and both changes
    // count as a single undo step.
    undo.endUndoGrouping();
    // Names the outer group, which is still open. The name follows the group to the redo side
    // after the undo.
    undo.setActionName(QStringLiteral("Typing"));
    EXPECT_EQ(undo.groupingLevel(), 1);
    undo.endUndoGrouping();
    EXPECT_EQ(undo.undoCount(), 1);
    EXPECT_EQ(undo.undoMenuItemTitle(), QStringLiteral("Undo Typing"));
    undo.undo();
    EXPECT_EQ(a.value, 0);
    EXPECT_EQ(undo.redoMenuItemTitle(), QStringLiteral("Redo Typing"));
    EXPECT_EQ(undo.undoMenuItemTitle(), QStringLiteral("Undo"));
    undo.endUndoGrouping(); // unbalanced: logged and ignored
    EXPECT_EQ(undo.groupingLevel(), 0);
}

TEST(UndoManager, RemovingATargetsActionsLeavesTheOthers) {
    UndoManager undo;
    Value a(undo);
    Value b(undo);
    a.set(1);
    b.set(1);
    endTurn();
    b.set(2);
    endTurn();
    // The first group holds a and b, the second b alone. Removing b empties the second, which
    // disappears, and leaves the first with a's action.
    undo.removeAllActionsWithTarget(&b);
    EXPECT_EQ(undo.undoCount(), 1); // b's own group is gone, the mixed one keeps a
    undo.undo();
    EXPECT_EQ(a.value, 0);
    EXPECT_EQ(b.value, 2);

    auto c = std::make_unique<Value>(undo);
    // Shares one group with a.set(9). The action holds c's raw pointer, so running it after the
    // reset would touch freed memory.
    c->set(4);
    a.set(9);
    endTurn();
    c.reset(); // a dead target's entries are skipped
    undo.undo();
    EXPECT_EQ(a.value, 0);
}

TEST(UndoManager, DisabledRegistrationRecordsNothing) {
    UndoManager undo;
    Value a(undo);
    undo.disableUndoRegistration();
    a.set(1);
    EXPECT_FALSE(undo.isUndoRegistrationEnabled());
    undo.enableUndoRegistration();
    endTurn();
    EXPECT_FALSE(undo.canUndo());
    a.set(2);
    // Called while the turn's group is still open. That group must go too, and the end of the turn
    // must not bring it back.
    undo.removeAllActions();
    EXPECT_FALSE(undo.canUndo());
    endTurn();
    EXPECT_FALSE(undo.canUndo());
}

TEST(UndoManager, TextEditsAndOtherChangesOfOneTurnUndoTogether) {
    UndoManager undo;
    QObject editor;
    QTextDocument text;
    text.setPlainText(QStringLiteral("x = 1\n"));
    // Starts the text with no history of its own before it is joined to the manager.
    text.clearUndoRedoStacks();
    // The editor is the target that the text's actions are registered under, which is what lets
    // them be removed by target further down.
    undo.joinTextDocument(&editor, &text);
    Value breakpoints(undo);

    // A text edit and the breakpoint change it causes, in one turn.
    QTextCursor cursor(&text);
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QStringLiteral("y = 2\n"));
    breakpoints.set(1);
    endTurn();
    // A gutter click alone, in the next turn.
    breakpoints.set(2);
    endTurn();
    // Another text edit.
    cursor.insertText(QStringLiteral("z = 3\n"));
    endTurn();

    // Three groups are stacked: the y line with breakpoint value 1, breakpoint value 2 alone, and
    // the z line. The first undo takes back just the z line, the second just the value 2, and the
    // third both parts of the first turn.
    undo.undo();
    EXPECT_EQ(text.toPlainText(), QStringLiteral("x = 1\ny = 2\n"));
    EXPECT_EQ(breakpoints.value, 2);
    undo.undo();
    EXPECT_EQ(text.toPlainText(), QStringLiteral("x = 1\ny = 2\n"));
    EXPECT_EQ(breakpoints.value, 1);
    undo.undo();
    EXPECT_EQ(text.toPlainText(), QStringLiteral("x = 1\n"));
    EXPECT_EQ(breakpoints.value, 0);
    EXPECT_FALSE(undo.canUndo());

    undo.redo();
    EXPECT_EQ(text.toPlainText(), QStringLiteral("x = 1\ny = 2\n"));
    EXPECT_EQ(breakpoints.value, 1);
    undo.redo();
    undo.redo();
    EXPECT_EQ(text.toPlainText(), QStringLiteral("x = 1\ny = 2\nz = 3\n"));
    EXPECT_EQ(breakpoints.value, 2);
    EXPECT_FALSE(undo.canRedo());

    // Removing the editor's actions leaves the breakpoint history.
    undo.removeAllActionsWithTarget(&editor);
    // The document keeps its own undo stack, so it is emptied along with the manager's entries for
    // it.
    text.clearUndoRedoStacks();
    // The z group held nothing but text and is gone, so the newest group is now the breakpoint
    // change from 1 to 2.
    undo.undo();
    EXPECT_EQ(breakpoints.value, 1);
    EXPECT_EQ(text.toPlainText(), QStringLiteral("x = 1\ny = 2\nz = 3\n"));
}
