// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "model/patterns/KVPattern.h"

#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <memory>

// The exclude patterns, shared whole between the settings and their readers.
using KVPatternList = QList<std::shared_ptr<const KVPattern>>;

// Every setting of the facade, once: kind, getter, setter, key. The accessors, the key list and
// the check of the default values against their kinds are all made from this table.
#define KV_USER_DEFAULTS_TABLE(X)                                                                            \
    X(Bool, showWelcomeWindowOnLaunch, setShowWelcomeWindowOnLaunch, "KVShowWelcomeWindowOnLaunch")          \
    X(String, documentationHomeURLString, setDocumentationHomeURLString, "KVDocumentationHomeURLString")     \
    X(Bool, tabsListViewVisible, setTabsListViewVisible, "KVTabsListViewVisible")                            \
    X(Bool, statusBarVisible, setStatusBarVisible, "KVStatusBarVisible")                                     \
    X(Bool, navigatorViewVisible, setNavigatorViewVisible, "KVNavigatorViewVisible")                         \
    X(Bool, canvasViewVisible, setCanvasViewVisible, "KVCanvasViewVisible")                                  \
    X(Bool, consoleViewVisible, setConsoleViewVisible, "KVConsoleViewVisible")                               \
    X(Bool, debugLocalVariablesVisible, setDebugLocalVariablesVisible, "KVDebugLocalVariablesVisible")       \
    X(Bool, breakpointsEnabled, setBreakpointsEnabled, "KVBreakpointsEnabled")                               \
    X(String, pythonExePath, setPythonExePath, "KVPythonExePath")                                            \
    X(String, commandString, setCommandString, "KVCommandString")                                            \
    X(Array, environmentVariables, setEnvironmentVariables, "KVEnvironmentVariables")                        \
    X(Bool, exportAlphaEnabled, setExportAlphaEnabled, "KVExportAlphaEnabled")                               \
    X(Integer, exportType, setExportType, "KVExportType")                                                    \
    X(Bool, findInProjectMatchCase, setFindInProjectMatchCase, "KVFindInProjectMatchCase")                   \
    X(Bool, findInProjectUseRegex, setFindInProjectUseRegex, "KVFindInProjectUseRegex")                      \
    X(Bool, findInProjectWrapAround, setFindInProjectWrapAround, "KVFindInProjectWrapAround")                \
    X(String, coreGraphicsHeaderPath, setCoreGraphicsHeaderPath, "KVCoreGraphicsHeaderPath")                 \
    X(String, imageIOHeaderPath, setImageIOHeaderPath, "KVImageIOHeaderPath")                                \
    X(String, excludeFilePatternString, setExcludeFilePatternString, "KVExcludeFilePatternString")           \
    X(String, defaultSourceDirName, setDefaultSourceDirName, "KVDefaultSourceDirName")                       \
    X(String, defaultFontFamily, setDefaultFontFamily, "LXDefaultFontFamily")                                \
    X(Double, defaultFontSize, setDefaultFontSize, "LXDefaultFontSize")                                      \
    X(String, selectedFontFamily, setSelectedFontFamily, "LXSelectedFontFamily")                             \
    X(Double, selectedFontSize, setSelectedFontSize, "LXSelectedFontSize")                                   \
    X(String, defaultThemeName, setDefaultThemeName, "KVDefaultThemeName")                                   \
    X(String, selectedThemeName, setSelectedThemeName, "KVSelectedThemeName")                                \
    X(Bool, suppressConsolePrompt, setSuppressConsolePrompt, "KVSuppressConsolePrompt")                      \
    X(Integer, consoleScrollbackLines, setConsoleScrollbackLines, "KVConsoleScrollbackLines")

// The C++ type of each kind of the table.
using KVUserDefaultsBool = bool;
using KVUserDefaultsString = QString;
using KVUserDefaultsArray = QVariantList;
using KVUserDefaultsInteger = qint64;
using KVUserDefaultsDouble = double;

// The typed facade over the user's settings: one getter and one setter per setting of the table,
// each reading or writing the settings store under its key. A setting absent from the store and
// its defaults (or holding a value of another kind) reads as false, 0, a null string or an empty
// list. It also keeps the list of exclude patterns built from "KVExcludeFilePatternString"
// current; that list may be read from any thread. The facade follows the changes of the shared
// settings store that exists when it is made (tests that exchange the store keep that in mind).
class KVUserDefaults : public QObject {
    Q_OBJECT

public:
    // The one facade of the process, made on first use.
    static KVUserDefaults& instance();

    // Registers the values of the resource "Korvane-DefaultValues" as the store's defaults; called
    // once at start before anything else runs. A missing or unreadable resource is logged and the
    // program runs on empty defaults. The documentation home defaults to the local copy where
    // one is installed.
    static void setUpUserDefaults();
    // The default documentation home: the local copy of the Python documentation in
    // `localFolder` (Debian's python3-doc installs it): its index.html, when it holds one; else `site`.
    static QString documentationHomeDefault(const QString& localFolder, const QString& site);
    // Where Debian's python3-doc puts the documentation.
    static inline const QString LocalPythonDocumentationFolder =
        QStringLiteral("/usr/share/doc/python3/html");
    // The dictionary of a default-values property list; none (logged) when the file is missing,
    // unreadable or holds no dictionary.
    static QVariantMap readDefaultValues(const QString& path);
    // The dictionary the defaults were registered from (what "Restore Defaults" returns to).
    static QVariantMap defaultValues();
    // The keys of the table, in its order.
    static QStringList keys();

#define KV_USER_DEFAULTS_DECLARE(kind, getter, setter, key)                                                  \
    KVUserDefaults##kind getter() const;                                                                     \
    void setter(const KVUserDefaults##kind& value);
    KV_USER_DEFAULTS_TABLE(KV_USER_DEFAULTS_DECLARE)
#undef KV_USER_DEFAULTS_DECLARE

    // A second setter of "KVImageIOHeaderPath".
    void setImageIOHeaderPathKey(const QString& value) {
        setImageIOHeaderPath(value);
    }

    // The patterns of the exclude setting, in its order; the list is replaced whole when the
    // setting changes and stays valid for as long as a reader holds it. Any thread.
    // The size the editor's text is shown at: the selected size where it is one a font can have
    // (a number from 1 to 1,000), else the default size, else 12. A size edited by hand into
    // something else ("big", 0) is passed over, with a warning, and left in the settings as it
    // is until the user chooses a font.
    double editorFontSize() const;

    std::shared_ptr<const KVPatternList> excludeFilePatterns() const;
    void setExcludeFilePatterns(std::shared_ptr<const KVPatternList> patterns);
    QString lastExcludeFilePatternString() const;
    void setLastExcludeFilePatternString(const QString& string);

    // Rebuilds the patterns when the exclude setting's text differs from the one they were built
    // from; runs after every change of the settings.
    void userDefaultsDidChange();
    // Splits at ",", trims, skips empty pieces and makes a pattern of each.
    void updateExcludeFilePatternsFromString(const QString& string);

private:
    KVUserDefaults();

    mutable QMutex m_mutex;
    std::shared_ptr<const KVPatternList> m_excludeFilePatterns = std::make_shared<const KVPatternList>();
    QString m_lastExcludeFilePatternString;
};
