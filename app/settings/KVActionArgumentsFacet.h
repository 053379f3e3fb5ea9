// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "app/settings/KVActionFacet.h"
#include "model/project/KVEnvironmentVariable.h"

#include <QPointer>

#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

// The Arguments page of an action: its Python interpreter, its command string and the table of
// its environment variables, with rows added and removed by the buttons below it. Every change
// is made in the action itself, at once, and registered with the project's undo manager, whose
// undo registers the redo in turn.
class KVActionArgumentsFacet : public KVActionFacet {
    Q_OBJECT
public:
    explicit KVActionArgumentsFacet(QObject* parent = nullptr);
    ~KVActionArgumentsFacet() override;

    static QString displayName();

    void viewDidLoad() override;

    // Called after every change; nothing to do here, the action is the project's own.
    virtual void save() {}

    // The add button: a new "UNTITLED" = "A value" row at the selected row, or at the end.
    void insert();
    // The remove button: the selected rows.
    void remove();

    // Undoable edits of the action.
    void insertObjectInEnvironmentVariablesAtIndex(const KVEnvironmentVariable& variable, qsizetype index);
    void removeObjectFromEnvironmentVariablesAtIndex(qsizetype index);
    // `keyPath` is "name" or "value" of the variable at `index`.
    void changeKeyPathOfVariableAtIndexToValue(const QString& keyPath, qsizetype index, const QString& value);
    void changePythonExePath(const QString& path);
    void changeCommandString(const QString& commandString);

    QLineEdit* pythonExePathField() const { return m_pythonExePathField; }
    QLineEdit* commandStringField() const { return m_commandStringField; }
    QTableWidget* environmentVariablesTableView() const { return m_tableView; }
    QPushButton* addButton() const { return m_addButton; }
    QPushButton* removeButton() const { return m_removeButton; }

protected:
    std::unique_ptr<QWidget> newView() override;

private:
    QList<KVEnvironmentVariable>* environmentVariables() const;
    void registerUndo(std::function<void()> inverse);
    void reloadData();
    void tableItemChanged(int row, int column);

    QPointer<QLineEdit> m_pythonExePathField;
    QPointer<QLineEdit> m_commandStringField;
    QPointer<QTableWidget> m_tableView;
    QPointer<QPushButton> m_addButton;
    QPointer<QPushButton> m_removeButton;
};
