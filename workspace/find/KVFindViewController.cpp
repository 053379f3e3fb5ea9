// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "workspace/find/KVFindViewController.h"

#include "model/settings/KVUserDefaults.h"
#include "model/support/KVPaths.h"
#include "platform/Images.h"
#include "platform/MainQueue.h"
#include "platform/Presenter.h"
#include "platform/SettingsStore.h"
#include "workspace/filesystem/KVFilesystemTrash.h"
#include "workspace/find/KVFindAttributes.h"
#include "workspace/find/KVFindEngine.h"
#include "workspace/find/KVFindLog.h"
#include "workspace/find/KVFindResultsCell.h"
#include "workspace/find/KVFindView.h"
#include "workspace/find/KVFindViewControllerDelegate.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QProgressBar>
#include <QPushButton>
#include <QReadLocker>
#include <QReadWriteLock>
#include <QShortcut>
#include <QWriteLocker>

#include <algorithm>
#include <atomic>
#include <utility>

namespace {

// Runs the find pane: it builds the widgets, searches and replaces on a background queue and shows
// the hits in a tree. The hits and their ticks live in m_searchResults, keyed by path; a row
// carries just a path and an index to look its hit up by, and m_searchResultFilenames gives the
// sorted order of the file rows. A search goes from search through startSearch and
// incrementalSearchResults to didCompleteSearch. A replace ends in didCompleteReplace, which
// searches again to show what the files hold now. Each run has its own JobState, and search
// results of a job other than m_job are dropped.
constexpr int TitleColumn = 0;
constexpr int SelectedColumn = 1;
// Set on hit rows together with HitIndexRole. The index is a position in that path's list in
// m_searchResults, so a list must not be reordered while its rows stand; hitForItem and
// setHitSelected check the range before they use it.
constexpr int PathRole = Qt::UserRole + 1;
constexpr int HitIndexRole = Qt::UserRole + 2;

} // namespace

// What the controller and the background work share. Closures hold it by shared pointer, so it
// outlives the controller. A worker reaches the controller only through this, and must hold the
// read lock from testing the pointer until its main-thread call is queued.
struct KVFindViewController::JobState {
    // Read-locked by the search's workers, which ask the delegate for texts several at a time;
    // write-locked where the controller or the delegate goes away.
    QReadWriteLock mutex;
    KVFindViewController* controller = nullptr;
    KVFindViewControllerDelegate* delegate = nullptr;
    // Atomic because the worker reads it without the lock: the search through a pointer, the
    // replace between two files.
    std::atomic<bool> cancelled = false;
    // Files handed to the main thread and not shown yet; the search is complete only when
    // none is left (main thread: the completion waiting for them).
    std::atomic<int> pendingDeliveries = 0;
    // A plain flag is enough, since only closures on the main thread read or set it.
    bool completionWaiting = false;
    // The files the search could not search, with the reasons (main thread once it is done).
    QStringList skipped;
    // The folder or file searched, when it was not there (main thread once it is done).
    QString missingRoot;
};

KVFindViewController::KVFindViewController(QObject* parent)
    : ZRViewController(QStringLiteral("KVFindView"), parent) {
    setTitle(tr("Find in Project"));
    KVFindAttributes::shared(); // the fonts are looked up here, on the main thread
}

// The write lock waits for workers that are just queuing a call, and those that come later find a
// null controller and queue nothing. The destructor does not wait for the search or replace
// itself: that runs on with its own reference to the job until it sees the cancel flag or is done.
// The tree's delegate is reset because the widget may still be there after the controller.
KVFindViewController::~KVFindViewController() {
    platform::cancelMainQueueJobs(this);
    if (m_job) {
        QWriteLocker lock(&m_job->mutex);
        m_job->cancelled = true;
        m_job->delegate = nullptr;
        m_job->controller = nullptr;
    }
    if (m_outlineView)
        m_outlineView->setFindDelegate(nullptr);
    m_delegate = nullptr;
}

// Each child gets the view as its parent, so the returned view owns them all and the members only
// refer to them. Starting values are set before the signals are connected, so building the pane
// writes nothing back to the settings.
std::unique_ptr<QWidget> KVFindViewController::newView() {
    auto view = std::make_unique<KVFindView>();
    auto* searchBox = new QComboBox(view.get());
    auto* replaceBox = new QComboBox(view.get());
    for (QComboBox* box : {searchBox, replaceBox}) {
        box->setEditable(true);
        // Without this the combo box would add the typed text to its list on Return by itself;
        // addToHistory and fillComboBox keep that list.
        box->setInsertPolicy(QComboBox::NoInsert);
        box->lineEdit()->installEventFilter(this);
    }
    searchBox->setObjectName(QStringLiteral("searchComboBox"));
    replaceBox->setObjectName(QStringLiteral("replaceComboBox"));
    searchBox->lineEdit()->setPlaceholderText(tr("Search"));
    replaceBox->lineEdit()->setPlaceholderText(tr("Replace"));

    auto* outline = new KVFindOutlineView(view.get());
    outline->setItemDelegateForColumn(TitleColumn, new KVFindResultsCell(outline));
    auto* scope = new QComboBox(view.get());
    scope->addItem(tr("In Project"));
    scope->addItem(tr("In Current File"));
    auto* spinner = new QProgressBar(view.get());
    spinner->setRange(0, 1);
    spinner->setTextVisible(false);
    auto* searchButton = new QPushButton(tr("Search"), view.get());
    auto* replaceButton = new QPushButton(tr("Replace"), view.get());
    auto* countLabel = new QLabel(view.get());
    auto* closeButton = new QPushButton(view.get());
    closeButton->setFlat(true);
    closeButton->setGeometry(4, 10, 16, 16);
    // The search options, bound to their settings.
    KVUserDefaults& defaults = KVUserDefaults::instance();
    auto* matchCase = new QCheckBox(tr("Match Case"), view.get());
    matchCase->setObjectName(QStringLiteral("matchCaseCheckBox"));
    matchCase->setChecked(defaults.findInProjectMatchCase());
    connect(matchCase, &QCheckBox::toggled, this,
            [](bool on) { KVUserDefaults::instance().setFindInProjectMatchCase(on); });
    auto* useRegex = new QCheckBox(tr("Regular Expression"), view.get());
    useRegex->setObjectName(QStringLiteral("useRegexCheckBox"));
    useRegex->setChecked(defaults.findInProjectUseRegex());
    connect(useRegex, &QCheckBox::toggled, this,
            [](bool on) { KVUserDefaults::instance().setFindInProjectUseRegex(on); });
    auto* wrapAround = new QCheckBox(tr("Wrap Around"), view.get());
    wrapAround->setObjectName(QStringLiteral("wrapAroundCheckBox"));
    wrapAround->setChecked(defaults.findInProjectWrapAround());
    connect(wrapAround, &QCheckBox::toggled, this,
            [](bool on) { KVUserDefaults::instance().setFindInProjectWrapAround(on); });
    // The Find menu sets the same options: the boxes follow the settings.
    connect(&platform::SettingsStore::instance(), &platform::SettingsStore::valueChanged, matchCase,
            [matchCase, useRegex, wrapAround](const QString&) {
                // This does not run in circles: a click changes the setting, the setting calls
                // this, and setChecked with the value a box already has emits no toggled signal.
                const KVUserDefaults& now = KVUserDefaults::instance();
                matchCase->setChecked(now.findInProjectMatchCase());
                useRegex->setChecked(now.findInProjectUseRegex());
                wrapAround->setChecked(now.findInProjectWrapAround());
            });
    auto* previousButton = new QPushButton(QStringLiteral("\u25C0"), view.get());
    previousButton->setObjectName(QStringLiteral("previousButton"));
    previousButton->setToolTip(tr("Previous Result"));
    auto* nextButton = new QPushButton(QStringLiteral("\u25B6"), view.get());
    nextButton->setObjectName(QStringLiteral("nextButton"));
    nextButton->setToolTip(tr("Next Result"));
    connect(previousButton, &QPushButton::clicked, this, [this] { performNextPrev(false); });
    connect(nextButton, &QPushButton::clicked, this, [this] { performNextPrev(true); });
    m_matchCaseCheckBox = matchCase;
    m_useRegexCheckBox = useRegex;
    m_wrapAroundCheckBox = wrapAround;
    view->setOptionCheckBoxes(matchCase, useRegex, wrapAround);
    view->setNextPreviousButtons(previousButton, nextButton);

    view->setSearchComboBox(searchBox);
    view->setReplaceComboBox(replaceBox);
    view->setScrollView(outline);
    view->setScopePopUpButton(scope);
    view->setBusySpinner(spinner);
    view->setSearchButton(searchButton);
    view->setReplaceButton(replaceButton);
    view->setResultCountLabel(countLabel);

    m_searchComboBox = searchBox;
    m_replaceComboBox = replaceBox;
    m_outlineView = outline;
    m_scopePopUpButton = scope;
    m_searchButton = searchButton;
    m_replaceButton = replaceButton;
    m_resultCountLabel = countLabel;
    m_closeButton = closeButton;

    // The fields, the scope and the indicators follow the controller's values.
    connect(searchBox, &QComboBox::editTextChanged, this,
            [this](const QString& text) { m_searchText = text; });
    connect(replaceBox, &QComboBox::editTextChanged, this,
            [this](const QString& text) { m_replaceText = text; });
    connect(searchBox->lineEdit(), &QLineEdit::returnPressed, this, &KVFindViewController::search);
    connect(searchButton, &QPushButton::clicked, this, &KVFindViewController::search);
    connect(replaceButton, &QPushButton::clicked, this, &KVFindViewController::replace);
    connect(closeButton, &QPushButton::clicked, this, &KVFindViewController::escape);
    // Escape anywhere in the pane closes it, as its close button does: in the fields, the
    // results, a check box or a button.
    auto* escapeKey = new QShortcut(QKeySequence(Qt::Key_Escape), view.get());
    escapeKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escapeKey, &QShortcut::activated, this, &KVFindViewController::escape);
    // The index stands for the order the items were added in: 0 is the project, 1 the current
    // file. viewDidLoad and setSearchEntireProject rely on the same order.
    connect(scope, &QComboBox::currentIndexChanged, this,
            [this](int index) { m_searchEntireProject = index == 0; });
    // Moving and shown while busy only: idle, an empty bar reads as one more check box.
    KVFindView* findView = view.get();
    connect(this, &KVFindViewController::busyChanged, findView, [this, spinner, findView] {
        // A range of 0 to 0 puts a progress bar into its moving, indeterminate state; 0 to 1 is an
        // ordinary bar at rest.
        spinner->setRange(0, m_busy ? 0 : 1);
        findView->setBusy(m_busy);
    });
    connect(this, &KVFindViewController::canReplaceChanged, replaceButton,
            [this, replaceButton] { replaceButton->setEnabled(m_canReplace); });
    // Needed because setCanReplace signals changes only, so nothing would set the button's first
    // state.
    replaceButton->setEnabled(false);

    // The tree emits this for every change to an item's data, whether made by the user or by code.
    // The tests leave the user's ticks on hit rows, which are written through to m_searchResults,
    // the place replace takes them from.
    connect(outline, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
        if (m_reloading || column != SelectedColumn || !item->parent())
            return;
        setHitSelected(item->data(0, PathRole).toString(), item->data(0, HitIndexRole).toLongLong(),
                       item->checkState(SelectedColumn) == Qt::Checked);
    });
    // Covers moves by keyboard as well as by mouse. File rows give no hit and so open nothing.
    connect(outline, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current) {
        if (m_reloading || !current)
            return;
        if (const KVFileLocation* hit = hitForItem(current))
            activateFileLocationLater(*hit);
    });
    return view;
}

void KVFindViewController::viewDidLoad() {
    if (auto* findView = qobject_cast<KVFindView*>(view()))
        findView->setColor(QApplication::palette().color(QPalette::Window));
    if (m_closeButton)
        m_closeButton->setIcon(QIcon(platform::imageNamed(QStringLiteral("flat_tab_selected"))));
    if (m_outlineView) {
        m_outlineView->setFindDelegate(this);
        m_outlineView->header()->setStretchLastSection(false);
        m_outlineView->header()->setSectionResizeMode(TitleColumn, QHeaderView::Stretch);
        m_outlineView->header()->setSectionResizeMode(SelectedColumn, QHeaderView::ResizeToContents);
    }
    // The texts, the scope and the histories may have been set before there was a view, when the
    // setters had no widget to fill; here the widgets catch up with them.
    fillComboBox(m_searchComboBox, m_searchTextHistory, m_searchText);
    fillComboBox(m_replaceComboBox, m_replaceTextHistory, m_replaceText);
    if (m_scopePopUpButton)
        m_scopePopUpButton->setCurrentIndex(m_searchEntireProject ? 0 : 1);
    updateResultCountLabel();
}

// Installed on the line edits of both fields. The type is tested first because the cast to a key
// event is only valid for one. Returning true keeps the key from the field itself.
bool KVFindViewController::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        escape();
        return true;
    }
    return ZRViewController::eventFilter(watched, event);
}

void KVFindViewController::escape() {
    if (m_delegate)
        m_delegate->findViewControllerDidDismiss(*this);
}

// Replacing m_job is what makes earlier search results stale: their closures compare their own job
// with it and stop. The new job also starts with no skipped files and no missing root, so notes of
// the last run leave the label. Call it on the main thread, before the work is queued.
std::shared_ptr<KVFindViewController::JobState> KVFindViewController::newJob() {
    auto job = std::make_shared<JobState>();
    job->controller = this;
    job->delegate = m_delegate;
    m_job = job;
    return job;
}

// The user's way into a search; a second one is refused with a beep while a search or replace
// runs. The pattern is checked before the pane turns busy, because busy is cleared in
// didCompleteSearch alone and a search that never starts would never get there.
void KVFindViewController::search() {
    if (m_searchText.isEmpty() || m_busy) {
        platform::Presenter::instance().beep();
        return;
    }
    const KVFindParameters parameters = currentFindParameters();
    platform::Error invalid;
    if (!KVFindEngine::isValidSearch(parameters, &invalid)) {
        // Said as such: "No Results" would tell the user that the text is not in the project.
        platform::Presenter::instance().beep();
        m_searchResultFilenames.clear();
        m_searchResults.clear();
        m_hitsNotShown = 0;
        reloadOutline();
        m_emptyResultSet = true;
        setCanReplace(false);
        if (m_resultCountLabel) {
            m_resultCountLabel->setText(tr("Invalid Regular Expression"));
            m_resultCountLabel->setToolTip(invalid.failureReason);
        }
        return;
    }
    setBusy(true);
    m_emptyResultSet = false;
    setCanReplace(false);
    if (m_delegate)
        m_delegate->findViewControllerWillSearch(*this);
    // The history grows first, so that the refilled list already offers this text.
    addToHistory(m_searchTextHistory, m_searchText);
    fillComboBox(m_searchComboBox, m_searchTextHistory, m_searchText);
    startSearch(parameters);
}

// Shared by the user's search and the one that follows a replace. The caller must have set busy
// already. The delegate is asked for unsaved texts here, on the main thread, and the worker gets a
// finished table of them.
void KVFindViewController::startSearch(const KVFindParameters& parameters) {
    m_hitNoteShown = false;
    m_searchResultFilenames.clear();
    m_searchResults.clear();
    m_hitsNotShown = 0;
    reloadOutline();

    // The files the window holds unsaved are searched in the text it shows; every other file
    // in its bytes, as the search reads it.
    auto unsaved = std::make_shared<QHash<QString, QString>>();
    if (m_delegate) {
        // Keys are cleaned paths, and the lookup in the worker cleans its path too, so
        // “/p/a/../b.txt” and “/p/b.txt” meet at one entry. A file whose source cannot be had gets
        // no entry and is treated like one without unsaved changes.
        for (const QString& path : m_delegate->unsavedFilePathsForFindViewController(*this)) {
            platform::Error error;
            if (const std::optional<LXSource> source =
                    m_delegate->findViewControllerSourceForFileAtPath(*this, path, &error))
                unsaved->insert(QDir::cleanPath(path), source->text());
        }
    }
    // Held by shared pointer for the whole search, so the list stays alive if the settings get
    // another one meanwhile. It may be null, which counts as an empty list below.
    const std::shared_ptr<const KVPatternList> excludes = KVUserDefaults::instance().excludeFilePatterns();
    const std::shared_ptr<JobState> job = newJob();
    // The closure captures values and shared pointers but not this, since the controller may be
    // gone before the work ends.
    platform::runOnGlobalQueue([parameters, excludes, job, unsaved] {
        KVFindEngine::SearchCallbacks callbacks;
        // A bare pointer into the job, good for the whole search because this closure holds the
        // job.
        callbacks.cancelled = &job->cancelled;
        callbacks.hitLimit = KVFindEngine::ShownHitLimit;
        callbacks.threads = KVFindEngine::paneThreads();
        if (!unsaved->isEmpty())
            callbacks.unsavedText = [unsaved](const QString& path) -> std::optional<QString> {
                // From here on the table is only read, so several workers can look up paths in it
                // at once without a lock.
                const auto it = unsaved->constFind(QDir::cleanPath(path));
                if (it == unsaved->cend())
                    return std::nullopt;
                return it.value();
            };
        callbacks.notShown = [job](const QString&, qsizetype hits) {
            QReadLocker lock(&job->mutex);
            if (KVFindViewController* controller = job->controller) {
                // Counted before it is queued, never after: a completion that runs in between
                // would otherwise see zero, finish the search and leave this count out.
                ++job->pendingDeliveries;
                platform::runOnMainQueueAfter(0, controller, [controller, job, hits] {
                    // Taken off before the test for a stale job, because the number belongs to
                    // this job whether or not its results are still wanted.
                    --job->pendingDeliveries;
                    if (controller->m_job != job)
                        return;
                    controller->m_hitsNotShown += hits;
                    // The later of two events ends the search: the completion or the last
                    // delivery. If the completion arrives with one file still queued, it sets
                    // completionWaiting, and that file's closure takes the count from 1 to 0 and
                    // finishes. If nothing is queued the completion finishes by itself and the
                    // flag stays false, so the search ends once.
                    if (job->completionWaiting && job->pendingDeliveries == 0)
                        controller->didCompleteSearch();
                });
            }
        };
        callbacks.deliver = [job](const QString& path, const QList<KVFileLocation>& hits) {
            QReadLocker lock(&job->mutex);
            if (KVFindViewController* controller = job->controller) {
                ++job->pendingDeliveries;
                // The hits and the path are captured by value, as the worker's own may be gone
                // when this runs.
                platform::runOnMainQueueAfter(0, controller, [controller, job, hits, path] {
                    --job->pendingDeliveries;
                    // A later search has started: this one's files are not its results.
                    if (controller->m_job != job)
                        return;
                    controller->incrementalSearchResults(hits, path);
                    if (job->completionWaiting && job->pendingDeliveries == 0)
                        controller->didCompleteSearch();
                });
            }
        };
        QStringList skipped;
        callbacks.skipped = [&skipped](const QString&, const QString& reason) { skipped.append(reason); };
        KVFindEngine::search(parameters, excludes ? *excludes : KVPatternList(), callbacks);
        // A folder removed under the project searches nothing, which "No Results" would not say.
        const QString missingRoot =
            parameters.rootPath().isEmpty() || QFileInfo::exists(parameters.rootPath())
                ? QString()
                : parameters.rootPath();
        // Held across both the test and the queuing, so the destructor cannot finish between the
        // two.
        QReadLocker lock(&job->mutex);
        if (KVFindViewController* controller = job->controller)
            platform::runOnMainQueueAfter(0.1, controller, [controller, job, skipped, missingRoot] {
                // Stored before the search is completed, since didCompleteSearch has
                // updateResultCountLabel read both from the job. Writing them on the main thread
                // lets it do so without the lock.
                job->skipped = skipped;
                job->missingRoot = missingRoot;
                if (controller->m_job != job)
                    return;
                // Files still on their way come first; the last of them completes the search.
                if (job->pendingDeliveries > 0)
                    job->completionWaiting = true;
                else
                    controller->didCompleteSearch();
            });
    });
}

// Keeps the tree's file rows in the same order as m_searchResultFilenames. With rows “a” and “c”,
// a new “b” sorts to index 1 and its row is inserted there. A path that comes a second time has
// its hits replaced, not added to, and the tree is rebuilt because its old rows would no longer
// match.
void KVFindViewController::incrementalSearchResults(const QList<KVFileLocation>& hits, const QString& path) {
    const bool known = m_searchResultFilenames.contains(path);
    if (!known) {
        m_searchResultFilenames.append(path);
        std::sort(m_searchResultFilenames.begin(), m_searchResultFilenames.end());
    }
    m_searchResults.insert(path, hits);
    if (known || !m_outlineView) {
        reloadOutline();
        return;
    }
    // Only the new file's rows are made: rebuilding every row for each file would grow with
    // the square of the results and hold up the window during a large search.
    m_reloading = true;
    QTreeWidgetItem* fileItem = newFileItem(path);
    m_outlineView->insertTopLevelItem(int(m_searchResultFilenames.indexOf(path)), fileItem);
    // Expanding works only once the item is in a tree, so it comes after the insertion.
    fileItem->setExpanded(true);
    m_reloading = false;
}

// The one place where a search ends and busy is cleared. The outcome of a replace is taken out of
// m_afterReplace as it is read, so the next search does not report it again. The count is put in
// the label first because the replace text is built around it: “3 Replaced, 2 Results, 1 File Left
// Unchanged”.
void KVFindViewController::didCompleteSearch() {
    m_emptyResultSet = m_searchResults.isEmpty();
    updateResultCountLabel();
    if (const std::optional<ReplaceOutcome> replaced = std::exchange(m_afterReplace, std::nullopt)) {
        // The results of a replace are what the files hold now; they are replaced again only
        // after a search of the user's.
        if (m_resultCountLabel) {
            QString text = tr("%1 Replaced").arg(replaced->replacedHits);
            if (!m_emptyResultSet)
                text += QStringLiteral(", ") + m_resultCountLabel->text();
            if (!replaced->skipped.isEmpty()) {
                text += replaced->skipped.size() == 1
                            ? tr(", 1 File Left Unchanged")
                            : tr(", %1 Files Left Unchanged").arg(replaced->skipped.size());
                // The tooltip already lists the files not searched; those left unchanged go below
                // them, one to a line.
                const QString notSearched = m_resultCountLabel->toolTip();
                m_resultCountLabel->setToolTip(
                    (notSearched.isEmpty() ? QString() : notSearched + QLatin1Char('\n')) +
                    replaced->skipped.join(QLatin1Char('\n')));
            }
            m_resultCountLabel->setText(text);
        }
        // The delegate is not told of this search's end, just as it was not told of its start:
        // search announces one, startSearch does not.
        setCanReplace(false);
        setBusy(false);
        return;
    }
    updateCanReplace();
    setBusy(false);
    if (m_delegate)
        m_delegate->findViewControllerDidSearch(*this);
}

void KVFindViewController::updateCanReplace() {
    // Ticks play no part: one hit is enough to turn the button on, even if it is unticked.
    setCanReplace(!m_searchResults.isEmpty());
}

// Takes the number from the lists, not from a running total. With 1000 hits kept and 250 past the
// limit the text is “1250 Results, 250 more not shown”. Before the first job there are no skipped
// files and no missing root to mention.
void KVFindViewController::updateResultCountLabel() {
    qsizetype total = 0;
    for (const QList<KVFileLocation>& hits : std::as_const(m_searchResults))
        total += hits.size();
    if (m_resultCountLabel) {
        QString text =
            total + m_hitsNotShown > 0
                ? tr("%d Results").replace(QStringLiteral("%d"), QString::number(total + m_hitsNotShown))
                : tr("No Results");
        if (m_hitsNotShown > 0)
            text += QStringLiteral(", ") + tr("%1 more not shown").arg(m_hitsNotShown);
        // Files that could not be searched are said, so that "No Results" is not taken for a
        // search of everything.
        const QStringList skipped = m_job ? m_job->skipped : QStringList();
        if (!skipped.isEmpty())
            text += skipped.size() == 1 ? tr(", 1 File Not Searched")
                                        : tr(", %1 Files Not Searched").arg(skipped.size());
        const QString missing = m_job ? m_job->missingRoot : QString();
        // Only with no hits at all: a root that vanished after files were found still leaves
        // results to count.
        if (total == 0 && !missing.isEmpty()) {
            // Cleaned first because the file name of a path that ends in a slash is empty:
            // “/p/src/” would give no name, “/p/src” gives “src”.
            const QString name = QFileInfo(QDir::cleanPath(missing)).fileName();
            m_resultCountLabel->setText(m_searchEntireProject
                                            ? tr("No Results: the folder “%1” is missing").arg(name)
                                            : tr("No Results: the file “%1” is missing").arg(name));
            m_resultCountLabel->setToolTip(tr("“%1” does not exist: it was deleted or moved outside Korvane.")
                                               .arg(KVTildeAbbreviatedPath(missing)));
            return;
        }
        m_resultCountLabel->setText(text);
        m_resultCountLabel->setToolTip(skipped.join(QLatin1Char('\n')));
    }
}

// Borrows the count label. The flag records that, so clearHitNote puts the count back only when a
// note is showing and leaves other texts alone. The number is filled in before the name, so a
// percent sign and digit in a file name are not taken for a placeholder.
void KVFindViewController::noteHitNoLongerInText(const KVFileLocation& hit) {
    if (!m_resultCountLabel)
        return;
    m_hitNoteShown = true;
    m_resultCountLabel->setText(
        tr("Line %1 of “%2” no longer holds this result: it was edited since the search. Search again.")
            .arg(hit.lineNumber())
            .arg(QFileInfo(hit.URLString()).fileName()));
}

void KVFindViewController::clearHitNote() {
    if (std::exchange(m_hitNoteShown, false))
        updateResultCountLabel();
}

// Works on the results of the last search, not on a new one. An empty replacement is refused like
// an empty search text. From here the pane stays busy through the replace and the search after it,
// until didCompleteSearch.
void KVFindViewController::replace() {
    if (m_searchText.isEmpty() || m_replaceText.isEmpty() || m_searchResults.isEmpty() ||
        m_searchResultFilenames.isEmpty() || m_busy || !m_canReplace) {
        platform::Presenter::instance().beep();
        return;
    }
    // Only the files the replace would change are the window's concern: one none of whose hits
    // is ticked is left as it is, unsaved changes and all.
    QStringList changing;
    for (const QString& path : std::as_const(m_searchResultFilenames)) {
        const QList<KVFileLocation> hits = m_searchResults.value(path);
        if (std::any_of(hits.begin(), hits.end(), [](const KVFileLocation& hit) { return hit.selected(); }))
            changing.append(path);
    }
    // Refused (the window said why): the hits may no longer be where the search found them.
    if (m_delegate && !m_delegate->findViewControllerWillStartReplacingInFiles(*this, changing)) {
        setCanReplace(false);
        return;
    }
    setBusy(true);
    setCanReplace(false);
    addToHistory(m_replaceTextHistory, m_replaceText);
    fillComboBox(m_replaceComboBox, m_replaceTextHistory, m_replaceText);
    const KVFindParameters parameters = currentFindParameters();
    // Kept for the search that follows, so that it looks for the same text under the same root
    // even if the fields are edited while the replace runs.
    m_replaceParameters = parameters;

    // The hits are copied with their check boxes as they are now.
    const QMap<QString, QList<KVFileLocation>> results = m_searchResults;
    const std::shared_ptr<JobState> job = newJob();
    platform::runOnGlobalQueue([parameters, results, job] {
        QStringList replaced;
        QStringList skipped;
        // With the root gone no file is touched and both lists stay empty, but the completion
        // below is still queued, so the pane does not stay busy.
        if (!parameters.rootPath().isEmpty() && QFileInfo::exists(parameters.rootPath())) {
            const QFileInfo root(parameters.rootPath());
            // For a single file the folder that holds it is the limit: “/p/a.txt” gives “/p”.
            // Links are resolved here and in each file's path, so the two can be compared.
            const QString rootFolder = root.isDir() ? root.canonicalFilePath() : root.canonicalPath();
            for (auto it = results.cbegin(); it != results.cend(); ++it) {
                // Looked at between files only, so a file already begun is finished first.
                if (job->cancelled)
                    break;
                // A link that leads out of the searched folder is not written through.
                if (!KVPathIsInsideFolder(QFileInfo(it.key()).canonicalFilePath(), rootFolder)) {
                    // Both places are filled by one call, so a “%2” that is part of the path stays
                    // as it is.
                    skipped.append(QStringLiteral("“%1” lies outside “%2”; it was left unchanged.")
                                       .arg(it.key(), rootFolder));
                    continue;
                }
                // There are three outcomes: an error is logged and listed as skipped, true counts
                // the file as replaced, and false puts it in neither list.
                const platform::Result<bool> done =
                    KVFindEngine::replaceInFile(parameters, it.key(), it.value());
                if (!done) {
                    qCWarning(korvaneFindLog, "%s", qPrintable(done.error().description()));
                    skipped.append(done.error().description());
                } else if (done.value()) {
                    replaced.append(it.key());
                }
            }
        }
        QReadLocker lock(&job->mutex);
        if (KVFindViewController* controller = job->controller)
            platform::runOnMainQueueAfter(0.1, controller, [controller, replaced, skipped] {
                controller->didCompleteReplace(replaced, skipped);
            });
    });
}

// The order matters. The delegate hears of the changed files before the new search asks it for
// unsaved texts, and the ticked hits are counted before startSearch empties m_searchResults. Files
// with 3 and 2 ticked hits give 5; those of a skipped file are left out.
void KVFindViewController::didCompleteReplace(const QStringList& replacedPaths, const QStringList& skipped) {
    if (m_delegate) {
        m_delegate->findViewControllerDidFinishReplacingInFiles(*this, replacedPaths);
        if (!skipped.isEmpty())
            m_delegate->findViewControllerDidSkipFiles(*this, skipped);
    }
    setCanReplace(false);
    // A replace that left files as they were is not reported as done.
    if (!skipped.isEmpty())
        platform::Presenter::instance().beep();
    // The checked hits of the files that were written.
    ReplaceOutcome outcome;
    outcome.skipped = skipped;
    for (const QString& path : replacedPaths) {
        for (const KVFileLocation& hit : m_searchResults.value(path)) {
            if (hit.selected())
                ++outcome.replacedHits;
        }
    }
    // Set before the search starts, as this is how didCompleteSearch knows that a replace came
    // before it.
    m_afterReplace = outcome;
    startSearch(m_replaceParameters);
}

// Steps through rows and passes over file rows. With rows file, hit, hit, file, hit numbered from
// 0, going forward from 2 meets the file at 3 and stops at 4; from there it wraps to 1, or stays
// at 4 and activates it again when wrapping is off. Row 0 is a file, so 1 is the lowest target.
void KVFindViewController::performNextPrev(bool forward) {
    if (m_searchResults.isEmpty() || !m_outlineView)
        return;
    const int rows = m_outlineView->numberOfRows();
    if (rows == 0)
        return;
    // No selection, given as a negative row, counts as row 0, so the first step forward lands on
    // row 1.
    int n = std::max(m_outlineView->selectedRow(), 0);
    const int last = rows - 1;
    const bool wrap = KVUserDefaults::instance().findInProjectWrapAround();
    auto step = [&] {
        if (!forward && n <= 1)
            n = wrap ? last : 1;
        else if (forward && n >= last)
            n = wrap ? 1 : last;
        else
            n += forward ? 1 : -1;
    };
    auto isHitRow = [&](int row) {
        QTreeWidgetItem* item = m_outlineView->itemAtRow(row);
        return item && item->parent();
    };
    int steps = 0;
    do {
        step();
        // Ends the loop when no row is a hit; without it the steps would go round forever.
        if (++steps > rows && !isHitRow(n))
            return;
    } while (!isHitRow(n));

    QTreeWidgetItem* item = m_outlineView->itemAtRow(n);
    // The flag stops currentItemChanged from queuing a delayed activation, as the hit is activated
    // directly below.
    m_reloading = true;
    m_outlineView->clearSelection();
    m_outlineView->setCurrentItem(item);
    item->setSelected(true);
    m_reloading = false;
    m_outlineView->scrollToItem(item);
    if (const KVFileLocation* hit = hitForItem(item))
        activateFileLocation(*hit);
}

void KVFindViewController::selectResultFileLocation(const KVFileLocation& location) {
    if (!m_outlineView)
        return;
    const QList<KVFileLocation> hits = m_searchResults.value(location.URLString());
    const qsizetype index = hits.indexOf(location);
    if (index < 0)
        return;
    QTreeWidgetItem* item = m_outlineView->itemAtRow(int(index) + 1);
    if (!item)
        return;
    // With the flag set the row is selected without activating its hit.
    m_reloading = true;
    m_outlineView->clearSelection();
    m_outlineView->setCurrentItem(item);
    item->setSelected(true);
    m_reloading = false;
    m_outlineView->scrollToItem(item);
}

void KVFindViewController::findOutlineViewDidReceiveClickOnRow(KVFindOutlineView& outlineView, qint64 row) {
    // A click on a file row, or on no row, gives no hit and does nothing.
    if (const KVFileLocation* hit = hitForItem(outlineView.itemAtRow(int(row))))
        activateFileLocationLater(*hit);
}

void KVFindViewController::findOutlineViewDidDidEscape(KVFindOutlineView& outlineView) {
    Q_UNUSED(outlineView);
    escape();
}

// Each call drops the one still waiting and starts the delay anew, so running through rows with
// the arrow keys activates the last one only. A click that also changes the current row reports
// twice and opens once. The location is captured by value because the results may be replaced
// before the delay is over.
void KVFindViewController::activateFileLocationLater(const KVFileLocation& location) {
    platform::cancelMainQueueJobs(this);
    platform::runOnMainQueueAfterCancellable(0.1, this, [this, location] { activateFileLocation(location); });
}

void KVFindViewController::activateFileLocation(const KVFileLocation& location) {
    if (m_delegate)
        m_delegate->findViewControllerDidActivateFileLocation(*this, location);
}

// Without a delegate the root is empty, which startSearch does not report as missing and replace
// takes as nothing to do.
KVFindParameters KVFindViewController::currentFindParameters() {
    QString root;
    if (m_delegate)
        root = m_searchEntireProject ? m_delegate->searchDirPathForFindViewController(*this)
                                     : m_delegate->searchFilePathForFindViewController(*this);
    const KVUserDefaults& defaults = KVUserDefaults::instance();
    return KVFindParameters::findParametersWithRootPathSearchTextReplaceTextMatchCaseUseRegex(
        root, m_searchText, m_replaceText, defaults.findInProjectMatchCase(),
        defaults.findInProjectUseRegex());
}

KVFindViewControllerDelegate* KVFindViewController::delegate() const {
    return m_delegate;
}

// A job under way gets the new pointer as well. The write lock waits until no worker holds the
// read lock.
void KVFindViewController::setDelegate(KVFindViewControllerDelegate* delegate) {
    m_delegate = delegate;
    if (m_job) {
        QWriteLocker lock(&m_job->mutex);
        m_job->delegate = delegate;
    }
}

// Called with what a row says about itself, so an unknown path or an index out of range is
// ignored. A running replace has its own copy of the lists and does not see a change made here.
void KVFindViewController::setHitSelected(const QString& path, qsizetype index, bool selected) {
    auto it = m_searchResults.find(path);
    if (it == m_searchResults.end() || index < 0 || index >= it->size())
        return;
    (*it)[index].setSelected(selected);
}

void KVFindViewController::setSearchText(const QString& text) {
    m_searchText = text;
    // The comparison leaves the field alone when the text is already there, so its cursor and
    // selection stay. When it does change, the field reports the same text back, which is
    // harmless.
    if (m_searchComboBox && m_searchComboBox->currentText() != text)
        m_searchComboBox->setEditText(text);
}

void KVFindViewController::setReplaceText(const QString& text) {
    m_replaceText = text;
    if (m_replaceComboBox && m_replaceComboBox->currentText() != text)
        m_replaceComboBox->setEditText(text);
}

void KVFindViewController::setSearchEntireProject(bool entireProject) {
    m_searchEntireProject = entireProject;
    if (m_scopePopUpButton)
        m_scopePopUpButton->setCurrentIndex(entireProject ? 0 : 1);
}

void KVFindViewController::setCanReplace(bool canReplace) {
    // Listeners hear of real changes only, here and in setBusy, so callers can set a value again
    // without a check of their own.
    if (m_canReplace == canReplace)
        return;
    m_canReplace = canReplace;
    Q_EMIT canReplaceChanged();
}

void KVFindViewController::setBusy(bool busy) {
    if (m_busy == busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged();
}

// Rebuilds all rows from the two result members. The flag keeps the rebuild from being taken for
// the user's ticks and moves. The rows go in as one batch and are expanded afterwards, once they
// belong to the tree.
void KVFindViewController::reloadOutline() {
    if (!m_outlineView)
        return;
    m_reloading = true;
    m_outlineView->clear();
    QList<QTreeWidgetItem*> fileItems;
    for (const QString& path : std::as_const(m_searchResultFilenames))
        fileItems.append(newFileItem(path));
    m_outlineView->addTopLevelItems(fileItems);
    m_outlineView->expandAll();
    m_reloading = false;
}

QString KVFindViewController::shownFilePath(const QString& path) {
    // A row shows one line: a line break in a name shows as the symbol for it, so the whole
    // name shows.
    QString shown = KVTildeAbbreviatedPath(path);
    shown.replace(QLatin1Char('\n'), QChar(0x2424)).replace(QLatin1Char('\r'), QChar(0x240D));
    return shown;
}

// The item belongs to the caller until it is put in the tree; its hit rows belong to it. Nothing
// is signalled while it is filled, as it has no tree yet. Each hit row stores its place in the
// list, so hitForItem finds the same hit again.
QTreeWidgetItem* KVFindViewController::newFileItem(const QString& path) const {
    auto* fileItem = new QTreeWidgetItem;
    const QString shown = shownFilePath(path);
    fileItem->setData(TitleColumn, Qt::DisplayRole, shown);
    fileItem->setData(TitleColumn, PathRole, path);
    fileItem->setData(TitleColumn, KVFindResultsCell::FormatRole,
                      QVariant::fromValue(KVFindFormattedFileTitle(shown)));
    // Without the selectable and checkable flags, a file row can be neither selected by the user
    // nor ticked.
    fileItem->setFlags(Qt::ItemIsEnabled);
    const QList<KVFileLocation> hits = m_searchResults.value(path);
    for (qsizetype i = 0; i < hits.size(); ++i) {
        auto* hitItem = new QTreeWidgetItem(fileItem);
        hitItem->setData(TitleColumn, Qt::DisplayRole, hits[i].preview().text.trimmed());
        hitItem->setData(TitleColumn, KVFindResultsCell::FormatRole,
                         QVariant::fromValue(KVFindFormattedPreview(hits[i].preview())));
        hitItem->setData(TitleColumn, PathRole, path);
        hitItem->setData(TitleColumn, HitIndexRole, qlonglong(i));
        hitItem->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        hitItem->setCheckState(SelectedColumn, hits[i].selected() ? Qt::Checked : Qt::Unchecked);
    }
    return fileItem;
}

void KVFindViewController::fillComboBox(QComboBox* box, const QStringList& history, const QString& text) {
    if (!box)
        return;
    // Clearing and filling the box would report an empty text and then other entries, and the
    // connected handler would write those to m_searchText or m_replaceText. The text passed in is
    // a reference to that very member, so it would be lost before the last line puts it back.
    const QSignalBlocker blocker(box);
    box->clear();
    box->addItems(history);
    box->setEditText(text);
}

// Newest first, and compared with the newest entry only: searching “a”, “b”, “a” leaves three
// entries, while “a” twice in a row leaves one.
void KVFindViewController::addToHistory(QStringList& history, const QString& text) {
    if (history.isEmpty() || history.first() != text)
        history.prepend(text);
}

// The pointer leads into m_searchResults and holds only until that changes, so copy the hit to
// keep it longer. File rows have no parent and give null, as does a row whose path or index no
// longer matches the results.
const KVFileLocation* KVFindViewController::hitForItem(const QTreeWidgetItem* item) const {
    if (!item || !item->parent())
        return nullptr;
    const auto it = m_searchResults.constFind(item->data(TitleColumn, PathRole).toString());
    const qsizetype index = item->data(TitleColumn, HitIndexRole).toLongLong();
    if (it == m_searchResults.cend() || index < 0 || index >= it->size())
        return nullptr;
    return &it->at(index);
}
