// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// The combo field's drawing, trailing buttons and icon drag.
#include "toolkit/combo/ZRComboField.h"

#include "toolkit/combo/ZRComboFieldDelegate.h"
#include "toolkit/combo/ZRComboFieldTextView.h"
#include "toolkit/utils/ZRUtilities.h"
#include "toolkit/views/ZRImageAdditions.h"

#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>

namespace {

// Where a trailing button keeps its distance from the field's right edge.
const char* const rightMarginProperty = "ZRComboFieldRightMargin";

} // namespace

// Paints the field, places its trailing buttons and starts the drag of the location. Painting goes
// in layers: face, icon, then the clipped progress bar and the icon once more. A press notes in
// m_dragFlag whether it hit the icon; the first move with the left button down uses up that note,
// has the delegate fill the data and hands it on to beginImageDrag(). Buttons line up from right
// to left, and the editor is laid out again whenever one comes or goes.
QRectF ZRComboField::progressBarRectForBounds(const QRectF& b) const {
    return QRectF(b.x(), b.y(), b.width() * m_progress, b.height() - 1);
}

QRectF ZRComboField::progressClipRectForBounds(const QRectF& b) const {
    return QRectF(b.x(), b.y(), b.width(), b.height() - 1);
}

void ZRComboField::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());

    // The text field's own look: a white face in a thin grey border.
    const QRectF face = bounds.adjusted(0.5, 0.5, -0.5, -0.5);
    // Half the height makes the ends semicircles: a 22-high field has a 21-high face and a radius
    // of 10.5.
    const double radius = m_isRounded ? face.height() / 2 : 2;
    painter.setPen(QPen(palette().color(QPalette::Mid), 1.0));
    painter.setBrush(palette().color(QPalette::Base));
    painter.drawRoundedRect(face, radius, radius);
    m_cell->drawInteriorImageOnlyWithFrame(painter, bounds);

    if (m_progress <= 0.1)
        return;
    QPainterPath clip;
    ZRContextAddRoundedRect(clip, progressClipRectForBounds(bounds), 4);
    painter.setClipPath(clip);
    if (!m_progressImage.isNull()) {
        // Saved and restored around the bar so that its blend mode can't reach the icon drawn
        // next; the clip was set before the save and stays in force.
        painter.save();
        // Multiply is the nearest Qt has to the darkening blend the bar is drawn with.
        drawStretchableInRectEdgeInsetsOperationFraction(
            painter, m_progressImage, progressBarRectForBounds(bounds), ZREdgeInsets{0, 10, 0, 10},
            QPainter::CompositionMode_Multiply, 1.0);
        painter.restore();
    }
    // The icon again on top, so the bar never darkens it.
    m_cell->drawInteriorImageOnlyWithFrame(painter, bounds);
}

void ZRComboField::mousePressEvent(QMouseEvent* event) {
    // Set anew on each press, so a press beside the icon also clears what an earlier one left.
    m_dragFlag = m_cell->imageFrameForCellFrame(QRectF(rect())).contains(event->position());
    if (m_dragFlag) {
        ZRComboFieldTextView* editor = fieldEditor();
        editor->setFocus(Qt::MouseFocusReason);
        editor->selectAll();
        event->accept();
        return;
    }
    fieldEditor()->setFocus(Qt::MouseFocusReason);
    ZRView::mousePressEvent(event);
}

void ZRComboField::mouseMoveEvent(QMouseEvent* event) {
    if (!m_dragFlag || !(event->buttons() & Qt::LeftButton)) {
        ZRView::mouseMoveEvent(event);
        return;
    }
    // Cleared before the delegate is asked, so a refusal is not followed by another request on the
    // next move.
    m_dragFlag = false; // one drag per press
    if (!m_delegate || !m_delegate->answers(ZRComboFieldDelegate::WriteDataToPasteboard))
        return;
    auto data = std::make_unique<QMimeData>();
    // On a refusal the data is freed here with its unique_ptr.
    if (!m_delegate->comboFieldWriteDataToPasteboard(*this, *data))
        return;
    const QImage image =
        m_cell->imageForDraggingWithFrame(QRectF(rect()), stringValue(), fieldEditor()->font());
    if (image.isNull())
        return;
    beginImageDrag(image, std::move(data), event->position());
}

void ZRComboField::beginImageDrag(const QImage& image, std::unique_ptr<QMimeData> data,
                                  const QPointF& hotSpot) {
    auto* drag = new QDrag(this);
    // The drag takes ownership of the data, hence the release.
    drag->setMimeData(data.release());
    drag->setPixmap(QPixmap::fromImage(image));
    // The image lies over the field, its bottom-left corner on the field's.
    drag->setHotSpot(QPointF(hotSpot.x(), hotSpot.y() - (height() - image.height())).toPoint());
    // Copy and link are offered but not move, so a drop never asks for the location to be taken
    // out of the field.
    drag->exec(Qt::CopyAction | Qt::LinkAction, Qt::CopyAction);
}

QPushButton* ZRComboField::addButtonWithSize(const QSize& size) {
    const QRectF existing = buttonFrame();
    // The first button ends 25 short of the right edge, later ones 1 short of the leftmost. In a
    // 300-wide field a 16-wide button goes to 276 - 16 - 1 = 259, and the next of that size to
    // 242.
    const double rightEnd = existing.isEmpty() ? width() - 24 : existing.left();
    auto* button = new QPushButton(this);
    // Without focus of its own, a clicked button leaves the keyboard with the editor.
    button->setFocusPolicy(Qt::NoFocus);
    const int x = static_cast<int>(rightEnd - size.width() - 1);
    button->setGeometry(x, (height() - size.height()) / 2, size.width(), size.height());
    // Measured to the button's left edge, so its own width is included: 300 - 259 = 41 for the
    // first button above.
    button->setProperty(rightMarginProperty, width() - x);
    // A child added to a field already on screen stays hidden until shown.
    button->show();
    m_buttons.append(button);
    layoutFieldEditor();
    return button;
}

QPushButton* ZRComboField::buttonWithTag(std::int64_t tag) const {
    for (QPushButton* button : m_buttons) {
        // A button without the property reads as 0, so tag 0 finds the first untagged one.
        if (button->property("tag").toLongLong() == tag)
            return button;
    }
    return nullptr;
}

void ZRComboField::removeButton(QPushButton* button) {
    // A button that is not in the list, or null, is left alone and not deleted.
    if (!m_buttons.removeOne(button))
        return;
    delete button;
    layoutFieldEditor();
}

QRectF ZRComboField::buttonFrame() const {
    QRectF frame;
    // Gaps between buttons count as well: 242 to 258 and 259 to 275 unite to a width of 33.
    for (QPushButton* button : m_buttons)
        frame = frame.isNull() ? QRectF(button->geometry()) : frame.united(QRectF(button->geometry()));
    return frame;
}
