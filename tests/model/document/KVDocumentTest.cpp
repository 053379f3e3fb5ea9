// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// The project document's state: a new project, edits that mark it edited, undoable breakpoint
// replacement, its name and its menu.
#include "tests/model/document/FakeWindowHost.h"

#include "model/document/KVDocument.h"
#include "model/notifications/KVNotifications.h"
#include "platform/Presenter.h"
#include "platform/UndoManager.h"

#include <QAction>
#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace korvane::testing;

namespace {

// A document with a fake window that the test owns through the document.
struct WindowedDocument {
    // Giving the document a path and a window does not count as an edit: tests that start from
    // this fixture still expect isDocumentEdited() to be false.
    WindowedDocument() {
        doc.setFilePath(QStringLiteral("/projects/Demo/Demo.korvane"));
        host = new FakeWindowHost;
        doc.addWindowController(host);
    }
    KVDocument doc;
    // Raw pointer for reading breakpointRefreshes and adding tabs. It is valid as long as doc
    // keeps the controller, and must not be deleted here.
    FakeWindowHost* host;
};

// Goes through the plist form, so the keys must be ones that fromPlist() reads. Two calls with the
// same line give equal breakpoints, which lets the tests compare whole lists with
// QList<LXBreakpoint>{breakpointAt(3)}.
LXBreakpoint breakpointAt(quint64 line) {
    std::optional<LXBreakpoint> breakpoint = LXBreakpoint::fromPlist({
        {QStringLiteral("file"), QStringLiteral("main.py")},
        {QStringLiteral("lineNumber"), line},
        {QStringLiteral("enabled"), true},
    });
    return *breakpoint;
}

// What the gutter does for one new breakpoint: replace the collection with a copy of itself,
// add to the new one and tell everyone.
void addFromGutter(KVDocument& doc, const LXBreakpoint& breakpoint) {
    // The copy has to come before the add. Adding to the held collection would change the state
    // that undo must bring back, and handing that same collection to setBreakpoints() does
    // nothing.
    doc.setBreakpoints(std::make_shared<KVBreakpointCollection>(doc.breakpoints()->copy()));
    // breakpoints() is asked again after the replacement, so that the breakpoint lands in the new
    // collection and the old one stays as it was.
    doc.breakpoints()->addBreakpoint(breakpoint);
    // The document is passed as the sender because a document reacts only to notifications about
    // itself.
    platform::NotificationCenter::instance().post(KVBreakpointsDidChangeNotification, &doc);
}

// Runs the pending events between edits. The undo test calls it after each add and then expects
// one undo() to take back one add, not both.
void endTurn() {
    QCoreApplication::processEvents();
}

} // namespace

TEST(KVDocument, ANewDocumentIsAnUneditedDefaultProject) {
    KVDocument doc;
    EXPECT_FALSE(doc.isDocumentEdited());
    ASSERT_EQ(doc.targets().size(), 1);
    EXPECT_EQ(doc.targets().first()->name(), QStringLiteral("Default"));
    EXPECT_EQ(doc.selectedTargetName(), QStringLiteral("Default"));
    // The selected target follows from the selected name: "Default" gives the very object held in
    // targets(), not an equal copy.
    EXPECT_EQ(doc.selectedTarget(), doc.targets().first());
    ASSERT_TRUE(doc.breakpoints());
    EXPECT_TRUE(doc.breakpoints()->isEmpty());
    EXPECT_FALSE(doc.breakpointsEnabled());
    EXPECT_EQ(doc.sourceDirName(), QStringLiteral("source"));
    EXPECT_EQ(doc.mainWindowController(), nullptr);
    EXPECT_EQ(doc.displayName(), QStringLiteral("Untitled"));

    // The setter accepts a name that no target has. selectedTarget() then answers null instead of
    // falling back on the first target, so callers have to check it.
    doc.setSelectedTargetName(QStringLiteral("Nothing by this name"));
    EXPECT_EQ(doc.selectedTarget(), nullptr);
}

TEST(KVDocument, MakesItsWindowControllerThroughTheRegisteredFactory) {
    // The factory is static and so shared by all documents in the process. Emptying it first makes
    // this half independent of what ran before; with no factory, makeWindowControllers() adds
    // nothing.
    KVDocument::setWindowControllerFactory({});
    KVDocument without;
    without.makeWindowControllers();
    EXPECT_TRUE(without.windowControllers().isEmpty());

    KVDocument::setWindowControllerFactory([] { return new FakeWindowHost; });
    KVDocument doc;
    doc.makeWindowControllers();
    // Cleared before the checks, so that a failing ASSERT cannot leave the factory set for later
    // tests. The controller already made stays with its document.
    KVDocument::setWindowControllerFactory({});
    ASSERT_EQ(doc.windowControllers().size(), 1);
    EXPECT_TRUE(fakeHost(&doc));
    EXPECT_EQ(doc.windowHost(), fakeHost(&doc));
}

// Undo of a gutter edit brings back the collection before it, Redo the one after; every step
// marks the document edited and refreshes the window's breakpoint list.
TEST(KVDocument, BreakpointEditsUndoAndRedoThroughCopies) {
    WindowedDocument w;
    KVDocument& doc = w.doc;
    addFromGutter(doc, breakpointAt(3));
    endTurn();
    addFromGutter(doc, breakpointAt(8));
    endTurn();
    EXPECT_TRUE(doc.isDocumentEdited());
    // Each add both replaces the collection and posts a notification, yet the window is refreshed
    // once per add: two adds, two refreshes.
    EXPECT_EQ(w.host->breakpointRefreshes, 2);
    ASSERT_EQ(doc.breakpoints()->allBreakpoints().size(), 2);

    platform::UndoManager* undo = doc.undoManager();
    ASSERT_TRUE(undo->canUndo());
    // Goes from lines {3, 8} back to {3}.
    undo->undo();
    EXPECT_EQ(doc.breakpoints()->sortedBreakpointsForFile(QStringLiteral("main.py")),
              QList<LXBreakpoint>{breakpointAt(3)});
    EXPECT_TRUE(doc.isDocumentEdited());
    // No endTurn() has run since the undo, so this third refresh happened within undo() itself.
    EXPECT_EQ(w.host->breakpointRefreshes, 3);

    undo->undo();
    EXPECT_TRUE(doc.breakpoints()->isEmpty());
    EXPECT_TRUE(doc.isDocumentEdited());
    ASSERT_TRUE(undo->canRedo());
    undo->redo();
    EXPECT_EQ(doc.breakpoints()->allBreakpoints(), QList<LXBreakpoint>{breakpointAt(3)});
    EXPECT_TRUE(doc.isDocumentEdited());

    // Undoing a change made before the last save leaves the document edited.
    doc.updateChangeCount(platform::Document::ChangeCleared);
    // The collection was {3} when the change count was cleared. This undo empties it, which
    // differs from the cleared state and so must count as an edit.
    undo->undo();
    EXPECT_TRUE(doc.breakpoints()->isEmpty());
    EXPECT_TRUE(doc.isDocumentEdited());
    // Two redos replay both adds, from empty to {3} and then to {3, 8}, which uses up the redo
    // history.
    undo->redo();
    undo->redo();
    EXPECT_EQ(doc.breakpoints()->allBreakpoints().size(), 2);
    EXPECT_TRUE(doc.isDocumentEdited());
    EXPECT_FALSE(undo->canRedo());

    // The collection that came back is a copy: changing it leaves the undo history intact.
    doc.breakpoints()->removeBreakpointsForFile(QStringLiteral("main.py"));
    undo->undo();
    EXPECT_EQ(doc.breakpoints()->allBreakpoints(), QList<LXBreakpoint>{breakpointAt(3)});
}

TEST(KVDocument, SettingTheHeldCollectionAgainDoesNothing) {
    WindowedDocument w;
    QSignalSpy changed(&w.doc, &KVDocument::breakpointsChanged);
    // Passes back the pointer the document already holds. Treating that as a change would leave an
    // undo step that alters nothing.
    w.doc.setBreakpoints(w.doc.breakpoints());
    // Lets any deferred refresh run first; otherwise the zero counts below could pass merely
    // because nothing had happened yet.
    endTurn();
    EXPECT_EQ(changed.count(), 0);
    EXPECT_FALSE(w.doc.isDocumentEdited());
    EXPECT_FALSE(w.doc.undoManager()->canUndo());
    EXPECT_EQ(w.host->breakpointRefreshes, 0);
}

TEST(KVDocument, OnlyItsOwnBreakpointNotificationMarksItEdited) {
    KVDocument doc;
    KVDocument other;
    // The foreign notification goes first: once doc has seen its own, it is edited and could no
    // longer show that it ignored the other.
    platform::NotificationCenter::instance().post(KVBreakpointsDidChangeNotification, &other);
    EXPECT_FALSE(doc.isDocumentEdited());
    platform::NotificationCenter::instance().post(KVBreakpointsDidChangeNotification, &doc);
    EXPECT_TRUE(doc.isDocumentEdited());
}

// The observed setters mark the document edited and signal only on a change; the plain ones
// never do.
TEST(KVDocument, ObservedSettersMarkEditedOnlyOnChange) {
    KVDocument doc;
    QSignalSpy enabled(&doc, &KVDocument::breakpointsEnabledChanged);
    QSignalSpy target(&doc, &KVDocument::selectedTargetNameChanged);

    // Both values equal those of a new document, so these two observed setters see no change.
    doc.setBreakpointsEnabled(false);
    doc.setSelectedTargetName(QStringLiteral("Default"));
    // These three do change their values, but they are the plain setters and leave the edited
    // state alone.
    doc.setSourceDirName(QStringLiteral("src"));
    doc.setTargets({});
    doc.setTempSelectedTabIndex(4);
    EXPECT_FALSE(doc.isDocumentEdited());
    EXPECT_EQ(enabled.count() + target.count(), 0);

    doc.setBreakpointsEnabled(true);
    EXPECT_TRUE(doc.isDocumentEdited());
    EXPECT_EQ(enabled.count(), 1);
    EXPECT_FALSE(doc.undoManager()->canUndo()) << "no undo for the flag";

    // Resets the edited state left by the flag, so that the next check depends on the target name
    // alone.
    doc.updateChangeCount(platform::Document::ChangeCleared);
    doc.setSelectedTargetName(QStringLiteral("Other"));
    EXPECT_TRUE(doc.isDocumentEdited());
    EXPECT_EQ(target.count(), 1);
    EXPECT_EQ(doc.selectedTargetName(), QStringLiteral("Other"));
}

TEST(KVDocument, DisplayNameAddsTheSelectedTabsTitle) {
    struct Case {
        const char* tabTitle; // null: no tab
        const char* expected;
    };
    const Case cases[] = {
        {"main.py", "Demo.korvane — main.py"},
        {"", "Demo.korvane"},
        {nullptr, "Demo.korvane"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        // A new window for each case, because tabs added to a shared host would carry over into
        // the next one.
        WindowedDocument w;
        // A null title means no tab at all, an empty one a tab without a title. Both must give the
        // file name alone, with no dangling dash.
        if (c.tabTitle) {
            auto tab = std::make_unique<KVTabModel>();
            tab->setTitle(QString::fromUtf8(c.tabTitle));
            w.host->addTabModel(std::move(tab));
        }
        EXPECT_EQ(w.doc.displayName(), QString::fromUtf8(c.expected));
    }

    KVDocument spaced;
    // The name is the last path component with its extension and its space kept.
    spaced.setFilePath(QStringLiteral("/projects/My Project.korvane"));
    EXPECT_EQ(spaced.displayName(), QStringLiteral("My Project.korvane"));
}

TEST(KVDocument, HidesTheFileMenuItemsAProjectDoesNotOffer) {
    const QStringList hidden{
        QStringLiteral("duplicateDocument:"),
        QStringLiteral("saveDocumentAs:"),
        QStringLiteral("renameDocument:"),
        QStringLiteral("moveDocument:"),
        QStringLiteral("moveDocumentToUbiquityContainer:"),
        QStringLiteral("revertDocumentToSaved:"),
    };
    // The two names added to the hidden ones are the counter-check: they must stay visible and
    // enabled.
    for (const QString& name :
         hidden + QStringList{QStringLiteral("saveDocument:"), QStringLiteral("run:")}) {
        SCOPED_TRACE(qPrintable(name));
        QAction item;
        item.setObjectName(name);
        const bool hide = hidden.contains(name);
        // The item is recognised by its object name. The answer says whether it is offered, and
        // the call also changes the action itself, as the next two checks read back.
        EXPECT_EQ(KVDocument::validateMenuItem(&item), !hide);
        EXPECT_EQ(item.isVisible(), !hide);
        EXPECT_EQ(item.isEnabled(), !hide);
    }
    KVDocument doc;
    EXPECT_TRUE(doc.wantsCustomDisplayName());
    EXPECT_FALSE(doc.shouldShowAutosaveButtonForWindow(nullptr));
}

TEST(KVDocument, StopsObservingWhenItGoes) {
    // The notification centre is shared by the process and may already have observers, so the
    // counts are compared with this starting value.
    const int before = platform::NotificationCenter::instance().observerCount();
    auto doc = std::make_unique<KVDocument>();
    EXPECT_EQ(platform::NotificationCenter::instance().observerCount(), before + 1);
    // The address is taken before the reset, to serve below as the sender of a notification for a
    // document that is gone.
    QObject* gone = doc.get();
    doc.reset();
    EXPECT_EQ(platform::NotificationCenter::instance().observerCount(), before);
    // No expectation follows: the test passes when the post returns without reaching the deleted
    // document.
    platform::NotificationCenter::instance().post(KVBreakpointsDidChangeNotification, gone);
}
