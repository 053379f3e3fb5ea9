// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

// Undo by registering the inverse call. Registrations made in one turn of the event loop form
// one group (unless explicit groups are open); undoing a group runs its inverses in reverse
// order, and what they register goes to the redo stack (and the other way round).
//
//   void Model::setName(const QString& name) {
//       undo->registerUndo(this, [this, old = m_name] { setName(old); }); // old value captured
//       undo->setActionName(tr("Rename"));
//       m_name = name;
//   }
//   undo->undo();   // calls setName(old), which registers the redo
//   undo->removeAllActionsWithTarget(this); // in tear-down
//
// The target is the object the inverse acts on: an entry whose target is destroyed is dropped
// (never run), and removeAllActionsWithTarget() drops a target's entries explicitly.
// joinTextDocument() makes each undo step of a QTextDocument an entry of this manager, so text
// edits and other registrations of the same turn undo together. Such text steps are their
// editor's own business: a group holding nothing else is no change of the document.

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <vector>

class QTextDocument;

namespace platform {

class UndoManager : public QObject {
    Q_OBJECT
public:
    explicit UndoManager(QObject* parent = nullptr);
    ~UndoManager() override;

    // Records `inverse` in the open group (opening one for this turn when none is open).
    // A registration that is neither part of an undo nor of a redo clears the redo stack.
    void registerUndo(QObject* target, std::function<void()> inverse);

    void beginUndoGrouping();
    void endUndoGrouping();
    int groupingLevel() const;
    bool groupsByEvent() const { return m_groupsByEvent; }
    void setGroupsByEvent(bool groups) { m_groupsByEvent = groups; }

    bool canUndo() const;
    bool canRedo() const;
    void undo();
    void redo();
    // Undoes the open group (closing it first).
    void undoNestedGroup();
    bool isUndoing() const { return m_undoing; }
    bool isRedoing() const { return m_redoing; }

    // Names the open group, or the group last registered when none is open.
    void setActionName(const QString& name);
    QString undoActionName() const;
    QString redoActionName() const;
    // "Undo", "Undo Typing"; "Redo", "Redo Typing".
    QString undoMenuItemTitle() const;
    QString redoMenuItemTitle() const;

    void disableUndoRegistration();
    void enableUndoRegistration();
    bool isUndoRegistrationEnabled() const { return m_disabled == 0; }

    void removeAllActions();
    void removeAllActionsWithTarget(const QObject* target);

    // Each undo command `document` adds becomes an entry targeted at `target` whose undo calls
    // document->undo() and whose redo calls document->redo(). Ends when either object dies.
    // The document goes on merging typing into its last step only while that step is the last
    // change here, so the manager's order is the order of the edits.
    QMetaObject::Connection joinTextDocument(QObject* target, QTextDocument* document);

    // Number of groups on each stack; for tests and menus.
    int undoCount() const { return static_cast<int>(m_undoStack.size()); }
    int redoCount() const { return static_cast<int>(m_redoStack.size()); }

Q_SIGNALS:
    // A group of fresh changes was closed, or a group undone or redone, that changes more than
    // joined text documents (the document counts these as its changes).
    void didCloseUndoGroup();
    void didUndoChange();
    void didRedoChange();
    // Any change of the stacks or names; menus revalidate.
    void stateChanged();

private:
    struct Action {
        const QObject* target = nullptr;
        QPointer<QObject> guard;
        std::function<void()> inverse;
        bool textStep = false;
    };
    struct Group {
        QString actionName;
        std::vector<Action> actions;
        // Whether anything but joined text steps is in the group.
        bool changesDocument() const;
        bool holdsTarget(const QObject* target) const;
    };
    struct JoinedText {
        QPointer<QObject> target;
        QPointer<QTextDocument> document;
    };

    void openGroup();
    void closeGroup();
    void closeAutoGroup();
    void runGroup(Group group, bool undoing);
    std::vector<Group>& targetStack();
    void registerTextStep(QObject* target, QPointer<QTextDocument> document, bool undoSide);
    void record(QObject* target, std::function<void()> inverse, bool textStep);
    // Ends the merging of typing into the last step of every joined document but `keep`'s.
    void endTextMerging(const Group* keep);

    std::vector<Group> m_undoStack;
    std::vector<Group> m_redoStack;
    std::vector<Group> m_open; // nested open groups, innermost last
    bool m_autoGroupOpen = false;
    bool m_groupsByEvent = true;
    bool m_undoing = false;
    bool m_redoing = false;
    int m_disabled = 0;
    quint64 m_turnToken = 0;
    std::vector<JoinedText> m_joinedTexts;
};

} // namespace platform
