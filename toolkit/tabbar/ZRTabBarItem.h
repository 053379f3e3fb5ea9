// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "toolkit/tabbar/ZRBarItem.h"
#include "toolkit/tabbar/ZRTabBarButton.h"

#include <QPointer>

// A bar item with the button that stands for it in a ZRTabBar. The item owns its button:
// when the item goes, so does the button, leaving the bar it was in.
class ZRTabBarItem : public ZRBarItem {
public:
    // Makes the button (zero frame, the platform's default look), then sets title, image and
    // tag in that order. Subclasses that change `displaysTitle` finish with `initWithTitleImageTag`.
    ZRTabBarItem();
    ZRTabBarItem(const QString& title, const QPixmap& image, std::int64_t tag);
    ~ZRTabBarItem() override;

    void initWithTitleImageTag(const QString& title, const QPixmap& image, std::int64_t tag);

    // The button shows the title only when `displaysTitle` is true, else the empty text.
    void setTitle(const QString& title) override;
    void setImage(const QPixmap& image) override;
    void setTag(std::int64_t tag) override;
    void setEnabled(bool enabled) override;

    virtual bool displaysTitle() const { return true; }

    ZRTabBarButton* button() const { return m_button.data(); }
    // Takes the button (the old one goes).
    void setButton(ZRTabBarButton* button);

    QObject* target() const { return m_button ? m_button->target() : nullptr; }
    void setTarget(QObject* target);
    ZRTabBarButton::Action action() const { return m_button ? m_button->action() : ZRTabBarButton::Action(); }
    void setAction(ZRTabBarButton::Action action);

    // Stored only; nothing draws it.
    const QString& badgeValue() const { return m_badgeValue; }
    void setBadgeValue(const QString& value) { m_badgeValue = value; }

    // "<ZRTabBarItem: 0x… 'title'>".
    QString description() const;

private:
    QPointer<ZRTabBarButton> m_button;
    QString m_badgeValue;
};
