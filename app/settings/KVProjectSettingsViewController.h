// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "model/document/KVDocument.h"
#include "toolkit/controllers/ZRViewController.h"
#include "toolkit/tabbar/ZRTabBarController.h"

#include "app/settings/KVProjectSettingsTableView.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>

#include <memory>

class KVAction;
class KVActionFacet;

namespace Ui {
class KVProjectSettingsView;
}

// The content of the project settings tab: the actions of the selected target's scheme on the
// left and, for the selected action, its settings pages as tabs on the right. The pages are made
// once per action name and kept for the life of this page.
class KVProjectSettingsViewController : public ZRViewController {
    Q_OBJECT
public:
    explicit KVProjectSettingsViewController(QObject* parent = nullptr);
    ~KVProjectSettingsViewController() override;

    KVDocument* document() const { return m_document.data(); }
    // The page follows the document: when its project file is read again (another program
    // changed it), the pages are made anew for the actions read.
    void setDocument(KVDocument* document);

    void viewDidLoad() override;

    // Shows the pages of the selected row's action; without a selected row nothing changes.
    void actionSelected();
    // Reads the actions table again from the document.
    void reloadData();
    // The document's actions are new objects: the pages of the old ones go, and the selected
    // row's pages are made again.
    void projectFileWasReadAgain();

    int numberOfRowsInTableView() const;
    // A press on the row that is already selected shows its pages again on the next turn.
    bool tableViewShouldSelectRow(int row);

    // A settings page of the class named `className` for `action`; none for an unknown name.
    KVActionFacet* newFacetNamed(const QString& className, const std::shared_ptr<KVAction>& action);

    KVProjectSettingsTableView* actionsTableView() const;
    QWidget* actionFacetsContainerView() const;
    QWidget* flippedView() const;
    ZRTabBarController* actionFacetsTabBarController() const { return m_actionFacetsTabBarController; }
    QList<ZRViewController*> facetsForActionName(const QString& name) const {
        return m_facetsForActionNameTab.value(name);
    }

protected:
    std::unique_ptr<QWidget> newView() override;

private:
    QList<std::shared_ptr<KVAction>> actions() const;

    QPointer<KVDocument> m_document;
    std::unique_ptr<Ui::KVProjectSettingsView> m_ui;
    QPointer<ZRTabBarController> m_actionFacetsTabBarController;
    QHash<QString, QList<ZRViewController*>> m_facetsForActionNameTab;
};
