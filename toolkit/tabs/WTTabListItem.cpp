// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "toolkit/tabs/WTTabListItem.h"

#include "platform/Images.h"
#include "platform/MainWindowState.h"
#include "toolkit/tabs/WTImageButton.h"
#include "toolkit/tabs/WTTabListItemStyle.h"
#include "toolkit/tabs/WTTabModel.h"
#include "toolkit/tabs/WTTabsListViewController.h"
#include "toolkit/views/ZRImageAdditions.h"

#include <QAbstractButton>
#include <QMetaObject>
#include <QPainter>
#include <QProgressBar>

// Keeps one tab's state on screen while leaving its look to the style that the strip controller
// holds. Painting, layout and the rectangle queries ask style() for the current style and pass
// this cell to it, so the cell caches no geometry. Notifications about the window's main state or
// the tab's model end in a repaint. The close button and spinner are child widgets made on first
// request, and a click on the close button goes back to the controller with the stored tag.
WTTabListItem::WTTabListItem(QWidget* parent) : ZRListItem(reuseIdentifier(), parent) {
    auto& center = platform::NotificationCenter::instance();
    const auto mainStateChanged = [this](const platform::Notification& n) {
        // The window is looked up when the notification arrives, so a cell moved to another window
        // follows the new one without registering again.
        if (parentWidget() && n.object == window())
            update();
    };
    platform::observeMainState(m_observers, nullptr, this, mainStateChanged);
    m_observers.add(center.addObserver(WTTabModelDidChangeNotification, nullptr, this,
                                       [this](const platform::Notification& n) { tabModelDidChange(n); }));
}

WTTabListItem::~WTTabListItem() {
    // The handlers capture this, so they are dropped before the members they read go away.
    m_observers.clear();
    m_controller = nullptr;
}

QString WTTabListItem::description() const {
    // The title is filled in last, so a "%1" inside it is not taken for a placeholder. A null
    // title prints as "(null)", an empty one as nothing.
    return QStringLiteral("<%1 0x%2 %3>")
        .arg(QString::fromLatin1(metaObject()->className()))
        .arg(reinterpret_cast<quintptr>(this), 0, 16)
        .arg(m_title.isNull() ? QStringLiteral("(null)") : m_title);
}

QString WTTabListItem::shownTitle() const {
    return m_edited ? QLatin1Char('*') + m_title : m_title;
}

WTTabsListViewController* WTTabListItem::tabsListViewController() const {
    return m_controller.data();
}

void WTTabListItem::setTabsListViewController(WTTabsListViewController* controller) {
    m_controller = controller;
}

const WTTabListItemStyle* WTTabListItem::style() const {
    // Asked afresh on each call, so a style changed in the controller takes effect at the next
    // paint or layout.
    return m_controller ? m_controller->listItemStyle() : nullptr;
}

bool WTTabListItem::isInMainWindow() const {
    // A widget without a parent is its own window, so the parent is checked first.
    return parentWidget() && platform::isMainWindow(this);
}

void WTTabListItem::tabModelDidChange(const platform::Notification& notification) {
    const auto* model = qobject_cast<const WTTabModel*>(notification.object);
    // The null check keeps a cell without content from matching every model that has none either.
    if (model && m_representedObject && model->representedObject() == m_representedObject.data())
        setNeedsDisplay(true);
}

QImage WTTabListItem::imageNamedScaledToSize(const QString& name, const QSize& size) const {
    const QImage image = platform::imageDataNamed(name);
    return image.isNull() ? QImage() : scaledImageOfSize(image, size);
}

// Tries in order the button already made, the style's refusal, the style's own button, and a plain
// image button. Without a style the plain one is made, and it stays after a style arrives because
// the first result is kept.
QAbstractButton* WTTabListItem::closeButton() {
    if (m_closeButton)
        return m_closeButton.data();
    const WTTabListItemStyle* itemStyle = style();
    if (itemStyle && !itemStyle->wantsCloseButton())
        return nullptr;
    std::unique_ptr<QAbstractButton> button =
        itemStyle ? itemStyle->newCloseTabButtonWithFrame(QRect()) : nullptr;
    if (!button) {
        auto plain = std::make_unique<WTImageButton>(QRect());
        plain->setImage(imageNamedScaledToSize(QStringLiteral("close_button"), QSize(10, 10)));
        plain->setAlternateImage(
            imageNamedScaledToSize(QStringLiteral("close_button_pressed"), QSize(10, 10)));
        button = std::move(plain);
    }
    // setParent() hides a widget, so show() has to come after it. For the Flat button the parent
    // change also picks its first image.
    button->setParent(this);
    button->show();
    // The strip controller hears of the click with the tab's index.
    connect(button.get(), &QAbstractButton::clicked, this, [this] {
        // Controller and tag are read at the click, so a tag set after the button was made is the
        // one reported.
        if (m_controller)
            m_controller->closeTabButtonClick(m_closeButtonTag);
    });
    // The cell owns the button as its parent by now; release() keeps the unique_ptr from deleting
    // it as well.
    m_closeButton = button.release();
    return m_closeButton.data();
}

// The cell takes ownership and deletes the button it replaces; passing the current button again
// keeps it. After null, the next closeButton() call makes a new one.
void WTTabListItem::setCloseButton(QAbstractButton* button) {
    if (m_closeButton && m_closeButton != button)
        delete m_closeButton.data();
    m_closeButton = button;
    if (button)
        button->setParent(this);
}

QProgressBar* WTTabListItem::progressIndicator() {
    if (!m_progressIndicator) {
        auto* spinner = new QProgressBar(this);
        spinner->setRange(0, 0); // indeterminate
        spinner->setTextVisible(false);
        spinner->setGeometry(QRect());
        spinner->hide(); // not shown while stopped
        m_progressIndicator = spinner;
    }
    return m_progressIndicator.data();
}

void WTTabListItem::setNeedsLayout() {
    // With this as the context object, a queued layout is dropped if the cell is destroyed first.
    // Calls are not merged: three calls queue three layouts.
    QMetaObject::invokeMethod(
        this, [this] { layoutSubviews(); }, Qt::QueuedConnection);
}

void WTTabListItem::layoutSubviews() {
    if (const WTTabListItemStyle* itemStyle = style())
        itemStyle->layoutSubviewsInTabListItem(*this);
}

void WTTabListItem::setNeedsDisplay(bool needsDisplay) {
    if (!needsDisplay)
        return;
    // update() only schedules the paint, so what the style changes in its hook below is in place
    // when the cell is drawn.
    update();
    if (const WTTabListItemStyle* itemStyle = style())
        itemStyle->needsDisplayInListItem(*this);
}

QRectF WTTabListItem::borderRectForBounds(const QRectF& bounds) const {
    const WTTabListItemStyle* s = style();
    return s ? s->tabListItemBorderRectForBounds(*this, bounds) : QRectF();
}

QRectF WTTabListItem::titleRectForBounds(const QRectF& bounds) const {
    const WTTabListItemStyle* s = style();
    return s ? s->tabListItemTitleRectForBounds(*this, bounds) : QRectF();
}

QRectF WTTabListItem::closeButtonRectForBounds(const QRectF& bounds) const {
    const WTTabListItemStyle* s = style();
    return s ? s->tabListItemCloseButtonRectForBounds(*this, bounds) : QRectF();
}

QRectF WTTabListItem::progressIndicatorRectForBounds(const QRectF& bounds) const {
    const WTTabListItemStyle* s = style();
    return s ? s->tabListItemProgressIndicatorRectForBounds(*this, bounds) : QRectF();
}

QRectF WTTabListItem::thumbnailRectForBounds(const QRectF& bounds) const {
    const WTTabListItemStyle* s = style();
    return s ? s->tabListItemThumbnailRectForBounds(*this, bounds) : QRectF();
}

void WTTabListItem::paintEvent(QPaintEvent*) {
    const WTTabListItemStyle* itemStyle = style();
    if (!itemStyle)
        return;
    QPainter painter(this);
    itemStyle->drawTabListItemInContext(*this, painter);
}

void WTTabListItem::resizeEvent(QResizeEvent* event) {
    // The cell already has its new size here, so the style can place the children from rect() at
    // once.
    ZRListItem::resizeEvent(event);
    layoutSubviews();
}
