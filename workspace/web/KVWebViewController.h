// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "platform/NotificationCenter.h"
#include "toolkit/combo/ZRComboFieldDataSource.h"
#include "toolkit/combo/ZRComboFieldDelegate.h"
#include "workspace/web/KVWebTab.h"

#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWebEngineView>

#include <optional>

class KVBackForwardPopUpButton;
class KVFindPanel;
class KVWebContainerView;
class QLabel;
class QLineEdit;
class QToolButton;
class QWebEngineProfile;
class ZRComboField;
class ZRBar;

// The page view of a web tab.
class KVWebView : public QWebEngineView {
    Q_OBJECT

public:
    using QWebEngineView::QWebEngineView;
};

// The controller of a documentation tab: the page, a location field that completes from the
// recently visited addresses and shows the page's icon and progress, a reload/stop button,
// a status bar saying where the link under the mouse leads, and a find bar for the page.
// It lives in the web-view module (see KVWebTab).
class KVWebViewController : public KVWebTab, public ZRComboFieldDataSource {
    Q_OBJECT

public:
    explicit KVWebViewController(QObject* parent = nullptr);
    ~KVWebViewController() override;

    // The profile every documentation page shares; it keeps page icons on disk.
    static QWebEngineProfile* sharedProfile();

    void viewDidLoad() override;
    void registerForNotifications() override;

    // Loads the string as an address, unchanged.
    virtual void loadURLString(const QString& string);
    // Puts the keyboard focus into the location field.
    void openLocation() override;
    // The location field's action: loads what it holds, tidied; beeps when it is empty.
    void goToLocation();
    // Sender tag as in FindPanelAction.
    void performFindPanelAction(int tag) override;
    void showFindPanel();
    void hideFindPanel();
    // Searches the page; no tag means forward, tag 2 forward, any other tag backward.
    void find(std::optional<int> senderTag = std::nullopt);
    void useSelectionForFind(std::optional<int> senderTag = std::nullopt);
    void jumpToSelection();
    void toggleFindPanel();

    // What the location field says while it is edited.
    void locationTextDidChange();
    void findTextDidChange();

    // Where the link under the mouse leads; an empty address clears the status text.
    void mouseDidMoveOverLink(const QString& urlString, bool opensNewWindow = false);

    // Location-field data source and delegate.
    // (The delegate half reaches these through a small forwarding object, as both halves
    // name their operation sets alike.)
    ZRComboFieldDataSource::Operations answeredOperations() const override;
    std::uint64_t numberOfItemsInComboField(ZRComboField& field) override;
    QString comboFieldObjectAtIndex(ZRComboField& field, std::uint64_t index) override;
    std::optional<QString> comboFieldCompletedString(ZRComboField& field, const QString& string) override;
    bool comboFieldWriteDataToPasteboard(ZRComboField& field, QMimeData& data);
    void comboFieldWillDismissPopUp(ZRComboField&) {}
    void comboFieldDidEscape(ZRComboField& field);
    void controlTextDidBeginEditing(ZRComboField& field);
    void controlTextDidChange(ZRComboField& field);
    void controlTextDidEndEditing(ZRComboField& field);

    void setTitle(const QString& title);

    void displayEstimatedProgress(double progress);
    void clearProgressInFuture();
    void clearProgress();

    QPixmap defaultFavicon() const;
    const QStringList& recentURLs() const;
    const QStringList& matchingRecentURLs() const;
    void addRecentURL(const QString& string);
    void addMatchingRecentURL(const QString& string);

    KVWebView* webView();
    ZRComboField* locationTextField();
    QToolButton* reloadStopButton();
    // The page-history buttons before the location field: a click goes one page back or
    // forward, holding one lists the history.
    KVBackForwardPopUpButton* backButton();
    KVBackForwardPopUpButton* forwardButton();
    QLineEdit* findPanelSearchField();
    KVFindPanel* findPanel();
    KVWebContainerView* containerView();

    const QString& initialURLString() const override { return m_initialURLString; }
    void setInitialURLString(const QString& string) override { m_initialURLString = string; }
    const QString& initialFindPanelTerm() const { return m_initialFindPanelTerm; }
    void setInitialFindPanelTerm(const QString& term) override { m_initialFindPanelTerm = term; }
    const QString& URLString() const override { return m_URLString; }
    void setURLString(const QString& string);
    const QPixmap& favicon() const { return m_favicon; }
    void setFavicon(const QPixmap& favicon);
    const QString& statusText() const { return m_statusText; }
    void setStatusText(const QString& text);
    bool busy() const { return m_busy; }
    void setBusy(bool busy);
    const QString& findPanelTerm() const { return m_findPanelTerm; }
    void setFindPanelTerm(const QString& term) { m_findPanelTerm = term; }
    bool isFindPanelVisible() const { return m_findPanelVisible; }
    bool isTypingInFindPanel() const override { return m_typingInFindPanel; }
    bool didReceiveTitle() const { return m_didReceiveTitle; }
    bool displayingMatchingRecentURLs() const { return m_displayingMatchingRecentURLs; }
    bool locationJustSent() const { return m_locationJustSent; }
    // Whether a search is out in the page; a new one waits for it.
    bool isFinding() const { return m_findInFlight; }

Q_SIGNALS:
    void busyChanged();
    // The page's answer to a search for the term (an empty term clears the marks): how many
    // matches, and which one is selected (from 1).
    void findFinished(const QString& term, int numberOfMatches, int activeMatch);

protected:
    std::unique_ptr<QWidget> newView() override;

private:
    void setUpWebView();
    void startObservingWebView();
    void stopObservingWebView();
    void updateReloadStopButton();
    void updateBackForwardButtons();
    void issueFind(const QString& term, bool backward);

    // Page events.
    void didStartLoad();
    void didCommitLoad(const QUrl& url);
    void pageDidReceiveTitle(const QString& title);
    void didFinishLoad(bool ok);
    void didReceiveIcon(const QIcon& icon);

    QPointer<KVWebView> m_webView;
    QPointer<ZRComboField> m_locationTextField;
    QPointer<QToolButton> m_reloadStopButton;
    QPointer<KVBackForwardPopUpButton> m_backButton;
    QPointer<KVBackForwardPopUpButton> m_forwardButton;
    QPointer<KVFindPanel> m_findPanel;
    QPointer<QLabel> m_statusLabel;
    QPointer<KVWebContainerView> m_containerView;

    QString m_initialURLString;
    QString m_initialFindPanelTerm;
    QString m_URLString;
    QPixmap m_favicon;
    QString m_statusText;
    bool m_busy = false;
    QString m_findPanelTerm;
    bool m_findPanelVisible = false;
    bool m_typingInFindPanel = false;
    bool m_didReceiveTitle = false;
    // The last load failed: the title stays "Load Failed" whatever the engine's error page
    // calls itself, until the next load starts.
    bool m_loadFailed = false;
    // Set while the controller is being destroyed: page answers that arrive then are dropped.
    bool m_tearingDown = false;
    bool m_displayingMatchingRecentURLs = false;
    bool m_locationJustSent = false;

    bool m_findInFlight = false;
    // The page has a search of a term going (its matches marked, one selected).
    bool m_findSessionActive = false;
    // Counts the pages a search was given up with; answers from earlier ones are dropped.
    int m_findPage = 0;
    std::optional<std::pair<QString, bool>> m_pendingFind;
    std::vector<QMetaObject::Connection> m_webViewConnections;
    std::unique_ptr<ZRComboFieldDelegate> m_locationDelegate;
};
