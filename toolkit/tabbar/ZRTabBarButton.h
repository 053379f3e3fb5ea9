// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "toolkit/tabbar/ZRButtonCell.h"

#include <QPointer>
#include <QPushButton>

#include <functional>
#include <memory>

// The button that stands for a tab-bar item. Without a cell it is a plain push button whose
// title the platform draws; with a cell the cell draws it all and the button takes the cell's
// title. Its state on (1) shows it checked; its target and action answer a click.
class ZRTabBarButton : public QPushButton {
    Q_OBJECT

public:
    using Action = std::function<void(ZRTabBarButton* sender)>;

    explicit ZRTabBarButton(QWidget* parent = nullptr);
    ~ZRTabBarButton() override;

    ZRButtonCell* cell() const { return m_cell.get(); }
    // Takes the cell; the button's title becomes the cell's.
    void setCell(std::unique_ptr<ZRButtonCell> cell);

    int state() const { return isChecked() ? 1 : 0; }
    void setState(int state);
    bool isCellHighlighted() const { return m_cell ? m_cell->isHighlighted() : m_highlighted; }
    void setCellHighlighted(bool highlighted);

    // The action runs on a click while the target lives.
    QObject* target() const { return m_target.data(); }
    void setTarget(QObject* target) { m_target = target; }
    const Action& action() const { return m_action; }
    void setAction(Action action) { m_action = std::move(action); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::unique_ptr<ZRButtonCell> m_cell;
    bool m_highlighted = false;
    QPointer<QObject> m_target;
    Action m_action;
};
