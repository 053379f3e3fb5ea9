// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "model/breakpoints/LXBreakpoint.h"
#include "model/breakpoints/LXLineChange.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QWidget>

#include <functional>
#include <optional>

class LXGutterViewDelegate;
class QDrag;

// The strip at the left of a source editor: the numbers of the visible lines and the breakpoint
// markers. A click adds a breakpoint or toggles the one there; a marker dragged to another line
// moves there, dragged out of the gutter it is removed. The gutter owns no breakpoints: it asks
// its delegate for them and reports every change back.
//
// Whoever places the gutter feeds it the rectangles of the visible lines (lineNumberRects, in
// gutter coordinates, with startLineNumber the 1-based line of the first).
class LXGutterView : public QWidget {
    Q_OBJECT

public:
    // Runs a drag and answers where it ended, in global coordinates.
    using DragRunner = std::function<QPoint(QDrag& drag)>;
    // The pasteboard type of a dragged breakpoint (its property list, XML).
    static QString breakpointPasteboardType() { return QStringLiteral("LXPboardTypeBreakpoint"); }

    explicit LXGutterView(QWidget* parent = nullptr);
    ~LXGutterView() override;

    static double marginLeft() { return 11; }
    static double marginRight() { return 11; }
    // The line numbers' size beside the 12-pixel editor font, and the smallest they take.
    static double fontSize() { return 9; }
    // The size of "0" in the line-number font at fontSize() plus 0.15 in width and 2 in height;
    // measured once.
    static QSizeF columnSize();

    // The line numbers follow the editor's font: three quarters of its size (fontSize() at the
    // 12-pixel default), never smaller than fontSize(); the markers grow with them.
    void setEditorFont(const QFont& editorFont);
    const QFont& numberFont() const { return m_numberFont; }
    double numberFontSize() const { return m_numberFontSize; }
    // columnSize() of the line-number font in use.
    QSizeF numberColumnSize() const { return m_numberColumnSize; }

    LXGutterViewDelegate* delegate() const { return m_delegate; }
    void setDelegate(LXGutterViewDelegate* delegate) { m_delegate = delegate; }
    quint64 minimumNumberOfColumns() const { return m_minimumNumberOfColumns; }
    void setMinimumNumberOfColumns(quint64 columns);
    quint64 highlightedLineNumber() const { return m_highlightedLineNumber; }
    void setHighlightedLineNumber(quint64 line);
    bool suppressLineNumbers() const { return m_suppressLineNumbers; }
    void setSuppressLineNumbers(bool suppress);
    QColor borderColor() const { return m_borderColor; }
    void setBorderColor(const QColor& color);
    QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor& color);
    QColor nonMainBackgroundColor() const { return m_nonMainBackgroundColor; }
    void setNonMainBackgroundColor(const QColor& color);
    // Background, border and number colours derived from the text's background and colour.
    void setThemeColors(const QColor& textBackground, const QColor& textColor);
    QColor lineNumberColor() const { return m_mainNumberColours.plain; }
    const QList<QRectF>& lineNumberRects() const { return m_lineNumberRects; }
    void setLineNumberRects(const QList<QRectF>& rects);
    quint64 startLineNumber() const { return m_startLineNumber; }
    void setStartLineNumber(quint64 line);
    const std::optional<LXBreakpoint>& draggingBreakpoint() const { return m_draggingBreakpoint; }
    bool isDrawingDrag() const { return m_drawingDrag; }

    // An edit of the text renumbered its lines: the delegate moves the file's breakpoints.
    void followLineChange(const LXLineChange& change);
    void captureBreakpointsForUndo();

    // Geometry of a stored line rectangle, in gutter coordinates.
    QRectF lineRectForLineRect(const QRectF& rect) const;
    QRectF textRectForLineRect(const QRectF& lineRect) const;
    // The marker rectangle of a line rectangle.
    QRectF brectForTextRect(const QRectF& lineRect) const;
    // The line under a point of the window (startLineNumber + index of the first rectangle
    // holding it; the line after the last listed one for a point in none).
    quint64 lineNumberForLocationInWindow(const QPointF& windowPoint) const;
    quint64 lineNumberForLocation(const QPointF& point) const;
    // The stored rectangle of a visible line; none for a line that is not listed.
    std::optional<QRectF> rectForLineNumber(quint64 line) const;
    QSizeF currentColumnSize() const;
    // The width that shows every line number of a text of `lineCount` lines.
    double requiredWidthForLineCount(quint64 lineCount) const;

    void drawBreakpointInContextRectEnabledHighlighted(QPainter& painter, const QRectF& rect, bool enabled,
                                                       bool highlighted) const;

    // Replaces how drags run (tests); none puts back the platform's drag.
    static void setDragRunner(DragRunner runner);

    // The drag's two ends, as the platform's drag reports them.
    void draggingSessionWillBeginAtPoint(const QPoint& screenPoint);
    void draggingSessionEndedAtPointOperation(const QPoint& screenPoint, Qt::DropAction operation);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    bool isInMainWindow() const;
    std::optional<QMap<quint64, LXBreakpoint>> breakpoints();
    void startDragOfBreakpoint(const LXBreakpoint& breakpoint, quint64 line);

    LXGutterViewDelegate* m_delegate = nullptr;
    quint64 m_minimumNumberOfColumns = 2;
    quint64 m_highlightedLineNumber = 0;
    bool m_suppressLineNumbers = false;
    QColor m_borderColor = QColor::fromRgbF(0.5f, 0.5f, 0.5f);
    QColor m_backgroundColor = QColor::fromRgbF(0.9f, 0.9f, 0.9f);
    QColor m_nonMainBackgroundColor = QColor::fromRgbF(0.95f, 0.95f, 0.95f);
    struct LineNumberColours {
        QColor plain;
        QColor current; // the debugger's current line without breakpoint
    };
    LineNumberColours m_mainNumberColours{QColor::fromRgbF(0.5f, 0.5f, 0.5f), QColor(Qt::black)};
    LineNumberColours m_otherNumberColours{QColor::fromRgbF(2.0f / 3, 2.0f / 3, 2.0f / 3),
                                           QColor::fromRgbF(0.5f, 0.5f, 0.5f)};
    QList<QRectF> m_lineNumberRects;
    quint64 m_startLineNumber = 0;
    QFont m_numberFont;
    double m_numberFontSize = fontSize();
    QSizeF m_numberColumnSize;
    std::optional<LXBreakpoint> m_draggingBreakpoint;
    bool m_drawingDrag = false;
    QPointF m_lastMouseDownLocInWin;
    bool m_mouseIsDown = false;
    bool m_didDragBreakpoint = false;
};
