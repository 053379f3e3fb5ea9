// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "toolkit/windows/WTMainWindowController.h"

#include "platform/Presenter.h"
#include "toolkit/documents/WTDocument.h"
#include "toolkit/documents/WTDocumentController.h"
#include "toolkit/tabs/WTTabModel.h"
#include "toolkit/tabs/WTTabsListViewController.h"
#include "toolkit/windows/WTMainWindow.h"
#include "toolkit/windows/WTTabDragging.h"

#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtDebug>

namespace {

// Window controllers by identifier, for the whole process. The entries do not own the
// controllers (their documents do); a controller leaves when its window closes or it goes.
QHash<QString, QPointer<WTMainWindowController>>& registry() {
    // Built on first use, so it is ready whenever the first controller registers itself. The
    // QPointer values turn null when a controller is destroyed, so a stale entry cannot lead to a
    // dead object.
    static QHash<QString, QPointer<WTMainWindowController>> controllers;
    return controllers;
}

// Raised before use, so the first controller gets "1". It is not lowered again when a window
// closes, so an identifier kept from a closed window does not come to name a newer one.
qint64 creationCounter = 0;

void beep() {
    platform::Presenter::instance().beep();
}

} // namespace

// --- Registry ---

WTMainWindowController* WTMainWindowController::windowControllerForIdentifier(const QString& identifier) {
    // An unknown identifier yields a default QPointer, so a missing entry and a destroyed
    // controller both answer null.
    return registry().value(identifier).data();
}

void WTMainWindowController::addWindowController(WTMainWindowController* controller) {
    // An empty identifier marks a controller that is being destroyed; registering it would put it
    // under a key shared by all such controllers. Adding the same controller twice just replaces
    // its entry.
    if (controller && !controller->identifier().isEmpty())
        registry().insert(controller->identifier(), controller);
}

void WTMainWindowController::removeWindowController(WTMainWindowController* controller) {
    // Removing a key that is absent does nothing, so this may be called again after the window has
    // closed.
    if (controller)
        registry().remove(controller->identifier());
}

// --- Creation and window life ---

WTMainWindowController::WTMainWindowController(const QString& windowNibName, QObject* parent)
    : IDEMainWindowController(windowNibName, parent) {
    // The identifier must be set before registering, because addWindowController ignores a
    // controller without one.
    ++creationCounter;
    m_identifier = QString::number(creationCounter);
    addWindowController(this);
}

WTMainWindowController::~WTMainWindowController() {
    auto it = registry().find(m_identifier);
    // The entry is usually gone already if the window closed first. One that is still there is
    // erased only if it is dead or points to this controller, so another controller registered
    // under the same key would stay.
    if (it != registry().end() && (it->isNull() || it->data() == this))
        registry().erase(it);
    // From here on setSelectedTabIndex returns at once, so nothing set off by the teardown below
    // can run selection hooks or emit the signal.
    m_identifier.clear();
    // The strip may outlive this line but must not call back into a half-destroyed delegate, so
    // the link is cut before the strip is released.
    if (m_tabsListViewController)
        m_tabsListViewController->setDelegate(nullptr);
    m_tabsListViewController.reset();
    // If the window that parents the sheet has already deleted it, the QPointer is null and the
    // delete does nothing.
    delete m_confirmTabCloseSheet.data();
}

QWidget* WTMainWindowController::makeWindow() {
    auto* window = new WTMainWindow;
    window->setWindowController(this);
    return window;
}

void WTMainWindowController::windowDidLoad() {
    IDEMainWindowController::windowDidLoad();
    setUpTabsListView();
}

void WTMainWindowController::windowWillClose() {
    IDEMainWindowController::windowWillClose();
    // After this, lookups by identifier no longer find the controller, even if it lives on. The
    // identifier string itself stays until the destructor, so tabs can still be selected.
    removeWindowController(this);
}

std::unique_ptr<WTTabsListViewController> WTMainWindowController::newTabsListViewController() {
    return std::make_unique<WTDraggableTabsListViewController>();
}

void WTMainWindowController::setUpTabsListView() {
    if (m_tabsListViewController)
        return;
    // Reached from windowDidLoad rather than the constructor, so a subclass's override of the
    // factory is the one called.
    m_tabsListViewController = newTabsListViewController();
    m_tabsListViewController->setDelegate(this);
    std::vector<std::shared_ptr<WTTabModel>> snapshot;
    // Tabs added before the window loaded had no strip to show them. Emptying the list first lets
    // addTabModel insert them again from index 0, in their old order; the add and selection hooks
    // therefore run a second time for them.
    snapshot.swap(m_models);
    if (!snapshot.empty()) {
        // Saved before the loop because each addTabModel selects the tab it adds. With three tabs
        // and tab 1 selected, the loop ends with tab 2 selected and the call after it goes back to
        // 1.
        const std::uint64_t selected = m_selectedTabIndex == WTNoTabIndex ? 0 : m_selectedTabIndex;
        for (auto& model : snapshot)
            addTabModel(model);
        setSelectedTabIndex(selected);
    }
    // Set last, so hooks that run while the tabs are being added again still see
    // hasSetUpTabsList() as false.
    m_hasSetUpTabsList = true;
}

QString WTMainWindowController::description() const {
    // metaObject() is virtual, so a subclass is logged under its own class name.
    return QStringLiteral("<%1 %2 %3>")
        .arg(QString::fromLatin1(metaObject()->className()),
             QStringLiteral("0x%1").arg(reinterpret_cast<quintptr>(this), 0, 16), m_identifier);
}

WTDocument* WTMainWindowController::tabbedDocument() const {
    return qobject_cast<WTDocument*>(document());
}

// --- Tab list ---

QList<WTTabModel*> WTMainWindowController::tabModels() const {
    // The list holds plain pointers that do not keep the models alive. A caller that removes tabs
    // while walking it must not touch a removed model unless it holds a shared pointer to it.
    QList<WTTabModel*> snapshot;
    snapshot.reserve(static_cast<qsizetype>(m_models.size()));
    for (const auto& model : m_models)
        snapshot.append(model.get());
    return snapshot;
}

WTTabModel* WTMainWindowController::tabModelAtIndex(std::uint64_t index) const {
    return isTabIndex(index) ? m_models[index].get() : nullptr;
}

std::uint64_t WTMainWindowController::indexOfTabModel(const WTTabModel* model) const {
    // Compares addresses, not contents, so a copy of a tab is not mistaken for its original.
    for (std::size_t i = 0; i < m_models.size(); ++i) {
        if (m_models[i].get() == model)
            return i;
    }
    return WTNoTabIndex;
}

std::uint64_t WTMainWindowController::indexOfTabModelWithRepresentedObject(const QObject* object) const {
    for (std::size_t i = 0; i < m_models.size(); ++i) {
        // Asking for a null object finds the first tab that has no content.
        if (m_models[i]->representedObject() == object)
            return i;
    }
    // Unlike indexOfTabModel, absence is told by the number of tabs. That is not a valid index
    // either, so isTabIndex rejects it as long as no tab has been added since.
    return m_models.size();
}

void WTMainWindowController::addTabModel(std::shared_ptr<WTTabModel> model) {
    addTabModelAtIndex(std::move(model), m_models.size());
}

void WTMainWindowController::addTabModelAtIndex(std::shared_ptr<WTTabModel> model, std::uint64_t index) {
    if (!model)
        return;
    // An index past the end means append: 7 in a window of three tabs becomes 3.
    if (index > m_models.size())
        index = m_models.size();
    // This hook sees the list without the new tab; didAddTabModelAtIndex sees it inserted and
    // already selected.
    willAddTabModelAtIndex(index);
    model->setIndex(index);
    m_models.insert(m_models.begin() + static_cast<std::ptrdiff_t>(index), std::move(model));
    // Must follow the insertion, since a selection is ignored while the list is empty and the
    // first tab would otherwise stay unselected.
    setSelectedTabIndex(index);
    didAddTabModelAtIndex(index);
}

void WTMainWindowController::addTabModelAtIndex(std::uint64_t index) {
    platform::Error slot;
    std::unique_ptr<WTTabModel> model = newTabModelWithContentsOfURLString(QString(), defaultType(), &slot);
    // The factory has no other way to signal trouble, so either a domain or a nonzero code counts
    // as a report. It is logged only when no model was made; otherwise the tab is added.
    const bool reported = !slot.domain.isEmpty() || slot.code != 0;
    if (model) {
        addTabModelAtIndex(std::shared_ptr<WTTabModel>(std::move(model)), index);
        return;
    }
    beep();
    if (reported)
        qWarning().noquote() << slot.description();
}

bool WTMainWindowController::addTabWithContentsOfURLString(const QString& URLString, const QString& type,
                                                           platform::Error* error) {
    // Only a null type stands for the default; an empty but non-null string is passed on as given.
    const QString t = type.isNull() ? defaultType() : type;
    // A local slot lets a report be noticed even when the caller passes no error pointer, and
    // leaves the caller's error untouched when nothing was reported.
    platform::Error slot;
    std::unique_ptr<WTTabModel> model = newTabModelWithContentsOfURLString(URLString, t, &slot);
    const bool reported = !slot.domain.isEmpty() || slot.code != 0;
    if (reported && error)
        *error = slot;
    // This can happen without any report, for instance when tabModelClass() gives no factory, so a
    // false answer does not mean that `error` was filled.
    if (!model)
        return false;
    addTabModel(std::shared_ptr<WTTabModel>(std::move(model)));
    return !reported;
}

bool WTMainWindowController::addTabWithRepresentedObject(std::unique_ptr<QObject> object, const QString& type,
                                                         platform::Error* error) {
    const QString t = type.isNull() ? defaultType() : type;
    platform::Error slot;
    // Ownership of the object goes into the factory. When the base factory makes no model, the
    // object is destroyed with its parameter, so the caller must not use it after this call.
    std::unique_ptr<WTTabModel> model = newTabModelWithRepresentedObject(std::move(object), t, &slot);
    if (!model) {
        if (error)
            *error = slot;
        return false;
    }
    addTabModel(std::shared_ptr<WTTabModel>(std::move(model)));
    return true;
}

void WTMainWindowController::removeTabModel(const WTTabModel* model) {
    // A model that is not in the list yields WTNoTabIndex, which ends in the beep for an invalid
    // index.
    removeTabModelAtIndex(indexOfTabModel(model));
}

void WTMainWindowController::removeTabModelAtIndex(std::uint64_t index) {
    if (!isTabIndex(index)) {
        beep();
        return;
    }
    const std::uint64_t n = m_models.size();
    willRemoveTabModelAtIndex(index);
    // The selection moves to the removed tab's place, even if another tab was selected. Of four
    // tabs, removing 1 selects the tab that followed it, now at 1; removing the last, 3, selects
    // 2.
    std::uint64_t selection = index;
    if (n == 1)
        selection = WTNoTabIndex;
    else if (index == n - 1)
        selection = index - 1;
    // The hook may have changed the list; the removal goes by the index it was asked for.
    if (isTabIndex(index))
        m_models.erase(m_models.begin() + static_cast<std::ptrdiff_t>(index));
    setSelectedTabIndex(selection);
    didRemoveTabModel();
}

std::shared_ptr<WTTabModel> WTMainWindowController::takeTabModelAtIndex(std::uint64_t index) {
    // This shared pointer keeps the model alive through the removal. The index is not checked
    // before it is used here, so the caller must have done so.
    std::shared_ptr<WTTabModel> model = m_models[index];
    removeTabModelAtIndex(index);
    return model;
}

void WTMainWindowController::swapTabModelsAtIndexAndIndex(std::uint64_t first, std::uint64_t second) {
    if (!isTabIndex(first) || !isTabIndex(second)) {
        beep();
        return;
    }
    willSwapTabModelsAtIndexAndIndex(first, second);
    // Each model is told its new position before the two change places, while first and second
    // still name the models they were asked for.
    m_models[first]->setIndex(second);
    m_models[second]->setIndex(first);
    std::swap(m_models[first], m_models[second]);
    // The selection stays at its place and does not follow the tab. With tab 0 selected, swapping
    // 0 and 1 selects the tab that came from 1; selecting again brings m_selectedTabModel and the
    // selected flags in line.
    setSelectedTabIndex(m_selectedTabIndex);
    didSwapTabModelsAtIndexAndIndex(first, second);
}

void WTMainWindowController::duplicateTabModelAtIndex(std::uint64_t index) {
    if (!isTabIndex(index)) {
        beep();
        return;
    }
    std::shared_ptr<WTTabModel> copy(m_models[index]->copy());
    const std::uint64_t n = m_models.size();
    // The title depends on where the copy will land. Of three tabs, copying tab 2 asks for the
    // title of index 3, the copy's own place; copying tab 0 appends "(copy)" to its title.
    if (index + 1 == n)
        copy->setTitle(newTitleForRepresentedObjectAtIndex(n));
    else
        copy->setTitle(QStringLiteral("%1 (copy)").arg(m_models[index]->title()));
    // Set before completeCopyOfTabModel, so content made in that hook can already find its
    // document through the copy.
    copy->setDocument(tabbedDocument());
    completeCopyOfTabModel(*copy, *m_models[index]);
    // Checked after the hook, which is the last chance to supply content. The copy is inserted
    // even without any; the log is the only sign of it.
    if (const QObject* content = m_models[index]->representedObject(); content && !copy->representedObject())
        qWarning("A copy of %s goes without its content: %s cannot be copied.",
                 qPrintable(m_models[index]->description()), content->metaObject()->className());
    addTabModelAtIndex(std::move(copy), index + 1);
}

void WTMainWindowController::closeTabAtIndex(std::uint64_t index) {
    if (!isTabIndex(index)) {
        beep();
        return;
    }
    if (m_userMustConfirmTabClose) {
        // The sheet is run without a tag, which means the selected tab, so the tab to close has to
        // be selected first. The removal itself happens later, in confirmTabCloseSheetDidEnd.
        setSelectedTabIndex(index);
        runConfirmTabCloseSheet();
        return;
    }
    if (m_models.size() == 1) {
        // As the window's close button: unsaved changes are asked about first.
        performClose();
        return;
    }
    removeTabModelAtIndex(index);
}

void WTMainWindowController::setSelectedTabIndex(std::uint64_t index) {
    // The empty identifier means the destructor has begun.
    if (m_identifier.isEmpty() || m_models.empty())
        return;
    if (!isTabIndex(index))
        index = 0;
    // Skipped for the very first selection, when there is no earlier one to leave. Selecting the
    // current index again is not skipped: hooks, strip update and signal all run.
    if (m_selectedTabIndex != WTNoTabIndex)
        selectedTabIndexWillChange();
    // The shared pointer, not the old index, names the tab being left. After an insertion or
    // removal that index may belong to another tab, and the old model may be held only here.
    if (m_selectedTabModel)
        m_selectedTabModel->setSelected(false);
    m_selectedTabIndex = index;
    m_selectedTabModel = m_models[index];
    m_selectedTabModel->setSelected(true);
    selectedTabIndexDidChange();
    if (m_tabsListViewController)
        m_tabsListViewController->updateAllTabModels(); // which shows the selected tab
    // Emitted last, so receivers find the model flags, the subclass hook and the strip already up
    // to date.
    Q_EMIT selectedTabIndexChanged(m_selectedTabIndex);
}

QMenu* WTMainWindowController::contextMenuForTabModelAtIndex(std::uint64_t index) {
    // Replaces and destroys the previous menu, so a returned pointer is good only until the next
    // call.
    m_contextMenu = std::make_unique<QMenu>();
    QAction* close = m_contextMenu->addAction(QCoreApplication::translate("WTMainWindowController", "Close"));
    close->setData(QVariant::fromValue<quint64>(index));
    if (WTTabModel* model = tabModelAtIndex(index))
        close->setProperty("representedObject", QVariant::fromValue<QObject*>(model->representedObject()));
    // The index is fixed when the menu is built. If the tabs change while it is open, it closes
    // whatever tab is then at that index, or beeps if there is none. Using this as context drops
    // the connection when the controller goes.
    connect(close, &QAction::triggered, this, [this, index] { takeTabIndexToCloseFrom(index); });
    return m_contextMenu.get();
}

QString WTMainWindowController::localizedDisplayNameForTab() {
    return QCoreApplication::translate("WTMainWindowController", "Tab");
}

QString WTMainWindowController::localizedDisplayNameForTabPlural() {
    return QCoreApplication::translate("WTMainWindowController", "Tabs");
}

// --- Factories ---

std::unique_ptr<WTTabModel>
WTMainWindowController::newTabModelWithContentsOfURLString(const QString& URLString, const QString& type,
                                                           platform::Error* error) {
    // An empty std::function means that the class makes no tabs; the caller gets null and no
    // report.
    const WTTabModelFactory make = tabModelClass();
    if (!make)
        return nullptr;
    std::unique_ptr<WTTabModel> model = make();
    if (!model)
        return nullptr;
    model->initWithURLStringType(URLString, type);
    model->setDocument(tabbedDocument());
    // The model is returned even if the content is none or an error was reported, which lets a tab
    // exist before its content does. After release() nothing here deletes the object; the model
    // has it.
    model->setRepresentedObject(
        newRepresentedObjectWithContentsOfURLString(URLString, type, error).release());
    return model;
}

std::unique_ptr<WTTabModel>
WTMainWindowController::newTabModelWithRepresentedObject(std::unique_ptr<QObject> object, const QString& type,
                                                         platform::Error*) {
    const WTTabModelFactory make = tabModelClass();
    if (!make)
        return nullptr;
    std::unique_ptr<WTTabModel> model = make();
    if (!model)
        return nullptr;
    model->initWithURLStringType(QString(), type);
    model->setDocument(tabbedDocument());
    // Released only once a model exists; on the early returns above the unique_ptr still owns the
    // object and destroys it.
    model->setRepresentedObject(object.release());
    return model;
}

std::unique_ptr<QObject>
WTMainWindowController::newRepresentedObjectWithContentsOfURLString(const QString&, const QString&,
                                                                    platform::Error*) {
    return nullptr;
}

QString WTMainWindowController::newTitleForRepresentedObjectAtIndex(std::uint64_t) {
    return QString();
}

WTMainWindowController* WTMainWindowController::newWindowControllerForMovedTab() {
    WTDocumentController* documents = WTDocumentController::instance();
    if (!documents)
        return nullptr;
    documents->newDocument();
    // The new document's window is expected in front. The cast gives null if the front window is
    // not a tabbed one, and the caller also has to allow for getting its own window back.
    return qobject_cast<WTMainWindowController*>(documents->frontWindowController());
}

void WTMainWindowController::completeCopyOfTabModel(WTTabModel&, const WTTabModel&) {}

void WTMainWindowController::rehomeRepresentedObjectOfMovedTabModel(WTTabModel&, WTMainWindowController&) {}

// --- Actions ---

void WTMainWindowController::closeTab(QObject* sender) {
    QWidget* w = isWindowLoaded() ? window() : nullptr;
    // Only the active window closes its own tab; otherwise the request goes to the shared document
    // controller, or nowhere if there is none.
    if (w && w->isActiveWindow()) {
        closeTabAtIndex(m_selectedTabIndex);
        return;
    }
    if (WTDocumentController* controller = WTDocumentController::instance())
        controller->closeTab(sender);
}

void WTMainWindowController::closeOtherTabs(QObject*) {
    // Copied because every removal changes m_selectedTabIndex.
    const std::uint64_t keep = m_selectedTabIndex;
    // Going from the end keeps the indexes still to come valid. With four tabs and 1 kept, 3 and 2
    // go, 1 is skipped, then 0 goes and the kept tab ends up selected at 0.
    for (std::uint64_t i = m_models.size(); i-- > 0;) {
        if (i != keep)
            removeTabModelAtIndex(i);
    }
}

void WTMainWindowController::newTab(QObject*) {
    const std::uint64_t count = m_models.size();
    addTabModelAtIndex(count);
    setSelectedTabIndex(count);
}

void WTMainWindowController::newBackgroundTab(QObject*) {
    addTabModelAtIndex(m_models.size());
}

void WTMainWindowController::duplicateTab(QObject*) {
    duplicateTabModelAtIndex(m_selectedTabIndex);
}

void WTMainWindowController::selectPreviousTab(QObject*) {
    // Wraps from the first tab to the last: with three tabs, 0 becomes 3 and then 2. Without tabs
    // the subtraction may wrap around, but setSelectedTabIndex ignores any index then.
    const std::uint64_t from = m_selectedTabIndex == 0 ? m_models.size() : m_selectedTabIndex;
    setSelectedTabIndex(from - 1);
}

void WTMainWindowController::selectNextTab(QObject*) {
    // Also keeps the modulo below from dividing by zero. With three tabs, 2 leads to 3 % 3, the
    // first tab.
    if (m_models.empty())
        return;
    setSelectedTabIndex((m_selectedTabIndex + 1) % m_models.size());
}

void WTMainWindowController::takeTabIndexToCloseFrom(std::optional<std::uint64_t> tag) {
    closeTabAtIndex(tag.value_or(m_selectedTabIndex));
}

void WTMainWindowController::takeTabIndexToDuplicateFrom(std::optional<std::uint64_t> tag) {
    duplicateTabModelAtIndex(tag.value_or(m_selectedTabIndex));
}

void WTMainWindowController::takeTabIndexToMoveToNewWindowFrom(std::uint64_t tag) {
    if (!isTabIndex(tag)) {
        beep();
        return;
    }
    WTMainWindowController* destination = newWindowControllerForMovedTab();
    // The index is checked again because making a new document and window may run code that
    // changes this list. The tab is taken out only after this point, so a failure leaves it where
    // it is.
    if (!destination || destination == this || !isTabIndex(tag))
        return;
    // The tab the new window came with, to be replaced by the moved one. Holding it shared keeps
    // the pointer valid until the removal below.
    std::shared_ptr<WTTabModel> before =
        destination->numberOfTabs() > 0 ? destination->m_selectedTabModel : std::shared_ptr<WTTabModel>();
    std::shared_ptr<WTTabModel> moved = takeTabModelAtIndex(tag);
    // The tab now belongs to the new window: its document and its content's links go there,
    // so nothing points back at this window once it closes.
    moved->setDocument(destination->tabbedDocument());
    destination->rehomeRepresentedObjectOfMovedTabModel(*moved, *this);
    // Added before the old tab is removed, so the destination is not left without a tab. From one
    // tab it goes to two with 1 selected; removing 0 then selects the moved tab at 0.
    destination->addTabModel(moved);
    if (before)
        destination->removeTabModel(before.get());
}

QDialog* WTMainWindowController::confirmTabCloseSheet() {
    // The sheet is kept for reuse. When its parent window deletes it the QPointer turns null, and
    // the next call builds a new one.
    if (m_confirmTabCloseSheet)
        return m_confirmTabCloseSheet.data();
    auto* sheet = new QDialog(isWindowLoaded() ? window() : nullptr);
    sheet->setObjectName(QStringLiteral("confirmTabCloseSheet"));
    auto* layout = new QVBoxLayout(sheet);
    layout->addWidget(new QLabel(
        QCoreApplication::translate("WTMainWindowController", "Do you want to close this tab?"), sheet));
    auto* buttons = new QDialogButtonBox(sheet);
    QPushButton* confirm = buttons->addButton(QCoreApplication::translate("WTMainWindowController", "Close"),
                                              QDialogButtonBox::AcceptRole);
    QPushButton* cancel = buttons->addButton(QDialogButtonBox::Cancel);
    confirm->setDefault(true);
    // The buttons end the sheet with their own codes, 1 for close and 0 for cancel;
    // confirmTabCloseSheetDidEnd removes a tab only on 1.
    connect(confirm, &QPushButton::clicked, this, [this] { orderOutConfirmTabCloseSheet(1); });
    connect(cancel, &QPushButton::clicked, this, [this] { orderOutConfirmTabCloseSheet(0); });
    layout->addWidget(buttons);
    m_confirmTabCloseSheet = sheet;
    return sheet;
}

void WTMainWindowController::runConfirmTabCloseSheet(std::optional<std::uint64_t> tag) {
    QWidget* w = isWindowLoaded() ? window() : nullptr;
    if (!w || m_sheetRunning)
        return;
    // Set before the sheet begins, so a second request made meanwhile is dropped instead of
    // starting the shared dialog twice.
    m_sheetRunning = true;
    // The completion may run after the controller is gone; the guarded pointer turns that into a
    // no-op.
    QPointer<WTMainWindowController> self(this);
    platform::Presenter::instance().beginSheet(confirmTabCloseSheet(), w, [self, tag](int code) {
        if (self)
            self->confirmTabCloseSheetDidEnd(code, tag);
    });
}

void WTMainWindowController::orderOutConfirmTabCloseSheet(int tag) {
    if (m_confirmTabCloseSheet)
        platform::Presenter::endSheet(m_confirmTabCloseSheet.data(), tag);
}

void WTMainWindowController::confirmTabCloseSheetDidEnd(int returnCode, std::optional<std::uint64_t> tag) {
    // Cleared first, so that hooks run by the removal can already ask for another sheet.
    m_sheetRunning = false;
    if (returnCode == 1)
        removeTabModelAtIndex(tag.value_or(m_selectedTabIndex));
}

// --- Strip delegate ---

std::uint64_t WTMainWindowController::numberOfTabsInTabsViewController(WTTabsListViewController&) {
    return m_models.size();
}

WTTabModel* WTMainWindowController::tabsViewControllerTabModelAtIndex(WTTabsListViewController&,
                                                                      std::uint64_t index) {
    // An index the strip holds from before a change may be out of range; the answer is then null.
    return tabModelAtIndex(index);
}

QMenu* WTMainWindowController::tabsViewControllerContextMenuForTabModelAtIndex(WTTabsListViewController&,
                                                                               std::uint64_t index) {
    return contextMenuForTabModelAtIndex(index);
}

void WTMainWindowController::tabsViewControllerDidSelectTabModelAtIndex(WTTabsListViewController&,
                                                                        std::uint64_t index) {
    setSelectedTabIndex(index);
}

void WTMainWindowController::tabsViewControllerDidCloseTabModelAtIndex(WTTabsListViewController&,
                                                                       std::uint64_t index) {
    if (m_models.size() == 1) {
        // As the window's close button: unsaved changes are asked about first.
        performClose();
        return;
    }
    removeTabModelAtIndex(index);
}

void WTMainWindowController::tabsViewControllerWantsNewTab(WTTabsListViewController&) {
    // newTab is virtual, so the strip's request also goes through a subclass's override.
    newTab(nullptr);
}
