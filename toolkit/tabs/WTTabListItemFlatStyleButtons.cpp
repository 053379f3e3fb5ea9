// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "toolkit/tabs/WTTabListItemFlatStyleButtons.h"

#include "platform/MainWindowState.h"
#include "toolkit/tabs/WTTabListItemStyle.h"
#include "toolkit/utils/ZRUtilities.h"

#include <QEvent>
#include <QPainter>

#include <cmath>

namespace {

// Runs `handler` when the main state of the window `button` lies in changes.
void observeMainState(platform::ObserverTokens& tokens, QWidget* button, std::function<void()> handler) {
    auto& center = platform::NotificationCenter::instance();
    const auto onChange = [button, handler](const platform::Notification& n) {
        // A button without a parent would be its own window(), hence the parent check. The window
        // is compared at delivery, so the button can change windows under the same registration.
        if (button->parentWidget() && n.object == button->window())
            handler();
    };
    tokens.add(center.addObserver(platform::WindowDidBecomeMainNotification, nullptr, button, onChange));
    tokens.add(center.addObserver(platform::WindowDidResignMainNotification, nullptr, button, onChange));
}

// Compares identity, not pixels: copies of one QImage share a cache key, while the same picture
// loaded twice counts as two images. A wrong "different" costs only an extra repaint.
bool sameImage(const QImage& a, const QImage& b) {
    return a.cacheKey() == b.cacheKey() && a.isNull() == b.isNull();
}

} // namespace

// --- Close button ---

WTTabListItemFlatStyleCloseButton::WTTabListItemFlatStyleCloseButton(const QRect& frame, QWidget* parent)
    : WTImageButton(frame, parent) {
    m_normalImage = WTTabListItemStyle::imageNamed(QStringLiteral("flat_tab_normal"));
    m_selectedImage = WTTabListItemStyle::imageNamed(QStringLiteral("flat_tab_selected"));
    m_nonMainNormalImage = WTTabListItemStyle::imageNamed(QStringLiteral("flat_tab_non_main_normal"));
    m_pressedImage = WTTabListItemStyle::imageNamed(QStringLiteral("flat_tab_hover"));
    // Shown until updateImage() first runs. WTTabListItem::closeButton() makes the button without
    // a parent and then adopts it, and that parent change triggers the first update.
    setImage(m_normalImage);
    setAlternateImage(m_pressedImage);
    observeMainState(m_observers, this, [this] { updateImage(); });
}

WTTabListItemFlatStyleCloseButton::~WTTabListItemFlatStyleCloseButton() {
    // The handlers call updateImage(), which reads the image members, so they go first.
    m_observers.clear();
}

void WTTabListItemFlatStyleCloseButton::setSelected(bool selected) {
    if (selected == m_selected)
        return;
    m_selected = selected;
    // Outside a window only the flag is kept; the parent change on entering one applies it.
    if (isInWindow())
        updateImage();
}

void WTTabListItemFlatStyleCloseButton::updateImage() {
    if (!isInWindow())
        return;
    const bool main = platform::isMainWindow(this);
    // Selection counts only in the main window: selected there gives the selected image, while in
    // another window both states give the non-main one.
    const QImage& wanted = main ? (m_selected ? m_selectedImage : m_normalImage) : m_nonMainNormalImage;
    // setImage() only stores, so the repaint is asked for here, and only when the picture really
    // differs.
    if (!sameImage(wanted, image())) {
        setImage(wanted);
        update();
    }
}

bool WTTabListItemFlatStyleCloseButton::event(QEvent* event) {
    // The base class handles the event first. ParentChange comes after the move, so parentWidget()
    // is already the new parent; on removal it is null and the image stays.
    const bool handled = WTImageButton::event(event);
    if (event->type() == QEvent::ParentChange && isInWindow())
        updateImage();
    return handled;
}

// --- Overflow button ---

WTTabListItemFlatStyleOverflowButton::WTTabListItemFlatStyleOverflowButton(const QRect& frame,
                                                                           QWidget* parent)
    : WTImageButton(frame, parent) {
    m_normalImage = WTTabListItemStyle::imageNamed(QStringLiteral("flat_overflow_normal"));
    m_nonMainNormalImage = WTTabListItemStyle::imageNamed(QStringLiteral("flat_overflow_non_main"));
    m_pressedImage = WTTabListItemStyle::imageNamed(QStringLiteral("flat_overflow_pressed"));
    setImage(m_normalImage);
    setAlternateImage(m_pressedImage);
    // Lets a layout stretch the button into spare room in both directions; paintEvent() fills
    // whatever size results.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    observeMainState(m_observers, this, [this] { updateImage(); });
}

WTTabListItemFlatStyleOverflowButton::~WTTabListItemFlatStyleOverflowButton() {
    m_observers.clear();
}

void WTTabListItemFlatStyleOverflowButton::updateImage() {
    // Without a parent this counts as not main, where the close button would leave its image
    // alone.
    const bool main = parentWidget() && platform::isMainWindow(this);
    const QImage& wanted = main ? m_normalImage : m_nonMainNormalImage;
    if (!sameImage(wanted, image())) {
        setImage(wanted);
        update();
    }
}

bool WTTabListItemFlatStyleOverflowButton::event(QEvent* event) {
    const bool handled = WTImageButton::event(event);
    if (event->type() == QEvent::ParentChange && parentWidget())
        updateImage();
    return handled;
}

// Replaces the base class's painting, so it draws the image itself, last, to keep it above the
// gradient and lines. The colours are built at the first paint and shared by all overflow buttons.
void WTTabListItemFlatStyleOverflowButton::paintEvent(QPaintEvent*) {
    static const ZRGradient mainGradient = ZRGradientFromRGBValues(0x9F9F9F, 0xAFAFAF);
    static const ZRGradient nonMainGradient = ZRGradientFromRGBValues(0xCCCCCC, 0xCFCFCF);
    static const QColor mainLine = ZRColorFromRGBValue(0x7A7A7A);
    static const QColor nonMainLine = ZRColorFromRGBValue(0xAAAAAA);
    const bool main = parentWidget() && platform::isMainWindow(this);

    QPainter painter(this);
    const QRectF bounds = rect();
    // Widget coordinates grow downward, so the gradient runs from the top edge down.
    (main ? mainGradient : nonMainGradient).fillRect(painter, bounds, 270);
    painter.setPen(QPen(main ? mainLine : nonMainLine, 1.0));
    // Half a pixel in centres the one-pixel pen on a pixel: bounds starting at 0 give 0.5, which
    // covers column 0 for the left line and row 0 for the top line.
    const double X = std::floor(bounds.x()) + 0.5;
    const double Y = std::floor(bounds.y()) + 0.5;
    painter.drawLine(QPointF(X, bounds.top()), QPointF(X, bounds.bottom()));
    painter.drawLine(QPointF(bounds.left(), Y), QPointF(bounds.right(), Y));
    drawImage(painter);
}
