// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "editor/preferences/KVTextEditingPreferences.h"

#include "model/settings/KVUserDefaults.h"
#include "platform/SettingsStore.h"

#include "ui_KVTextEditingPreferences.h"

#include <QPushButton>

// Fills itself from the generated form when the view loads and connects the reset button, which
// copies two shipped delays into the settings store.
KVTextEditingPreferences::KVTextEditingPreferences(QWidget* parent)
    : IDEBasePreferences(QStringLiteral("KVTextEditingPreferences"), tr("Text Editing"), {}, parent) {}

KVTextEditingPreferences::~KVTextEditingPreferences() = default;

void KVTextEditingPreferences::loadView() {
    // The form object only holds pointers; the widgets become children of the pane and outlive it.
    Ui::KVTextEditingPreferences form;
    form.setupUi(this);
    connect(form.resetAutocompletionDelayButton, &QPushButton::clicked, this,
            [this] { resetAutocompletionDelay(); });
}

void KVTextEditingPreferences::resetAutocompletionDelay() {
    const QVariantMap shipped = KVUserDefaults::readDefaultValues(defaultValuesPath());
    auto& settings = platform::SettingsStore::instance();
    for (const QString& key :
         {QStringLiteral("LXAutocompletionDelay"), QStringLiteral("LXCanAcceptCompletionDelay")}) {
        const QVariant value = shipped.value(key);
        bool isNumber = false;
        const double number = value.toDouble(&isNumber);
        // A key that is missing from the shipped values, or is not numeric, leaves the user's
        // setting as it is.
        if (isNumber)
            settings.setValue(key, number);
    }
}
