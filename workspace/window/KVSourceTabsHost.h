// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include <QList>
#include <QString>

class KVDocument;
class KVFileLocation;
class KVTabModel;
class LXViewController;
class QWidget;
class WTTabModel;

// The tab types of the project window.
inline const QString KVTabModelTypeSourceCodeFile = QStringLiteral("KVTabModelTypeSourceCodeFile");
inline const QString KVTabModelTypeProjectSettings = QStringLiteral("KVTabModelTypeProjectSettings");
inline const QString KVTabModelTypeREPL = QStringLiteral("KVTabModelTypeREPL");
inline const QString KVTabModelTypeWebLocation = QStringLiteral("KVTabModelTypeWebLocation");
// The URL string of the project settings tab and of the navigator's project row.
inline const QString KVProjectSettingsURLString = QStringLiteral("korvane://Project Settings");

// What the parts that work on a project window's source files ask of it: the project, its
// tabs and their editors, setting an editor's text without it counting as the user's change,
// showing a location in the selected tab, and the window that sheets go on. The source-file
// store and the breakpoint sync hold the window by it; the project window implements it.
class KVSourceTabsHost {
public:
    virtual ~KVSourceTabsHost() = default;

    // The project document; none while the window has none.
    virtual KVDocument* projectDocument() const = 0;
    // The project's source folder, ending with "/"; empty while the document has no file.
    virtual QString sourceDirPath() const = 0;
    // The window's tabs, in tab order; the selected one, or none.
    virtual QList<WTTabModel*> tabModels() const = 0;
    virtual WTTabModel* selectedTabModel() const = 0;
    // The editor of the selected tab, or none.
    virtual LXViewController* selectedSourceViewController() const = 0;
    // The absolute path, or URL, that the tab shows.
    virtual QString absolutePathForTabModel(const WTTabModel* tabModel) const = 0;
    // The most recently changed tab of the file, or none.
    virtual KVTabModel* lastModifiedTabModelForAbsolutePath(const QString& path) const = 0;
    // Sets an editor's text without it counting as the user's change.
    virtual void setEditorSource(LXViewController* editor, const QString& text, quint64 encoding,
                                 bool clearUndo) = 0;
    // Empties an editor whose file could not be read and shows `notice` in it instead.
    virtual void setEditorTextUnavailable(LXViewController* editor, const QString& notice) = 0;
    // Shows the location in the selected source tab (the file's own tab when another kind of
    // tab is selected); `select` selects its range, `store` remembers it in the tab's history.
    virtual void navigateToFileLocationInCurrentTabAndSelectStoreInHistory(const KVFileLocation& location,
                                                                           bool select, bool store) = 0;
    // Marks the text of the line (1-based) in the selected editor, scrolled into view.
    virtual void showFindIndicatorForLineNumber(quint64 lineNumber) = 0;
    // The window that alerts and sheets are shown on; none before it is made.
    virtual QWidget* sheetWindow() = 0;

    // The editor of a source tab, or none.
    static LXViewController* sourceViewControllerOfTabModel(const WTTabModel* tabModel);
    // A path relative to the source folder made absolute (the settings page's address stays as
    // it is), and back.
    QString absoluteSourceFilePath(const QString& path) const;
    QString relativeSourceFilePathForAbsoluteSourceFilePath(const QString& path) const;
    // The project's main file; empty while the document has no file.
    QString mainSourceFilePath() const;
};
