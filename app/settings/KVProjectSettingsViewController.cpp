// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "app/settings/KVProjectSettingsViewController.h"

#include "app/settings/KVActionArgumentsFacet.h"
#include "model/document/KVDocument.h"
#include "model/project/KVAction.h"
#include "model/project/KVScheme.h"
#include "model/project/KVTarget.h"
#include "platform/MainQueue.h"
#include "toolkit/controllers/ZRViewControllerView.h"
#include "toolkit/tabbar/ZRTabBarController.h"
#include "toolkit/utils/ZRUtilities.h"

#include "ui_KVProjectSettingsView.h"

#include <QApplication>
#include <QPalette>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QtDebug>

// Shows a table of actions and, for the selected one, its settings pages in a tab bar. Table and
// pages both start from actions(), which asks the document anew each time, so a row number is an
// index into that list. A selection change leads to actionSelected(), which makes the pages on
// first use, keeps them in a hash by action name and hands them to the tab bar. This class owns
// the pages, so the tab bar must let go of them before they are deleted.
KVProjectSettingsViewController::KVProjectSettingsViewController(QObject* parent)
    : ZRViewController(QStringLiteral("KVProjectSettingsView"), parent) {}

KVProjectSettingsViewController::~KVProjectSettingsViewController() {
    // From here on actions() answers with an empty list.
    m_document = nullptr;
    // The tab bar lets go of the pages before they go.
    delete m_actionFacetsTabBarController.data();
    // The pages were made without a parent, so nothing else deletes them. The tab bar controller
    // is a child of this object and would otherwise go only in the QObject destructor, after the
    // pages.
    for (const QList<ZRViewController*>& facets : std::as_const(m_facetsForActionNameTab))
        qDeleteAll(facets);
}

void KVProjectSettingsViewController::setDocument(KVDocument* document) {
    // Without this the old document would go on triggering reloads here, and setting the same
    // document twice would connect it twice.
    if (m_document)
        disconnect(m_document, nullptr, this, nullptr);
    m_document = document;
    if (document)
        connect(document, &KVDocument::projectFileWasReadAgain, this,
                &KVProjectSettingsViewController::projectFileWasReadAgain);
}

void KVProjectSettingsViewController::projectFileWasReadAgain() {
    // The order matters: the tab bar drops the pages, the pages are deleted, and the hash is
    // cleared before actionSelected() looks in it, or it would hand out deleted pages. Both the
    // tab bar and the view may not exist yet, hence the checks.
    if (m_actionFacetsTabBarController)
        m_actionFacetsTabBarController->setViewControllers({});
    for (const QList<ZRViewController*>& facets : std::as_const(m_facetsForActionNameTab))
        qDeleteAll(facets);
    m_facetsForActionNameTab.clear();
    reloadData();
    // A selection that survived the reload is kept; only when no row is selected does the first
    // one take over.
    if (m_ui && numberOfRowsInTableView() > 0 &&
        m_ui->actionsTableView->selectionModel()->selectedRows().isEmpty())
        m_ui->actionsTableView->selectRow(0);
    actionSelected();
}

std::unique_ptr<QWidget> KVProjectSettingsViewController::newView() {
    auto view = std::make_unique<ZRViewControllerView>();
    auto* layout = new QVBoxLayout(view.get());
    layout->setContentsMargins(0, 0, 0, 0);
    auto* form = new QWidget(view.get());
    m_ui = std::make_unique<Ui::KVProjectSettingsView>();
    m_ui->setupUi(form);
    layout->addWidget(form);
    connect(m_ui->actionsTableView, &QTableWidget::itemSelectionChanged, this, [this] { actionSelected(); });
    // A press on the selected row changes no selection, so itemSelectionChanged stays silent and
    // this second path is needed.
    connect(m_ui->actionsTableView, &QTableWidget::pressed, this,
            [this](const QModelIndex& index) { tableViewShouldSelectRow(index.row()); });
    return view;
}

void KVProjectSettingsViewController::viewDidLoad() {
    reloadData();
    if (auto* colored = qobject_cast<ZRViewControllerView*>(view()))
        colored->setColor(Qt::white);
    m_ui->flippedView->setAutoFillBackground(true);
    QPalette palette = m_ui->flippedView->palette();
    // The colour comes from the application's palette, since the surrounding view has just been
    // made white.
    palette.setColor(QPalette::Window, QApplication::palette().color(QPalette::Window));
    m_ui->flippedView->setPalette(palette);

    // Made after the table is filled but before a row is selected, because actionSelected() does
    // nothing without it.
    m_actionFacetsTabBarController = new ZRTabBarController(this);
    auto* containerLayout = new QVBoxLayout(m_ui->actionFacetsContainerView);
    containerLayout->setContentsMargins(0, 0, 0, 0);
    containerLayout->addWidget(m_actionFacetsTabBarController->view());

    if (numberOfRowsInTableView() > 0 && m_ui->actionsTableView->selectionModel()->selectedRows().isEmpty())
        m_ui->actionsTableView->selectRow(0);
    // selectRow() has already come here through the signal; this call serves a row that was
    // selected before. Coming twice is cheap, as the pages are then in the hash.
    actionSelected();
}

QList<std::shared_ptr<KVAction>> KVProjectSettingsViewController::actions() const {
    if (!m_document)
        return {};
    // A missing document, target or scheme counts as no actions, so callers need no checks of
    // their own.
    std::shared_ptr<KVTarget> target = m_document->selectedTarget();
    if (!target || !target->scheme())
        return {};
    return target->scheme()->actions();
}

int KVProjectSettingsViewController::numberOfRowsInTableView() const {
    return static_cast<int>(actions().size());
}

bool KVProjectSettingsViewController::tableViewShouldSelectRow(int row) {
    // A press on another row may arrive here already selected; the extra call then only shows the
    // same pages again. The job is tied to this object and takes the selection as it is when it
    // runs.
    if (m_ui && m_ui->actionsTableView->selectionModel()->isRowSelected(row, QModelIndex()))
        platform::runOnMainQueueAfter(0, this, [this] { actionSelected(); });
    return true;
}

void KVProjectSettingsViewController::reloadData() {
    if (!m_ui)
        return;
    QTableWidget* table = m_ui->actionsTableView;
    // Keeps a shrinking table from announcing a selection change while it is half filled. The
    // callers therefore call actionSelected() themselves afterwards.
    const QSignalBlocker blocker(table);
    const QList<std::shared_ptr<KVAction>> list = actions();
    table->setRowCount(static_cast<int>(list.size()));
    for (int row = 0; row < list.size(); ++row) {
        auto* icon = new QTableWidgetItem;
        icon->setIcon(list.at(row)->icon());
        // The table takes ownership of the items and deletes the ones they replace.
        table->setItem(row, 0, icon);
        table->setItem(row, 1, new QTableWidgetItem(list.at(row)->displayName()));
    }
    table->setColumnWidth(0, 24);
}

KVActionFacet* KVProjectSettingsViewController::newFacetNamed(const QString& className,
                                                              const std::shared_ptr<KVAction>& action) {
    // A new kind of page needs a branch here; the name must equal the one in the action kind's
    // facetClassNames. The caller owns the result.
    KVActionFacet* facet = nullptr;
    if (className == QLatin1String("KVActionArgumentsFacet"))
        facet = new KVActionArgumentsFacet;
    if (!facet) {
        qWarning("Project settings: no settings page of the class %s", qPrintable(className));
        return nullptr;
    }
    facet->setSelectedAction(action);
    facet->setDocument(m_document.data());
    return facet;
}

void KVProjectSettingsViewController::actionSelected() {
    if (!m_ui || !m_actionFacetsTabBarController)
        return;
    const QModelIndexList selected = m_ui->actionsTableView->selectionModel()->selectedRows();
    // Returning here leaves the tab bar with whatever it showed before.
    if (selected.isEmpty())
        return;
    const QList<std::shared_ptr<KVAction>> list = actions();
    const int row = selected.first().row();
    // The list is read afresh and may be shorter than the table still shows.
    if (row < 0 || row >= list.size())
        return;
    const std::shared_ptr<KVAction>& action = list.at(row);

    auto found = m_facetsForActionNameTab.find(action->name());
    if (found == m_facetsForActionNameTab.end()) {
        QList<ZRViewController*> facets;
        for (const QString& className : action->kind().facetClassNames) {
            if (KVActionFacet* facet = newFacetNamed(className, action))
                facets.append(facet);
        }
        // An empty list is stored as well, so an unknown class name is warned about once, not at
        // each selection.
        found = m_facetsForActionNameTab.insert(action->name(), facets);
    }
    m_actionFacetsTabBarController->setViewControllers(found.value());
}

KVProjectSettingsTableView* KVProjectSettingsViewController::actionsTableView() const {
    // Null until newView() has run, like the other two views below.
    return m_ui ? m_ui->actionsTableView : nullptr;
}

QWidget* KVProjectSettingsViewController::actionFacetsContainerView() const {
    return m_ui ? m_ui->actionFacetsContainerView : nullptr;
}

QWidget* KVProjectSettingsViewController::flippedView() const {
    return m_ui ? m_ui->flippedView : nullptr;
}
