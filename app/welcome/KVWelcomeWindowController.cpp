// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "app/welcome/KVWelcomeWindowController.h"

#include "app/application/AppLog.h"
#include "app/documents/KVDocumentController.h"
#include "app/welcome/KVWelcomeTableCellView.h"
#include "model/document/KVDocument.h"
#include "platform/Document.h"
#include "platform/DocumentController.h"
#include "platform/Images.h"
#include "platform/Presenter.h"
#include "platform/WindowPlacement.h"
#include "ui_KVWelcomeWindow.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>

namespace {

// `path` with the home folder written as "~".
QString abbreviatingWithTildeInPath(const QString& path) {
    const QString home = QDir::homePath();
    if (path == home)
        return QStringLiteral("~");
    // The slash belongs to the test: with home /home/u, /home/u/x becomes ~/x, while /home/u2/x
    // stays as it is.
    if (path.startsWith(home + QLatin1Char('/')))
        return QLatin1Char('~') + path.mid(home.size());
    return path;
}

} // namespace

// Both texts are made here because windowDidLoad() copies them into the labels. The application's
// name and version must therefore be set before this object is created.
KVWelcomeWindowController::KVWelcomeWindowController(QObject* parent) : QObject(parent) {
    updateTitleText();
    udpateVersionText();
}

KVWelcomeWindowController::~KVWelcomeWindowController() {
    delete m_window.data();
}

// Builds the window on first use. setupUi() has to come first, as it supplies the layout that
// takes the menu bar, and m_ui must exist before windowDidLoad() and its reloadData() run.
QWidget* KVWelcomeWindowController::window() {
    if (!m_window) {
        m_window = new QWidget;
        m_ui = std::make_unique<Ui::KVWelcomeWindow>();
        m_ui->setupUi(m_window);
        m_menuBar = new QMenuBar(m_window);
        m_window->layout()->setMenuBar(m_menuBar);
        m_window->installEventFilter(this);
        platform::keepWindowOnScreen(m_window);
        windowDidLoad();
    }
    return m_window;
}

// Reloads the recent projects each time the window is activated, so changes made meanwhile show
// up. The event is only observed: the base class result lets it go on to the window.
bool KVWelcomeWindowController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_window.data() && event->type() == QEvent::WindowActivate)
        windowDidBecomeMain();
    return QObject::eventFilter(watched, event);
}

// Tests m_window instead of calling window(), so that closing never builds a window just to close
// it.
void KVWelcomeWindowController::close() {
    if (m_window)
        m_window->close();
}

void KVWelcomeWindowController::windowDidLoad() {
    m_ui->iconLabel->setPixmap(platform::imageNamed(QStringLiteral("korvanedoc")));
    m_ui->titleLabel->setText(m_titleText);
    m_ui->versionLabel->setText(m_versionText);
    m_ui->sampleProjectButton->setVisible(m_wantsExampleProjButton);
    m_ui->tableView->setColumnCount(1);
    m_ui->tableView->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    connect(m_ui->tableView, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int) { doubleClick(row); });
    connect(m_ui->newProjectButton, &QPushButton::clicked, this,
            [this] { newProject(m_ui->newProjectButton); });
    connect(m_ui->openProjectButton, &QPushButton::clicked, this,
            [this] { openDocument(m_ui->openProjectButton); });
    connect(m_ui->sampleProjectButton, &QPushButton::clicked, this,
            [this] { openSampleProject(m_ui->sampleProjectButton); });
    reloadData();
}

void KVWelcomeWindowController::windowDidBecomeMain() {
    reloadData();
}

// Shows the window, building it if needed, and clears m_busy, so that double clicks work again
// when the window returns after a failed open.
void KVWelcomeWindowController::showWindow(QObject*) {
    QWidget* shown = window();
    platform::showOnScreen(shown);
    shown->raise();
    shown->activateWindow();
    reloadData();
    m_busy = false;
}

void KVWelcomeWindowController::updateTitleText() {
    m_titleText = tr("Welcome to %1").arg(QCoreApplication::applicationName());
}

void KVWelcomeWindowController::udpateVersionText() {
    const QString version = QCoreApplication::applicationVersion();
    // Both placeholders get the same string, so 2.1 reads "Version 2.1 (2.1)".
    m_versionText = tr("Version %1 (%2)").arg(version, version);
}

void KVWelcomeWindowController::newProject(QObject*) {
    // The document controller brings this window back when the new project is cancelled.
    if (platform::DocumentController* controller = platform::DocumentController::instance())
        controller->openUntitledDocument(true);
    close();
}

void KVWelcomeWindowController::openDocument(QObject*) {
    // The project's window takes this one's place.
    if (KVDocumentController* controller = KVDocumentController::instance())
        controller->openDocument(window());
}

// Asks the document controller anew on each call and keeps no copy. Row numbers therefore index
// the current list, which the table matches only as of its last reloadData(). Without a controller
// the list is empty.
QStringList KVWelcomeWindowController::recentDocumentPaths() const {
    const platform::DocumentController* controller = platform::DocumentController::instance();
    return controller ? controller->recentDocumentPaths() : QStringList();
}

int KVWelcomeWindowController::numberOfRowsInTableView() const {
    return int(recentDocumentPaths().size());
}

// A row outside the list gives an empty string.
QString KVWelcomeWindowController::objectValueForRow(int row) const {
    return recentDocumentPaths().value(row);
}

bool KVWelcomeWindowController::tableViewShouldSelectRow(int) const {
    return true;
}

// Rebuilds every row from the current list; before the window is built there is nothing to do. The
// cell widget must be in the table before tableViewDidAddRowViewForRow() runs, since that method
// finds it through the table, which owns it from then on.
void KVWelcomeWindowController::reloadData() {
    if (!m_ui)
        return;
    QTableWidget* table = m_ui->tableView;
    table->clearContents();
    table->setRowCount(numberOfRowsInTableView());
    for (int row = 0; row < table->rowCount(); ++row) {
        table->setItem(row, 0, new QTableWidgetItem);
        table->setCellWidget(row, 0, new KVWelcomeTableCellView);
        tableViewDidAddRowViewForRow(row);
    }
}

void KVWelcomeWindowController::tableViewDidAddRowViewForRow(int row) {
    auto* cell = m_ui ? qobject_cast<KVWelcomeTableCellView*>(m_ui->tableView->cellWidget(row, 0)) : nullptr;
    if (!cell)
        return;
    // With home /home/u, the path /home/u/P/Demo.korvane shows "Demo" above "~/P". Only the last
    // suffix is dropped, so a.b.korvane shows "a.b".
    const QFileInfo info(objectValueForRow(row));
    cell->textField()->setText(info.completeBaseName());
    cell->pathLabel()->setText(abbreviatingWithTildeInPath(info.path()));
    cell->imageView()->setPixmap(platform::imageNamed(QStringLiteral("korvanedoc")));
    cell->setToolTip(info.filePath());
}

// Opens the project of a double-clicked row. m_busy keeps a second double click from starting
// another open while one is under way; it is cleared on success, when there is no controller, and
// by showWindow() after a failure. The row is checked against the current list, which may be
// shorter than the table.
void KVWelcomeWindowController::doubleClick(int clickedRow) {
    if (m_busy || clickedRow < 0 || clickedRow >= numberOfRowsInTableView())
        return;
    m_busy = true;
    // Taken by value before the window closes, because the completion needs the path later, when
    // the recent list may have changed and the row may stand for another project.
    const QString path = objectValueForRow(clickedRow);
    if (m_ui)
        m_ui->tableView->clearSelection();
    close();
    platform::DocumentController* controller = platform::DocumentController::instance();
    if (!controller) {
        m_busy = false;
        return;
    }
    // The completion may run after this controller is gone, so it holds a guarded pointer and
    // tests it before each use.
    QPointer<KVWelcomeWindowController> self(this);
    controller->openDocumentWithContentsOfPath(
        path, true, [self, path](platform::Document*, bool, const platform::Error* error) {
            if (!error) {
                if (self)
                    self->m_busy = false;
                return;
            }
            qCWarning(korvaneAppLog, "%s", qUtf8Printable(error->description()));
            platform::Alert alert = KVDocument::alertForFailedOpen(path, *error);
            // A project that is gone (moved or deleted) leaves the list, which says so; one that
            // is there but cannot be read stays, to be tried again once it can.
            if (!QFileInfo::exists(path)) {
                // This has to come before showWindow(), whose reload then builds the table without
                // the missing project.
                if (platform::DocumentController* documents = platform::DocumentController::instance())
                    documents->removeRecentDocumentPath(path);
                alert.informativeText +=
                    QStringLiteral("\n\n") + tr("It was moved or deleted, and is no longer listed among the "
                                                "recent projects.");
            }
            // With no window left the application would end without a
            // word: the welcome window comes back and says what failed.
            if (self)
                self->showWindow(nullptr);
            // Comes last, over the welcome window that is back with its list reloaded. It does not
            // depend on self, so the failure is reported even when this controller no longer
            // exists.
            platform::Presenter::instance().runModalAlert(alert);
        });
}

// Calling window() first makes sure m_ui exists, so the widgets can be asked for before the window
// is ever shown. The accessors below do the same.
QTableWidget* KVWelcomeWindowController::tableView() {
    window();
    return m_ui->tableView;
}

QPushButton* KVWelcomeWindowController::newProjectButton() {
    window();
    return m_ui->newProjectButton;
}

QPushButton* KVWelcomeWindowController::openProjectButton() {
    window();
    return m_ui->openProjectButton;
}

QMenuBar* KVWelcomeWindowController::menuBar() {
    window();
    return m_menuBar;
}
