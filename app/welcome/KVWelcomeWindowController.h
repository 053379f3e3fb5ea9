// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class QMenuBar;
class QPushButton;
class QTableWidget;
class QWidget;

namespace platform {
class Document;
}

namespace Ui {
class KVWelcomeWindow;
}

// The welcome window: the application's name and version, the recently opened projects (a
// double click opens one), and a button that makes a new project. Made once and kept; showing
// it again reloads the list.
class KVWelcomeWindowController : public QObject {
    Q_OBJECT

public:
    // Uses the interface description "KVWelcomeWindow".
    explicit KVWelcomeWindowController(QObject* parent = nullptr);
    ~KVWelcomeWindowController() override;

    // The window, loaded on first use.
    QWidget* window();
    bool isWindowLoaded() const { return !m_window.isNull(); }
    // Shows the window and clears `busy`.
    void showWindow(QObject* sender);
    // Closes the window; the controller stays for the next showWindow().
    void close();

    void updateTitleText();
    void udpateVersionText();

    // The New Project button: a new untitled project, then the window closes. When that
    // project's window closes before the project was saved (its New Project sheet was
    // cancelled), the welcome window comes back.
    void newProject(QObject* sender);
    // The Open… button: asks for a project file and opens it (the document controller then
    // closes this window).
    void openDocument(QObject* sender);
    // The sample project button; there is no sample project.
    void openSampleProject(QObject* sender) { Q_UNUSED(sender); }

    // The rows: the document controller's recent projects, most recent first.
    QStringList recentDocumentPaths() const;
    int numberOfRowsInTableView() const;
    QString objectValueForRow(int row) const;
    // Fills the row's cell: the file name without extension, its folder with "~" for the home
    // folder, and the project icon.
    void tableViewDidAddRowViewForRow(int row);
    bool tableViewShouldSelectRow(int row) const;
    void reloadData();
    // Opens the project of `clickedRow` (-1 when the click was on no row), once at a time.
    void doubleClick(int clickedRow);

    QTableWidget* tableView();
    QPushButton* newProjectButton();
    QPushButton* openProjectButton();
    // The window's menu bar, which the document controller fills with the application's menus.
    QMenuBar* menuBar();
    const QString& titleText() const { return m_titleText; }
    const QString& versionText() const { return m_versionText; }
    bool isBusy() const { return m_busy; }
    bool wantsExampleProjButton() const { return m_wantsExampleProjButton; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void windowDidLoad();
    // The window became the active one: the list follows the recent projects.
    void windowDidBecomeMain();

    QPointer<QWidget> m_window;
    QMenuBar* m_menuBar = nullptr; // owned by the window
    std::unique_ptr<Ui::KVWelcomeWindow> m_ui;
    QString m_titleText;
    QString m_versionText;
    bool m_busy = false;
    bool m_wantsExampleProjButton = false;
};
