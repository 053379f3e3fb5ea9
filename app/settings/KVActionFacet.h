// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "model/document/KVDocument.h"
#include "toolkit/controllers/ZRViewController.h"

#include <QPointer>
#include <QString>

#include <memory>

class KVAction;

// One settings page of an action, shown as a tab of the project settings page. A page keeps the
// action it was made for and edits it through the project document, whose undo manager records
// every change (and so marks the project edited).
class KVActionFacet : public ZRViewController {
    Q_OBJECT
public:
    explicit KVActionFacet(const QString& nibName, QObject* parent = nullptr);
    ~KVActionFacet() override;

    const std::shared_ptr<KVAction>& selectedAction() const { return m_selectedAction; }
    void setSelectedAction(std::shared_ptr<KVAction> action) { m_selectedAction = std::move(action); }

    KVDocument* document() const { return m_document.data(); }
    void setDocument(KVDocument* document) { m_document = document; }

    void viewDidLoad() override;

protected:
    std::shared_ptr<KVAction> m_selectedAction;
    QPointer<KVDocument> m_document;
};
