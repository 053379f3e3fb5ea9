// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "app/settings/KVActionArgumentsFacet.h"

#include "model/document/KVDocument.h"
#include "model/project/KVAction.h"
#include "platform/UndoManager.h"
#include "toolkit/controllers/ZRViewControllerView.h"

#include "ui_KVActionArgumentsFacet.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// These keys stand for the table's columns, 0 for the name and 1 for the value.
// changeKeyPathOfVariableAtIndexToValue() ignores any other key.
const QString NameKey = QStringLiteral("name");
const QString ValueKey = QStringLiteral("value");
} // namespace

KVActionArgumentsFacet::KVActionArgumentsFacet(QObject* parent)
    : KVActionFacet(QStringLiteral("KVActionArgumentsFacet"), parent) {
    setTitle(displayName());
}

KVActionArgumentsFacet::~KVActionArgumentsFacet() = default;

QString KVActionArgumentsFacet::displayName() {
    return QCoreApplication::translate("KVActionArgumentsFacet", "Arguments");
}

// Builds the form inside a ZRViewControllerView, the type viewDidLoad() looks for when it sets the
// background. The generated ui object is a local that holds only pointers; the widgets belong to
// the form and so to the returned view, which is why the members can go on using them after this
// function ends, for as long as the view exists.
std::unique_ptr<QWidget> KVActionArgumentsFacet::newView() {
    auto view = std::make_unique<ZRViewControllerView>();
    auto* layout = new QVBoxLayout(view.get());
    layout->setContentsMargins(0, 0, 0, 0);
    auto* form = new QWidget(view.get());
    Ui::KVActionArgumentsFacet ui;
    ui.setupUi(form);
    layout->addWidget(form);
    m_pythonExePathField = ui.pythonExePathField;
    m_commandStringField = ui.commandStringField;
    m_tableView = ui.environmentVariablesTableView;
    m_addButton = ui.addButton;
    m_removeButton = ui.removeButton;

    connect(m_addButton, &QPushButton::clicked, this, [this] { insert(); });
    connect(m_removeButton, &QPushButton::clicked, this, [this] { remove(); });
    connect(m_tableView, &QTableWidget::cellChanged, this, &KVActionArgumentsFacet::tableItemChanged);
    // The signal can arrive with the text unchanged, for instance on Return. changePythonExePath()
    // compares with the stored path first, so such a signal adds no undo step and saves nothing.
    connect(m_pythonExePathField, &QLineEdit::editingFinished, this,
            [this] { changePythonExePath(m_pythonExePathField->text()); });
    connect(m_commandStringField, &QLineEdit::editingFinished, this,
            [this] { changeCommandString(m_commandStringField->text()); });
    return view;
}

void KVActionArgumentsFacet::viewDidLoad() {
    KVActionFacet::viewDidLoad();
    if (auto* colored = qobject_cast<ZRViewControllerView*>(view()))
        colored->setColor(QColor::fromRgbF(0.98f, 0.98f, 0.98f, 1.0f));
    // An action may have been selected before the widgets existed, when reloadData() returns
    // early, so the first fill happens here.
    reloadData();
}

// The pointer leads into the selected action's own list, so edits through it change the model
// directly. It is null when no action is selected, and each caller tests for that.
QList<KVEnvironmentVariable>* KVActionArgumentsFacet::environmentVariables() const {
    return m_selectedAction ? &m_selectedAction->environmentVariables() : nullptr;
}

// Each inverse calls one of the mutators below, which registers its own opposite in turn. Without
// a document the edit still happens but cannot be undone.
void KVActionArgumentsFacet::registerUndo(std::function<void()> inverse) {
    if (m_document)
        m_document->undoManager()->registerUndo(this, std::move(inverse));
}

void KVActionArgumentsFacet::insert() {
    QList<KVEnvironmentVariable>* variables = environmentVariables();
    if (!variables)
        return;
    qsizetype index = variables->size();
    // With a selection, the new variable goes in front of the current row; otherwise it is
    // appended. With three variables and row 1 selected, it gets index 1 and the old row 1 becomes
    // row 2; with nothing selected, it gets index 3.
    if (m_tableView && m_tableView->currentRow() >= 0 && m_tableView->selectionModel()->hasSelection())
        index = std::min<qsizetype>(m_tableView->currentRow(), variables->size());
    insertObjectInEnvironmentVariablesAtIndex(KVEnvironmentVariable(), index);
    // The row can be selected now because the insertion has already refilled the table through
    // reloadData().
    if (m_tableView)
        m_tableView->selectRow(static_cast<int>(index));
}

void KVActionArgumentsFacet::remove() {
    if (!m_tableView || !environmentVariables())
        return;
    QList<int> rows;
    for (const QModelIndex& index : m_tableView->selectionModel()->selectedRows())
        rows.append(index.row());
    // Removing from the bottom up keeps the remaining indexes valid. For rows 0 and 2 of three, 2
    // goes first and then 0; the other way round, row 2 would have moved to 1 and index 2 would
    // fail the range check. Each removal registers its own inverse.
    std::sort(rows.begin(), rows.end(), std::greater<>());
    for (int row : rows)
        removeObjectFromEnvironmentVariablesAtIndex(row);
}

void KVActionArgumentsFacet::insertObjectInEnvironmentVariablesAtIndex(const KVEnvironmentVariable& variable,
                                                                       qsizetype index) {
    QList<KVEnvironmentVariable>* variables = environmentVariables();
    // An index equal to the size is accepted here and appends; removal needs an index below the
    // size.
    if (!variables || index < 0 || index > variables->size())
        return;
    registerUndo([this, index] { removeObjectFromEnvironmentVariablesAtIndex(index); });
    variables->insert(index, variable);
    reloadData();
    save();
}

void KVActionArgumentsFacet::removeObjectFromEnvironmentVariablesAtIndex(qsizetype index) {
    QList<KVEnvironmentVariable>* variables = environmentVariables();
    if (!variables || index < 0 || index >= variables->size())
        return;
    // The variable is taken out as a copy because the inverse must carry its contents to put it
    // back at the same index.
    KVEnvironmentVariable removed = variables->takeAt(index);
    registerUndo([this, removed, index] { insertObjectInEnvironmentVariablesAtIndex(removed, index); });
    reloadData();
    save();
}

void KVActionArgumentsFacet::changeKeyPathOfVariableAtIndexToValue(const QString& keyPath, qsizetype index,
                                                                   const QString& value) {
    QList<KVEnvironmentVariable>* variables = environmentVariables();
    if (!variables || index < 0 || index >= variables->size() || (keyPath != NameKey && keyPath != ValueKey))
        return;
    KVEnvironmentVariable& variable = (*variables)[index];
    const QString old = keyPath == NameKey ? variable.name() : variable.value();
    // Stops an edit that changes nothing before it registers an undo step or saves.
    if (old == value)
        return;
    registerUndo([this, keyPath, index, old] { changeKeyPathOfVariableAtIndexToValue(keyPath, index, old); });
    if (keyPath == NameKey)
        variable.setName(value);
    else
        variable.setValue(value);
    reloadData();
    save();
}

void KVActionArgumentsFacet::changePythonExePath(const QString& path) {
    if (!m_selectedAction || m_selectedAction->pythonExePath() == path)
        return;
    // The capture copies the old path before the setter below overwrites it.
    registerUndo([this, old = m_selectedAction->pythonExePath()] { changePythonExePath(old); });
    m_selectedAction->setPythonExePath(path);
    reloadData();
    save();
}

void KVActionArgumentsFacet::changeCommandString(const QString& commandString) {
    if (!m_selectedAction || m_selectedAction->commandString() == commandString)
        return;
    registerUndo([this, old = m_selectedAction->commandString()] { changeCommandString(old); });
    m_selectedAction->setCommandString(commandString);
    reloadData();
    save();
}

// Table rows match list indexes one to one, so the row is passed on as the variable's index. The
// change then runs through the same undoable path as other edits.
void KVActionArgumentsFacet::tableItemChanged(int row, int column) {
    QTableWidgetItem* item = m_tableView ? m_tableView->item(row, column) : nullptr;
    if (!item)
        return;
    changeKeyPathOfVariableAtIndexToValue(column == 0 ? NameKey : ValueKey, row, item->text());
}

// Shows the action as it is now; the table's own edits are blocked while it is refilled.
void KVActionArgumentsFacet::reloadData() {
    if (!isViewLoaded() || !m_tableView)
        return;
    const QString path = m_selectedAction ? m_selectedAction->pythonExePath() : QString();
    const QString command = m_selectedAction ? m_selectedAction->commandString() : QString();
    // Setting the text only when it differs leaves the cursor and the field's own undo history
    // alone while the user is working in it.
    if (m_pythonExePathField->text() != path)
        m_pythonExePathField->setText(path);
    if (m_commandStringField->text() != command)
        m_commandStringField->setText(command);

    // Lasts until the function returns and silences only the table widget. Its model is a separate
    // object whose signals still refresh the display.
    const QSignalBlocker blocker(m_tableView);
    const QList<KVEnvironmentVariable>* variables = environmentVariables();
    // With no action selected the count is 0, which empties the table and disables the remove
    // button.
    const int count = variables ? static_cast<int>(variables->size()) : 0;
    m_tableView->setRowCount(count);
    for (int row = 0; row < count; ++row) {
        const KVEnvironmentVariable& variable = variables->at(row);
        const QString texts[2] = {variable.name(), variable.value()};
        for (int column = 0; column < 2; ++column) {
            QTableWidgetItem* item = m_tableView->item(row, column);
            // Rows added by setRowCount() have no items yet. An item is made once, handed to the
            // table, which owns it, and reused by later refills.
            if (!item) {
                item = new QTableWidgetItem;
                m_tableView->setItem(row, column, item);
            }
            item->setText(texts[column]);
        }
    }
    // Follows the number of rows, not the selection; remove() simply finds no rows to delete when
    // none is selected.
    m_removeButton->setEnabled(count > 0);
}
