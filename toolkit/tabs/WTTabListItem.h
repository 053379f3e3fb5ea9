// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "platform/NotificationCenter.h"
#include "toolkit/listview/ZRListItem.h"

#include <QPointer>
#include <QString>

class QAbstractButton;
class QProgressBar;
class WTTabListItemStyle;
class WTTabsListViewController;

// One tab of the strip. It holds the tab's state; its geometry, layout and drawing come from
// the strip controller's current style, so without a controller (or style) every rectangle is
// empty and nothing is drawn. It redisplays when its window's main state changes and when a
// WTTabModelDidChangeNotification names a model with its very represented object.
class WTTabListItem : public ZRListItem {
    Q_OBJECT

public:
    explicit WTTabListItem(QWidget* parent = nullptr);
    ~WTTabListItem() override;

    // The class's name: cells of one class are reused for one another.
    static QString reuseIdentifier() { return QStringLiteral("WTTabListItem"); }

    QString description() const;

    const QString& title() const { return m_title; }
    void setTitle(const QString& title) { m_title = title; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected) { m_selected = selected; }
    // The tab's content has unsaved changes: its title is drawn with the edited mark.
    bool isEdited() const { return m_edited; }
    void setEdited(bool edited) { m_edited = edited; }
    // The title as the strip shows it, with the edited mark in front ("*main.py").
    QString shownTitle() const;
    // The tab's content; compared by identity only, not owned.
    QObject* representedObject() const { return m_representedObject.data(); }
    void setRepresentedObject(QObject* object) { m_representedObject = object; }
    WTTabsListViewController* tabsListViewController() const;
    void setTabsListViewController(WTTabsListViewController* controller);
    bool showsCloseButton() const { return m_showsCloseButton; }
    void setShowsCloseButton(bool shows) { m_showsCloseButton = shows; }
    bool showsProgressIndicator() const { return m_showsProgressIndicator; }
    void setShowsProgressIndicator(bool shows) { m_showsProgressIndicator = shows; }
    bool isSquished() const { return m_squished; }
    void setSquished(bool squished) { m_squished = squished; }
    bool isFirst() const { return m_first; }
    void setFirst(bool first) { m_first = first; }
    bool isLast() const { return m_last; }
    void setLast(bool last) { m_last = last; }
    // The tab index the close button reports.
    std::uint64_t closeButtonTag() const { return m_closeButtonTag; }
    void setCloseButtonTag(std::uint64_t tag) { m_closeButtonTag = tag; }

    // The controller's current style; none without a controller.
    const WTTabListItemStyle* style() const;
    // Whether the cell's window is the main window.
    bool isInMainWindow() const;

    // The close button, made on first use (by the style, or a plain one); none when the style
    // wants none.
    QAbstractButton* closeButton();
    void setCloseButton(QAbstractButton* button);
    // The spinner, made on first use.
    QProgressBar* progressIndicator();

    // Lays out on a later turn of the event loop (a resize lays out at once).
    void setNeedsLayout();
    virtual void layoutSubviews();
    // Redisplays; with true the style hears of it too.
    void setNeedsDisplay(bool needsDisplay);

    QRectF borderRectForBounds(const QRectF& bounds) const;
    QRectF titleRectForBounds(const QRectF& bounds) const;
    QRectF closeButtonRectForBounds(const QRectF& bounds) const;
    QRectF progressIndicatorRectForBounds(const QRectF& bounds) const;
    QRectF thumbnailRectForBounds(const QRectF& bounds) const;

    // The named image scaled to `size`; a null image when there is none.
    QImage imageNamedScaledToSize(const QString& name, const QSize& size) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void tabModelDidChange(const platform::Notification& notification);

    QString m_title;
    bool m_selected = false;
    bool m_edited = false;
    QPointer<QObject> m_representedObject;
    QPointer<QAbstractButton> m_closeButton;
    QPointer<QProgressBar> m_progressIndicator;
    QPointer<WTTabsListViewController> m_controller;
    bool m_showsCloseButton = false;
    bool m_showsProgressIndicator = false;
    bool m_squished = false;
    bool m_first = false;
    bool m_last = false;
    std::uint64_t m_closeButtonTag = 0;
    platform::ObserverTokens m_observers;
};
