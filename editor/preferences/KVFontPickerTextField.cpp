// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "editor/preferences/KVFontPickerTextField.h"

#include "platform/NotificationCenter.h"
#include "toolkit/utils/ZRUtilities.h"

#include <QPointer>

KVFontPickerTextField::KVFontPickerTextField(QWidget* parent) : QLineEdit(parent) {
    setReadOnly(true);
}

void KVFontPickerTextField::mousePressEvent(QMouseEvent* event) {
    QLineEdit::mousePressEvent(event);
    ZRRunOnMainQueueAfter(
        [this] {
            platform::NotificationCenter::instance().post(
                QStringLiteral("KVFontPickerTextFieldDidFocusNotification"), this);
        },
        0, this);
}
