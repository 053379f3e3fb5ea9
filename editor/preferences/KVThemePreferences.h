// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "editor/preferences/IDEBasePreferences.h"
#include "editor/preferences/KVColorPickerButtonCell.h"
#include "editor/preferences/KVFontPickerTextField.h"
#include "editor/preferences/KVThemeRulesTableView.h"
#include "platform/NotificationCenter.h"

#include <QFont>
#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QTableView>
#include <QVariant>

#include <functional>
#include <optional>

class KVThemeManager;
class QFontDialog;

// The Themes pane: the list of colour themes (a click selects one for every editor), the
// selected theme's styles rule by rule, its selection and caret colours, and the editor font,
// changed through the font dialog.
class KVThemePreferences : public IDEBasePreferences {
    Q_OBJECT

public:
    // What the font dialog's choice is handed to (the application's font handler).
    using FontChangeHandler = std::function<void(const QFont& chosen)>;
    static void setFontChangeHandler(FontChangeHandler handler);

    explicit KVThemePreferences(KVThemeManager& themeManager, QWidget* parent = nullptr);
    explicit KVThemePreferences(QWidget* parent = nullptr);
    ~KVThemePreferences() override;

    // Shows the editor font in the font dialog and brings it forward.
    void selectFont();
    // Observer of KVSelectedThemeDidChangeNotification.
    void selectedThemeDidChange(const platform::Notification& notification);
    // Selects the theme of that row of the names table for every editor.
    void changeThemeNameSelectionToRow(int row);
    // Posts KVSelectedThemeDidChangeNotification on the next main-queue turn.
    void postSelectedThemeDidChangeNotification();
    void updateFontInSelectedFontTextField();
    void updateFontInThemeRulesTableView();

    // The editor font of the settings; made on demand.
    QFont selectedFont();
    // The editor font at 11 points, for the font field.
    QFont selectedDisplayFont();

    // Table data source and delegate, for both tables.
    int numberOfRowsInTableView(const QTableView* tableView) const;
    QVariant tableViewObjectValueForTableColumnRow(const QTableView* tableView, const QString& column,
                                                   int row);
    bool tableViewShouldSelectRow(const QTableView* tableView, int row);
    int numberOfRowsInThemeNamesTableView() const;
    int numberOfRowsInThemeRulesTableView() const;
    QVariant themeNamesTableViewObjectValueForTableColumnRow(const QString& column, int row) const;
    QVariant themeRulesTableViewObjectValueForTableColumnRow(const QString& column, int row);
    bool themeNamesTableViewShouldSelectRow(int row);
    bool themeRulesTableViewShouldSelectRow(int row);

    // The rules table's column identifiers, in order.
    static QStringList ruleColumnIdentifiers();

    KVFontPickerTextField* selectedFontTextField() const { return m_selectedFontTextField; }
    QTableView* themeNamesTableView() const { return m_themeNamesTableView; }
    KVThemeRulesTableView* themeRulesTableView() const { return m_themeRulesTableView; }
    KVColorPickerButtonCell* selectionColorCell() const { return m_selectionColorCell; }
    KVColorPickerButtonCell* caretColorCell() const { return m_caretColorCell; }
    const QStringList& ruleKeyOrder() const { return m_ruleKeyOrder; }
    const QHash<QString, QString>& ruleDisplayNameTab() const { return m_ruleDisplayNameTab; }
    bool hasLoaded() const { return m_hasLoaded; }
    // The font dialog selectFont() showed, while it (and the pane that made it) lives.
    static QFontDialog* fontPanel();

protected:
    void loadView() override;
    void awakeFromNib() override;

private:
    void reloadNamesTable();
    void reloadRulesTable();

    KVThemeManager& m_themeManager;
    QPointer<KVFontPickerTextField> m_selectedFontTextField;
    QPointer<QTableView> m_themeNamesTableView;
    QPointer<KVThemeRulesTableView> m_themeRulesTableView;
    QPointer<KVColorPickerButtonCell> m_selectionColorCell;
    QPointer<KVColorPickerButtonCell> m_caretColorCell;
    std::optional<QFont> m_selectedFont;
    std::optional<QFont> m_selectedDisplayFont;
    QStringList m_ruleKeyOrder;
    QHash<QString, QString> m_ruleDisplayNameTab;
    bool m_hasLoaded = false;
    platform::ObserverTokens m_observers;
};
