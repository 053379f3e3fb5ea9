// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "app/application/IDEApplication.h"

#include "app/application/AppLog.h"
#include "platform/AppPaths.h"
#include "platform/PreferencesWindow.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

namespace {

// Keeps the per-user support folder and fills a Scripts menu from one of its subfolders. The
// constructor settles the paths and makes the folders, and the menu methods later read the scripts
// path stored then. Choosing a menu item only emits a signal with the script's path; running it is
// left to whoever listens. The shared pointer is a QPointer, so it turns null when the object it
// names is destroyed, and the next one made can take its place.
QPointer<IDEApplication>& sharedApplication() {
    static QPointer<IDEApplication> shared;
    return shared;
}

const QStringList& scriptExtensions() {
    static const QStringList extensions = {QStringLiteral("app"), QStringLiteral("scpt"),
                                           QStringLiteral("scptd"), QStringLiteral("applescript")};
    return extensions;
}

} // namespace

IDEApplication* IDEApplication::instance() {
    return sharedApplication().data();
}

IDEApplication::IDEApplication(const QString& supportFolder, QObject* parent)
    : QObject(parent), m_requestedSupportFolder(supportFolder) {
    if (!sharedApplication())
        sharedApplication() = this;
    // The method is virtual, but during this constructor the call runs this class's version, even
    // if a derived class overrides it. The result is dropped; a failure shows only in the log and
    // the empty subfolder paths.
    setUpAppSupportDir();
}

// Defined here because destroying the unique_ptr member needs the complete PreferencesWindow type,
// which the header only declares.
IDEApplication::~IDEApplication() = default;

void IDEApplication::showPreferencesPanel(QObject*) {
    if (!m_preferencesWindow)
        m_preferencesWindow = makePreferencesWindow();
    if (m_preferencesWindow)
        m_preferencesWindow->showPreferences();
}

std::unique_ptr<platform::PreferencesWindow> IDEApplication::makePreferencesWindow() {
    return nullptr;
}

void IDEApplication::readInfoPlist() {
    m_versionString = QCoreApplication::applicationVersion();
}

bool IDEApplication::setUpAppSupportDir() {
    m_appSupportDirPath =
        m_requestedSupportFolder.isEmpty() ? platform::dataFolder() : m_requestedSupportFolder;
    // Cleared before the folder is tried, so that a failing repeat call leaves no paths from an
    // earlier one.
    m_startupItemsDirPath.clear();
    m_shutdownItemsDirPath.clear();
    m_scriptsDirPath.clear();
    m_resourcesDirPath.clear();
    if (!createDirAtPathIfDoesntExist(m_appSupportDirPath))
        return false;

    const QDir support(m_appSupportDirPath);
    // The path is stored even when its folder cannot be made, so a path that is not empty does not
    // prove that the folder exists.
    const auto makeSubfolder = [&](QString& field, const QString& name) {
        field = support.filePath(name);
        createDirAtPathIfDoesntExist(field);
    };
    makeSubfolder(m_startupItemsDirPath, QStringLiteral("Startup Items"));
    makeSubfolder(m_shutdownItemsDirPath, QStringLiteral("Shutdown Items"));
    makeSubfolder(m_scriptsDirPath, QStringLiteral("Menu Scripts"));
    makeSubfolder(m_resourcesDirPath, QStringLiteral("Resources"));
    return true;
}

bool IDEApplication::createDirAtPathIfDoesntExist(const QString& path) {
    const QFileInfo info(path);
    if (info.exists() && info.isDir())
        return true;
    // Still empty after the chain only when mkpath() succeeded. isSymLink() catches a dangling
    // link, for which exists() is false because it looks at the link's target.
    QString reason;
    if (path.isEmpty())
        reason = QStringLiteral("no path");
    else if (info.exists() || info.isSymLink())
        reason = QStringLiteral("a file is in the way");
    else if (!QDir().mkpath(path))
        reason = QStringLiteral("the folder could not be made");
    if (reason.isEmpty())
        return true;
    qCWarning(korvaneAppLog, "could not create dir at path: %s: %s", qUtf8Printable(path),
              qUtf8Printable(reason));
    return false;
}

QMenu* IDEApplication::scriptsMenuIn(QMenuBar* menuBar) {
    if (!menuBar)
        return nullptr;
    for (QAction* action : menuBar->actions()) {
        // An item without the property reads as 0 and so never matches.
        if (action->property("tag").toInt() == ScriptsMenuTag)
            return action->menu();
    }
    return nullptr;
}

void IDEApplication::updateScriptsInMainMenu(QMenuBar* menuBar) {
    if (QMenu* menu = scriptsMenuIn(menuBar))
        updateScriptsInMenu(menu);
}

bool IDEApplication::isMenuScript(const QString& folder, const QString& name) {
    const QFileInfo info(QDir(folder).filePath(name));
    // Tested before isFile(), because an "app" or "scptd" item may be a folder. "Build.SCPT" gives
    // "scpt" and matches.
    if (scriptExtensions().contains(info.suffix().toLower()))
        return true;
    return !name.startsWith(QLatin1Char('.')) && info.isFile() && info.isExecutable();
}

void IDEApplication::updateScriptsInMenu(QMenu* menu) {
    if (!menu)
        return;
    const QString folder = QDir::cleanPath(m_scriptsDirPath);
    const QDir dir(folder);
    // The empty path needs its own test: QDir takes it as the current directory, which would pass
    // exists().
    if (m_scriptsDirPath.isEmpty() || !dir.exists()) {
        qCWarning(korvaneAppLog, "%s",
                  qUtf8Printable(tr("Could not find Script Menu Items folder at path: %1:\n\n%2")
                                     .arg(folder, tr("The folder does not exist."))));
        return;
    }
    const QStringList entries =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    if (!entries.isEmpty())
        menu->addSeparator();
    for (const QString& name : entries) {
        if (!isMenuScript(folder, name))
            continue;
        const QString path = dir.filePath(name);
        // Cuts only the last extension: "Tidy.Up.scpt" is shown as "Tidy.Up".
        QAction* item = menu->addAction(QFileInfo(name).completeBaseName());
        item->setData(path);
        connect(item, &QAction::triggered, this, [this, path] { Q_EMIT scriptMenuItemActivated(path); });
    }
}
