// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include <QLineEdit>
#include <QPointer>

class ZRComboField;

// The combo field's own line edit: Up and Down move through the suggestions instead of the
// caret, every caret move first closes the drop-down, typed text is followed by the inline
// completion, and Escape goes to the field.
class ZRComboFieldTextView : public QLineEdit {
    Q_OBJECT

public:
    explicit ZRComboFieldTextView(QWidget* parent = nullptr);
    ~ZRComboFieldTextView() override;

    bool isFieldEditor() const { return true; }
    ZRComboField* comboField() const { return m_comboField.data(); }
    void setComboField(ZRComboField* field) { m_comboField = field; }

    // Inserts as typing does, then lets the field complete it.
    void insertText(const QString& text);
    // Asked for completions (the Escape key): the field handles Escape, none are offered.
    void completionsForPartialWordRange();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QPointer<ZRComboField> m_comboField;
};
