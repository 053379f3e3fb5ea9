// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include <QLineEdit>

// The Themes pane's read-only field that shows the editor font. A click is handled as a
// text field's, then "KVFontPickerTextFieldDidFocusNotification" (object: the field) is posted
// on the next main-queue turn.
class KVFontPickerTextField : public QLineEdit {
    Q_OBJECT

public:
    explicit KVFontPickerTextField(QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;
};
