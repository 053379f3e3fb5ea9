// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

// The controller of one document window: makes the window on first use, links it to its
// document, and tells subclasses when the window loaded, becomes or resigns main, enters or
// leaves full screen, and is about to close.
//
//   class ProjectWindowController : public platform::WindowController {
//       QWidget* makeWindow() override { return new QMainWindow; }
//       void windowDidLoad() override { ... build the panes ... }
//       void windowWillClose() override { ... }
//   };
//   document->addWindowController(new ProjectWindowController);
//   controller->showWindow();
//
// Closing the last window of a document closes the document; a document with unsaved changes
// (its own edits, or what its windows hold, such as unsaved files) first asks (Save / Don't
// Save / Cancel) through the presenter.

#include <QObject>
#include <QPointer>
#include <QString>

#include "platform/Error.h"
#include "platform/NotificationCenter.h"

#include <QStringList>

class QWidget;

namespace platform {

class Document;

inline const QString WindowWillCloseNotification = QStringLiteral("NSWindowWillCloseNotification");
inline const QString WindowWillEnterFullScreenNotification =
    QStringLiteral("NSWindowWillEnterFullScreenNotification");
inline const QString WindowDidEnterFullScreenNotification =
    QStringLiteral("NSWindowDidEnterFullScreenNotification");
inline const QString WindowWillExitFullScreenNotification =
    QStringLiteral("NSWindowWillExitFullScreenNotification");
inline const QString WindowDidExitFullScreenNotification =
    QStringLiteral("NSWindowDidExitFullScreenNotification");

class WindowController : public QObject {
    Q_OBJECT
public:
    explicit WindowController(QObject* parent = nullptr);
    ~WindowController() override;

    Document* document() const { return m_document.data(); }
    virtual void setDocument(Document* document);

    // The window, made and loaded on first use.
    QWidget* window();
    bool isWindowLoaded() const { return m_loaded; }
    void showWindow();
    // Closes the window without asking.
    void close();
    // Asks to close, as the window's close button does.
    void performClose();

    bool isFullScreen() const { return m_fullScreen; }
    void toggleFullScreen();

    // The title for the document's display name; the name itself here.
    virtual QString windowTitleForDocumentDisplayName(const QString& displayName) const;
    // Whether the title marks the window's content as edited: the document is, here.
    virtual bool isWindowContentEdited() const;
    void synchronizeWindowTitleWithDocumentName();

    // What the window holds besides its document that closing would lose (unsaved files, say):
    // the names the close question shows; none here.
    virtual QStringList unsavedItemNames() const { return {}; }
    // Writes those items; when some could not be written, an error whose reason has one line
    // for each of them, and whose "reasons" (a string list) holds those lines.
    virtual Result<void> saveUnsavedItems() { return {}; }
    // Forgets them: the user chose not to save them.
    virtual void discardUnsavedItems() {}

protected:
    // Makes the window (a QMainWindow here); called once.
    virtual QWidget* makeWindow();
    virtual void windowWillLoad() {}
    virtual void windowDidLoad() {}
    // False keeps the window open. Here: the last window of a document with unsaved changes
    // asks the user (Document::reviewUnsavedChanges).
    virtual bool windowShouldClose();
    virtual void windowWillClose() {}
    virtual void windowDidBecomeMain() {}
    virtual void windowDidResignMain() {}
    virtual void windowWillEnterFullScreen() {}
    virtual void windowDidEnterFullScreen() {}
    virtual void windowWillExitFullScreen() {}
    virtual void windowDidExitFullScreen() {}

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void loadWindow();
    void windowStateChanged();
    bool closeWindow(bool ask);

    QPointer<Document> m_document;
    QPointer<QWidget> m_window;
    bool m_loaded = false;
    bool m_loading = false;
    bool m_closing = false;
    bool m_fullScreen = false;
    bool m_fullScreenAnnounced = false; // "will" already sent for the change under way
    ObserverTokens m_observers;
};

} // namespace platform
