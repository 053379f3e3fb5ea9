// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

// One page of the preferences window: a form whose controls edit user settings.
//
//   class TabsPane : public platform::PreferencePane {
//   public:
//       TabsPane() : PreferencePane(QStringLiteral("Tabs"), tr("Tabs")) {}
//   protected:
//       void loadView() override { m_ui.setupUi(this); }     // a Designer form
//       void awakeFromNib() override { ... }                  // after the bindings are made
//   };
//
// A control of the form is bound to the setting its dynamic property "settingsKey" names
// (set in Designer), or explicitly with bind(). A binding works both ways: the control shows
// the setting's value (and follows every later change of it) and a change the user makes is
// stored at once. The bound keys are what the preferences window's restore-defaults sheet
// returns to their registered defaults.
//
// Bindable controls and the kind of value they store: a checkable button (bool), a spin box
// or slider (integer), a double spin box (double), a line edit (string, on every edit), a
// combo box (its current index as integer; its current text as string when its property
// "settingsValue" is "text").

#include <QIcon>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <vector>

namespace platform {

class SettingsStore;

class PreferencePane : public QWidget {
    Q_OBJECT

public:
    // The dynamic property that names a control's setting in a form.
    static constexpr const char* settingsKeyProperty = "settingsKey";
    // The dynamic property that makes a combo box store its text instead of its index.
    static constexpr const char* settingsValueProperty = "settingsValue";

    PreferencePane(const QString& identifier, const QString& title, const QIcon& icon = {},
                   QWidget* parent = nullptr);
    ~PreferencePane() override;

    QString identifier() const { return m_identifier; }
    QString title() const { return m_title; }
    QIcon icon() const { return m_icon; }

    // Loads the pane once: its form (loadView), the bindings its controls name, then
    // awakeFromNib. Later calls do nothing.
    void ensureLoaded();
    bool isLoaded() const { return m_loaded; }

    // Binds `control` to `key` of the shared settings store. False (logged) for a control of
    // a kind that cannot be bound, an empty key, or a control bound already.
    bool bind(QWidget* control, const QString& key);
    // The keys of every binding, in the order they were made, each once.
    QStringList boundKeys() const;
    // The control bound to `key` (the first one), or none.
    QWidget* controlForKey(const QString& key) const;

    // Removes the bound keys from the user's settings, so they read as their registered
    // defaults again; the controls follow.
    virtual void restoreDefaults();

Q_SIGNALS:
    // After the pane was loaded.
    void loaded();

protected:
    // Builds the pane's contents (typically a Designer form's setupUi(this)).
    virtual void loadView() {}
    // Runs once after the form is built and its bindings made.
    virtual void awakeFromNib() {}

private:
    struct Binding {
        QPointer<QWidget> control;
        QString key;
    };

    void bindFormControls();
    void showValue(const Binding& binding);
    void store(const QString& key, const QVariant& value);

    QString m_identifier;
    QString m_title;
    QIcon m_icon;
    bool m_loaded = false;
    std::vector<Binding> m_bindings;
    QPointer<SettingsStore> m_connectedStore;
};

} // namespace platform
