// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "toolkit/split/IDEUberViewLayoutRules.h"
#include "toolkit/split/IDEUberViewPane.h"
#include "toolkit/split/IDEUberViewRegion.h"
#include "toolkit/split/IDEUberViewSplitView.h"
#include "toolkit/split/IDEUberViewSplitViewDelegate.h"

#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <memory>

class IDEUberViewSplitViewDelegateInternal;

namespace platform {
class SettingsStore;
}

// The container's delegate; it declares no operations and the container sends it nothing.
class IDEUberViewDelegate {
public:
    virtual ~IDEUberViewDelegate() = default;
};

// Up to seven client views in five regions: a left column (top and bottom sub-panes), a centre
// column of three rows (top, middle, bottom) and a right column (top and bottom sub-panes).
// Every region but the middle row opens and closes. The sizes and open states are kept in the
// user settings under the container's autosave name, stored 0.1 s after the last resize;
// divider drags snap to the preferred sizes within limits, and resizes keep the side regions
// at their stored sizes.
class IDEUberView : public QWidget, public IDEUberViewSplitViewDelegate {
    Q_OBJECT
public:
    // `dividerStyle`: 1 thick, 2 thin. `settings`: the store to keep the layout in; none means
    // the shared store.
    IDEUberView(const QRect& frame, int dividerStyle, QWidget* parent = nullptr,
                platform::SettingsStore* settings = nullptr);
    // The divider style from the setting "IDEUberViewSplitViewDividerStyle" (true: thin).
    explicit IDEUberView(const QRect& frame, QWidget* parent = nullptr,
                         platform::SettingsStore* settings = nullptr);
    ~IDEUberView() override;

    int splitViewDividerStyle() const { return m_splitViewDividerStyle; }
    void setSplitViewDividerStyle(int style);
    void resetCapturing();
    // The sender's represented object (its "representedObject" property, or a QAction's data)
    // as text; empty when there is none.
    static QString identifierForSender(const QObject* sender);

    // Client views. Setting one puts it into its region's pane, filling it; it does not open
    // the region. A view in a pane belongs to the container; a replaced view is taken out of
    // its pane and belongs to the caller again.
    QWidget* leftTopView() const { return m_left.top.view; }
    QWidget* leftBottomView() const { return m_left.bottom.view; }
    QWidget* rightTopView() const { return m_right.top.view; }
    QWidget* rightBottomView() const { return m_right.bottom.view; }
    QWidget* topView() const { return m_top.view; }
    QWidget* midView() const { return m_mid.view; }
    QWidget* bottomView() const { return m_bottom.view; }
    void setLeftTopView(QWidget* view) { setClientView(m_left.top, view); }
    void setLeftBottomView(QWidget* view) { setClientView(m_left.bottom, view); }
    void setRightTopView(QWidget* view) { setClientView(m_right.top, view); }
    void setRightBottomView(QWidget* view) { setClientView(m_right.bottom, view); }
    void setTopView(QWidget* view) { setClientView(m_top, view); }
    void setMidView(QWidget* view) { setClientView(m_mid, view); }
    void setBottomView(QWidget* view) { setClientView(m_bottom, view); }

    // Regions. A sender with a represented object names the identifier its size is kept under.
    // A toggle inverts the flag, then opens or closes by it.
    void toggleLeftView(QObject* sender = nullptr) { toggleRegion(m_left, sender); }
    void toggleLeftTopView(QObject* sender = nullptr) { toggleSubpane(m_left, m_left.top, sender); }
    void toggleLeftBottomView(QObject* sender = nullptr) { toggleSubpane(m_left, m_left.bottom, sender); }
    void toggleRightView(QObject* sender = nullptr) { toggleRegion(m_right, sender); }
    void toggleRightTopView(QObject* sender = nullptr) { toggleSubpane(m_right, m_right.top, sender); }
    void toggleRightBottomView(QObject* sender = nullptr) { toggleSubpane(m_right, m_right.bottom, sender); }
    void toggleTopView(QObject* sender = nullptr) { toggleRegion(m_top, sender); }
    void toggleBottomView(QObject* sender = nullptr) { toggleRegion(m_bottom, sender); }
    void openLeftView(QObject* sender = nullptr) { openColumn(m_left, sender); }
    void closeLeftView(QObject* = nullptr) { closeColumn(m_left); }
    void openRightView(QObject* sender = nullptr) { openColumn(m_right, sender); }
    void closeRightView(QObject* = nullptr) { closeColumn(m_right); }
    void openLeftTopView(QObject* sender = nullptr) { openSubpane(m_left, m_left.top, sender); }
    void closeLeftTopView(QObject* = nullptr) { closeSubpane(m_left, m_left.top); }
    void openLeftBottomView(QObject* sender = nullptr) { openSubpane(m_left, m_left.bottom, sender); }
    void closeLeftBottomView(QObject* = nullptr) { closeSubpane(m_left, m_left.bottom); }
    void openRightTopView(QObject* sender = nullptr) { openSubpane(m_right, m_right.top, sender); }
    void closeRightTopView(QObject* = nullptr) { closeSubpane(m_right, m_right.top); }
    void openRightBottomView(QObject* sender = nullptr) { openSubpane(m_right, m_right.bottom, sender); }
    void closeRightBottomView(QObject* = nullptr) { closeSubpane(m_right, m_right.bottom); }
    void openTopView(QObject* sender = nullptr) { openRow(m_top, sender); }
    void closeTopView(QObject* = nullptr) { closeRow(m_top); }
    void openBottomView(QObject* sender = nullptr) { openRow(m_bottom, sender); }
    void closeBottomView(QObject* = nullptr) { closeRow(m_bottom); }

    // Persistence.
    QString makeKey(const QString& baseKey) const;
    void storeSplitPositions();
    void storeOpenStates();
    void storeLeftSplitPosition() { storeRegionExtent(m_left); }
    void storeRightSplitPosition() { storeRegionExtent(m_right); }
    void storeTopSplitPosition() { storeRegionExtent(m_top); }
    void storeBottomSplitPosition() { storeRegionExtent(m_bottom); }
    void storeLeftTopSplitPosition() { storeSubpaneExtent(m_left, m_left.top); }
    void storeRightTopSplitPosition() { storeSubpaneExtent(m_right, m_right.top); }
    // The bottom sub-pane heights have keys of their own; nothing stores them by itself.
    void storeLeftBottomSplitPosition() { storeSubpaneExtent(m_left, m_left.bottom); }
    void storeRightBottomSplitPosition() { storeSubpaneExtent(m_right, m_right.bottom); }
    void setExtentForIdentifierInDictionaryForKey(double extent, const QString& identifier,
                                                  const QString& key);
    void restoreSplitPositions();
    void restoreOpenStates();
    void reflectStoredOpenStates();
    void restoreLeftSplitPosition();
    void restoreRightSplitPosition();
    void restoreTopSplitPosition();
    void restoreBottomSplitPosition();
    void restoreLeftTopSplitPosition() { restoreSubpanePosition(m_left); }
    void restoreRightTopSplitPosition() { restoreSubpanePosition(m_right); }
    void restoreLeftBottomSplitPosition() {}
    void restoreRightBottomSplitPosition() {}
    double storedLeftSplitPosition() const { return storedRegionExtent(m_left); }
    double storedRightSplitPosition() const { return storedRegionExtent(m_right); }
    double storedTopSplitPosition() const { return storedRegionExtent(m_top); }
    double storedBottomSplitPosition() const { return storedRegionExtent(m_bottom); }
    // A column's divider: the top sub-pane's stored height, for either sub-pane.
    double storedLeftTopSplitPosition() const { return storedSubpanePosition(m_left, m_left.top); }
    double storedRightTopSplitPosition() const { return storedSubpanePosition(m_right, m_right.top); }
    double storedLeftBottomSplitPosition() const { return storedSubpanePosition(m_left, m_left.bottom); }
    double storedRightBottomSplitPosition() const { return storedSubpanePosition(m_right, m_right.bottom); }
    void resetToPreferredSplitPositions(QObject* sender = nullptr);
    void timerFired();
    // Restarts the deferred store after a layout of `splitView`; `timer` is the one of the
    // handler's owner. The open states are stored at every store; a region's size only after
    // the user moved one of its dividers, so a size a resize squeezed is never kept.
    void scheduleStore(QTimer& timer, IDEUberViewSplitView& splitView);

    // Layout, as the delegate of the vertical and horizontal split views.
    double splitViewConstrainMinCoordinateOfSubviewAt(IDEUberViewSplitView& splitView, double proposed,
                                                      int index) override;
    double splitViewConstrainMaxCoordinateOfSubviewAt(IDEUberViewSplitView& splitView, double proposed,
                                                      int index) override;
    double splitViewConstrainSplitPositionOfSubviewAt(IDEUberViewSplitView& splitView, double proposed,
                                                      int index) override;
    bool answersResizeSubviews() const override { return true; }
    void splitViewResizeSubviewsWithOldSize(IDEUberViewSplitView& splitView, QSize oldSize) override;
    void splitViewDidResizeSubviews(IDEUberViewSplitView& splitView) override;
    double vSplitViewConstrainSplitPositionOfSubviewAt(IDEUberViewSplitView& splitView, double proposed,
                                                       int index);
    double hSplitViewConstrainSplitPositionOfSubviewAt(IDEUberViewSplitView& splitView, double proposed,
                                                       int index);
    void vSplitViewResizeSubviewsWithOldSize(IDEUberViewSplitView& splitView, QSize oldSize);
    void hSplitViewResizeSubviewsWithOldSize(IDEUberViewSplitView& splitView, QSize oldSize);

    // The regions, and the column whose split view stacks its sub-panes (none for another).
    const IDEUberViewRegion& region(IDEUberViewRegion::Side side) const;
    const IDEUberViewRegion* columnWithSplitView(const IDEUberViewSplitView& splitView) const;

    // The view tree.
    IDEUberViewSplitView* verticalSplitView() const { return m_verticalSplitView; }
    IDEUberViewSplitView* horizontalSplitView() const { return m_horizontalSplitView; }
    IDEUberViewSplitView* leftSplitView() const { return m_left.split; }
    IDEUberViewSplitView* rightSplitView() const { return m_right.split; }
    IDEUberViewSplitView* leftView() const { return m_left.split; }
    IDEUberViewSplitView* rightView() const { return m_right.split; }
    IDEUberViewPane* leftSuperview() const { return m_left.pane; }
    IDEUberViewPane* leftTopSuperview() const { return m_left.top.pane; }
    IDEUberViewPane* leftBottomSuperview() const { return m_left.bottom.pane; }
    IDEUberViewPane* rightSuperview() const { return m_right.pane; }
    IDEUberViewPane* rightTopSuperview() const { return m_right.top.pane; }
    IDEUberViewPane* rightBottomSuperview() const { return m_right.bottom.pane; }
    IDEUberViewPane* topSuperview() const { return m_top.pane; }
    IDEUberViewPane* midSuperview() const { return m_mid.pane; }
    IDEUberViewPane* bottomSuperview() const { return m_bottom.pane; }

    // Sizes and limits.
    double preferredLeftSplitWidth() const { return m_left.preferredExtent; }
    void setPreferredLeftSplitWidth(double v) { m_left.preferredExtent = v; }
    double preferredRightSplitWidth() const { return m_right.preferredExtent; }
    void setPreferredRightSplitWidth(double v) { m_right.preferredExtent = v; }
    double preferredLeftBottomSplitHeight() const { return m_left.preferredBottomExtent; }
    void setPreferredLeftBottomSplitHeight(double v) { m_left.preferredBottomExtent = v; }
    double preferredRightBottomSplitHeight() const { return m_right.preferredBottomExtent; }
    void setPreferredRightBottomSplitHeight(double v) { m_right.preferredBottomExtent = v; }
    double preferredTopSplitHeight() const { return m_top.preferredExtent; }
    void setPreferredTopSplitHeight(double v) { m_top.preferredExtent = v; }
    double preferredBottomSplitHeight() const { return m_bottom.preferredExtent; }
    void setPreferredBottomSplitHeight(double v) { m_bottom.preferredExtent = v; }
    double alternateLeftSplitWidth() const { return m_left.alternateExtent.value_or(0); }
    void setAlternateLeftSplitWidth(double v) { m_left.alternateExtent = v; }
    // Kept only: the right divider's rules do not read it.
    double alternateRightSplitWidth() const { return m_right.alternateExtent.value_or(0); }
    void setAlternateRightSplitWidth(double v) { m_right.alternateExtent = v; }
    double maxLeftSplitWidth() const { return m_left.maximumExtent; }
    void setMaxLeftSplitWidth(double v) { m_left.maximumExtent = v; }
    // The largest share of the container's width (0 to 1) the left column keeps when the
    // container is resized, so a small window leaves the middle its room; the stored width
    // comes back as the container grows. 0: no limit.
    double maxLeftShareOfWidth() const { return m_left.maximumShareOfExtent; }
    void setMaxLeftShareOfWidth(double share) { m_left.maximumShareOfExtent = share; }
    double maxRightSplitWidth() const { return m_right.maximumExtent; }
    void setMaxRightSplitWidth(double v) { m_right.maximumExtent = v; }
    double maxTopSplitHeight() const { return m_top.maximumExtent; }
    void setMaxTopSplitHeight(double v) { m_top.maximumExtent = v; }
    double maxBottomSplitHeight() const { return m_bottom.maximumExtent; }
    void setMaxBottomSplitHeight(double v) { m_bottom.maximumExtent = v; }
    double maxLeftBottomSplitHeight() const { return m_left.maximumBottomExtent; }
    void setMaxLeftBottomSplitHeight(double v) { m_left.maximumBottomExtent = v; }
    double maxRightBottomSplitHeight() const { return m_right.maximumBottomExtent; }
    void setMaxRightBottomSplitHeight(double v) { m_right.maximumBottomExtent = v; }
    bool snapsToPreferredSplitWidths() const { return m_snapsToPreferredSplitWidths; }
    void setSnapsToPreferredSplitWidths(bool v) { m_snapsToPreferredSplitWidths = v; }
    double snapTolerance() const { return m_snapTolerance; }
    void setSnapTolerance(double v) { m_snapTolerance = v; }

    // Open flags. Setting one does not open or close the region.
    bool isLeftViewOpen() const { return m_left.open; }
    void setLeftViewOpen(bool open) { m_left.open = open; }
    bool isLeftTopViewOpen() const { return m_left.top.open; }
    void setLeftTopViewOpen(bool open) { m_left.top.open = open; }
    bool isLeftBottomViewOpen() const { return m_left.bottom.open; }
    void setLeftBottomViewOpen(bool open) { m_left.bottom.open = open; }
    bool isRightViewOpen() const { return m_right.open; }
    void setRightViewOpen(bool open) { m_right.open = open; }
    bool isRightTopViewOpen() const { return m_right.top.open; }
    void setRightTopViewOpen(bool open) { m_right.top.open = open; }
    bool isRightBottomViewOpen() const { return m_right.bottom.open; }
    void setRightBottomViewOpen(bool open) { m_right.bottom.open = open; }
    bool isTopViewOpen() const { return m_top.open; }
    void setTopViewOpen(bool open) { m_top.open = open; }
    bool isBottomViewOpen() const { return m_bottom.open; }
    void setBottomViewOpen(bool open) { m_bottom.open = open; }

    QString currentLeftIdentifier() const { return m_left.identifier; }
    void setCurrentLeftIdentifier(const QString& id) { m_left.identifier = id; }
    QString currentRightIdentifier() const { return m_right.identifier; }
    void setCurrentRightIdentifier(const QString& id) { m_right.identifier = id; }
    QString currentTopIdentifier() const { return m_top.identifier; }
    void setCurrentTopIdentifier(const QString& id) { m_top.identifier = id; }
    QString currentBottomIdentifier() const { return m_bottom.identifier; }
    void setCurrentBottomIdentifier(const QString& id) { m_bottom.identifier = id; }
    QString autosaveName() const { return m_autosaveName; }
    void setAutosaveName(const QString& name) { m_autosaveName = name; }
    IDEUberViewDelegate* delegate() const { return m_delegate; }
    void setDelegate(IDEUberViewDelegate* delegate) { m_delegate = delegate; }
    platform::SettingsStore& settings() const { return *m_settings; }

    // The drag-start records of the side-by-side and the stacked split.
    const IDEUberViewDragStart& columnDragStart() const { return m_columnDragStart; }
    const IDEUberViewDragStart& rowDragStart() const { return m_rowDragStart; }
    // The store timers of the container and of the column splits' delegate.
    const QTimer& storeTimer() const { return m_timer; }
    IDEUberViewSplitViewDelegateInternal* internalDelegate() const { return m_internalDelegate.get(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The sides of one of the outer splits.
    struct OuterSplit;
    OuterSplit outerSplit(IDEUberViewSplitView& splitView);
    void makeColumn(IDEUberViewRegion& column, const QRect& frame);
    void setClientView(IDEUberViewClientPane& slot, QWidget* view);
    void toggleRegion(IDEUberViewRegion& region, QObject* sender);
    void toggleSubpane(IDEUberViewRegion& column, IDEUberViewClientPane& subpane, QObject* sender);
    // Whether the column is open and shown with both of its sub-panes.
    bool isColumnShown(const IDEUberViewRegion& column) const;
    void openColumn(IDEUberViewRegion& column, QObject* sender);
    void closeColumn(IDEUberViewRegion& column);
    void openSubpane(IDEUberViewRegion& column, IDEUberViewClientPane& subpane, QObject* sender);
    void closeSubpane(IDEUberViewRegion& column, IDEUberViewClientPane& subpane);
    void openRow(IDEUberViewRegion& row, QObject* sender);
    void closeRow(IDEUberViewRegion& row);
    double storedExtent(bool open, const QString& identifier, const QString& name, const QString& dimension,
                        double fallback) const;
    double storedRegionExtent(const IDEUberViewRegion& region) const;
    double storedSubpanePosition(const IDEUberViewRegion& column, const IDEUberViewClientPane& subpane) const;
    void storeExtent(double measured, bool atLeastOne, const QString& identifier, const QString& name,
                     const QString& dimension);
    void storeRegionExtent(const IDEUberViewRegion& region);
    void storeSubpaneExtent(const IDEUberViewRegion& column, const IDEUberViewClientPane& subpane);
    void restoreSubpanePosition(IDEUberViewRegion& column);
    double constrainOuterDivider(IDEUberViewSplitView& splitView, double proposed, int index);
    void resizeOuterSplit(IDEUberViewSplitView& splitView);

    int m_splitViewDividerStyle = 2;
    bool m_snapsToPreferredSplitWidths = true;
    double m_snapTolerance = 22;
    QString m_autosaveName;
    IDEUberViewDelegate* m_delegate = nullptr;
    platform::SettingsStore* m_settings = nullptr;
    std::unique_ptr<IDEUberViewSplitViewDelegateInternal> m_internalDelegate;
    QTimer m_timer;
    // The split views whose dividers the user moved since the last store.
    QList<QPointer<IDEUberViewSplitView>> m_userSizedSplitViews;
    IDEUberViewDragStart m_columnDragStart;
    IDEUberViewDragStart m_rowDragStart;

    QPointer<IDEUberViewSplitView> m_verticalSplitView;
    QPointer<IDEUberViewSplitView> m_horizontalSplitView;
    IDEUberViewRegion m_left{IDEUberViewRegion::Side::Left, 200};
    IDEUberViewRegion m_right{IDEUberViewRegion::Side::Right, 200};
    IDEUberViewRegion m_top{IDEUberViewRegion::Side::Top, 175};
    IDEUberViewRegion m_bottom{IDEUberViewRegion::Side::Bottom, 175};
    IDEUberViewClientPane m_mid; // always open
};

// Subview orders of the four split views: the first member first, the last member last.
int IDEUberViewCompareColumnPanes(QWidget* a, QWidget* b, IDEUberView* uberView);
int IDEUberViewCompareRowPanes(QWidget* a, QWidget* b, IDEUberView* uberView);
int IDEUberViewCompareLeftSubpanes(QWidget* a, QWidget* b, IDEUberView* uberView);
int IDEUberViewCompareRightSubpanes(QWidget* a, QWidget* b, IDEUberView* uberView);
