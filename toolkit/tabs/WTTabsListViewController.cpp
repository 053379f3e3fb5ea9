// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "toolkit/tabs/WTTabsListViewController.h"

#include "platform/Assert.h"
#include "toolkit/controllers/ZRViewControllerView.h"
#include "toolkit/tabs/WTTabListItem.h"
#include "toolkit/tabs/WTTabModel.h"
#include "toolkit/tabs/WTTabsListView.h"

#include <QAbstractButton>
#include <QAction>
#include <QEvent>
#include <QHash>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <cmath>

namespace {

// Fills and sizes the cells of a tab strip, and turns clicks on them into calls to the delegate.
// The delegate's models are the only source of tabs: each reload asks again for count, extents and
// cells, and indexes serve as tags for closing, overflow and renaming. How many tabs fit follows
// from the strip's size and the style's minimum extent, and that number drives the overflow
// button, its menu and the squeezing alike. A style is chosen from a registry shared by all
// strips, and choosing it also loads the view.
QHash<QString, WTTabListItemStyleFactory>& styleRegistry() {
    static QHash<QString, WTTabListItemStyleFactory> registry;
    return registry;
}

// The strip's root view: the scroll view fills it and the overflow area sits over its
// trailing end; the list view takes the scroll view's height (or width, when portrait).
class TabsListContainerView : public ZRViewControllerView {
public:
    QPointer<QScrollArea> scrollView;
    QPointer<WTTabsListView> listView;
    QPointer<QWidget> overflowContainer;

    // Returns early until newView has set all three pointers. The scroll view is placed first
    // because the list's cross extent is read from its viewport. In a 400 by 24 horizontal strip
    // the overflow area lands at x 370, 30 wide and 24 high. The list's extent along the strip is
    // left alone.
    void layoutSubviews() override {
        if (!scrollView || !listView || !overflowContainer)
            return;
        scrollView->setGeometry(rect());
        const int extent = WTTabsListViewController::OverflowButtonContainerExtent;
        if (listView->isPortrait()) {
            overflowContainer->setGeometry(0, height() - extent, width(), extent);
            listView->resize(scrollView->viewport()->width(), listView->height());
        } else {
            overflowContainer->setGeometry(width() - extent, 0, extent, height());
            listView->resize(listView->width(), scrollView->viewport()->height());
        }
        for (QWidget* child : overflowContainer->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            child->setGeometry(overflowContainer->rect());
        // Keeps the area above the scroll view, which covers the whole root; otherwise the button
        // could be hidden and get no clicks.
        overflowContainer->raise();
    }
};

} // namespace

WTTabsListViewController::WTTabsListViewController() : ZRViewController(QStringLiteral("WTTabsListView")) {}

// Cuts every link back to this object before the base class goes on with the teardown, since
// cells, list view and viewport all refer to it.
WTTabsListViewController::~WTTabsListViewController() {
    if (m_listView) {
        for (ZRListItem* item : m_listView->items()) {
            if (auto* tab = qobject_cast<WTTabListItem*>(item))
                tab->setTabsListViewController(nullptr);
        }
        // Also reaches tab cells that are children of the list but not among its current items.
        for (WTTabListItem* tab : m_listView->findChildren<WTTabListItem*>())
            tab->setTabsListViewController(nullptr);
        m_listView->setDataSource(nullptr);
        m_listView->setDelegate(nullptr);
    }
    if (m_scrollView && m_scrollView->viewport())
        m_scrollView->viewport()->removeEventFilter(this);
    // Cleared before the field goes, so that a stopEditing run from here on finds no model to
    // rename.
    m_delegate = nullptr;
    delete m_fieldEditor.data();
}

// The registry outlives every controller. Replacing a factory affects later useStyleNamed calls
// only; a strip keeps the style object it already has.
void WTTabsListViewController::registerStyleClassForName(WTTabListItemStyleFactory factory,
                                                         const QString& name) {
    styleRegistry().insert(name, std::move(factory));
}

bool WTTabsListViewController::isStyleRegistered(const QString& name) {
    return styleRegistry().contains(name);
}

// Calls the registered factory for a fresh style object, so strips do not share one. The previous
// style is destroyed even when the name is unknown, which leaves a null style that the rest of the
// class checks for.
void WTTabsListViewController::useStyleNamed(const QString& name) {
    const auto found = styleRegistry().constFind(name);
    m_listItemStyle = found != styleRegistry().constEnd() ? found.value()() : nullptr;
    KORVANE_ASSERT(m_listItemStyle, "WTTabsListViewControllerStyleException",
                   QStringLiteral("no tab item style is registered under the name \"%1\"").arg(name), {});
    // The list view and the overflow area are made in newView, so the steps below would find null
    // pointers if the view were not loaded first.
    view(); // loads the view
    if (m_listView && m_listItemStyle)
        m_listView->setDisplaysClippedItems(m_listItemStyle->displaysClippedItems());
    if (m_listItemStyle && m_listItemStyle->wantsOverflowButton() && m_overflowButtonContainerView &&
        !m_overflowButton) {
        std::unique_ptr<QAbstractButton> button =
            m_listItemStyle->newOverflowButtonWithFrame(m_overflowButtonContainerView->rect());
        if (button) {
            button->setParent(m_overflowButtonContainerView);
            button->setGeometry(m_overflowButtonContainerView->rect());
            button->show();
            connect(button.get(), &QAbstractButton::clicked, this, [this] { overflowButtonClicked(); });
            // The container is the button's parent and deletes it; the member only watches it.
            m_overflowButton = button.release();
        }
    }
    updateOverflowButtonVisible();
}

// The root owns the scroll view and the overflow area, and the scroll view owns the list once it
// is set as its widget. The members are guarded pointers, so they turn null if the view goes
// first. Automatic resizing is off because the list may be longer than the viewport; the container
// adjusts its cross extent only.
std::unique_ptr<QWidget> WTTabsListViewController::newView() {
    auto root = std::make_unique<TabsListContainerView>();
    auto* scroll = new QScrollArea(root.get());
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(false);
    auto* list = new WTTabsListView;
    list->setScrollView(scroll);
    list->setDataSource(this);
    list->setDelegate(this);
    scroll->setWidget(list);
    auto* overflow = new QWidget(root.get());
    root->scrollView = scroll;
    root->listView = list;
    root->overflowContainer = overflow;
    m_scrollView = scroll;
    m_listView = list;
    m_overflowButtonContainerView = overflow;
    return root;
}

void WTTabsListViewController::viewDidLoad() {
    ZRViewController::viewDidLoad();
    if (!m_scrollView)
        return;
    // Hidden bars still hold the scroll position, which scrollTabAtIndexToVisible reads and sets.
    m_scrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollView->viewport()->installEventFilter(this);
    // The strip's list is sized to its tabs after they are laid out: the selected tab is shown
    // again once the scroll range follows.
    for (QScrollBar* bar : {m_scrollView->horizontalScrollBar(), m_scrollView->verticalScrollBar()})
        connect(bar, &QScrollBar::rangeChanged, this, [this] { scrollSelectedTabToVisible(); });
}

// The resize is only observed here; the base class still decides whether the event goes on to the
// viewport.
bool WTTabsListViewController::eventFilter(QObject* watched, QEvent* event) {
    if (m_scrollView && watched == m_scrollView->viewport() && event->type() == QEvent::Resize)
        viewFrameDidChange();
    return ZRViewController::eventFilter(watched, event);
}

// Ends a rename first, keeping the typed title, because the field was placed for the old layout
// and would no longer lie over its tab.
void WTTabsListViewController::viewFrameDidChange() {
    if (m_fieldEditor)
        stopEditing();
    updateOverflowButtonVisible();
    if (m_listView)
        m_listView->reloadData();
    scrollSelectedTabToVisible();
}

// --- Refreshing ---

void WTTabsListViewController::updateAllTabModels() {
    updateAllTabModelsFromIndex(0);
    updateOverflowButtonVisible();
}

// The index is not used: the whole strip is reloaded. The overflow state is settled before the
// reload because setting the list's trailing extent does not lay it out again.
void WTTabsListViewController::updateAllTabModelsFromIndex(std::uint64_t) {
    updateOverflowButtonVisible();
    if (m_listView)
        m_listView->reloadData();
    updateOverflowButtonVisible();
    scrollSelectedTabToVisible();
}

// Stops at the first selected model. With none selected, or without a delegate, the scroll
// position stays as it is.
void WTTabsListViewController::scrollSelectedTabToVisible() {
    const std::uint64_t n = m_delegate ? m_delegate->numberOfTabsInTabsViewController(*this) : 0;
    for (std::uint64_t i = 0; i < n; ++i) {
        const WTTabModel* model = m_delegate->tabsViewControllerTabModelAtIndex(*this, i);
        if (model && model->isSelected()) {
            scrollTabAtIndexToVisible(i);
            return;
        }
    }
}

void WTTabsListViewController::updateOverflowButtonVisible() {
    if (!m_overflowButtonContainerView)
        return;
    // An empty overflow area would only cover the strip's last tab and take its clicks.
    const bool shown = m_overflowButton && needsOverflowButton();
    // Both are needed: a style may supply no button, and a button has no use while every tab fits.
    // The same result sets the list's trailing extent, so its last tab can be scrolled clear of
    // the area.
    m_overflowButtonContainerView->setVisible(shown);
    if (m_listView)
        m_listView->setTrailingExtent(shown ? OverflowButtonContainerExtent : 0);
}

// Moves the strip no further than needed. With a 500 wide viewport and the overflow area shown,
// 470 are free; a tab from 472 to 590 gives 590 - 470 = 120 as the new position. A tab already
// whole in the free part leaves the bar unmoved.
void WTTabsListViewController::scrollTabAtIndexToVisible(std::uint64_t index) {
    if (!m_listView || !m_scrollView)
        return;
    const bool portrait = m_listView->isPortrait();
    QScrollBar* bar = portrait ? m_scrollView->verticalScrollBar() : m_scrollView->horizontalScrollBar();
    double free = extentAlongStrip(QSizeF(m_scrollView->viewport()->size()));
    // Tests for an explicit hide, so the area is counted even while the window is not on screen
    // yet.
    if (m_overflowButtonContainerView && !m_overflowButtonContainerView->isHidden())
        free -= OverflowButtonContainerExtent;
    const QRectF frame = m_listView->frameForItemAtIndex(index);
    const double start = portrait ? frame.top() : frame.left();
    const double end = portrait ? frame.bottom() : frame.right();
    int value = bar->value();
    if (end > value + free)
        value = int(std::ceil(end - free));
    // Checked last so that the start wins when a tab is longer than the free part. Rounding down
    // here and up above keeps fractional edges from being cut off.
    if (start < value)
        value = int(std::floor(start));
    bar->setValue(value);
}

// The count is tested first because n - 1 would wrap to a huge value for an empty strip. With six
// tabs and 3 as the last visible index, 3 < 5 asks for the button.
bool WTTabsListViewController::needsOverflowButton() {
    const std::uint64_t n = m_delegate ? m_delegate->numberOfTabsInTabsViewController(*this) : 0;
    return n > 0 && lastVisibleTabIndex() < n - 1;
}

double WTTabsListViewController::extentAlongStrip(QSizeF size) const {
    return m_listView && m_listView->isPortrait() ? size.height() : size.width();
}

// Counts over the strip's full extent, including what the overflow area covers. An extent of 500
// and a minimum of 110 give floor(4.54) - 1 = 3, so tabs 0 to 3 fit. With no tabs the result is
// not a valid index, so callers must check the count.
std::uint64_t WTTabsListViewController::lastVisibleTabIndex() {
    const double E = m_scrollView ? extentAlongStrip(QSizeF(m_scrollView->size())) : 0;
    const double m = m_listItemStyle ? m_listItemStyle->tabItemMinimumExtent() : 0;
    const std::uint64_t n = m_delegate ? m_delegate->numberOfTabsInTabsViewController(*this) : 0;
    // Without a minimum extent nothing can be counted: every tab counts as visible.
    if (m <= 0)
        return n - 1;
    const std::uint64_t k = static_cast<std::uint64_t>(std::floor(E / m)) - 1; // wraps when E < m
    // The wrapped value is larger than any tab index, so a strip shorter than one minimum extent
    // counts every tab as visible.
    return std::min(n - 1, k);
}

QString WTTabsListViewControllerDelegate::tabsViewControllerTitleForTabModel(WTTabsListViewController&,
                                                                             const WTTabModel& tabModel) {
    return tabModel.title();
}

// --- Data source and delegate of the list view ---

std::uint64_t WTTabsListViewController::numberOfItemsInListView(ZRListView&) {
    return m_delegate ? m_delegate->numberOfTabsInTabsViewController(*this) : 0;
}

// Also writes the index into the model, which keeps the models' order in step with the strip at
// each reload. A missing model yields a blank, unselected cell.
ZRListItem* WTTabsListViewController::listViewItemAtIndex(ZRListView& listView, std::uint64_t index) {
    WTTabModel* model = m_delegate ? m_delegate->tabsViewControllerTabModelAtIndex(*this, index) : nullptr;
    if (model)
        model->setIndex(index);
    auto* item = qobject_cast<WTTabListItem*>(
        listView.dequeueReusableItemWithIdentifier(WTTabListItem::reuseIdentifier()));
    if (!item) {
        item = new WTTabListItem;
        item->setShowsCloseButton(true);
        item->setShowsProgressIndicator(false);
        item->setNeedsLayout();
    }
    // A reused cell still carries another tab's state, so everything that depends on the tab is
    // set again here, and cleared where there is no model.
    item->setTabsListViewController(this);
    // The flag is whatever the latest listViewExtentForItemAtIndex call left behind.
    item->setSquished(m_willTabsSquish);
    item->setFirst(index == 0);
    // Marks the last tab that fits, which is not the strip's last tab when some overflow.
    item->setLast(index == lastVisibleTabIndex());
    item->setTitle(model && m_delegate ? m_delegate->tabsViewControllerTitleForTabModel(*this, *model)
                                       : QString());
    item->setSelected(model && model->isSelected());
    item->setEdited(model && model->isEdited());
    item->setRepresentedObject(model ? model->representedObject() : nullptr);
    item->setCloseButtonTag(index);
    if (item->showsCloseButton())
        item->closeButton();
    return item;
}

// Lists the six optional callbacks this class overrides. Keep the two in step: drag data is not
// among them.
ZRListViewDelegate::Operations WTTabsListViewController::answeredOperations() const {
    return Operations(ExtentForItemAtIndex) | DidSelectItemsAtIndexes | EmptyAreaWasDoubleClicked |
           ContextMenuForItemsAtIndexes | ItemWasMiddleClickedAtIndex | ItemWasDoubleClickedAtIndex;
}

// Works out one cell's extent and, as a side effect, whether the tabs are squeezed. Take a 500
// wide strip, six tabs, a minimum of 110 and a style extent of 150. Four tabs fit, the overflow
// area leaves 470, and 6 * 150 = 900 exceeds that, so the tabs are squeezed. Three such tabs would
// need 450 and keep their 150 each, with no overflow area taken off.
double WTTabsListViewController::listViewExtentForItemAtIndex(ZRListView& listView, std::uint64_t index) {
    const bool portrait = listView.isPortrait();
    QSizeF S = m_scrollView ? QSizeF(m_scrollView->size()) : QSizeF();
    if (needsOverflowButton() && m_overflowButtonContainerView) {
        if (portrait)
            S.setHeight(S.height() - m_overflowButtonContainerView->height());
        else
            S.setWidth(S.width() - m_overflowButtonContainerView->width());
    }
    const double A = portrait ? S.height() : S.width();
    const std::uint64_t n = m_delegate ? m_delegate->numberOfTabsInTabsViewController(*this) : 0;
    const std::uint64_t L = lastVisibleTabIndex();
    const double e = m_listItemStyle ? m_listItemStyle->tabItemExtentForScrollSizeIsPortrait(S, portrait) : 0;
    const double minimum = m_listItemStyle ? m_listItemStyle->tabItemMinimumExtent() : 0;

    // Such a style gets its own extent unchanged, even beyond the strip's length.
    if (m_listItemStyle && !m_listItemStyle->wantsSquishedItems()) {
        m_willTabsSquish = false;
        return e;
    }
    // Squeezing needs a minimum extent to count the tabs that fit.
    if (n < 2 || minimum <= 0) {
        m_willTabsSquish = false;
        return std::min(e, A);
    }
    m_willTabsSquish = static_cast<double>(n) * e > A;
    if (!m_willTabsSquish)
        return std::min(e, A);
    // Shared among the tabs that fit, not all of them: 470 / 4 rounds to 118. At least two tabs
    // and a positive minimum are certain here, so L is a real index and the divisor is at least 1.
    const double q = std::round(A / static_cast<double>(L + 1));
    // The last tab that fits takes the remainder, 470 - 3 * 118 = 116, so rounding leaves neither
    // a gap nor an overlap at the end. Tabs after it get the ordinary share.
    if (index == L)
        return std::min(A - static_cast<double>(L) * q, A);
    return std::min(q, A);
}

void WTTabsListViewController::listViewDidSelectItemsAtIndexes(ZRListView& listView,
                                                               const ZRIndexSet& indexes) {
    // Moves the focus off an open title field; if its text was edited, the field then reports
    // editingFinished and the rename ends.
    listView.setFocus();
    if (m_delegate && !indexes.isEmpty())
        m_delegate->tabsViewControllerDidSelectTabModelAtIndex(*this, indexes.firstIndex());
}

void WTTabsListViewController::listViewEmptyAreaWasDoubleClicked(ZRListView&) {
    if (m_delegate)
        m_delegate->tabsViewControllerWantsNewTab(*this);
}

// The menu is for the first index only, as selection is; null stands for no menu.
QMenu* WTTabsListViewController::listViewContextMenuForItemsAtIndexes(ZRListView&,
                                                                      const ZRIndexSet& indexes) {
    if (!m_delegate || indexes.isEmpty())
        return nullptr;
    return m_delegate->tabsViewControllerContextMenuForTabModelAtIndex(*this, indexes.firstIndex());
}

void WTTabsListViewController::listViewItemWasMiddleClickedAtIndex(ZRListView&, std::uint64_t index) {
    if (m_delegate)
        m_delegate->tabsViewControllerDidCloseTabModelAtIndex(*this, index);
}

// Starts a rename only for a double click on the title itself, and only where renaming is allowed.
// The callback brings just an index, so the position comes from the list view, which stored it as
// the click arrived.
void WTTabsListViewController::listViewItemWasDoubleClickedAtIndex(ZRListView& listView,
                                                                   std::uint64_t index) {
    if (!m_allowsTabTitleEditing || !m_listView || &listView != m_listView.data())
        return;
    const QPointF point = m_listView->lastDoubleClickPosition();
    ZRListItem* under = listView.itemAtVisibleIndex(listView.visibleIndexForItemAtPoint(point));
    auto* item = qobject_cast<WTTabListItem*>(under);
    if (!item)
        return;
    const QPointF inItem = item->mapFrom(m_listView.data(), point.toPoint());
    const QRectF titleRect = item->titleRectForBounds(QRectF(item->rect()));
    if (!titleRect.contains(inItem))
        return;
    // The field will be a child of the root view, so the title's rectangle is moved from the
    // cell's coordinates into the root's.
    const QPointF topLeft = item->mapTo(view(), titleRect.topLeft().toPoint());
    beginEditingTabTitleAtIndexInRect(*item, index, QRectF(topLeft, titleRect.size()));
}

// --- Tab actions ---

void WTTabsListViewController::closeTabButtonClick(std::uint64_t tag) {
    if (m_delegate)
        m_delegate->tabsViewControllerDidCloseTabModelAtIndex(*this, tag);
}

// Only reports the choice; the delegate has to mark the model selected and refresh the strip.
void WTTabsListViewController::overflowTabSelected(std::uint64_t tag) {
    if (m_delegate)
        m_delegate->tabsViewControllerDidSelectTabModelAtIndex(*this, tag);
}

void WTTabsListViewController::overflowButtonClicked() {
    // Lets the button finish handling its click before the menu opens. With this object as
    // context, the call is dropped if the controller is destroyed first.
    QTimer::singleShot(0, this, [this] { displayOverflowContextMenu(); });
}

std::unique_ptr<QMenu> WTTabsListViewController::newOverflowMenu() {
    auto menu = std::make_unique<QMenu>();
    const std::uint64_t n = m_delegate ? m_delegate->numberOfTabsInTabsViewController(*this) : 0;
    // With six tabs and 3 as the last visible index, the menu lists tabs 4 and 5. The loop does
    // not run when everything fits or there is no delegate, so the delegate needs no check inside.
    for (std::uint64_t i = lastVisibleTabIndex() + 1; i < n; ++i) {
        WTTabModel* model = m_delegate->tabsViewControllerTabModelAtIndex(*this, i);
        const QString title = model ? model->title() : QString();
        // A tab with unsaved changes gets a star: "draft" is listed as "*draft".
        QAction* action = menu->addAction(model && model->isEdited() ? QLatin1Char('*') + title : title);
        action->setData(QVariant::fromValue<qulonglong>(i));
        connect(action, &QAction::triggered, this, [this, i] { overflowTabSelected(i); });
    }
    return menu;
}

void WTTabsListViewController::displayOverflowContextMenu() {
    if (!m_overflowButtonContainerView)
        return;
    QMenu* menu = newOverflowMenu().release();
    // The flags are passed again because setting the parent alone would reset them and embed the
    // menu in the area instead of popping it up.
    menu->setParent(m_overflowButtonContainerView, menu->windowFlags());
    // popup returns at once, so the menu must outlive this function; it deletes itself on closing,
    // or goes with its parent.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(
        m_overflowButtonContainerView->mapToGlobal(QPoint(0, m_overflowButtonContainerView->height())));
}

// --- Renaming ---

void WTTabsListViewController::beginEditingTabTitleAtIndexInRect(WTTabListItem&, std::uint64_t index,
                                                                 const QRectF& rect) {
    // Must come before the index changes, since stopEditing stores the old field's text under
    // m_editingIndex.
    if (m_fieldEditor)
        stopEditing();
    m_editingIndex = index;
    WTTabModel* model = m_delegate ? m_delegate->tabsViewControllerTabModelAtIndex(*this, index) : nullptr;
    // Starts from the stored title, not the delegate's display title, because the result is
    // written back to the model. Line breaks become spaces for the single-line field.
    QString text = model ? model->title() : QString();
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));

    auto* field = new QLineEdit(view());
    // Two pixels larger on each side, then rounded outwards: an 80 by 16 title gives an 84 by 20
    // field.
    field->setGeometry(rect.adjusted(-2, -2, 2, 2).toAlignedRect());
    if (m_listItemStyle) {
        field->setFont(m_listItemStyle->titleFont());
        field->setAlignment(m_listItemStyle->titleTextAlignment() | Qt::AlignVCenter);
    }
    field->setAutoFillBackground(true);
    QPalette palette = field->palette();
    palette.setColor(QPalette::Base, Qt::white);
    field->setPalette(palette);
    field->setText(text.isNull() ? QStringLiteral("") : text);
    connect(field, &QLineEdit::editingFinished, this, [this] { stopEditing(); });
    // Set before the reload, so that cells filled during it can tell from the controller that a
    // rename is on and for which index.
    m_fieldEditor = field;
    field->show();
    if (m_listView)
        m_listView->reloadData();
    field->setFocus();
    field->selectAll();
}

// Every way of ending a rename stores the text, even when it is empty. The model is looked up
// again by index, so a tab that has gone is simply skipped.
void WTTabsListViewController::stopEditing() {
    QLineEdit* field = m_fieldEditor.data();
    if (!field)
        return;
    // Cleared first because hiding the field can take its focus and emit editingFinished again;
    // the nested call then returns at once.
    m_fieldEditor = nullptr;
    WTTabModel* model =
        m_delegate ? m_delegate->tabsViewControllerTabModelAtIndex(*this, m_editingIndex) : nullptr;
    if (model)
        model->setTitle(field->text());
    field->hide();
    // Deletion is deferred because this often runs from the field's own signal.
    field->deleteLater();
    if (m_listView)
        m_listView->reloadData();
}
