// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "app/settings/KVActionFacet.h"

#include "model/document/KVDocument.h"
#include "model/project/KVAction.h"
#include "platform/UndoManager.h"
#include "toolkit/controllers/ZRViewControllerView.h"

// Common base of an action's settings pages, giving each a white background on load and
// withdrawing its undo steps on destruction.
KVActionFacet::KVActionFacet(const QString& nibName, QObject* parent) : ZRViewController(nibName, parent) {}

KVActionFacet::~KVActionFacet() {
    // Steps left behind would target a deleted page; the QPointer is null once the document has
    // gone.
    if (m_document)
        m_document->undoManager()->removeAllActionsWithTarget(this);
}

void KVActionFacet::viewDidLoad() {
    ZRViewController::viewDidLoad();
    if (auto* colored = qobject_cast<ZRViewControllerView*>(view()))
        colored->setColor(QColor(0xFF, 0xFF, 0xFF));
}
