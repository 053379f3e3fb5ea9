// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "toolkit/tabbar/ZRTabBarItem.h"

// Keeps a bar entry and the button that shows it in step: the overridden setters store the value
// in ZRBarItem and then pass it to the button if there is one. Target and action are held by the
// button alone, so setting them without a button has no effect.
ZRTabBarItem::ZRTabBarItem() = default;

// Virtual calls in a constructor stop at this class, so a subclass's displaysTitle has no say yet.
ZRTabBarItem::ZRTabBarItem(const QString& title, const QPixmap& image, std::int64_t tag) {
    initWithTitleImageTag(title, image, tag);
}

ZRTabBarItem::~ZRTabBarItem() {
    delete m_button.data();
}

void ZRTabBarItem::initWithTitleImageTag(const QString& title, const QPixmap& image, std::int64_t tag) {
    // Made first, since the setters below pass values on only to an existing button; a second call
    // replaces the button and drops its target and action.
    setButton(new ZRTabBarButton);
    m_button->setGeometry(0, 0, 0, 0);
    setTitle(title);
    setImage(image);
    setTag(tag);
}

void ZRTabBarItem::setButton(ZRTabBarButton* button) {
    // Setting the present button again must not reach the delete below.
    if (button == m_button.data())
        return;
    delete m_button.data();
    m_button = button;
}

void ZRTabBarItem::setTitle(const QString& title) {
    ZRBarItem::setTitle(title);
    if (m_button)
        m_button->setText(displaysTitle() ? title : QString(QLatin1String("")));
}

void ZRTabBarItem::setImage(const QPixmap& image) {
    ZRBarItem::setImage(image);
    if (m_button)
        m_button->setIcon(QIcon(image));
}

void ZRTabBarItem::setTag(std::int64_t tag) {
    ZRBarItem::setTag(tag);
    if (m_button)
        m_button->setProperty("tag", QVariant::fromValue<qint64>(tag));
}

void ZRTabBarItem::setEnabled(bool enabled) {
    ZRBarItem::setEnabled(enabled);
    if (m_button)
        m_button->setEnabled(enabled);
}

void ZRTabBarItem::setTarget(QObject* target) {
    if (m_button)
        m_button->setTarget(target);
}

void ZRTabBarItem::setAction(ZRTabBarButton::Action action) {
    if (m_button)
        m_button->setAction(std::move(action));
}

QString ZRTabBarItem::description() const {
    return QStringLiteral("<ZRTabBarItem: 0x%1 '%2'>")
        .arg(reinterpret_cast<quintptr>(this), 0, 16)
        .arg(title());
}
