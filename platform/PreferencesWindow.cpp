// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "platform/PreferencesWindow.h"

#include "platform/PreferencePane.h"
#include "platform/Presenter.h"
#include "platform/WindowPlacement.h"

#include <QAction>
#include <QActionGroup>
#include <QHBoxLayout>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace platform {

// Builds a window whose toolbar buttons switch between panes kept in a stack, and offers to reset
// the settings of the shown pane. addPane() gives a pane a stack page, a guarded pointer and a
// checkable action whose data is the pane's identifier. selectPane() turns an identifier back into
// a pane and brings page, button, title and selection into step; toolbar clicks, the first pane
// added and showPreferences() go through it. The restore button depends on m_selectedPane and its
// bound keys, so it is refreshed after a selection and when a pane reports that it has loaded.
PreferencesWindow::PreferencesWindow(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("PreferencesWindow"));
    setWindowTitle(tr("Preferences"));
    keepWindowOnScreen(this);

    m_toolbar = addToolBar(tr("Panes"));
    m_toolbar->setObjectName(QStringLiteral("preferencesToolbar"));
    m_toolbar->setMovable(false);
    m_toolbar->setFloatable(false);
    m_toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // Hiding the toolbar would take away the buttons that switch panes, so its show/hide action is
    // disabled, and the context menu that would list it is turned off below.
    m_toolbar->toggleViewAction()->setEnabled(false);
    setContextMenuPolicy(Qt::NoContextMenu);
    m_paneActions = new QActionGroup(this);
    m_paneActions->setExclusive(true);

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    m_stack = new QStackedWidget(central);
    layout->addWidget(m_stack, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_restoreButton = new QPushButton(tr("Restore Defaults…"), central);
    m_restoreButton->setObjectName(QStringLiteral("restoreDefaultsButton"));
    connect(m_restoreButton, &QPushButton::clicked, this, [this] { confirmRestoreDefaults(); });
    buttons->addWidget(m_restoreButton);
    layout->addLayout(buttons);
    setCentralWidget(central);
    updateRestoreButton();
    // Escape closes the window, as a panel's Close does; the sheet and pop-ups take it first.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
}

PreferencesWindow::~PreferencesWindow() = default;

bool PreferencesWindow::addPane(PreferencePane* pane) {
    // A refused pane is left untouched and still belongs to the caller. Identifiers must be unique
    // because lookups stop at the first match.
    if (!pane || this->pane(pane->identifier()))
        return false;
    // The stack becomes the pane's parent and so its owner; m_panes holds QPointers, which turn
    // null if a pane is deleted.
    m_stack->addWidget(pane);
    m_panes.emplace_back(pane);

    QAction* action = m_toolbar->addAction(pane->icon(), pane->title());
    action->setObjectName(pane->identifier());
    action->setCheckable(true);
    action->setData(pane->identifier());
    m_paneActions->addAction(action);
    const QString identifier = pane->identifier();
    // Captures the identifier, not the pane, so a click after the pane's deletion makes
    // selectPane() return false. setChecked() does not emit triggered, so selectPane() does not
    // set itself off again.
    connect(action, &QAction::triggered, this, [this, identifier] { selectPane(identifier); });
    connect(pane, &PreferencePane::loaded, this, [this] { updateRestoreButton(); });

    // Comes last because selectPane() looks the pane up in m_panes and its action in the group.
    if (!m_selectedPane)
        selectPane(identifier);
    return true;
}

std::vector<PreferencePane*> PreferencesWindow::panes() const {
    std::vector<PreferencePane*> result;
    for (const auto& pane : m_panes) {
        if (pane)
            result.push_back(pane);
    }
    return result;
}

PreferencePane* PreferencesWindow::pane(const QString& identifier) const {
    for (const auto& pane : m_panes) {
        if (pane && pane->identifier() == identifier)
            return pane;
    }
    return nullptr;
}

QAction* PreferencesWindow::actionForPane(const QString& identifier) const {
    const auto actions = m_paneActions->actions();
    for (QAction* action : actions) {
        if (action->data().toString() == identifier)
            return action;
    }
    return nullptr;
}

bool PreferencesWindow::selectPane(const QString& identifier) {
    PreferencePane* target = pane(identifier);
    if (!target)
        return false;
    // Loading comes before display and before boundKeys() is read for the restore button.
    target->ensureLoaded();
    m_stack->setCurrentWidget(target);
    if (QAction* action = actionForPane(identifier))
        action->setChecked(true);
    setWindowTitle(target->title());
    // Choosing the selected pane again sends no signal. For a new one the signal goes out last,
    // when page, title and selectedPane() already agree.
    const bool changed = m_selectedPane != target;
    m_selectedPane = target;
    updateRestoreButton();
    if (changed)
        Q_EMIT selectedPaneChanged(target);
    return true;
}

PreferencePane* PreferencesWindow::selectedPane() const {
    return m_selectedPane;
}

void PreferencesWindow::showPreferences() {
    // Covers a selection that turned null because its pane was deleted, as long as the first pane
    // still exists.
    if (!m_selectedPane && !m_panes.empty() && m_panes.front())
        selectPane(m_panes.front()->identifier());
    showOnScreen(this);
    raise();
    activateWindow();
}

void PreferencesWindow::confirmRestoreDefaults() {
    PreferencePane* target = m_selectedPane;
    if (!target || target->boundKeys().isEmpty())
        return;
    Alert alert;
    alert.style = Alert::Warning;
    alert.messageText = tr("Restore the default settings of “%1”?").arg(target->title());
    alert.informativeText = tr("Every setting of this pane returns to its default value.");
    alert.addButton(tr("Restore Defaults"));
    alert.addCancelButton(tr("Cancel"));
    // The answer arrives on a later turn, when the pane may be gone; the QPointer is then null and
    // nothing is restored.
    QPointer<PreferencePane> guarded = target;
    Presenter::instance().beginAlertSheet(alert, this, [guarded](int returnCode) {
        if (returnCode == AlertFirstButtonReturn && guarded)
            guarded->restoreDefaults();
    });
}

void PreferencesWindow::updateRestoreButton() {
    m_restoreButton->setEnabled(m_selectedPane && !m_selectedPane->boundKeys().isEmpty());
}

} // namespace platform
