// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include <QPlainTextDocumentLayout>

class QTextBlock;

// The text view's document layout: the plain-text layout, but a very long line (a minified
// bundle, a generated data line) is laid out at most once per change. Qt lays a line out as a
// whole and, unasked, forgets the shaped glyphs at once, so every caret rectangle, hit test,
// caret move and paint of such a line shaped all of it again (seconds for ten megabytes): a
// long line keeps its glyphs, and an edit or a change of its styles only marks it for a new
// layout, made when the line is next painted or asked about, so the edit and the styles that
// follow it in the same turn share one.
class LXLongLineDocumentLayout : public QPlainTextDocumentLayout {
    Q_OBJECT

public:
    // Lines longer than this many characters take the long-line path; shorter ones are laid
    // out exactly as by the plain-text layout.
    static constexpr int kLongLineLength = 20000;

    explicit LXLongLineDocumentLayout(QTextDocument* document);

    // Whether some line of the text is longer than kLongLineLength (found by the lines'
    // lengths alone, nothing laid out).
    bool hasLongLine() const;
    static bool isLongLine(const QTextBlock& block);

    // While a new text is set and styled, a long line not laid out yet is not laid out for a
    // question about its place: it is answered from the font's line height (with no width, so
    // that the plain text edit does not scroll to it), and the line is laid out once, with its
    // styles, when the deferral ends (the view ends it before it paints).
    void setDefersLongLines(bool defers);
    bool defersLongLines() const { return m_defersLongLines; }

    QRectF blockBoundingRect(const QTextBlock& block) const override;

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;

private:
    // The height of one line of the document's font, as the plain-text layout gives it.
    qreal lineHeight() const;

    int m_blockCount = 1;
    bool m_defersLongLines = false;
    mutable bool m_answeredUnlaidLine = false; // a question was answered from the line height

};
