// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "model/locations/KVFileLocation.h"
#include "toolkit/controllers/ZRViewController.h"
#include "workspace/find/KVFindOutlineView.h"
#include "workspace/find/KVFindParameters.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMap>
#include <QPointer>
#include <QPushButton>
#include <QStringList>

#include <memory>
#include <optional>

class KVFindView;
class KVFindViewControllerDelegate;

// The find pane: searches the source folder (or the current tab's file) on a background queue,
// shows each file's hits as soon as that file is done, steps through them, opens one in the
// editor and replaces the checked hits (or, with regular expressions, every match) on disk.
class KVFindViewController : public ZRViewController, public KVFindOutlineViewDelegate {
    Q_OBJECT

public:
    explicit KVFindViewController(QObject* parent = nullptr);
    ~KVFindViewController() override;

    void viewDidLoad() override;

    // Esc in a field or in the results: the pane is to be hidden.
    void escape();
    void search();
    void replace();
    void prev() { performNextPrev(false); }
    void next() { performNextPrev(true); }
    void performNextPrev(bool forward);
    // Selects the row of that hit when the results hold its one file.
    void selectResultFileLocation(const KVFileLocation& location);

    void activateFileLocationLater(const KVFileLocation& location);
    void activateFileLocation(const KVFileLocation& location);
    KVFindParameters currentFindParameters();
    // A file's path as its row shows it: abbreviated, a line break in it shown as a mark.
    static QString shownFilePath(const QString& path);

    // Main-thread delivery and completion.
    void incrementalSearchResults(const QList<KVFileLocation>& hits, const QString& path);
    void didCompleteSearch();
    void updateCanReplace();
    void updateResultCountLabel();
    // A hit was chosen whose match an edit since the search changed: the count line says so
    // until a hit that still holds its match is chosen or the next search.
    void noteHitNoLongerInText(const KVFileLocation& hit);
    void clearHitNote();
    // The files are searched again once a replace is done, so the results show what they hold
    // now; the count says how many hits were replaced.
    void didCompleteReplace(const QStringList& replacedPaths, const QStringList& skipped);

    // KVFindOutlineViewDelegate
    void findOutlineViewDidReceiveClickOnRow(KVFindOutlineView& outlineView, qint64 row) override;
    void findOutlineViewDidDidEscape(KVFindOutlineView& outlineView) override;

    KVFindViewControllerDelegate* delegate() const;
    // Not owned. A window that goes before the pane sets none first: a running job then stops
    // asking it for file texts (the change waits for a file read in progress).
    void setDelegate(KVFindViewControllerDelegate* delegate);

    QPushButton* closeButton() const { return m_closeButton; }
    // The option check boxes; they show the settings as they were when the view was made or
    // last shown.
    QCheckBox* matchCaseCheckBox() const { return m_matchCaseCheckBox; }
    QCheckBox* useRegexCheckBox() const { return m_useRegexCheckBox; }
    QCheckBox* wrapAroundCheckBox() const { return m_wrapAroundCheckBox; }
    KVFindOutlineView* outlineView() const { return m_outlineView; }
    QComboBox* searchComboBox() const { return m_searchComboBox; }
    QComboBox* replaceComboBox() const { return m_replaceComboBox; }
    QLabel* resultCountLabel() const { return m_resultCountLabel; }
    QPushButton* searchButton() const { return m_searchButton; }
    QPushButton* replaceButton() const { return m_replaceButton; }

    const QMap<QString, QList<KVFileLocation>>& searchResults() const { return m_searchResults; }
    const QStringList& searchResultFilenames() const { return m_searchResultFilenames; }
    // The hits the last search found past the shown ones.
    qsizetype hitsNotShown() const { return m_hitsNotShown; }
    const QStringList& searchTextHistory() const { return m_searchTextHistory; }
    const QStringList& replaceTextHistory() const { return m_replaceTextHistory; }
    // Sets a hit's check box (the "selected" column).
    void setHitSelected(const QString& path, qsizetype index, bool selected);

    const QString& searchText() const { return m_searchText; }
    void setSearchText(const QString& text);
    const QString& replaceText() const { return m_replaceText; }
    void setReplaceText(const QString& text);
    bool searchEntireProject() const { return m_searchEntireProject; }
    void setSearchEntireProject(bool entireProject);
    bool busy() const { return m_busy; }
    bool emptyResultSet() const { return m_emptyResultSet; }
    bool canReplace() const { return m_canReplace; }
    void setCanReplace(bool canReplace);

Q_SIGNALS:
    void busyChanged();
    void canReplaceChanged();

protected:
    std::unique_ptr<QWidget> newView() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct JobState;

    void setBusy(bool busy);
    // Searches with `parameters`: the user's search, or the one that follows a replace.
    void startSearch(const KVFindParameters& parameters);
    // What the search after a replace reports besides its results.
    struct ReplaceOutcome {
        qsizetype replacedHits = 0;
        QStringList skipped;
    };
    void reloadOutline();
    // A results row for the file with a row for each of its hits.
    QTreeWidgetItem* newFileItem(const QString& path) const;
    void fillComboBox(QComboBox* box, const QStringList& history, const QString& text);
    static void addToHistory(QStringList& history, const QString& text);
    const KVFileLocation* hitForItem(const QTreeWidgetItem* item) const;
    std::shared_ptr<JobState> newJob();

    QPointer<QPushButton> m_closeButton;
    QPointer<QCheckBox> m_matchCaseCheckBox;
    QPointer<QCheckBox> m_useRegexCheckBox;
    QPointer<QCheckBox> m_wrapAroundCheckBox;
    QPointer<KVFindOutlineView> m_outlineView;
    QPointer<QComboBox> m_searchComboBox;
    QPointer<QComboBox> m_replaceComboBox;
    QPointer<QComboBox> m_scopePopUpButton;
    QPointer<QLabel> m_resultCountLabel;
    QPointer<QPushButton> m_searchButton;
    QPointer<QPushButton> m_replaceButton;

    QString m_searchText;
    QString m_replaceText;
    QStringList m_searchTextHistory;
    QStringList m_replaceTextHistory;
    QMap<QString, QList<KVFileLocation>> m_searchResults;
    QStringList m_searchResultFilenames;
    qsizetype m_hitsNotShown = 0;
    bool m_searchEntireProject = true;
    bool m_busy = false;
    bool m_emptyResultSet = false;
    bool m_canReplace = false;
    bool m_reloading = false;
    bool m_hitNoteShown = false;
    // The replace whose results are being searched again; none for a search of the user's.
    std::optional<ReplaceOutcome> m_afterReplace;
    KVFindParameters m_replaceParameters;

    // Shared with a running job: the delegate link it may use, cleared at tear-down under the
    // lock, so a job never calls a window controller that has gone.
    std::shared_ptr<JobState> m_job;
    KVFindViewControllerDelegate* m_delegate = nullptr;
};
