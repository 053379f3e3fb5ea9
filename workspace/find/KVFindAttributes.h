// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "model/locations/KVFileLocation.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QTextCharFormat>
#include <QTextLayout>

// The fonts and colours of the find pane's rows, made once on first use (on the main thread,
// where the fonts are looked up).
struct KVFindAttributes {
    QTextCharFormat fileTitle;
    QTextCharFormat preview;
    QTextCharFormat lineNumber;
    QTextCharFormat matched;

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

// A file row: the whole title bold.
KVFindFormattedText KVFindFormattedFileTitle(const QString& title);
// A hit row: the line-number prefix in the fixed-pitch font, the line in the preview font and
// the matched characters bold.
KVFindFormattedText KVFindFormattedPreview(const KVPreviewText& preview);
