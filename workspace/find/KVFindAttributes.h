// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "model/locations/KVFileLocation.h"

#include <QList>
#include <QMetaType>
#include <QPalette>
#include <QString>
#include <QTextCharFormat>
#include <QTextLayout>

// The fonts and colours of the find pane's rows, made once on first use (on the main thread,
// where the fonts are looked up). The colours are those of the light palette; the results cell
// paints with the palette's own (KVFindRowFormats), the preview's parts marked dim.
struct KVFindAttributes {
    QTextCharFormat fileTitle;
    QTextCharFormat preview;
    QTextCharFormat lineNumber;
    QTextCharFormat matched;

    // Set on the formats drawn in the dimmer text colour (the preview and its line number).
    static constexpr int DimProperty = QTextFormat::UserProperty + 1;

    static const KVFindAttributes& shared();
};

// A row's title with character formats over ranges of it, as the results cell draws it. Its own
// name keeps it apart from the editor's one-format text, which the linker would otherwise take
// for the same type.
struct KVFindFormattedText {
    QString text;
    QList<QTextLayout::FormatRange> formats;
};
Q_DECLARE_METATYPE(KVFindFormattedText)

// The formats of a row in the colours of `palette`'s `group`: a selected row all in the
// highlighted-text colour, so it reads on the selection whether or not the list has the focus;
// any other row in the text colour, its dim parts a third of the way to the base colour.
QList<QTextLayout::FormatRange> KVFindRowFormats(const QList<QTextLayout::FormatRange>& formats,
                                                 const QPalette& palette, QPalette::ColorGroup group,
                                                 bool selected);

// A file row: the whole title bold.
KVFindFormattedText KVFindFormattedFileTitle(const QString& title);
// A hit row: the line-number prefix in the fixed-pitch font, the line in the preview font and
// the matched characters bold.
KVFindFormattedText KVFindFormattedPreview(const KVPreviewText& preview);
