// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "platform/NotificationCenter.h"
#include "toolkit/tabs/WTImageButton.h"

// The Flat style's close button: its image follows the window's main state and the tab's
// selection. Outside a window it keeps its image until it moves into one.
class WTTabListItemFlatStyleCloseButton : public WTImageButton {
    Q_OBJECT

public:
    // Loads the images by name, shows the normal one and starts observing the main state.
    explicit WTTabListItemFlatStyleCloseButton(const QRect& frame = QRect(), QWidget* parent = nullptr);
    ~WTTabListItemFlatStyleCloseButton() override;

    bool isSelected() const { return m_selected; }
    // An unchanged value does nothing; a change inside a window picks the image again at once.
    void setSelected(bool selected);
    // Picks the image from main state and selection. The setters for the normal, selected and
    // non-main images only store, so a replacement shows after the next call.
    void updateImage();

    const QImage& normalImage() const { return m_normalImage; }
    void setNormalImage(const QImage& image) { m_normalImage = image; }
    const QImage& selectedImage() const { return m_selectedImage; }
    void setSelectedImage(const QImage& image) { m_selectedImage = image; }
    const QImage& nonMainNormalImage() const { return m_nonMainNormalImage; }
    void setNonMainNormalImage(const QImage& image) { m_nonMainNormalImage = image; }
    const QImage& hoverImage() const { return m_hoverImage; }
    void setHoverImage(const QImage& image) { m_hoverImage = image; }
    const QImage& pressedImage() const { return m_pressedImage; }
    void setPressedImage(const QImage& image) { m_pressedImage = image; }

protected:
    // Catches the move to a new parent, which sends no main-state notification.
    bool event(QEvent* event) override;

private:
    // Having a parent is enough; whether that parent is visible is not asked.
    bool isInWindow() const { return parentWidget() != nullptr; }

    // Starts false, in step with the normal image set by the constructor.
    bool m_selected = false;
    QImage m_normalImage;
    QImage m_selectedImage;
    // Used for selected and unselected tabs alike when the window is not main.
    QImage m_nonMainNormalImage;
    QImage m_hoverImage;
    QImage m_pressedImage;
    // Holds the registrations whose handlers capture this; the destructor clears them.
    platform::ObserverTokens m_observers;
};

// The Flat style's overflow button: a strip-coloured background under an image that follows
// the window's main state.
class WTTabListItemFlatStyleOverflowButton : public WTImageButton {
    Q_OBJECT

public:
    explicit WTTabListItemFlatStyleOverflowButton(const QRect& frame = QRect(), QWidget* parent = nullptr);
    ~WTTabListItemFlatStyleOverflowButton() override;

    // Chooses by main state alone, as this button has no selection.
    void updateImage();

    const QImage& normalImage() const { return m_normalImage; }
    void setNormalImage(const QImage& image) { m_normalImage = image; }
    const QImage& nonMainNormalImage() const { return m_nonMainNormalImage; }
    void setNonMainNormalImage(const QImage& image) { m_nonMainNormalImage = image; }
    const QImage& hoverImage() const { return m_hoverImage; }
    void setHoverImage(const QImage& image) { m_hoverImage = image; }
    const QImage& pressedImage() const { return m_pressedImage; }
    void setPressedImage(const QImage& image) { m_pressedImage = image; }

protected:
    bool event(QEvent* event) override;
    // Draws the background and edge lines before the image.
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_normalImage;
    QImage m_nonMainNormalImage;
    QImage m_hoverImage;
    QImage m_pressedImage;
    // Keeps both main-state registrations until the destructor clears them.
    platform::ObserverTokens m_observers;
};
