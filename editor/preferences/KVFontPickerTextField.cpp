// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "editor/preferences/KVFontPickerTextField.h"

#include "platform/MainQueue.h"
#include "platform/NotificationCenter.h"

#include <QPointer>

// Shows text that cannot be typed over and announces each mouse press to observers.
KVFontPickerTextField::KVFontPickerTextField(QWidget* parent) : QLineEdit(parent) {
    setReadOnly(true);
}

void KVFontPickerTextField::mousePressEvent(QMouseEvent* event) {
    QLineEdit::mousePressEvent(event);
    // Posted later, so the line edit has finished with the press before an observer reacts to it.
    platform::runOnMainQueueAfter(0, this, [this] {
        platform::NotificationCenter::instance().post(
            QStringLiteral("KVFontPickerTextFieldDidFocusNotification"), this);
    });
}
