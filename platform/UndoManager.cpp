// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "platform/UndoManager.h"

#include "platform/Assert.h"
#include "platform/MainQueue.h"

#include <QCoreApplication>
#include <QTextDocument>

#include <algorithm>

namespace platform {

// Keeps undo and redo stacks of groups of inverse closures. A registration joins the innermost
// open group; with none open, an automatic group is opened and a main-queue job closes it. Closing
// the outermost group puts it on a stack, and undo() or redo() pops one and runs its closures
// backwards inside a new group, so that what they register becomes the opposite operation. Joined
// text documents take part through closures that call the document's own undo and redo. Explicit
// begin and end calls must pair up, and undo() and redo() need explicit groups closed first.
UndoManager::UndoManager(QObject* parent) : QObject(parent) {}

UndoManager::~UndoManager() {
    // The queued job that closes the automatic group captures this object, so it must not outlive
    // it.
    cancelMainQueueJobs(this);
}

// False for a group made up of text steps alone; one other action makes it true. The result
// decides whether the close, undo and redo signals are emitted.
bool UndoManager::Group::changesDocument() const {
    return std::any_of(actions.begin(), actions.end(), [](const Action& a) { return !a.textStep; });
}

bool UndoManager::Group::holdsTarget(const QObject* target) const {
    return std::any_of(actions.begin(), actions.end(),
                       [target](const Action& a) { return a.target == target; });
}

// Redoing uses the undo stack, just as a fresh change does; only undoing feeds the redo stack.
std::vector<UndoManager::Group>& UndoManager::targetStack() {
    return m_undoing ? m_redoStack : m_undoStack;
}

void UndoManager::openGroup() {
    m_open.push_back(Group{});
}

void UndoManager::closeGroup() {
    if (m_open.empty())
        return;
    Group group = std::move(m_open.back());
    m_open.pop_back();
    if (!m_open.empty()) {
        // A nested group becomes part of its parent.
        Group& parent = m_open.back();
        // Appending keeps the order of registration: a parent holding A and a child holding B, C
        // give A, B, C, which later run as C, B, A.
        for (Action& action : group.actions)
            parent.actions.push_back(std::move(action));
        if (parent.actionName.isEmpty())
            parent.actionName = group.actionName;
        return;
    }
    // An empty group leaves no step behind, so undo never lands on one that was closed without
    // actions.
    if (group.actions.empty())
        return;
    const bool fresh = !m_undoing && !m_redoing;
    // Read before the move below, which empties the group.
    const bool changesDocument = group.changesDocument();
    targetStack().push_back(std::move(group));
    if (fresh) {
        endTextMerging(&targetStack().back());
        if (changesDocument)
            Q_EMIT didCloseUndoGroup();
    }
    Q_EMIT stateChanged();
}

// The automatic group is always the outermost one. If an explicit group is still open inside it,
// closeGroup() merges that one into it, and the remaining level then counts as explicit, for
// endUndoGrouping() to close.
void UndoManager::closeAutoGroup() {
    if (!m_autoGroupOpen)
        return;
    m_autoGroupOpen = false;
    // When undo() closes the group early, the queued job is still waiting; left alone, it could
    // close a later automatic group too soon.
    cancelMainQueueJobs(this);
    closeGroup();
}

void UndoManager::registerUndo(QObject* target, std::function<void()> inverse) {
    record(target, std::move(inverse), false);
}

void UndoManager::record(QObject* target, std::function<void()> inverse, bool textStep) {
    if (m_disabled > 0 || !inverse)
        return;
    // A fresh change makes the redo steps obsolete. Registrations made while undoing or redoing
    // must leave them in place, since they are part of the replay.
    if (!m_undoing && !m_redoing) {
        if (!m_redoStack.empty()) {
            m_redoStack.clear();
            Q_EMIT stateChanged();
        }
    }
    if (m_open.empty()) {
        KORVANE_ASSERT(m_groupsByEvent, InternalInconsistency,
                       QStringLiteral("undo registration with no open group while grouping by event is off"),
                       return );
        // One group per turn of the event loop: it closes when control returns to the loop.
        openGroup();
        m_autoGroupOpen = true;
        runOnMainQueueAfterCancellable(0, this, [this] { closeAutoGroup(); });
    }
    // The target is stored twice: as a plain pointer for comparison, and as a guard that shows
    // whether the object still exists.
    m_open.back().actions.push_back(Action{target, target, std::move(inverse), textStep});
}

void UndoManager::beginUndoGrouping() {
    openGroup();
}

void UndoManager::endUndoGrouping() {
    // The automatic group is not the caller's to end: with it alone open the count is 0, and with
    // one explicit group inside it the count is 1.
    const int explicitLevels = static_cast<int>(m_open.size()) - (m_autoGroupOpen ? 1 : 0);
    KORVANE_ASSERT(explicitLevels > 0, InternalInconsistency,
                   QStringLiteral("endUndoGrouping called with no open group"), return );
    closeGroup();
}

int UndoManager::groupingLevel() const {
    return static_cast<int>(m_open.size());
}

bool UndoManager::canUndo() const {
    if (!m_undoStack.empty())
        return true;
    // The open automatic group counts because undo() closes it first. With an explicit group
    // inside it, undo() would refuse.
    return m_autoGroupOpen && m_open.size() == 1 && !m_open.back().actions.empty();
}

bool UndoManager::canRedo() const {
    return !m_redoStack.empty();
}

void UndoManager::runGroup(Group group, bool undoing) {
    const QString name = group.actionName;
    bool& flag = undoing ? m_undoing : m_redoing;
    flag = true;
    openGroup();
    for (auto it = group.actions.rbegin(); it != group.actions.rend(); ++it) {
        // An action registered with a null target has no object to outlive and still runs.
        if (it->target && !it->guard)
            continue; // its object is gone
        it->inverse();
    }
    // Carries the name to the opposite stack, so the same action is named in both menus, unless a
    // closure has set its own.
    if (!m_open.empty() && m_open.back().actionName.isEmpty())
        m_open.back().actionName = name;
    closeGroup(); // onto the redo stack when undoing, the undo stack when redoing
    // Must follow closeGroup(), which reads the flag to choose the stack and to tell a replay from
    // a fresh change.
    flag = false;
}

void UndoManager::undo() {
    // A closure that calls undo() or redo() while a group is running has no effect.
    if (m_undoing || m_redoing)
        return;
    closeAutoGroup();
    KORVANE_ASSERT(m_open.empty(), InternalInconsistency,
                   QStringLiteral("undo called with an explicit group open"), return );
    if (m_undoStack.empty())
        return;
    Group group = std::move(m_undoStack.back());
    m_undoStack.pop_back();
    const bool changesDocument = group.changesDocument();
    runGroup(std::move(group), true);
    // With no group to keep, merging ends for every joined document, so typing after an undo
    // starts a new step.
    endTextMerging(nullptr);
    if (changesDocument)
        Q_EMIT didUndoChange();
    Q_EMIT stateChanged();
}

void UndoManager::undoNestedGroup() {
    undo();
}

void UndoManager::redo() {
    if (m_undoing || m_redoing)
        return;
    closeAutoGroup();
    KORVANE_ASSERT(m_open.empty(), InternalInconsistency,
                   QStringLiteral("redo called with an explicit group open"), return );
    if (m_redoStack.empty())
        return;
    Group group = std::move(m_redoStack.back());
    m_redoStack.pop_back();
    const bool changesDocument = group.changesDocument();
    runGroup(std::move(group), false);
    endTextMerging(nullptr);
    if (changesDocument)
        Q_EMIT didRedoChange();
    Q_EMIT stateChanged();
}

void UndoManager::setActionName(const QString& name) {
    if (m_disabled > 0)
        return;
    // With no group open, this renames the latest finished step.
    if (!m_open.empty())
        m_open.back().actionName = name;
    else if (!targetStack().empty())
        targetStack().back().actionName = name;
    Q_EMIT stateChanged();
}

QString UndoManager::undoActionName() const {
    if (m_autoGroupOpen && m_open.size() == 1 && !m_open.back().actions.empty())
        return m_open.back().actionName;
    return m_undoStack.empty() ? QString() : m_undoStack.back().actionName;
}

QString UndoManager::redoActionName() const {
    return m_redoStack.empty() ? QString() : m_redoStack.back().actionName;
}

QString UndoManager::undoMenuItemTitle() const {
    const QString name = undoActionName();
    return name.isEmpty() ? QCoreApplication::translate("UndoManager", "Undo")
                          : QCoreApplication::translate("UndoManager", "Undo %1").arg(name);
}

QString UndoManager::redoMenuItemTitle() const {
    const QString name = redoActionName();
    return name.isEmpty() ? QCoreApplication::translate("UndoManager", "Redo")
                          : QCoreApplication::translate("UndoManager", "Redo %1").arg(name);
}

void UndoManager::disableUndoRegistration() {
    ++m_disabled;
}

void UndoManager::enableUndoRegistration() {
    // Disabling nests: two disables need two enables before registration resumes.
    KORVANE_ASSERT(m_disabled > 0, InternalInconsistency,
                   QStringLiteral("enableUndoRegistration without a matching disable"), return );
    --m_disabled;
}

void UndoManager::removeAllActions() {
    closeAutoGroup();
    m_undoStack.clear();
    m_redoStack.clear();
    // Explicit groups are emptied but stay open, so their pending endUndoGrouping() calls still
    // match.
    for (Group& group : m_open)
        group.actions.clear();
    Q_EMIT stateChanged();
}

void UndoManager::removeAllActionsWithTarget(const QObject* target) {
    // Stacked groups left empty are dropped, while open ones are kept to preserve the nesting
    // level.
    const auto strip = [target](std::vector<Group>& groups, bool dropEmpty) {
        for (Group& group : groups)
            std::erase_if(group.actions, [target](const Action& a) { return a.target == target; });
        if (dropEmpty)
            std::erase_if(groups, [](const Group& g) { return g.actions.empty(); });
    };
    strip(m_undoStack, true);
    strip(m_redoStack, true);
    strip(m_open, false);
    Q_EMIT stateChanged();
}

void UndoManager::registerTextStep(QObject* target, QPointer<QTextDocument> document, bool undoSide) {
    record(
        target,
        [this, target, document, undoSide] {
            if (!document)
                return;
            if (undoSide)
                document->undo();
            else
                document->redo();
            // Registering the reverse step during a replay puts it on the opposite stack: undo
            // calls document->undo() and records a redo step, whose run records an undo step
            // again.
            registerTextStep(target, document, !undoSide);
        },
        true);
}

void UndoManager::endTextMerging(const Group* keep) {
    // Dropping pairs with a dead target or document first makes the dereferences below valid.
    std::erase_if(m_joinedTexts, [](const JoinedText& joined) { return !joined.target || !joined.document; });
    for (const JoinedText& joined : m_joinedTexts) {
        // A document merges new typing into its last step only while it counts as modified;
        // so the next edit starts a step of its own, above what came in between.
        if (!keep || !keep->holdsTarget(joined.target.data()))
            joined.document->setModified(false);
    }
}

QMetaObject::Connection UndoManager::joinTextDocument(QObject* target, QTextDocument* document) {
    QPointer<QTextDocument> guard(document);
    QPointer<QObject> targetGuard(target);
    m_joinedTexts.push_back({targetGuard, guard});
    // Using the target as context ends the connection when it is destroyed; the caller can also
    // end it earlier through the returned handle.
    return connect(document, &QTextDocument::undoCommandAdded, target, [this, guard, targetGuard] {
        // During a replay the running closure records the reverse step itself, so adding one here
        // would double it.
        if (!guard || !targetGuard || m_undoing || m_redoing)
            return;
        registerTextStep(targetGuard.data(), guard, true);
    });
}

} // namespace platform
