// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "app/application/KVApplication.h"
#include "model/notifications/KVNotifications.h"
#include "model/settings/KVUserDefaults.h"
#include "platform/NotificationCenter.h"
#include "platform/PreferencePane.h"
#include "platform/PreferencesWindow.h"
#include "platform/SettingsStore.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "editor/preferences/KVFontPickerTextField.h"
#include "editor/preferences/KVThemePreferences.h"

#include <QFontDialog>

#include <gtest/gtest.h>

namespace {

// Exercises the application object from outside: its support folders, the Scripts menu built from
// files on disk, the font handling and the preferences window. Nearly every test builds a
// KVApplication on its own temporary folder, and the script tests then write files into the folder
// it made before asking for a menu update. KVUserDefaults is shared by the whole process, so tests
// that depend on a setting first set it or read its current value.
void writeFile(const QString& path, const QByteArray& contents = {}, bool executable = false) {
    QFile file(path);
    // A fatal assertion returns from the function it stands in, so this helper has to return void.
    // The calling test records the failure but carries on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(contents);
    file.close();
    // The owner's execute bit is added to the permissions the file already has. It is what makes a
    // file without a script extension, such as "tidy", count as a script in the menu cases.
    if (executable)
        file.setPermissions(file.permissions() | QFile::ExeOwner);
}

// Separators have no text of their own, so they are written as "---". One list comparison then
// checks the texts, the order and the place of the separator together.
QStringList itemTitles(const QMenu& menu) {
    QStringList titles;
    for (const QAction* action : menu.actions())
        titles << (action->isSeparator() ? QStringLiteral("---") : action->text());
    return titles;
}

} // namespace

TEST(Application, MakesTheSupportFolderWithItsFourSubfolders) {
    QTemporaryDir temp;
    // Neither "nested" nor "Korvane" exists yet, so the constructor has to make the missing parent
    // as well as the folder itself.
    const QString support = temp.filePath(QStringLiteral("nested/Korvane"));
    KVApplication application(support);

    EXPECT_EQ(application.appSupportDirPath(), support);
    EXPECT_EQ(application.startupItemsDirPath(), support + QStringLiteral("/Startup Items"));
    EXPECT_EQ(application.shutdownItemsDirPath(), support + QStringLiteral("/Shutdown Items"));
    EXPECT_EQ(application.scriptsDirPath(), support + QStringLiteral("/Menu Scripts"));
    EXPECT_EQ(application.resourcesDirPath(), support + QStringLiteral("/Resources"));
    for (const QString& path : {application.startupItemsDirPath(), application.shutdownItemsDirPath(),
                                application.scriptsDirPath(), application.resourcesDirPath()})
        EXPECT_TRUE(QFileInfo(path).isDir()) << qPrintable(path);
    // Made again over existing folders, nothing fails.
    EXPECT_TRUE(application.setUpAppSupportDir());
}

// Without a path the application works below the user's home, so this test touches the real data
// folder of the account that runs it and leaves the folders there.
TEST(Application, DefaultSupportFolderIsTheDataFolder) {
    KVApplication application;
    EXPECT_EQ(application.appSupportDirPath(), QDir::homePath() + QStringLiteral("/.local/share/Korvane"));
    EXPECT_TRUE(QFileInfo(application.scriptsDirPath()).isDir());
}

TEST(Application, FileInTheWayOfTheSupportFolderLeavesTheSubfoldersUnset) {
    QTemporaryDir temp;
    const QString support = temp.filePath(QStringLiteral("Korvane"));
    // The plain file must be there before the application is constructed, because the constructor
    // already tries to make the folders.
    writeFile(support, "not a folder");
    KVApplication application(support);

    EXPECT_FALSE(application.setUpAppSupportDir());
    // A failed setup is seen as empty paths, not as paths pointing below a plain file, so callers
    // can test for emptiness.
    EXPECT_TRUE(application.startupItemsDirPath().isEmpty());
    EXPECT_TRUE(application.shutdownItemsDirPath().isEmpty());
    EXPECT_TRUE(application.scriptsDirPath().isEmpty());
    EXPECT_TRUE(application.resourcesDirPath().isEmpty());

    // With no folder the Scripts menu stays as it was.
    QMenu menu;
    menu.addAction(QStringLiteral("Open Scripts Folder"));
    application.updateScriptsInMenu(&menu);
    EXPECT_EQ(itemTitles(menu), QStringList{QStringLiteral("Open Scripts Folder")});
}

// An existing folder counts as success, and missing parents are made along the way. A plain file
// at the path, or anywhere above it, is a failure.
TEST(Application, CreateDirAtPathIfDoesntExist) {
    QTemporaryDir temp;
    EXPECT_TRUE(IDEApplication::createDirAtPathIfDoesntExist(temp.path()));
    EXPECT_TRUE(IDEApplication::createDirAtPathIfDoesntExist(temp.filePath(QStringLiteral("a/b/c"))));
    EXPECT_TRUE(QFileInfo(temp.filePath(QStringLiteral("a/b/c"))).isDir());
    writeFile(temp.filePath(QStringLiteral("plain")));
    EXPECT_FALSE(IDEApplication::createDirAtPathIfDoesntExist(temp.filePath(QStringLiteral("plain"))));
    EXPECT_FALSE(IDEApplication::createDirAtPathIfDoesntExist(temp.filePath(QStringLiteral("plain/below"))));
}

TEST(Application, ScriptsMenuListsScriptsAfterASeparator) {
    struct Case {
        const char* name;
        std::vector<std::pair<QString, bool>> files; // name, executable
        // Titles expected after the "Open Scripts Folder" item, which is in the menu from the
        // start and must stay first.
        QStringList expected;
    };
    // The separator depends on the folder having any entry, not on a script being listed: an empty
    // folder adds nothing, while one holding only .DS_Store adds "---" alone. Titles lose their
    // extension, so Build.SCPT becomes "Build". A file is listed for its script extension or its
    // execute bit, and a hidden name is left out even when executable, as .secret shows.
    const std::vector<Case> cases = {
        {"empty folder", {}, {}},
        {"only a hidden file", {{QStringLiteral(".DS_Store"), false}}, {QStringLiteral("---")}},
        {"script extension in any case, text file left out",
         {{QStringLiteral("Build.SCPT"), false}, {QStringLiteral("notes.txt"), false}},
         {QStringLiteral("---"), QStringLiteral("Build")}},
        {"executable files, hidden ones left out",
         {{QStringLiteral("deploy.sh"), true},
          {QStringLiteral(".secret"), true},
          {QStringLiteral("tidy"), true}},
         {QStringLiteral("---"), QStringLiteral("deploy"), QStringLiteral("tidy")}},
        {"every script extension",
         {{QStringLiteral("a.app"), false},
          {QStringLiteral("b.scptd"), false},
          {QStringLiteral("c.applescript"), false}},
         {QStringLiteral("---"), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder and application for each case keep the files of one case out of the next
        // one's menu.
        QTemporaryDir temp;
        KVApplication application(temp.path());
        for (const auto& [name, executable] : c.files)
            writeFile(QDir(application.scriptsDirPath()).filePath(name), "#!/bin/sh\n", executable);

        QMenuBar menuBar;
        QMenu* scripts = menuBar.addMenu(QStringLiteral("Scripts"));
        // The tag sits on the menu's action, since that is the item the menu bar holds. The
        // untagged Edit menu in a later test is not taken for the Scripts menu.
        scripts->menuAction()->setProperty("tag", IDEApplication::ScriptsMenuTag);
        scripts->addAction(QStringLiteral("Open Scripts Folder"));
        menuBar.addMenu(QStringLiteral("Help"));
        application.updateScriptsInMainMenu(&menuBar);

        EXPECT_EQ(itemTitles(*scripts), QStringList{QStringLiteral("Open Scripts Folder")} + c.expected);
    }
}

TEST(Application, ChoosingAScriptItemHandsOnItsPath) {
    QTemporaryDir temp;
    KVApplication application(temp.path());
    const QString path = QDir(application.scriptsDirPath()).filePath(QStringLiteral("Build.scpt"));
    // An empty file without the execute bit is enough here, because the .scpt extension alone
    // qualifies it.
    writeFile(path);
    QMenu menu;
    application.updateScriptsInMenu(&menu);
    // The separator is item 0 and the script item 1, even though the menu began empty. The check
    // is fatal because at(1) below needs both.
    ASSERT_EQ(menu.actions().size(), 2);
    EXPECT_EQ(menu.actions().at(1)->data().toString(), path);

    // The spy has to exist before the trigger, since it records only signals sent after it was
    // made.
    QSignalSpy chosen(&application, &IDEApplication::scriptMenuItemActivated);
    menu.actions().at(1)->trigger();
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen.at(0).at(0).toString(), path);
}

TEST(Application, MenuBarWithoutTheScriptsItemIsLeftAlone) {
    QTemporaryDir temp;
    KVApplication application(temp.path());
    QMenuBar menuBar;
    QMenu* other = menuBar.addMenu(QStringLiteral("Edit"));
    // With a script on disk, an unchanged menu shows that the Scripts item was missing, not that
    // there was nothing to list.
    writeFile(QDir(application.scriptsDirPath()).filePath(QStringLiteral("Build.scpt")));
    application.updateScriptsInMainMenu(&menuBar);
    EXPECT_TRUE(other->actions().isEmpty());
    EXPECT_EQ(IDEApplication::scriptsMenuIn(&menuBar), nullptr);
}

TEST(Application, FontChangeStoresTheConvertedFontAndTellsTheThemeUsers) {
    QTemporaryDir temp;
    KVApplication application(temp.path());
    auto& defaults = KVUserDefaults::instance();
    // A known starting font, so that the callback's input and the sizes computed from it can be
    // compared exactly.
    defaults.setSelectedFontFamily(QStringLiteral("DejaVu Sans Mono"));
    defaults.setSelectedFontSize(13);

    int posted = 0;
    // Added after the starting font is set, so the count covers only what myChangeFont() posts.
    // Family and size both change, yet one notification is expected.
    auto token = platform::NotificationCenter::instance().addObserver(
        KVSelectedThemeDidChangeNotification, nullptr, [&](const platform::Notification&) { ++posted; });
    QFont given;
    // The callback gets the current font and returns its replacement. The size travels in pixels:
    // 13 comes in, 13 + 5 = 18 goes back, and 18 is what the settings must hold.
    application.myChangeFont([&](const QFont& font) {
        given = font;
        QFont bigger(QStringLiteral("DejaVu Serif"));
        bigger.setPixelSize(font.pixelSize() + 5);
        return bigger;
    });

    EXPECT_EQ(given.family(), QStringLiteral("DejaVu Sans Mono"));
    EXPECT_EQ(given.pixelSize(), 13);
    EXPECT_EQ(defaults.selectedFontFamily(), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(defaults.selectedFontSize(), 18.0);
    EXPECT_EQ(posted, 1);
}

TEST(Application, FontHandlerIsSetUpAfterLaunch) {
    QTemporaryDir temp;
    KVApplication application(temp.path());
    application.finishLaunching();
    // finishLaunching() returns before the font handler is ready. The next line runs the event
    // loop until it is, for at most ten seconds.
    EXPECT_FALSE(application.isFontManagerSetUp());
    QTRY_VERIFY_WITH_TIMEOUT(application.isFontManagerSetUp(), 10000);
}

TEST(Application, AFontChosenInTheThemesPaneBecomesTheEditorFont) {
    QTemporaryDir temp;
    KVApplication application(temp.path());
    application.finishLaunching();
    // The handler has to be in place before a font is chosen, or the choice could come too early
    // to be stored.
    QTRY_VERIFY_WITH_TIMEOUT(application.isFontManagerSetUp(), 10000);

    auto& defaults = KVUserDefaults::instance();
    defaults.setSelectedFontFamily(QStringLiteral("DejaVu Sans Mono"));
    defaults.setSelectedFontSize(12);
    KVThemePreferences pane;
    pane.ensureLoaded();
    pane.selectFont();
    // selectFont() returns while its dialog is still open, so the dialog can be found as a child
    // of the pane and driven from here.
    auto* dialog = pane.findChild<QFontDialog*>();
    ASSERT_NE(dialog, nullptr);
    // The panel opens on the font the field names: its size list on 12, the regular face.
    const auto* field = pane.findChild<KVFontPickerTextField*>();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(), QStringLiteral("DejaVu Sans Mono, 12"));
    EXPECT_EQ(dialog->currentFont().family(), QStringLiteral("DejaVu Sans Mono"));
    EXPECT_EQ(dialog->currentFont().pointSizeF(), 12.0);
    EXPECT_FALSE(dialog->currentFont().italic());
    EXPECT_FALSE(dialog->currentFont().bold());

    // Picking 14 in the size list makes 14 the size, as the field then shows it.
    QFont picked(QStringLiteral("DejaVu Serif"));
    // The dialog counts in points, while the callback test above counts in pixels. The number is
    // carried over unconverted: 14 points here is stored as 14.
    picked.setPointSizeF(14);
    // Changing the current font is enough; the dialog is not accepted. The settings are checked at
    // once, but the field's text is given time to follow through the event loop.
    dialog->setCurrentFont(picked);
    EXPECT_EQ(defaults.selectedFontFamily(), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(defaults.selectedFontSize(), 14.0);
    QTRY_COMPARE_WITH_TIMEOUT(field->text(), QStringLiteral("DejaVu Serif, 14"), 10000);
    dialog->close();
}

TEST(Application, PreferencesWindowIsMadeOnceWithTheEditorPanes) {
    QTemporaryDir temp;
    KVApplication application(temp.path());
    // The window is made by the first showPreferencesPanel() call, not by the constructor.
    EXPECT_EQ(application.preferencesWindow(), nullptr);
    application.showPreferencesPanel(nullptr);
    platform::PreferencesWindow* window = application.preferencesWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    // The frame is compared with the available area, so the title bar and borders must also fit
    // beside the desktop's panels.
    EXPECT_TRUE(window->screen()->availableGeometry().contains(window->frameGeometry()));
    EXPECT_EQ(window->panes().size(), 3u);
    window->close();
    application.showPreferencesPanel(nullptr);
    // The same pointer after closing means that close() only hid the window; a window deleted on
    // close would fail here.
    EXPECT_EQ(application.preferencesWindow(), window);
    EXPECT_TRUE(window->isVisible());
}

TEST(Application, EveryPreferencePaneCanBeShownAndDrawn) {
    QTemporaryDir temp;
    KVApplication application(temp.path());
    application.showPreferencesPanel(nullptr);
    platform::PreferencesWindow* window = application.preferencesWindow();
    ASSERT_NE(window, nullptr);
    for (platform::PreferencePane* pane : window->panes()) {
        SCOPED_TRACE(pane->identifier().toStdString());
        // Fatal, because a pane that could not be selected would leave the previous one showing,
        // and the drawing check would then test the wrong pane.
        ASSERT_TRUE(window->selectPane(pane->identifier()));
        // Drawing reads every cell, such as the theme rules' names in their own styles.
        EXPECT_FALSE(window->grab().isNull());
    }
    window->close();
}

TEST(Application, TheGeneralPaneEditsTheLaunchAndNewProjectSettings) {
    QTemporaryDir temp;
    KVApplication application(temp.path());
    application.showPreferencesPanel(nullptr);
    platform::PreferencesWindow* window = application.preferencesWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->selectPane(QStringLiteral("KVGeneralPreferences")));
    platform::PreferencePane* pane = window->pane(QStringLiteral("KVGeneralPreferences"));
    auto& settings = KVUserDefaults::instance();
    // The starting values are kept for two reasons: the checks compare against them instead of
    // assuming defaults, and the end of the test puts them back into the shared settings.
    const bool welcome = settings.showWelcomeWindowOnLaunch();
    const QString python = settings.pythonExePath();

    auto* check =
        qobject_cast<QCheckBox*>(pane->controlForKey(QStringLiteral("KVShowWelcomeWindowOnLaunch")));
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(check->isChecked(), welcome);
    // One click must flip the stored setting immediately, with no button to apply it.
    check->click();
    EXPECT_EQ(settings.showWelcomeWindowOnLaunch(), !welcome);
    auto* field = qobject_cast<QLineEdit*>(pane->controlForKey(QStringLiteral("KVPythonExePath")));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(), python);
    // Typed keys are inserted into the existing text, so the old path is removed first. The
    // setting is then expected to hold the full text without Return or a change of focus.
    field->clear();
    QTest::keyClicks(field, QStringLiteral("/usr/bin/python3"));
    EXPECT_EQ(settings.pythonExePath(), QStringLiteral("/usr/bin/python3"));
    // These two fields are only checked to exist as line edits; their values are not touched.
    for (const char* key : {"KVDefaultSourceDirName", "KVDocumentationHomeURLString"})
        EXPECT_NE(qobject_cast<QLineEdit*>(pane->controlForKey(QLatin1String(key))), nullptr) << key;

    // The names the navigator and Find leave out, and the case of their regular expressions.
    const QString exclude = settings.excludeFilePatternString();
    auto* patterns =
        qobject_cast<QLineEdit*>(pane->controlForKey(QStringLiteral("KVExcludeFilePatternString")));
    ASSERT_NE(patterns, nullptr);
    EXPECT_EQ(patterns->text(), exclude);
    patterns->clear();
    // Mixes a wildcard with a regular expression between slashes. The setting must hold the typed
    // text exactly, including the comma and the space.
    QTest::keyClicks(patterns, QStringLiteral("*.pyc, /^build$/"));
    EXPECT_EQ(settings.excludeFilePatternString(), QStringLiteral("*.pyc, /^build$/"));
    const QString caseKey = QStringLiteral("KVRegexPatternsDefaultCaseSensitive");
    auto* regexCase = qobject_cast<QCheckBox*>(pane->controlForKey(caseKey));
    ASSERT_NE(regexCase, nullptr);
    // Read from the store by its key, so this also checks that the check box and the store use the
    // same entry.
    const bool caseSensitive = platform::SettingsStore::instance().boolValue(caseKey);
    EXPECT_EQ(regexCase->isChecked(), caseSensitive);
    regexCase->click();
    EXPECT_EQ(platform::SettingsStore::instance().boolValue(caseKey), !caseSensitive);
    // Puts the shared settings back, so that later tests in the same process start from the values
    // this one found.
    platform::SettingsStore::instance().setValue(caseKey, caseSensitive);
    settings.setExcludeFilePatternString(exclude);
    settings.setShowWelcomeWindowOnLaunch(welcome);
    settings.setPythonExePath(python);
    window->close();
}
