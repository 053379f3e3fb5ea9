// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "editor/gutter/LXGutterView.h"

#include <QAbstractScrollArea>
#include <QPointer>
#include <QWidget>

#include <cstdint>

// Lays an editor's gutter and its text side by side; the gutter is as wide as the digits of
// the text's line count need, and is laid out again only when that count of digits changes.
class LXContainerView : public QWidget {
    Q_OBJECT

public:
    explicit LXContainerView(QWidget* parent = nullptr);

    LXGutterView* gutterView() const { return m_gutterView; }
    void setGutterView(LXGutterView* gutter) { m_gutterView = gutter; }
    QAbstractScrollArea* scrollView() const { return m_scrollView; }
    void setScrollView(QAbstractScrollArea* scroll) { m_scrollView = scroll; }

    double gutterWidth() const { return m_gutterWidth; }
    std::uint64_t numberOfLines() const { return m_numberOfLines; }
    void setNumberOfLines(std::uint64_t lines) { m_numberOfLines = lines; }
    std::uint64_t numberOfColumns() const { return m_numberOfColumns; }

    // The line count to size for: 1 when none was reported.
    std::uint64_t numberOfLinesInTextView() const;
    // Digit columns of that count, at least the gutter's minimum.
    std::uint64_t numberOfColsInGutter() const;
    void layoutSubviews();
    void setNeedsLayout();
    // The gutter's digits changed size: its width is worked out again.
    void gutterDidChangeFont();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeScrollView();

    QPointer<LXGutterView> m_gutterView;
    QPointer<QAbstractScrollArea> m_scrollView;
    double m_gutterWidth = 0;
    std::uint64_t m_numberOfLines = 0;
    std::uint64_t m_numberOfColumns = 0;
};
