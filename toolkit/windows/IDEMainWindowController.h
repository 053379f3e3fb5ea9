// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "platform/Document.h"
#include "platform/NotificationCenter.h"
#include "platform/WindowController.h"

#include <QRect>
#include <QString>

// Posted by a window that starts or stops showing older versions of its document. Nothing on
// this platform shows such a browser, so only tests post them; the handling is kept for a
// browser that may come.
inline const QString IDEWindowWillEnterVersionBrowserNotification =
    QStringLiteral("NSWindowWillEnterVersionBrowserNotification");
inline const QString IDEWindowDidExitVersionBrowserNotification =
    QStringLiteral("NSWindowDidExitVersionBrowserNotification");

// The base of the application's document window controllers: it tells a subclass when the
// very first window of the user's installation loads, switches the window into a viewing mode
// while older versions are browsed (toolbar hidden, frame put back afterwards), and reports
// full-screen changes to the application's document controller.
class IDEMainWindowController : public platform::WindowController {
    Q_OBJECT
public:
    // Present in the user's settings once any window of the application has loaded.
    static inline const QString HasRunKey = QStringLiteral("IDEHasRun");

    explicit IDEMainWindowController(const QString& windowNibName = QString(), QObject* parent = nullptr);
    ~IDEMainWindowController() override;

    QString windowNibName() const { return m_windowNibName; }

    // Calls windowDidVirginLoad when isVirginLoad answers true.
    void checkForVirginLoad();
    // True once per settings store: false when "IDEHasRun" is stored (whatever its value),
    // otherwise stores it as true and answers true.
    bool isVirginLoad();

    // The version-browser notifications, from any window; only the main window reacts.
    void windowWillEnterVersionBrowser(const platform::Notification& notification);
    void windowDidExitVersionBrowser(const platform::Notification& notification);
    bool isInVersionBrowser() const { return m_inVersionBrowser; }

    bool isFullScreen() const { return m_fullScreen; }
    void setFullScreen(bool fullScreen) { m_fullScreen = fullScreen; }
    bool isFullScreenTransitioning() const { return m_fullScreenTransitioning; }
    void setFullScreenTransitioning(bool transitioning) { m_fullScreenTransitioning = transitioning; }

protected:
    // Makes an IDEMainWindow linked to this controller.
    QWidget* makeWindow() override;
    // First-run check, then the notifications, then the viewing mode of a document that
    // opens in it.
    void windowDidLoad() override;
    // A subclass that overrides this without calling it loses the version-browser handling.
    virtual void registerForNotifications();

    virtual void windowDidVirginLoad() {}
    virtual void updateUIForEnteringViewingMode() {}
    virtual void updateUIForExitingViewingMode() {}

    void windowWillEnterFullScreen() override;
    void windowDidEnterFullScreen() override;
    void windowWillExitFullScreen() override;
    void windowDidExitFullScreen() override;

private:
    QString m_windowNibName;
    bool m_inVersionBrowser = false;
    bool m_toolbarVisible = false;
    QRect m_preVersionBrowserFrame;
    bool m_fullScreen = false;
    bool m_fullScreenTransitioning = false;
    platform::ObserverTokens m_notificationObservers;
};
