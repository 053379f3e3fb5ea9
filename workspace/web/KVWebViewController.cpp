// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "workspace/web/KVWebViewController.h"

#include "platform/MainQueue.h"
#include "platform/NotFound.h"
#include "platform/Presenter.h"
#include "toolkit/combo/ZRComboField.h"
#include "toolkit/combo/ZRComboFieldTextView.h"
#include "toolkit/utils/KVUtilities.h"
#include "toolkit/views/ZRBar.h"
#include "workspace/web/KVBackForwardButtons.h"
#include "workspace/web/KVFaviconController.h"
#include "workspace/web/KVFindPanel.h"
#include "workspace/web/KVRecentURLController.h"
#include "workspace/web/KVURLStrings.h"
#include "workspace/web/KVWebContainerView.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPalette>
#include <QStyle>
#include <QToolButton>
#include <QWebEngineFindTextResult>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

namespace {

// Runs a web tab: it builds the location row, page, find bar and status bar and keeps them in step
// with a QWebEnginePage. An address from Return in the location field is completed by goToLocation
// and handed to loadURLString. The page's signals then drive the state: a start marks the tab
// busy, a commit resets the icon and records the address, and a finish settles the title and runs
// any initial search. Searches pass through issueFind one at a time. Script and search answers
// arrive later, so their callbacks first check that the controller still stands.
constexpr int kMaxMatchingRecentURLs = 22;

// Hands the location field's editing notices to the controller.
class LocationFieldDelegate : public ZRComboFieldDelegate {
public:
    explicit LocationFieldDelegate(KVWebViewController& controller) : m_controller(controller) {}
    // One flag stands for each override below; keep the two lists in step.
    Operations answeredOperations() const override {
        return WriteDataToPasteboard | WillDismissPopUp | DidEscape | ControlTextDidBeginEditing |
               ControlTextDidChange | ControlTextDidEndEditing;
    }
    bool comboFieldWriteDataToPasteboard(ZRComboField& field, QMimeData& data) override {
        return m_controller.comboFieldWriteDataToPasteboard(field, data);
    }
    void comboFieldWillDismissPopUp(ZRComboField& field) override {
        m_controller.comboFieldWillDismissPopUp(field);
    }
    void comboFieldDidEscape(ZRComboField& field) override { m_controller.comboFieldDidEscape(field); }
    void controlTextDidBeginEditing(ZRComboField& field) override {
        m_controller.controlTextDidBeginEditing(field);
    }
    void controlTextDidChange(ZRComboField& field) override { m_controller.controlTextDidChange(field); }
    void controlTextDidEndEditing(ZRComboField& field) override {
        m_controller.controlTextDidEndEditing(field);
    }

private:
    // Not owned. The controller owns this object and takes it off the field in its destructor.
    KVWebViewController& m_controller;
};

} // namespace

KVWebViewController::KVWebViewController(QObject* parent)
    : KVWebTab(QStringLiteral("KVWebView"), parent),
      m_locationDelegate(std::make_unique<LocationFieldDelegate>(*this)) {
    // Set before there is a view; startObservingWebView puts it into the location field later.
    m_favicon = defaultFavicon();
}

KVWebViewController::~KVWebViewController() {
    // Set first, because deleting the page can run the pending script and search callbacks, which
    // return early on this flag.
    m_tearingDown = true;
    stopObservingWebView();
    // The page answers its outstanding questions as it goes; it must go while this object is
    // still whole, not later from the base class's destructor.
    delete m_webView.data();
    // Tearing the view down moves the focus and ends editing in its fields; this controller
    // is no longer there to hear it.
    if (isViewLoaded()) {
        QWidget* container = view();
        // The search covers nested children too, so the connections of the buttons and of the find
        // field inside their bars are also cut.
        for (QObject* child : container->findChildren<QObject*>())
            QObject::disconnect(child, nullptr, this, nullptr);
    }
    // The field can outlive this destructor body, while its data source is this object and its
    // delegate is a member about to be destroyed.
    if (m_locationTextField) {
        m_locationTextField->setDataSource(nullptr);
        m_locationTextField->setDelegate(nullptr);
    }
}

QWebEngineProfile* KVWebViewController::sharedProfile() {
    // Kept for the life of the process: pages of closed tabs may still be going.
    static QWebEngineProfile* profile = [] {
        // A profile with a storage name keeps its data on disk. It has no parent, so no tab's end
        // can delete it while another tab's pages use it.
        auto* made = new QWebEngineProfile(QStringLiteral("korvane-docs"));
        QWebEngineSettings* settings = made->settings();
        settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
        settings->setAttribute(QWebEngineSettings::LinksIncludedInFocusChain, true);
        return made;
    }();
    return profile;
}

std::unique_ptr<QWidget> KVWebViewController::newView() {
    auto container = std::make_unique<KVWebContainerView>();
    m_containerView = container.get();

    auto* row = new QWidget(container.get());
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(4);
    m_backButton = new KVBackForwardPopUpButton(row);
    m_forwardButton = new KVBackForwardPopUpButton(row);
    m_forwardButton->setGoesBack(false);
    for (KVBackForwardPopUpButton* button : {m_backButton.data(), m_forwardButton.data()}) {
        // The button asks for the web view at each use instead of keeping a pointer, so it gets
        // null once the view is deleted.
        button->setWebViewProvider([this]() -> QWebEngineView* { return m_webView; });
        button->setEnabled(false);
        rowLayout->addWidget(button);
    }
    m_backButton->setIcon(QApplication::style()->standardIcon(QStyle::SP_ArrowBack));
    m_backButton->setToolTip(tr("Back"));
    m_forwardButton->setIcon(QApplication::style()->standardIcon(QStyle::SP_ArrowForward));
    m_forwardButton->setToolTip(tr("Forward"));
    m_reloadStopButton = new QToolButton(row);
    m_reloadStopButton->setAutoRaise(true);
    m_locationTextField = new ZRComboField(row);
    m_locationTextField->awakeFromNib();
    rowLayout->addWidget(m_reloadStopButton);
    rowLayout->addWidget(m_locationTextField, 1);
    // The container's layout keeps this x, y and height and replaces the width: 400 becomes 780 in
    // a container 800 wide.
    row->setGeometry(8, 4, 400, 24);
    container->setComboField(row);

    m_webView = new KVWebView(container.get());
    container->setBrowserView(m_webView);

    m_findPanel = new KVFindPanel(container.get());
    m_findPanel->awakeFromNib();
    m_findPanel->hide();
    container->setFindPanel(m_findPanel);

    auto* statusBar = new ZRBar(container.get());
    statusBar->awakeFromNib();
    m_statusLabel = new QLabel(statusBar);
    // The label is made far wider than the bar, which clips it, so it needs no resizing with the
    // window.
    m_statusLabel->setGeometry(6, 1, 2000, KVWebContainerView::statusBarClassHeight() - 2);
    container->setStatusBar(statusBar);
    container->awakeFromNib();

    connect(m_backButton, &KVPressAndHoldButton::performAction, this, [this] {
        if (m_webView)
            m_webView->back();
    });
    connect(m_forwardButton, &KVPressAndHoldButton::performAction, this, [this] {
        if (m_webView)
            m_webView->forward();
    });
    connect(m_reloadStopButton, &QToolButton::clicked, this, [this] {
        if (!m_webView)
            return;
        // One button serves both purposes; updateReloadStopButton changes its icon and tooltip by
        // the same flag.
        if (m_busy)
            m_webView->stop();
        else
            m_webView->reload();
    });
    connect(m_locationTextField->fieldEditor(), &QLineEdit::returnPressed, this, [this] {
        // Set before the load, so that the end of editing which follows keeps the sent address;
        // see controlTextDidEndEditing.
        m_locationJustSent = true;
        setURLString(m_locationTextField->stringValue());
        goToLocation();
    });
    KVFindPanelSearchField* field = m_findPanel->searchField();
    // textEdited reports only the user's typing. The setText calls elsewhere in this class
    // therefore start no search by themselves and are followed by an explicit find.
    connect(field, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_typingInFindPanel = true;
        m_findPanelTerm = text;
        findTextDidChange();
    });
    connect(field, &QLineEdit::editingFinished, this, [this] { m_typingInFindPanel = false; });
    connect(field, &KVFindPanelSearchField::insertNewline, this, [this] { find(); });
    // Hiding waits for the next main-queue turn, so the field finishes handling its Escape key
    // before it is hidden and loses the focus.
    connect(field, &KVFindPanelSearchField::cancelOperation, this,
            [this] { platform::runOnMainQueueAfter(0, this, [this] { hideFindPanel(); }); });
    return container;
}

void KVWebViewController::viewDidLoad() {
    QWidget* v = view();
    v->setAutoFillBackground(true);
    v->setBackgroundRole(QPalette::Window);
    m_locationTextField->setDataSource(this);
    m_locationTextField->setDelegate(m_locationDelegate.get());
    setUpWebView();
    updateReloadStopButton();
    if (!m_initialURLString.isEmpty()) {
        // Copied before the member is cleared: loadURLString takes a reference and would otherwise
        // receive an emptied string.
        const QString initial = m_initialURLString;
        m_initialURLString.clear();
        loadURLString(initial);
    }
}

void KVWebViewController::registerForNotifications() {
    ZRViewController::registerForNotifications();
}

void KVWebViewController::setUpWebView() {
    // The page is a child of the web view and goes with it, while the profile is shared by the
    // tabs.
    auto* page = new QWebEnginePage(sharedProfile(), m_webView);
    m_webView->setPage(page);
    startObservingWebView();
}

void KVWebViewController::startObservingWebView() {
    QWebEnginePage* page = m_webView->page();
    // The connections are kept so that stopObservingWebView can cut exactly these. A changed
    // address is taken as the commit of a load, and progress is passed on as a fraction, 45
    // percent as 0.45.
    m_webViewConnections = {
        connect(page, &QWebEnginePage::loadStarted, this, &KVWebViewController::didStartLoad),
        connect(page, &QWebEnginePage::urlChanged, this, &KVWebViewController::didCommitLoad),
        connect(page, &QWebEnginePage::titleChanged, this, &KVWebViewController::pageDidReceiveTitle),
        connect(page, &QWebEnginePage::loadFinished, this, &KVWebViewController::didFinishLoad),
        connect(page, &QWebEnginePage::iconChanged, this, &KVWebViewController::didReceiveIcon),
        connect(page, &QWebEnginePage::loadProgress, this,
                [this](int percent) { displayEstimatedProgress(percent / 100.0); }),
        connect(page, &QWebEnginePage::linkHovered, this,
                [this](const QString& url) { mouseDidMoveOverLink(url); }),
    };
    m_locationTextField->setImage(m_favicon);
}

void KVWebViewController::stopObservingWebView() {
    for (const QMetaObject::Connection& connection : m_webViewConnections)
        disconnect(connection);
    m_webViewConnections.clear();
}

void KVWebViewController::loadURLString(const QString& string) {
    setTitle(tr("Loading…"));
    // Called for its effect: it builds the view if there is none yet, and m_webView with it.
    view();
    m_webView->load(QUrl(string));
}

void KVWebViewController::openLocation() {
    view();
    m_locationTextField->fieldEditor()->setFocus(Qt::OtherFocusReason);
}

void KVWebViewController::goToLocation() {
    if (m_URLString.isEmpty()) {
        platform::Presenter::instance().beep();
        return;
    }
    setURLString(
        KVURLStrings::stringByEnsuringTLDSuffix(KVURLStrings::stringByEnsuringURLSchemePrefix(m_URLString)));
    loadURLString(m_URLString);
}

void KVWebViewController::performFindPanelAction(int tag) {
    // The bar opens before the tag is looked at, so even a tag without a case below leaves it
    // showing.
    if (!m_findPanelVisible)
        showFindPanel();
    switch (tag) {
    case FindNext:
    case FindPrevious:
        find(tag);
        break;
    case SetFindString:
        useSelectionForFind(tag);
        break;
    case ShowFindPanel:
        findPanelSearchField()->setFocus(Qt::OtherFocusReason);
        break;
    default:
        break;
    }
}

// Opening starts with an empty field; a bar that is already open keeps its text and just gets the
// focus.
void KVWebViewController::showFindPanel() {
    view();
    if (!m_findPanelVisible) {
        m_findPanel->searchField()->clear();
        toggleFindPanel();
    }
    m_findPanel->searchField()->setFocus(Qt::OtherFocusReason);
}

void KVWebViewController::hideFindPanel() {
    if (m_findPanelVisible)
        toggleFindPanel();
    // Cleared here as well as on editingFinished, so the flag cannot stay set for a hidden bar.
    // The focus goes to the page even if the bar was already closed.
    m_typingInFindPanel = false;
    m_webView->setFocus(Qt::OtherFocusReason);
}

void KVWebViewController::find(std::optional<int> senderTag) {
    // No tag, as from Return in the find field, and FindNext search forward; any other tag
    // searches backward.
    const bool backward = senderTag.has_value() && *senderTag != FindNext;
    issueFind(m_findPanelTerm, backward);
}

// If "a" is being searched while "ab" and then "abc" are typed, the pending slot ends up holding
// "abc". The answer for "a" then starts "abc" at once, and "ab" is never searched.
void KVWebViewController::issueFind(const QString& term, bool backward) {
    // The page runs one search at a time: a second one would cancel the first, so a new
    // request waits for the answer to the one out and replaces any waiting before it.
    if (m_findInFlight) {
        m_pendingFind = std::make_pair(term, backward);
        return;
    }
    m_findInFlight = true;
    // An empty term ends the page's search, so only a non-empty one leaves something for
    // didStartLoad to stop.
    m_findSessionActive = !term.isEmpty();
    QPointer<KVWebViewController> self(this);
    const QWebEnginePage::FindFlags flags =
        backward ? QWebEnginePage::FindBackward : QWebEnginePage::FindFlags();
    // The number of the page being searched is kept by value, to be compared when the answer
    // comes.
    const int page = m_findPage;
    m_webView->page()->findText(term, flags, [self, term, page](const QWebEngineFindTextResult& result) {
        // An answer from a page that has gone since is no answer to anything asked now.
        if (!self || self->m_tearingDown || page != self->m_findPage)
            return;
        self->m_findInFlight = false;
        // A result that has already been replaced is neither beeped at nor reported; findFinished
        // is emitted for the last request only. The pair is copied out before the reset destroys
        // it.
        if (self->m_pendingFind) {
            auto [nextTerm, nextBackward] = *self->m_pendingFind;
            self->m_pendingFind.reset();
            self->issueFind(nextTerm, nextBackward);
            return;
        }
        // An empty term has no matches by nature, being a request to clear the marks, so it does
        // not beep.
        if (result.numberOfMatches() == 0 && !term.isEmpty())
            platform::Presenter::instance().beep();
        Q_EMIT self->findFinished(term, result.numberOfMatches(), result.activeMatch());
    });
}

void KVWebViewController::useSelectionForFind(std::optional<int> senderTag) {
    m_findPanelTerm = m_webView->page()->selectedText();
    m_findPanel->searchField()->setText(m_findPanelTerm);
    find(senderTag);
}

// Scrolls to the element around the whole selection. A text node is swapped for its parent, since
// only elements can scroll into view, and nothing happens without a selection.
void KVWebViewController::jumpToSelection() {
    m_webView->page()->runJavaScript(
        QStringLiteral("(function(){var s=window.getSelection();if(!s||!s.rangeCount)return;"
                       "var n=s.getRangeAt(0).commonAncestorContainer;if(n.nodeType!==1)n=n.parentElement;"
                       "if(n)n.scrollIntoView(true);})()"));
}

void KVWebViewController::toggleFindPanel() {
    view();
    m_findPanelVisible = !m_findPanelVisible;
    // Done on opening as well as on closing. It occupies the search slot, so a find issued right
    // after waits in m_pendingFind.
    issueFind(QString(), false); // removes the match marks
    // The container must know the new state before it is laid out, as the page's height depends on
    // it. The layout runs at once, not on a later turn.
    m_containerView->setFindPanelVisible(m_findPanelVisible);
    m_containerView->layoutSubviews();
}

void KVWebViewController::findTextDidChange() {
    // A new term starts from where the page's search left off.
    find(FindNext);
}

// Rebuilds the matching list from nothing at each change. With "example.org/docs" and
// "example.org" stored, typing "ex" matches both, and sorting puts "example.org" first, which
// makes it the completion. An empty field matches every entry.
void KVWebViewController::locationTextDidChange() {
    KVRecentURLController& recent = KVRecentURLController::instance();
    recent.resetMatchingRecentURLs();
    const QString typed = m_locationTextField ? m_locationTextField->stringValue() : QString();
    int matches = 0;
    for (const QString& url : recent.recentURLs()) {
        if (KVURLStrings::stringByTrimmingURLSchemePrefix(url).startsWith(typed)) {
            recent.addMatchingRecentURL(KVURLStrings::stringByTrimmingURLSchemePrefix(url));
            // The scan runs from the oldest entry, so when more than 22 match, the newer ones are
            // left out.
            if (++matches >= kMaxMatchingRecentURLs)
                break;
        }
    }
}

void KVWebViewController::mouseDidMoveOverLink(const QString& urlString, bool opensNewWindow) {
    // An empty address means the pointer has left the link.
    if (urlString.isEmpty()) {
        setStatusText(QString());
        return;
    }
    const QUrl url(urlString);
    QString format;
    // Tested first, so a script link that opens a new window is still described as a new tab.
    if (opensNewWindow)
        format = tr("Open “%1” in a new tab");
    else if (url.scheme().startsWith(QLatin1String("javascript")))
        format = tr("Run script “%1”");
    else
        format = tr("Go to “%1”");
    setStatusText(format.arg(url.toString()));
}

ZRComboFieldDataSource::Operations KVWebViewController::answeredOperations() const {
    return ZRComboFieldDataSource::CompletedString;
}

// Must choose the list by the same flag as comboFieldObjectAtIndex, or the count would not fit the
// entries.
std::uint64_t KVWebViewController::numberOfItemsInComboField(ZRComboField&) {
    return static_cast<std::uint64_t>(m_displayingMatchingRecentURLs ? matchingRecentURLs().size()
                                                                     : recentURLs().size());
}

QString KVWebViewController::comboFieldObjectAtIndex(ZRComboField&, std::uint64_t index) {
    const QStringList& list = m_displayingMatchingRecentURLs ? matchingRecentURLs() : recentURLs();
    // An index past the end gives an empty string, for instance when the list has shrunk since it
    // was counted.
    return index < static_cast<std::uint64_t>(list.size()) ? list.at(static_cast<qsizetype>(index))
                                                           : QString();
}

// The typed string is not needed here because locationTextDidChange has already filtered the list
// by it. There is no completion in an inactive window or without a match.
std::optional<QString> KVWebViewController::comboFieldCompletedString(ZRComboField&, const QString&) {
    if (!view()->isActiveWindow() || matchingRecentURLs().isEmpty())
        return std::nullopt;
    return matchingRecentURLs().first();
}

bool KVWebViewController::comboFieldWriteDataToPasteboard(ZRComboField&, QMimeData& data) {
    QString title = m_webView ? m_webView->page()->title() : QString();
    // A page without its own title can report its address as one; the address without its scheme
    // is used then.
    if (title.isEmpty() || title == m_URLString)
        title = KVURLStrings::stringByTrimmingURLSchemePrefix(m_URLString);
    // The data object belongs to the caller, so each format is copied over and the temporary
    // object is freed here.
    const std::unique_ptr<QMimeData> written(KVNewURLWithTitleMimeData(m_URLString, title, false));
    for (const QString& format : written->formats())
        data.setData(format, written->data(format));
    return true;
}

// Drops what was typed and shows the address the page is really at. While the page has none, the
// text is left alone, but the focus still moves to the page.
void KVWebViewController::comboFieldDidEscape(ZRComboField&) {
    const QString current = m_webView ? m_webView->url().toString() : QString();
    if (!current.isEmpty())
        setURLString(current);
    if (m_webView)
        m_webView->setFocus(Qt::OtherFocusReason);
}

void KVWebViewController::controlTextDidBeginEditing(ZRComboField&) {
    // Clears the matches of the previous edit, so the list is empty until the first change of
    // text.
    KVRecentURLController::instance().resetMatchingRecentURLs();
    m_displayingMatchingRecentURLs = true;
}

void KVWebViewController::controlTextDidChange(ZRComboField&) {
    locationTextDidChange();
}

// Leaving the field without Return puts the current address back over the typed text. After Return
// the text is kept, and the flag is used up so that the next edit is treated normally.
void KVWebViewController::controlTextDidEndEditing(ZRComboField&) {
    m_displayingMatchingRecentURLs = false;
    if (!m_locationJustSent)
        m_locationTextField->setStringValue(m_URLString);
    else
        m_locationJustSent = false;
}

void KVWebViewController::setTitle(const QString& title) {
    ZRViewController::setTitle(title);
    // Posted on the next turn, so observers run outside the caller, and two titles set in one turn
    // are both announced after the second is in place.
    platform::runOnMainQueueAfter(0, this, [this] {
        platform::NotificationCenter::instance().post(KVWebViewControllerTitleDidChangeNotification, this);
    });
}

void KVWebViewController::displayEstimatedProgress(double progress) {
    if (m_locationTextField)
        m_locationTextField->setProgress(progress);
}

// Leaves the finished progress visible for a moment before it is reset to 0.
void KVWebViewController::clearProgressInFuture() {
    platform::runOnMainQueueAfter(0.2, this, [this] { clearProgress(); });
}

void KVWebViewController::clearProgress() {
    displayEstimatedProgress(0);
}

QPixmap KVWebViewController::defaultFavicon() const {
    return KVFaviconController::instance().defaultFavicon();
}

const QStringList& KVWebViewController::recentURLs() const {
    return KVRecentURLController::instance().recentURLs();
}

const QStringList& KVWebViewController::matchingRecentURLs() const {
    return KVRecentURLController::instance().matchingRecentURLs();
}

void KVWebViewController::addRecentURL(const QString& string) {
    KVRecentURLController::instance().addRecentURL(string);
}

void KVWebViewController::addMatchingRecentURL(const QString& string) {
    KVRecentURLController::instance().addMatchingRecentURL(string);
}

// This getter and those that follow, down to containerView, call view() first, because the members
// they return are filled only when the view is built.
KVWebView* KVWebViewController::webView() {
    view();
    return m_webView;
}

ZRComboField* KVWebViewController::locationTextField() {
    view();
    return m_locationTextField;
}

QToolButton* KVWebViewController::reloadStopButton() {
    view();
    return m_reloadStopButton;
}

KVBackForwardPopUpButton* KVWebViewController::backButton() {
    view();
    return m_backButton;
}

KVBackForwardPopUpButton* KVWebViewController::forwardButton() {
    view();
    return m_forwardButton;
}

QLineEdit* KVWebViewController::findPanelSearchField() {
    view();
    return m_findPanel->searchField();
}

KVFindPanel* KVWebViewController::findPanel() {
    view();
    return m_findPanel;
}

KVWebContainerView* KVWebViewController::containerView() {
    view();
    return m_containerView;
}

void KVWebViewController::setURLString(const QString& string) {
    m_URLString = string;
    // Written only when the text differs, so unchanged text in the field is not replaced. Before
    // the view exists only the member changes.
    if (m_locationTextField && m_locationTextField->stringValue() != string)
        m_locationTextField->setStringValue(string);
    updateReloadStopButton();
}

void KVWebViewController::setFavicon(const QPixmap& favicon) {
    m_favicon = favicon;
    if (m_locationTextField)
        m_locationTextField->setImage(favicon);
}

void KVWebViewController::setStatusText(const QString& text) {
    m_statusText = text;
    if (m_statusLabel)
        m_statusLabel->setText(text);
}

void KVWebViewController::setBusy(bool busy) {
    // Repeated calls with the same value emit no busyChanged.
    if (busy == m_busy)
        return;
    m_busy = busy;
    updateReloadStopButton();
    Q_EMIT busyChanged();
}

void KVWebViewController::updateBackForwardButtons() {
    // Without a web view or page there is no history, and both buttons are disabled.
    QWebEngineHistory* history = m_webView && m_webView->page() ? m_webView->history() : nullptr;
    if (m_backButton)
        m_backButton->setEnabled(history && history->canGoBack());
    if (m_forwardButton)
        m_forwardButton->setEnabled(history && history->canGoForward());
}

void KVWebViewController::updateReloadStopButton() {
    updateBackForwardButtons();
    if (!m_reloadStopButton)
        return;
    QStyle* style = m_reloadStopButton->style();
    if (m_busy) {
        m_reloadStopButton->setIcon(style->standardIcon(QStyle::SP_BrowserStop));
        m_reloadStopButton->setToolTip(tr("Stop"));
        // Stopping is possible throughout a load, whereas reloading below needs an address or an
        // earlier page to go back to.
        m_reloadStopButton->setEnabled(true);
    } else {
        m_reloadStopButton->setIcon(style->standardIcon(QStyle::SP_BrowserReload));
        m_reloadStopButton->setToolTip(tr("Reload"));
        const bool canGoBack = m_webView && m_webView->page() && m_webView->history()->canGoBack();
        m_reloadStopButton->setEnabled(canGoBack || !m_URLString.isEmpty());
    }
}

void KVWebViewController::didStartLoad() {
    // Lets titles through again after a failed load; while the flag is set, the title callbacks
    // leave "Load Failed" in place.
    m_loadFailed = false;
    clearProgress();
    // The page's search ends with the page: left going, the engine runs it again on the next
    // page, selecting its first match and scrolling there instead of to the entry the address
    // names. A search still out is never answered once the page goes, so it is given up. The
    // find bar keeps its term for a search of the new page.
    if (m_findInFlight || m_findSessionActive) {
        // A search sent out under number 4 is answered after this has become 5, so its callback
        // returns without touching the search that may be running by then.
        ++m_findPage;
        m_findInFlight = false;
        m_findSessionActive = false;
        m_pendingFind.reset();
        // Goes straight to the page, because issueFind would mark a search as in flight and hold
        // back the next one until its answer.
        m_webView->page()->findText(QString());
    }
    // Shows the address asked for as soon as the load starts; didCommitLoad replaces it with the
    // one actually reached, for example after a redirect.
    const QUrl requested = m_webView->page()->requestedUrl();
    if (requested.isValid())
        setURLString(requested.toString());
    setTitle(tr("Loading…"));
    setBusy(true);
}

void KVWebViewController::didCommitLoad(const QUrl& url) {
    setFavicon(defaultFavicon());
    // The previous page's title must not count for this one, or didFinishLoad would not fall back
    // to the address.
    m_didReceiveTitle = false;
    setURLString(url.toString());
    addRecentURL(m_URLString);
    // Has an effect only if an initial address is still waiting; addRecentURL ignores an empty
    // string.
    addRecentURL(m_initialURLString);
    m_initialURLString.clear();
}

void KVWebViewController::pageDidReceiveTitle(const QString& title) {
    // The page reports a name made from its address until it has a title of its own, so the
    // document is asked whether it has one.
    if (title.isEmpty() || m_loadFailed)
        return;
    QPointer<KVWebViewController> self(this);
    m_webView->page()->runJavaScript(QStringLiteral("document.title"), [self, title](const QVariant& own) {
        // The state is tested again because the load may have failed, or the controller begun to
        // go, between question and answer.
        if (!self || self->m_tearingDown || self->m_loadFailed || own.toString().isEmpty())
            return;
        self->m_didReceiveTitle = true;
        self->setTitle(own.toString());
    });
}

void KVWebViewController::didFinishLoad(bool ok) {
    updateBackForwardButtons();
    if (!ok) {
        // Set before anything else, so that title answers still on their way are dropped. The
        // initial search term is discarded too and does not carry over to the next page.
        m_loadFailed = true;
        setTitle(tr("Load Failed"));
        setBusy(false);
        m_initialFindPanelTerm.clear();
        clearProgressInFuture();
        return;
    }
    // Asked after any title question of the page, so its answer is in by then.
    QPointer<KVWebViewController> self(this);
    m_webView->page()->runJavaScript(QStringLiteral("document.title"), [self](const QVariant& own) {
        if (!self || self->m_tearingDown || self->m_loadFailed)
            return;
        // The document's own title wins. The address is used only if no title has come in for this
        // page, so one received earlier is not overwritten.
        if (!own.toString().isEmpty()) {
            self->m_didReceiveTitle = true;
            self->setTitle(own.toString());
        } else if (!self->m_didReceiveTitle) {
            self->setTitle(self->m_URLString);
        }
    });
    setBusy(false);
    clearProgressInFuture();
    if (!m_initialFindPanelTerm.isEmpty()) {
        // Moved out of the member so that the search runs for this load only.
        m_findPanelTerm = m_initialFindPanelTerm;
        m_initialFindPanelTerm.clear();
        showFindPanel();
        // The text is set after showFindPanel, which empties the field when it opens the bar.
        // Opening also sends an empty search, so the find below waits for that answer and then
        // runs.
        m_findPanel->searchField()->setText(m_findPanelTerm);
        find();
    }
}

void KVWebViewController::didReceiveIcon(const QIcon& icon) {
    // An empty icon leaves the default one from didCommitLoad in place.
    if (icon.isNull())
        return;
    const QPixmap pixmap = icon.pixmap(16, 16);
    // Filed under the address set at commit, which is the key the store is asked with later.
    KVFaviconController::instance().setFaviconForURL(m_URLString, pixmap);
    setFavicon(pixmap);
}
