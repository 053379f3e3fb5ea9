// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "toolkit/split/IDEUberView.h"

#include "toolkit/split/IDEUberViewPane.h"
#include "toolkit/split/IDEUberViewSplitView.h"
#include "toolkit/split/IDEUberViewSplitViewDelegateInternal.h"

#include "platform/SettingsStore.h"

#include <QAction>
#include <QPaintEvent>
#include <QPainter>

namespace {

int compareMembers(QWidget* a, QWidget* b, QWidget* first, QWidget* last) {
    if (a == first)
        return -1;
    if (a == last)
        return 1;
    if (b == first)
        return 1;
    return -1;
}

} // namespace

int IDEUberViewCompareColumnPanes(QWidget* a, QWidget* b, IDEUberView* uberView) {
    return compareMembers(a, b, uberView->leftSuperview(), uberView->rightSuperview());
}

int IDEUberViewCompareRowPanes(QWidget* a, QWidget* b, IDEUberView* uberView) {
    return compareMembers(a, b, uberView->topSuperview(), uberView->bottomSuperview());
}

int IDEUberViewCompareLeftSubpanes(QWidget* a, QWidget* b, IDEUberView* uberView) {
    return compareMembers(a, b, uberView->leftTopSuperview(), uberView->leftBottomSuperview());
}

int IDEUberViewCompareRightSubpanes(QWidget* a, QWidget* b, IDEUberView* uberView) {
    return compareMembers(a, b, uberView->rightTopSuperview(), uberView->rightBottomSuperview());
}

IDEUberView::IDEUberView(const QRect& frame, QWidget* parent, platform::SettingsStore* settings)
    : IDEUberView(frame,
                  (settings ? *settings : platform::SettingsStore::instance())
                          .boolValue(QStringLiteral("IDEUberViewSplitViewDividerStyle"))
                      ? IDEUberViewSplitView::Thin
                      : IDEUberViewSplitView::Thick,
                  parent, settings) {}

IDEUberView::IDEUberView(const QRect& frame, int dividerStyle, QWidget* parent,
                         platform::SettingsStore* settings)
    : QWidget(parent), m_splitViewDividerStyle(dividerStyle),
      m_settings(settings ? settings : &platform::SettingsStore::instance()) {
    setGeometry(frame);
    const QRect bounds(QPoint(0, 0), frame.size());
    const auto makeSplit = [&](bool sideBySide, QWidget* parentView) {
        return new IDEUberViewSplitView(bounds, this, sideBySide, dividerStyle, parentView);
    };
    const auto makePane = [](const QRect& paneFrame, QWidget* parentView, bool shown) {
        auto* pane = new IDEUberViewPane(paneFrame, parentView);
        pane->setVisible(shown);
        return pane;
    };

    m_verticalSplitView = makeSplit(true, this);
    m_verticalSplitView->setDelegate(this);
    m_leftSuperview =
        makePane(QRect(0, 0, int(m_preferredLeftSplitWidth), 10000), m_verticalSplitView, false);
    m_horizontalSplitView = makeSplit(false, m_verticalSplitView);
    m_horizontalSplitView->setDelegate(this);
    m_verticalSplitView->addSubview(m_horizontalSplitView);
    m_rightSuperview = makePane(
        QRect(int(m_verticalSplitView->width() - m_preferredLeftSplitWidth - m_preferredRightSplitWidth), 0,
              int(m_preferredRightSplitWidth), 10000),
        m_verticalSplitView, false);

    m_topSuperview =
        makePane(QRect(0, 0, 10000, int(m_preferredTopSplitHeight)), m_horizontalSplitView, false);
    m_midSuperview = makePane(bounds, m_horizontalSplitView, true);
    m_horizontalSplitView->addSubview(m_midSuperview);
    m_bottomSuperview =
        makePane(QRect(0, 0, 10000, int(m_preferredBottomSplitHeight)), m_horizontalSplitView, false);

    m_internalDelegate = std::make_unique<IDEUberViewSplitViewDelegateInternal>(this);

    m_leftSplitView = makeSplit(false, m_leftSuperview);
    m_leftSplitView->setDelegate(m_internalDelegate.get());
    IDEUberViewFillWithChildren(*m_leftSuperview);
    m_leftTopSuperview =
        makePane(QRect(0, 0, int(m_preferredLeftBottomSplitHeight), 10000), m_leftSplitView, false);
    m_leftBottomSuperview =
        makePane(QRect(0, 0, int(m_preferredLeftSplitWidth), 10000), m_leftSplitView, false);

    m_rightSplitView = makeSplit(false, m_rightSuperview);
    m_rightSplitView->setDelegate(m_internalDelegate.get());
    IDEUberViewFillWithChildren(*m_rightSuperview);
    m_rightTopSuperview =
        makePane(QRect(0, 0, int(m_preferredRightBottomSplitHeight), 10000), m_rightSplitView, false);
    m_rightBottomSuperview =
        makePane(QRect(0, 0, int(m_preferredRightSplitWidth), 10000), m_rightSplitView, false);

    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] { timerFired(); });
    resetCapturing();
}

IDEUberView::~IDEUberView() {
    m_timer.stop();
    // The split views lose their links to the container before the children go.
    for (IDEUberViewSplitView* split : {m_verticalSplitView.data(), m_horizontalSplitView.data(),
                                        m_leftSplitView.data(), m_rightSplitView.data()}) {
        if (split) {
            split->setDelegate(nullptr);
            split->setUberView(nullptr);
        }
    }
    if (m_internalDelegate)
        m_internalDelegate->setUberView(nullptr);
    m_delegate = nullptr;
}

void IDEUberView::setSplitViewDividerStyle(int style) {
    m_splitViewDividerStyle = style;
    update();
    for (IDEUberViewSplitView* split : {m_verticalSplitView.data(), m_horizontalSplitView.data(),
                                        m_leftSplitView.data(), m_rightSplitView.data()})
        split->update();
}

void IDEUberView::resetCapturing() {
    m_columnDragStart.reset();
    m_rowDragStart.reset();
}

QString IDEUberView::identifierForSender(const QObject* sender) {
    if (!sender)
        return {};
    QVariant represented = sender->property("representedObject");
    if (!represented.isValid()) {
        if (const auto* action = qobject_cast<const QAction*>(sender))
            represented = action->data();
    }
    return represented.isValid() ? represented.toString() : QString();
}

void IDEUberView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.fillRect(event->rect(), Qt::white);
}

void IDEUberView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    IDEUberViewFillWithChildren(*this);
}

void IDEUberView::setClientView(QPointer<QWidget>& slot, QWidget* view, IDEUberViewPane* pane) {
    if (view == slot)
        return;
    if (slot) {
        slot->hide();
        slot->setParent(nullptr);
    }
    slot = view;
    if (!view)
        return;
    view->setParent(pane);
    view->setGeometry(pane->rect());
    view->show();
}

void IDEUberView::setLeftTopView(QWidget* view) {
    setClientView(m_leftTopView, view, m_leftTopSuperview);
}
void IDEUberView::setLeftBottomView(QWidget* view) {
    setClientView(m_leftBottomView, view, m_leftBottomSuperview);
}
void IDEUberView::setRightTopView(QWidget* view) {
    setClientView(m_rightTopView, view, m_rightTopSuperview);
}
void IDEUberView::setRightBottomView(QWidget* view) {
    setClientView(m_rightBottomView, view, m_rightBottomSuperview);
}
void IDEUberView::setTopView(QWidget* view) {
    setClientView(m_topView, view, m_topSuperview);
}
void IDEUberView::setMidView(QWidget* view) {
    setClientView(m_midView, view, m_midSuperview);
}
void IDEUberView::setBottomView(QWidget* view) {
    setClientView(m_bottomView, view, m_bottomSuperview);
}

void IDEUberView::toggleLeftView(QObject* sender) {
    m_leftViewOpen = !m_leftViewOpen;
    m_leftViewOpen ? openLeftView(sender) : closeLeftView(sender);
}

void IDEUberView::toggleLeftTopView(QObject* sender) {
    m_leftTopViewOpen = !m_leftTopViewOpen;
    m_leftTopViewOpen ? openLeftTopView(sender) : closeLeftTopView(sender);
}

void IDEUberView::toggleLeftBottomView(QObject* sender) {
    m_leftBottomViewOpen = !m_leftBottomViewOpen;
    m_leftBottomViewOpen ? openLeftBottomView(sender) : closeLeftBottomView(sender);
}

void IDEUberView::toggleRightView(QObject* sender) {
    m_rightViewOpen = !m_rightViewOpen;
    m_rightViewOpen ? openRightView(sender) : closeRightView(sender);
}

void IDEUberView::toggleRightTopView(QObject* sender) {
    m_rightTopViewOpen = !m_rightTopViewOpen;
    m_rightTopViewOpen ? openRightTopView(sender) : closeRightTopView(sender);
}

void IDEUberView::toggleRightBottomView(QObject* sender) {
    m_rightBottomViewOpen = !m_rightBottomViewOpen;
    m_rightBottomViewOpen ? openRightBottomView(sender) : closeRightBottomView(sender);
}

void IDEUberView::toggleTopView(QObject* sender) {
    m_topViewOpen = !m_topViewOpen;
    m_topViewOpen ? openTopView(sender) : closeTopView(sender);
}

void IDEUberView::toggleBottomView(QObject* sender) {
    m_bottomViewOpen = !m_bottomViewOpen;
    m_bottomViewOpen ? openBottomView(sender) : closeBottomView(sender);
}

void IDEUberView::openLeftView(QObject* sender) {
    openColumn(true, sender);
}
void IDEUberView::closeLeftView(QObject*) {
    closeColumn(true);
}
void IDEUberView::openRightView(QObject* sender) {
    openColumn(false, sender);
}
void IDEUberView::closeRightView(QObject*) {
    closeColumn(false);
}
void IDEUberView::openLeftTopView(QObject* sender) {
    openSubpane(true, true, sender);
}
void IDEUberView::closeLeftTopView(QObject*) {
    closeSubpane(true, true);
}
void IDEUberView::openLeftBottomView(QObject* sender) {
    openSubpane(true, false, sender);
}
void IDEUberView::closeLeftBottomView(QObject*) {
    closeSubpane(true, false);
}
void IDEUberView::openRightTopView(QObject* sender) {
    openSubpane(false, true, sender);
}
void IDEUberView::closeRightTopView(QObject*) {
    closeSubpane(false, true);
}
void IDEUberView::openRightBottomView(QObject* sender) {
    openSubpane(false, false, sender);
}
void IDEUberView::closeRightBottomView(QObject*) {
    closeSubpane(false, false);
}
void IDEUberView::openTopView(QObject* sender) {
    openRow(true, sender);
}
void IDEUberView::closeTopView(QObject*) {
    closeRow(true);
}
void IDEUberView::openBottomView(QObject* sender) {
    openRow(false, sender);
}
void IDEUberView::closeBottomView(QObject*) {
    closeRow(false);
}

bool IDEUberView::isColumnShown(bool left) const {
    const IDEUberViewSplitView* column = left ? m_leftSplitView : m_rightSplitView;
    return (left ? m_leftViewOpen : m_rightViewOpen) &&
           m_verticalSplitView->hasSubview(left ? m_leftSuperview : m_rightSuperview) &&
           column->hasSubview(left ? m_leftTopSuperview : m_rightTopSuperview) &&
           column->hasSubview(left ? m_leftBottomSuperview : m_rightBottomSuperview);
}

void IDEUberView::openColumn(bool left, QObject* sender) {
    // Opening a column that is shown under the same identifier changes nothing: restoring its
    // width again would take it from the middle once more at every call.
    if (isColumnShown(left) && identifierForSender(sender) == (left ? m_currentLeftIdentifier : m_currentRightIdentifier))
        return;
    (left ? m_leftViewOpen : m_rightViewOpen) = true;
    IDEUberViewPane* superview = left ? m_leftSuperview : m_rightSuperview;
    if (!m_verticalSplitView->hasSubview(superview)) {
        m_verticalSplitView->addSubview(superview);
        m_verticalSplitView->sortSubviews(IDEUberViewCompareColumnPanes);
    }
    IDEUberViewSplitView* column = left ? m_leftSplitView : m_rightSplitView;
    const auto subpaneOrder = left ? IDEUberViewCompareLeftSubpanes : IDEUberViewCompareRightSubpanes;
    for (IDEUberViewPane* subpane : {left ? m_leftTopSuperview.data() : m_rightTopSuperview.data(),
                                     left ? m_leftBottomSuperview.data() : m_rightBottomSuperview.data()}) {
        if (!column->hasSubview(subpane)) {
            column->addSubview(subpane);
            column->sortSubviews(subpaneOrder);
        }
    }
    if (left) {
        m_currentLeftIdentifier = identifierForSender(sender);
        restoreLeftSplitPosition();
    } else {
        m_currentRightIdentifier = identifierForSender(sender);
        restoreRightSplitPosition();
    }
    m_horizontalSplitView->update();
    m_verticalSplitView->update();
    column->update();
    update();
}

void IDEUberView::closeColumn(bool left) {
    (left ? m_leftViewOpen : m_rightViewOpen) = false;
    IDEUberViewPane* superview = left ? m_leftSuperview : m_rightSuperview;
    if (m_verticalSplitView->hasSubview(superview))
        m_verticalSplitView->removeSubview(superview);
    m_horizontalSplitView->update();
    m_verticalSplitView->update();
    update();
}

void IDEUberView::openSubpane(bool left, bool top, QObject* sender) {
    bool& flag = left ? (top ? m_leftTopViewOpen : m_leftBottomViewOpen)
                      : (top ? m_rightTopViewOpen : m_rightBottomViewOpen);
    IDEUberViewSplitView* column = left ? m_leftSplitView : m_rightSplitView;
    IDEUberViewPane* superview = left ? (top ? m_leftTopSuperview : m_leftBottomSuperview)
                                      : (top ? m_rightTopSuperview : m_rightBottomSuperview);
    // An open sub-pane stays as it is.
    if (flag && (left ? m_leftViewOpen : m_rightViewOpen) && m_verticalSplitView->hasSubview(left ? m_leftSuperview : m_rightSuperview) &&
        column->hasSubview(superview) &&
        identifierForSender(sender) == (left ? m_currentLeftIdentifier : m_currentRightIdentifier))
        return;
    flag = true;
    openColumn(left, sender);
    if (!column->hasSubview(superview)) {
        column->addSubview(superview);
        column->sortSubviews(left ? IDEUberViewCompareLeftSubpanes : IDEUberViewCompareRightSubpanes);
    }
    const bool otherOpen = left ? (top ? m_leftBottomViewOpen : m_leftTopViewOpen)
                                : (top ? m_rightBottomViewOpen : m_rightTopViewOpen);
    if (otherOpen)
        restoreSubpanePosition(left);
    else
        closeSubpane(left, !top);
    column->update();
    update();
}

void IDEUberView::closeSubpane(bool left, bool top) {
    bool& flag = left ? (top ? m_leftTopViewOpen : m_leftBottomViewOpen)
                      : (top ? m_rightTopViewOpen : m_rightBottomViewOpen);
    flag = false;
    IDEUberViewSplitView* column = left ? m_leftSplitView : m_rightSplitView;
    IDEUberViewPane* superview = left ? (top ? m_leftTopSuperview : m_leftBottomSuperview)
                                      : (top ? m_rightTopSuperview : m_rightBottomSuperview);
    if (column->hasSubview(superview))
        column->removeSubview(superview);
    column->update();
    const bool otherOpen = left ? (top ? m_leftBottomViewOpen : m_leftTopViewOpen)
                                : (top ? m_rightBottomViewOpen : m_rightTopViewOpen);
    if (!otherOpen)
        closeColumn(left);
    update();
}

void IDEUberView::openRow(bool top, QObject* sender) {
    IDEUberViewPane* superview = top ? m_topSuperview : m_bottomSuperview;
    // An open row stays at its height.
    if ((top ? m_topViewOpen : m_bottomViewOpen) && m_horizontalSplitView->hasSubview(superview) &&
        identifierForSender(sender) == (top ? m_currentTopIdentifier : m_currentBottomIdentifier))
        return;
    (top ? m_topViewOpen : m_bottomViewOpen) = true;
    if (!m_horizontalSplitView->hasSubview(superview)) {
        m_horizontalSplitView->addSubview(superview);
        m_horizontalSplitView->sortSubviews(IDEUberViewCompareRowPanes);
    }
    if (top) {
        m_currentTopIdentifier = identifierForSender(sender);
        restoreTopSplitPosition();
    } else {
        m_currentBottomIdentifier = identifierForSender(sender);
        restoreBottomSplitPosition();
        m_bottomSuperview->update();
    }
    m_horizontalSplitView->update();
    m_verticalSplitView->update();
    update();
}

void IDEUberView::closeRow(bool top) {
    (top ? m_topViewOpen : m_bottomViewOpen) = false;
    IDEUberViewPane* superview = top ? m_topSuperview : m_bottomSuperview;
    if (m_horizontalSplitView->hasSubview(superview))
        m_horizontalSplitView->removeSubview(superview);
    m_horizontalSplitView->update();
    m_verticalSplitView->update();
    update();
}
