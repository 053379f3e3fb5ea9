// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "platform/PreferencePane.h"

#include "platform/SettingsStore.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QSignalBlocker>
#include <QSpinBox>

namespace platform {

namespace {

// Keeps form controls and stored settings in step. ensureLoaded() builds the form and binds each
// control that names a key; bind() connects the control's change signal to store() and records the
// pair in `m_bindings`. In the other direction, one connection to the store's valueChanged signal
// looks up the bindings of the changed key and calls showValue(), which blocks the control's
// signals so that showing does not write back.
Q_LOGGING_CATEGORY(lcPreferences, "korvane.platform.preferences")

bool storesText(const QComboBox* combo) {
    return combo->property(PreferencePane::settingsValueProperty).toString() == QLatin1String("text");
}

} // namespace

PreferencePane::PreferencePane(const QString& identifier, const QString& title, const QIcon& icon,
                               QWidget* parent)
    : QWidget(parent), m_identifier(identifier), m_title(title), m_icon(icon) {}

PreferencePane::~PreferencePane() = default;

void PreferencePane::ensureLoaded() {
    if (m_loaded)
        return;
    // Set before the work, so a call to ensureLoaded() made from loadView() or awakeFromNib()
    // returns instead of loading again. The order below matters: the controls must exist before
    // they can be bound.
    m_loaded = true;
    loadView();
    bindFormControls();
    awakeFromNib();
    Q_EMIT loaded();
}

void PreferencePane::bindFormControls() {
    // The search is recursive, so controls nested in group boxes or tabs are found too.
    const auto controls = findChildren<QWidget*>();
    for (QWidget* control : controls) {
        const QString key = control->property(settingsKeyProperty).toString();
        if (!key.isEmpty())
            bind(control, key);
    }
}

// A control is recorded only after its signal is connected; a refused one leaves the bindings
// unchanged. Several controls may share a key, but a control has at most one key.
bool PreferencePane::bind(QWidget* control, const QString& key) {
    if (!control || key.isEmpty()) {
        qCWarning(lcPreferences, "%s", "A preference binding needs a control and a settings key.");
        return false;
    }
    for (const Binding& binding : m_bindings) {
        // A destroyed control leaves a null pointer here, so a new control at the same address is
        // not taken for it.
        if (binding.control == control) {
            qCWarning(lcPreferences, "Control %s is bound already.", qUtf8Printable(control->objectName()));
            return false;
        }
    }

    // A control stores only what the user changes; values shown from the settings go in under
    // a signal blocker, so showing never writes.
    if (auto* spin = qobject_cast<QSpinBox*>(control)) {
        connect(spin, &QSpinBox::valueChanged, this, [this, key](int value) { store(key, qint64(value)); });
    } else if (auto* doubleSpin = qobject_cast<QDoubleSpinBox*>(control)) {
        connect(doubleSpin, &QDoubleSpinBox::valueChanged, this,
                [this, key](double value) { store(key, value); });
    } else if (auto* slider = qobject_cast<QAbstractSlider*>(control)) {
        connect(slider, &QAbstractSlider::valueChanged, this,
                [this, key](int value) { store(key, qint64(value)); });
    } else if (auto* button = qobject_cast<QAbstractButton*>(control); button && button->isCheckable()) {
        // A button that is not checkable has no state to store; it falls through to the warning at
        // the end.
        connect(button, &QAbstractButton::toggled, this, [this, key](bool on) { store(key, on); });
    } else if (auto* line = qobject_cast<QLineEdit*>(control)) {
        // textEdited, unlike textChanged, is not sent when code calls setText().
        connect(line, &QLineEdit::textEdited, this, [this, key](const QString& text) { store(key, text); });
    } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
        connect(combo, &QComboBox::currentIndexChanged, this, [this, key, combo](int index) {
            if (storesText(combo))
                store(key, combo->currentText());
            else
                store(key, qint64(index));
        });
    } else {
        qCWarning(lcPreferences, "Control %s of class %s cannot be bound to a setting.",
                  qUtf8Printable(control->objectName()), control->metaObject()->className());
        return false;
    }

    // Made once, at the first successful binding, and shared by all later ones. A connection per
    // control would show each value several times.
    if (!m_connectedStore) {
        m_connectedStore = &SettingsStore::instance();
        connect(m_connectedStore.data(), &SettingsStore::valueChanged, this,
                [this](const QString& changedKey) {
                    for (const Binding& binding : m_bindings) {
                        if (binding.key == changedKey)
                            showValue(binding);
                    }
                });
    }
    // Recorded first, then filled from the settings, so the control does not keep its form's
    // initial value.
    m_bindings.push_back({control, key});
    showValue(m_bindings.back());
    return true;
}

QStringList PreferencePane::boundKeys() const {
    QStringList keys;
    for (const Binding& binding : m_bindings) {
        if (!keys.contains(binding.key))
            keys.append(binding.key);
    }
    return keys;
}

// Bindings outlive their controls, so null may also mean that the first control bound to the key
// was destroyed.
QWidget* PreferencePane::controlForKey(const QString& key) const {
    for (const Binding& binding : m_bindings) {
        if (binding.key == key)
            return binding.control;
    }
    return nullptr;
}

// Works from keys, not controls, so a setting shown by two controls is removed once. The controls
// are refreshed by the store's valueChanged signal, not here.
void PreferencePane::restoreDefaults() {
    SettingsStore& settings = m_connectedStore ? *m_connectedStore : SettingsStore::instance();
    for (const QString& key : boundKeys())
        settings.remove(key);
}

void PreferencePane::store(const QString& key, const QVariant& value) {
    SettingsStore& settings = m_connectedStore ? *m_connectedStore : SettingsStore::instance();
    // A value the settings already read as is not written again.
    if (settings.value(key) != value)
        settings.setValue(key, value);
}

// Reads the setting through the accessor that fits the control's kind. The branches must cover the
// same kinds as bind(), or a bound control would never show its value.
void PreferencePane::showValue(const Binding& binding) {
    QWidget* control = binding.control;
    if (!control)
        return;
    const SettingsStore& settings = m_connectedStore ? *m_connectedStore : SettingsStore::instance();
    // Without the blocker, a value the control adjusts would be written back. A spin box limited
    // to 1 to 8 shows a stored 20 as 8; with its signals blocked, the setting stays 20.
    const QSignalBlocker blocker(control);
    if (auto* spin = qobject_cast<QSpinBox*>(control)) {
        spin->setValue(int(settings.integerValue(binding.key)));
    } else if (auto* doubleSpin = qobject_cast<QDoubleSpinBox*>(control)) {
        doubleSpin->setValue(settings.doubleValue(binding.key));
    } else if (auto* slider = qobject_cast<QAbstractSlider*>(control)) {
        slider->setValue(int(settings.integerValue(binding.key)));
    } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        // No check for checkable is needed, since bind() accepts no other buttons.
        button->setChecked(settings.boolValue(binding.key));
    } else if (auto* line = qobject_cast<QLineEdit*>(control)) {
        // Leave the text (and the caret) alone while it already reads as the setting.
        const QString text = settings.stringValue(binding.key);
        if (line->text() != text)
            line->setText(text);
    } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
        if (storesText(combo)) {
            const QString text = settings.stringValue(binding.key);
            const int index = combo->findText(text);
            // A text that is not in the list can be shown only by an editable combo box; otherwise
            // the selection stays as it is.
            if (index >= 0)
                combo->setCurrentIndex(index);
            else if (combo->isEditable())
                combo->setEditText(text);
        } else {
            const qint64 index = settings.integerValue(binding.key);
            // The range is checked in 64 bits before narrowing: 4294967296 cast to int first would
            // pass as index 0. With three items, a stored 5 gives -1, which selects nothing.
            combo->setCurrentIndex(index >= 0 && index < combo->count() ? int(index) : -1);
        }
    }
}

} // namespace platform
