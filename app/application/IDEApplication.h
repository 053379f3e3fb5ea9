// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QMenu;
class QMenuBar;

namespace platform {
class PreferencesWindow;
}

// The application object's generic layer: the per-user support folder with its four subfolders
// and the Scripts menu filled from "Menu Scripts".
//
// It lives beside the one QApplication of the process (which main() and the test main() make
// themselves) rather than replacing it; the first one made is the shared instance().
//
//   KVApplication application;              // makes ~/.local/share/Korvane/… at once
//   application.updateScriptsInMainMenu(menuBar);
class IDEApplication : public QObject {
    Q_OBJECT

public:
    // The tag of the main menu item whose submenu is the Scripts menu (the item's "tag" property).
    static constexpr int ScriptsMenuTag = 447;

    // The shared application object (the first one made), or none.
    static IDEApplication* instance();

    // Makes the support folder under `supportFolder`, or under platform::dataFolder() when empty.
    explicit IDEApplication(const QString& supportFolder = QString(), QObject* parent = nullptr);
    ~IDEApplication() override;

    // Shows the preferences window (made on first use and kept) on its selected pane.
    void showPreferencesPanel(QObject* sender);
    platform::PreferencesWindow* preferencesWindow() const { return m_preferencesWindow.get(); }
    // The build version from the application's version; nothing calls it.
    void readInfoPlist();

    // Makes the support folder and its subfolders; false (and the four subfolder paths empty)
    // when the support folder itself cannot be made.
    virtual bool setUpAppSupportDir();
    // True when a folder is at `path` or could be made there (with its parents); a plain file
    // there makes it fail. Failures are logged.
    static bool createDirAtPathIfDoesntExist(const QString& path);

    // Appends the scripts of "Menu Scripts" to the submenu of `menuBar`'s item tagged 447.
    void updateScriptsInMainMenu(QMenuBar* menuBar);
    // The same for a given Scripts menu: a separator when the folder holds anything at all, then
    // one item per script (title without extension, the full path as the item's data).
    void updateScriptsInMenu(QMenu* menu);
    // The submenu of the item tagged 447, or none.
    static QMenu* scriptsMenuIn(QMenuBar* menuBar);
    // Whether the Scripts menu offers the file `name` in `folder`: a script extension ("app",
    // "scpt", "scptd", "applescript", any case), or a visible executable file.
    static bool isMenuScript(const QString& folder, const QString& name);

    const QString& versionString() const { return m_versionString; }
    const QString& appSupportDirPath() const { return m_appSupportDirPath; }
    const QString& startupItemsDirPath() const { return m_startupItemsDirPath; }
    const QString& shutdownItemsDirPath() const { return m_shutdownItemsDirPath; }
    const QString& scriptsDirPath() const { return m_scriptsDirPath; }
    const QString& resourcesDirPath() const { return m_resourcesDirPath; }

Q_SIGNALS:
    // A Scripts menu item was chosen; its full path.
    void scriptMenuItemActivated(const QString& path);

protected:
    // The preferences window with the application's panes; none here.
    virtual std::unique_ptr<platform::PreferencesWindow> makePreferencesWindow();

    // The support folder made by setUpAppSupportDir().
    QString m_requestedSupportFolder;

private:
    QString m_versionString;
    QString m_appSupportDirPath;
    QString m_startupItemsDirPath;
    QString m_shutdownItemsDirPath;
    QString m_scriptsDirPath;
    QString m_resourcesDirPath;
    std::unique_ptr<platform::PreferencesWindow> m_preferencesWindow;
};
