// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

// The preferences window: a toolbar with one button per pane above the selected pane, and a
// "Restore Defaults" button that asks in a sheet before it returns the pane's settings to
// their defaults.
//
//   auto* window = new platform::PreferencesWindow;
//   window->addPane(new GeneralPane);          // the window owns its panes
//   window->addPane(new ThemesPane);
//   window->showPreferences();                 // brings it forward on the selected pane
//
// A pane is loaded (form, bindings, awakeFromNib) the first time it is shown, and lives as
// long as the window.

#include <QMainWindow>
#include <QPointer>
#include <QString>

#include <vector>

class QAction;
class QActionGroup;
class QPushButton;
class QStackedWidget;
class QToolBar;

namespace platform {

class PreferencePane;

class PreferencesWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit PreferencesWindow(QWidget* parent = nullptr);
    ~PreferencesWindow() override;

    // Adds `pane` (taking it over) with a toolbar button; the first pane added becomes the
    // selected one. False for none or for an identifier the window has already.
    bool addPane(PreferencePane* pane);
    std::vector<PreferencePane*> panes() const;
    PreferencePane* pane(const QString& identifier) const;

    // Loads and shows the pane; the window takes its title. False for an unknown identifier.
    bool selectPane(const QString& identifier);
    PreferencePane* selectedPane() const;

    // Shows the window on the selected pane and brings it forward.
    void showPreferences();

    // Asks in a sheet whether to restore the selected pane's settings; the first button
    // ("Restore Defaults") restores them.
    void confirmRestoreDefaults();

    QToolBar* toolbar() const { return m_toolbar; }
    QAction* actionForPane(const QString& identifier) const;
    QPushButton* restoreDefaultsButton() const { return m_restoreButton; }

Q_SIGNALS:
    void selectedPaneChanged(platform::PreferencePane* pane);

private:
    void updateRestoreButton();

    QToolBar* m_toolbar = nullptr;
    QActionGroup* m_paneActions = nullptr;
    QStackedWidget* m_stack = nullptr;
    QPushButton* m_restoreButton = nullptr;
    std::vector<QPointer<PreferencePane>> m_panes;
    QPointer<PreferencePane> m_selectedPane;
};

} // namespace platform
