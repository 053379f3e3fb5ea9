// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include <QHash>
#include <QPlainTextDocumentLayout>

#include <memory>
#include <optional>

class LXLongLineGeometry;
class QTextBlock;

// The text view's document layout: the plain-text layout, but a very long line (a minified
// bundle, a generated data line) is never laid out by the text system, which shapes a line as
// a whole, at every change of it (seconds and hundreds of megabytes for ten megabytes), and
// measures it in fixed-point pixels that overflow past some 33 million. Such a line is given
// its place and width from its geometry (the characters' advances); the view draws and hit-tests
// the part of it in view (LXLongLineSlice).
class LXLongLineDocumentLayout : public QPlainTextDocumentLayout {
    Q_OBJECT

public:
    // Lines longer than this many characters take the long-line path; shorter ones are laid
    // out exactly as by the plain-text layout.
    static constexpr int kLongLineLength = 20000;

    explicit LXLongLineDocumentLayout(QTextDocument* document);
    ~LXLongLineDocumentLayout() override;

    // Whether some line of the text is longer than kLongLineLength (found by the lines'
    // lengths alone, nothing laid out).
    bool hasLongLine() const;
    static bool isLongLine(const QTextBlock& block);

    // The geometry of a long line, made at the first question after a change of it.
    const LXLongLineGeometry& geometry(const QTextBlock& block) const;
    // Where the text of a line starts in its block's rectangle.
    qreal textOrigin() const;

    // Marks `length` characters from `from` for a new layout after a change of their styles
    // alone (a long line keeps its geometry), as QTextDocument::markContentsDirty does.
    static void markStylesChanged(QTextDocument* document, int from, int length);

    QRectF blockBoundingRect(const QTextBlock& block) const override;
    QSizeF documentSize() const override;

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;

private:
    // The height of one line of the document's font, as the plain-text layout gives it.
    qreal lineHeight() const;
    // The widest long line's width, with the margins, as the plain-text layout counts a width.
    qreal widestLongLine() const;
    void forgetGeometries();
    // Brings a long line's known geometry up to an edit inside it (`removed` characters at
    // `from` replaced by `added`), or forgets it to be measured anew at the next question.
    void followEdit(const QTextBlock& block, int from, int removed, int added);
    // A change of the styles of `length` characters from `from`, their text kept.
    void restyled(int from, int length);

    int m_blockCount = 1;
    bool m_restyling = false;
    // The last edit as the document told of it: the text system later widens the change it
    // tells the layout to the whole line when the line's styles move with the edit.
    struct Edit {
        int position;
        int removed;
        int added;
    };
    std::optional<Edit> m_toldEdit;
    struct Measured {
        std::shared_ptr<LXLongLineGeometry> geometry;
        int revision = -1; // the block's revision it was measured at
    };
    mutable QHash<int, Measured> m_geometries; // by block number
    mutable qreal m_widestLongLine = -1;       // -1: not known
};
