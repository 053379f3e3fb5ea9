// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "toolkit/split/IDEUberViewLayoutRules.h"
#include "toolkit/split/IDEUberViewPane.h"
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
    QWidget* leftTopView() const { return m_leftTopView; }
    QWidget* leftBottomView() const { return m_leftBottomView; }
    QWidget* rightTopView() const { return m_rightTopView; }
    QWidget* rightBottomView() const { return m_rightBottomView; }
    QWidget* topView() const { return m_topView; }
    QWidget* midView() const { return m_midView; }
    QWidget* bottomView() const { return m_bottomView; }
    void setLeftTopView(QWidget* view);
    void setLeftBottomView(QWidget* view);
    void setRightTopView(QWidget* view);
    void setRightBottomView(QWidget* view);
    void setTopView(QWidget* view);
    void setMidView(QWidget* view);
    void setBottomView(QWidget* view);

    // Regions. A sender with a represented object names the identifier its size is kept under.
    void toggleLeftView(QObject* sender = nullptr);
    void toggleLeftTopView(QObject* sender = nullptr);
    void toggleLeftBottomView(QObject* sender = nullptr);
    void toggleRightView(QObject* sender = nullptr);
    void toggleRightTopView(QObject* sender = nullptr);
    void toggleRightBottomView(QObject* sender = nullptr);
    void toggleTopView(QObject* sender = nullptr);
    void toggleBottomView(QObject* sender = nullptr);
    void openLeftView(QObject* sender = nullptr);
    void closeLeftView(QObject* sender = nullptr);
    void openRightView(QObject* sender = nullptr);
    void closeRightView(QObject* sender = nullptr);
    void openLeftTopView(QObject* sender = nullptr);
    void closeLeftTopView(QObject* sender = nullptr);
    void openLeftBottomView(QObject* sender = nullptr);
    void closeLeftBottomView(QObject* sender = nullptr);
    void openRightTopView(QObject* sender = nullptr);
    void closeRightTopView(QObject* sender = nullptr);
    void openRightBottomView(QObject* sender = nullptr);
    void closeRightBottomView(QObject* sender = nullptr);
    void openTopView(QObject* sender = nullptr);
    void closeTopView(QObject* sender = nullptr);
    void openBottomView(QObject* sender = nullptr);
    void closeBottomView(QObject* sender = nullptr);

    // Persistence.
    QString makeKey(const QString& baseKey) const;
    void storeSplitPositions();
    void storeOpenStates();
    void storeLeftSplitPosition();
    void storeRightSplitPosition();
    void storeTopSplitPosition();
    void storeBottomSplitPosition();
    void storeLeftTopSplitPosition();
    void storeRightTopSplitPosition();
    // The bottom sub-pane heights have keys of their own; nothing stores them by itself.
    void storeLeftBottomSplitPosition();
    void storeRightBottomSplitPosition();
    void setExtentForIdentifierInDictionaryForKey(double extent, const QString& identifier,
                                                  const QString& key);
    void restoreSplitPositions();
    void restoreOpenStates();
    void reflectStoredOpenStates();
    void restoreLeftSplitPosition();
    void restoreRightSplitPosition();
    void restoreTopSplitPosition();
    void restoreBottomSplitPosition();
    void restoreLeftTopSplitPosition();
    void restoreRightTopSplitPosition();
    void restoreLeftBottomSplitPosition() {}
    void restoreRightBottomSplitPosition() {}
    double storedLeftSplitPosition() const;
    double storedRightSplitPosition() const;
    double storedTopSplitPosition() const;
    double storedBottomSplitPosition() const;
    double storedLeftTopSplitPosition() const;
    double storedRightTopSplitPosition() const;
    double storedLeftBottomSplitPosition() const;
    double storedRightBottomSplitPosition() const;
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

    // The view tree.
    IDEUberViewSplitView* verticalSplitView() const { return m_verticalSplitView; }
    IDEUberViewSplitView* horizontalSplitView() const { return m_horizontalSplitView; }
    IDEUberViewSplitView* leftSplitView() const { return m_leftSplitView; }
    IDEUberViewSplitView* rightSplitView() const { return m_rightSplitView; }
    IDEUberViewSplitView* leftView() const { return m_leftSplitView; }
    IDEUberViewSplitView* rightView() const { return m_rightSplitView; }
    IDEUberViewPane* leftSuperview() const { return m_leftSuperview; }
    IDEUberViewPane* leftTopSuperview() const { return m_leftTopSuperview; }
    IDEUberViewPane* leftBottomSuperview() const { return m_leftBottomSuperview; }
    IDEUberViewPane* rightSuperview() const { return m_rightSuperview; }
    IDEUberViewPane* rightTopSuperview() const { return m_rightTopSuperview; }
    IDEUberViewPane* rightBottomSuperview() const { return m_rightBottomSuperview; }
    IDEUberViewPane* topSuperview() const { return m_topSuperview; }
    IDEUberViewPane* midSuperview() const { return m_midSuperview; }
    IDEUberViewPane* bottomSuperview() const { return m_bottomSuperview; }

    // Sizes and limits.
    double preferredLeftSplitWidth() const { return m_preferredLeftSplitWidth; }
    void setPreferredLeftSplitWidth(double v) { m_preferredLeftSplitWidth = v; }
    double preferredRightSplitWidth() const { return m_preferredRightSplitWidth; }
    void setPreferredRightSplitWidth(double v) { m_preferredRightSplitWidth = v; }
    double preferredLeftBottomSplitHeight() const { return m_preferredLeftBottomSplitHeight; }
    void setPreferredLeftBottomSplitHeight(double v) { m_preferredLeftBottomSplitHeight = v; }
    double preferredRightBottomSplitHeight() const { return m_preferredRightBottomSplitHeight; }
    void setPreferredRightBottomSplitHeight(double v) { m_preferredRightBottomSplitHeight = v; }
    double preferredTopSplitHeight() const { return m_preferredTopSplitHeight; }
    void setPreferredTopSplitHeight(double v) { m_preferredTopSplitHeight = v; }
    double preferredBottomSplitHeight() const { return m_preferredBottomSplitHeight; }
    void setPreferredBottomSplitHeight(double v) { m_preferredBottomSplitHeight = v; }
    double alternateLeftSplitWidth() const { return m_alternateLeftSplitWidth; }
    void setAlternateLeftSplitWidth(double v) { m_alternateLeftSplitWidth = v; }
    double alternateRightSplitWidth() const { return m_alternateRightSplitWidth; }
    void setAlternateRightSplitWidth(double v) { m_alternateRightSplitWidth = v; }
    double maxLeftSplitWidth() const { return m_maxLeftSplitWidth; }
    void setMaxLeftSplitWidth(double v) { m_maxLeftSplitWidth = v; }
    // The largest share of the container's width (0 to 1) the left column keeps when the
    // container is resized, so a small window leaves the middle its room; the stored width
    // comes back as the container grows. 0: no limit.
    double maxLeftShareOfWidth() const { return m_maxLeftShareOfWidth; }
    void setMaxLeftShareOfWidth(double share) { m_maxLeftShareOfWidth = share; }
    double maxRightSplitWidth() const { return m_maxRightSplitWidth; }
    void setMaxRightSplitWidth(double v) { m_maxRightSplitWidth = v; }
    double maxTopSplitHeight() const { return m_maxTopSplitHeight; }
    void setMaxTopSplitHeight(double v) { m_maxTopSplitHeight = v; }
    double maxBottomSplitHeight() const { return m_maxBottomSplitHeight; }
    void setMaxBottomSplitHeight(double v) { m_maxBottomSplitHeight = v; }
    double maxLeftBottomSplitHeight() const { return m_maxLeftBottomSplitHeight; }
    void setMaxLeftBottomSplitHeight(double v) { m_maxLeftBottomSplitHeight = v; }
    double maxRightBottomSplitHeight() const { return m_maxRightBottomSplitHeight; }
    void setMaxRightBottomSplitHeight(double v) { m_maxRightBottomSplitHeight = v; }
    bool snapsToPreferredSplitWidths() const { return m_snapsToPreferredSplitWidths; }
    void setSnapsToPreferredSplitWidths(bool v) { m_snapsToPreferredSplitWidths = v; }
    double snapTolerance() const { return m_snapTolerance; }
    void setSnapTolerance(double v) { m_snapTolerance = v; }

    // Open flags. Setting one does not open or close the region.
    bool isLeftViewOpen() const { return m_leftViewOpen; }
    void setLeftViewOpen(bool open) { m_leftViewOpen = open; }
    bool isLeftTopViewOpen() const { return m_leftTopViewOpen; }
    void setLeftTopViewOpen(bool open) { m_leftTopViewOpen = open; }
    bool isLeftBottomViewOpen() const { return m_leftBottomViewOpen; }
    void setLeftBottomViewOpen(bool open) { m_leftBottomViewOpen = open; }
    bool isRightViewOpen() const { return m_rightViewOpen; }
    void setRightViewOpen(bool open) { m_rightViewOpen = open; }
    bool isRightTopViewOpen() const { return m_rightTopViewOpen; }
    void setRightTopViewOpen(bool open) { m_rightTopViewOpen = open; }
    bool isRightBottomViewOpen() const { return m_rightBottomViewOpen; }
    void setRightBottomViewOpen(bool open) { m_rightBottomViewOpen = open; }
    bool isTopViewOpen() const { return m_topViewOpen; }
    void setTopViewOpen(bool open) { m_topViewOpen = open; }
    bool isBottomViewOpen() const { return m_bottomViewOpen; }
    void setBottomViewOpen(bool open) { m_bottomViewOpen = open; }

    QString currentLeftIdentifier() const { return m_currentLeftIdentifier; }
    void setCurrentLeftIdentifier(const QString& id) { m_currentLeftIdentifier = id; }
    QString currentRightIdentifier() const { return m_currentRightIdentifier; }
    void setCurrentRightIdentifier(const QString& id) { m_currentRightIdentifier = id; }
    QString currentTopIdentifier() const { return m_currentTopIdentifier; }
    void setCurrentTopIdentifier(const QString& id) { m_currentTopIdentifier = id; }
    QString currentBottomIdentifier() const { return m_currentBottomIdentifier; }
    void setCurrentBottomIdentifier(const QString& id) { m_currentBottomIdentifier = id; }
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
    void setClientView(QPointer<QWidget>& slot, QWidget* view, IDEUberViewPane* pane);
    // Whether the column is open and shown with both of its sub-panes.
    bool isColumnShown(bool left) const;
    void openColumn(bool left, QObject* sender);
    void closeColumn(bool left);
    void openSubpane(bool left, bool top, QObject* sender);
    void closeSubpane(bool left, bool top);
    void openRow(bool top, QObject* sender);
    void closeRow(bool top);
    double storedExtent(bool open, const QString& identifier, const QString& plainKey,
                        const QString& dictionaryKey, double fallback) const;
    void storeExtent(double measured, bool atLeastOne, const QString& identifier, const QString& plainKey,
                     const QString& dictionaryKey);
    void restoreSubpanePosition(bool left);

    int m_splitViewDividerStyle = 2;
    double m_preferredLeftSplitWidth = 200;
    double m_preferredRightSplitWidth = 200;
    double m_preferredLeftBottomSplitHeight = 200;
    double m_preferredRightBottomSplitHeight = 200;
    double m_preferredTopSplitHeight = 175;
    double m_preferredBottomSplitHeight = 175;
    double m_alternateLeftSplitWidth = 0;
    double m_alternateRightSplitWidth = 0;
    double m_maxLeftSplitWidth = 0;
    double m_maxLeftShareOfWidth = 0;
    double m_maxRightSplitWidth = 0;
    double m_maxTopSplitHeight = 0;
    double m_maxBottomSplitHeight = 0;
    double m_maxLeftBottomSplitHeight = 0;
    double m_maxRightBottomSplitHeight = 0;
    bool m_snapsToPreferredSplitWidths = true;
    double m_snapTolerance = 22;
    bool m_leftViewOpen = false;
    bool m_leftTopViewOpen = false;
    bool m_leftBottomViewOpen = false;
    bool m_rightViewOpen = false;
    bool m_rightTopViewOpen = false;
    bool m_rightBottomViewOpen = false;
    bool m_topViewOpen = false;
    bool m_bottomViewOpen = false;
    QString m_currentLeftIdentifier;
    QString m_currentRightIdentifier;
    QString m_currentTopIdentifier;
    QString m_currentBottomIdentifier;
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
    QPointer<IDEUberViewSplitView> m_leftSplitView;
    QPointer<IDEUberViewSplitView> m_rightSplitView;
    QPointer<IDEUberViewPane> m_leftSuperview;
    QPointer<IDEUberViewPane> m_leftTopSuperview;
    QPointer<IDEUberViewPane> m_leftBottomSuperview;
    QPointer<IDEUberViewPane> m_rightSuperview;
    QPointer<IDEUberViewPane> m_rightTopSuperview;
    QPointer<IDEUberViewPane> m_rightBottomSuperview;
    QPointer<IDEUberViewPane> m_topSuperview;
    QPointer<IDEUberViewPane> m_midSuperview;
    QPointer<IDEUberViewPane> m_bottomSuperview;
    QPointer<QWidget> m_leftTopView;
    QPointer<QWidget> m_leftBottomView;
    QPointer<QWidget> m_rightTopView;
    QPointer<QWidget> m_rightBottomView;
    QPointer<QWidget> m_topView;
    QPointer<QWidget> m_midView;
    QPointer<QWidget> m_bottomView;
};

// Subview orders of the four split views: the first member first, the last member last.
int IDEUberViewCompareColumnPanes(QWidget* a, QWidget* b, IDEUberView* uberView);
int IDEUberViewCompareRowPanes(QWidget* a, QWidget* b, IDEUberView* uberView);
int IDEUberViewCompareLeftSubpanes(QWidget* a, QWidget* b, IDEUberView* uberView);
int IDEUberViewCompareRightSubpanes(QWidget* a, QWidget* b, IDEUberView* uberView);
