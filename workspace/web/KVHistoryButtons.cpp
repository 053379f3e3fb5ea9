// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "workspace/web/KVHistoryButtons.h"

#include <QFileInfo>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

namespace {
// Tells a click from a hold by means of a one-shot timer. A left press starts it; a release while
// it still exists emits performAction, and if it fires first, showMenu opens the menu that the
// subclass builds. The back/forward subclass fills that menu from its delegate's history and sends
// both the click and the chosen entry to the delegate as a number of steps. It also paints the
// icon itself, at an opacity that follows the button's state.
constexpr int kHoldMilliseconds = 300;
constexpr int kMenuGap = 3;
} // namespace

KVPressAndHoldButton::KVPressAndHoldButton(QWidget* parent) : QToolButton(parent) {
    setAutoRaise(true);
}

KVPressAndHoldButton::~KVPressAndHoldButton() {
    killTimer();
    if (m_shownMenu)
        m_shownMenu->deleteLater();
}

// The timer's existence is what marks a pending press, so dropping it both cancels the menu and
// ends the press.
void KVPressAndHoldButton::killTimer() {
    m_timer.reset();
}

void KVPressAndHoldButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QToolButton::mousePressEvent(event);
        return;
    }
    // The flag is cleared on each left press, since it must outlive the menu until the matching
    // release has been handled.
    m_didShowMenu = false;
    event->accept();
    if (!isEnabled())
        return;
    m_timer = std::make_unique<QTimer>();
    m_timer->setSingleShot(true);
    connect(m_timer.get(), &QTimer::timeout, this, &KVPressAndHoldButton::showMenu);
    m_timer->start(kHoldMilliseconds);
    setDown(true);
}

void KVPressAndHoldButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QToolButton::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    // Read before killTimer, which would erase the answer. It is false when the press met a
    // disabled button or the hold time has already run out.
    const bool wasPressed = m_timer != nullptr;
    killTimer();
    setDown(false);
    if (m_didShowMenu || !wasPressed)
        return;
    if (rect().contains(event->position().toPoint()))
        Q_EMIT performAction();
}

void KVPressAndHoldButton::showMenu() {
    killTimer();
    m_didShowMenu = true;
    std::unique_ptr<QMenu> built = menu();
    // Without a menu nothing opens, but m_didShowMenu is already set, so the release still
    // performs no action.
    if (!built)
        return;
    QMenu* shown = built.release();
    shown->setAttribute(Qt::WA_DeleteOnClose);
    connect(shown, &QMenu::aboutToHide, this, &KVPressAndHoldButton::menuDidEndTracking);
    // The deletion waits for the event loop, so the menu outlives the handling of its own signal.
    // The QPointer in m_shownMenu then clears itself.
    connect(shown, &QMenu::aboutToHide, shown, &QObject::deleteLater);
    m_shownMenu = shown;
    shown->popup(mapToGlobal(QPoint(0, height() + kMenuGap)));
    Q_EMIT menuShown();
}

void KVPressAndHoldButton::menuDidEndTracking() {
    setDown(false);
    if (QMenu* menu = qobject_cast<QMenu*>(sender()))
        disconnect(menu, &QMenu::aboutToHide, this, &KVPressAndHoldButton::menuDidEndTracking);
}

KVBackForwardButton::KVBackForwardButton(QWidget* parent) : KVPressAndHoldButton(parent) {
    connect(this, &KVPressAndHoldButton::performAction, this, [this] {
        if (m_delegate)
            m_delegate->backForwardButtonPerformAction(*this, goesBack(), m_tag);
    });
}

std::unique_ptr<QMenu> KVBackForwardButton::menu() {
    const KVHistory<KVFileLocation>* history = m_delegate ? m_delegate->currentHistory() : nullptr;
    if (!history)
        return nullptr;
    const std::optional<QList<KVFileLocation>> list =
        goesBack() ? history->backList() : history->forwardList();
    // No list gives an empty menu, while no history at all gives null, which showMenu treats
    // differently.
    auto menu = std::make_unique<QMenu>();
    if (!list)
        return menu;
    quint64 position = 0;
    for (const KVFileLocation& location : *list) {
        // Counting starts at 1, so the first entry asks for 1 step and the third for 3. The lambda
        // captures the number by value.
        ++position;
        const QString title =
            location.title().isEmpty() ? QFileInfo(location.URLString()).fileName() : location.title();
        QAction* action = menu->addAction(location.icon() ? *location.icon() : QIcon(), title);
        action->setData(position);
        connect(action, &QAction::triggered, this, [this, position] {
            if (m_delegate)
                m_delegate->backForwardButtonPerformAction(*this, goesBack(), position);
        });
    }
    return menu;
}

double KVBackForwardButton::imageAlpha() const {
    if (isDown())
        return 0.8;
    if (!isEnabled())
        return 0.3;
    const QWidget* top = window();
    return top && top->isActiveWindow() ? 0.6 : 0.4;
}

void KVBackForwardButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setOpacity(imageAlpha());
    const QSize size = iconSize();
    const QRect target(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    icon().paint(&painter, target);
}

void KVBackForwardButton::changeEvent(QEvent* event) {
    QToolButton::changeEvent(event);
    // Window activation and the enabled state both enter into imageAlpha, so either change needs a
    // repaint.
    if (event->type() == QEvent::ActivationChange || event->type() == QEvent::EnabledChange)
        update();
}
