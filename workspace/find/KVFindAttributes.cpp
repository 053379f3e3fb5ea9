// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "workspace/find/KVFindAttributes.h"

#include <QColor>
#include <QFontDatabase>

#include <algorithm>

// Supplies the text formats of find results and builds formatted titles and preview lines from
// them. The shared formats are made once, on first use, which needs the application object because
// system fonts are asked for. The two builders attach these formats to ranges of the text, and
// KVFindRowFormats recolours such ranges for a row's palette and selection, telling dimmed text by
// DimProperty rather than by its colour.
const KVFindAttributes& KVFindAttributes::shared() {
    static const KVFindAttributes attributes = [] {
        KVFindAttributes result;
        QFont system = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        system.setPixelSize(11);
        QFont bold = system;
        bold.setBold(true);
        QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        fixed.setPixelSize(11);
        result.fileTitle.setFont(bold);
        result.fileTitle.setForeground(QColor(Qt::black));
        result.preview.setFont(system);
        result.preview.setForeground(QColor(Qt::darkGray));
        result.preview.setProperty(DimProperty, true);
        result.lineNumber.setFont(fixed);
        result.lineNumber.setForeground(QColor(Qt::darkGray));
        result.lineNumber.setProperty(DimProperty, true);
        result.matched.setFont(bold);
        result.matched.setForeground(QColor(Qt::black));
        return result;
    }();
    return attributes;
}

QList<QTextLayout::FormatRange> KVFindRowFormats(const QList<QTextLayout::FormatRange>& formats,
                                                 const QPalette& palette, QPalette::ColorGroup group,
                                                 bool selected) {
    const QColor text = palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text);
    const QColor base = palette.color(group, QPalette::Base);
    // A third of the way to the base: the light palette's black on white gives the platform's
    // dark grey.
    const auto third = [](float from, float to) { return from + (to - from) / 3; };
    // Black text on a white base gives 0 + (1 - 0) / 3, about 0.33 per channel; white on black
    // gives about 0.67.
    const QColor dim = QColor::fromRgbF(third(text.redF(), base.redF()), third(text.greenF(), base.greenF()),
                                        third(text.blueF(), base.blueF()));
    QList<QTextLayout::FormatRange> result = formats;
    // Works on a copy and replaces only the foreground, so fonts stay. In a selected row dimmed
    // ranges take the full text colour too.
    for (QTextLayout::FormatRange& range : result)
        range.format.setForeground(
            !selected && range.format.boolProperty(KVFindAttributes::DimProperty) ? dim : text);
    return result;
}

KVFindFormattedText KVFindFormattedFileTitle(const QString& title) {
    return KVFindFormattedText{title, {{0, int(title.size()), KVFindAttributes::shared().fileTitle}}};
}

KVFindFormattedText KVFindFormattedPreview(const KVPreviewText& preview) {
    const KVFindAttributes& formats = KVFindAttributes::shared();
    KVFindFormattedText result{preview.text, {}};
    const int size = int(preview.text.size());
    const int prefix = int(std::clamp<qsizetype>(preview.prefixLength, 0, size));
    result.formats.append({0, prefix, formats.lineNumber});
    result.formats.append({prefix, size - prefix, formats.preview});
    // The match is cut to the part after the prefix: with prefix 4 and size 20, a match at 2 of
    // length 5 becomes 4 to 7, and one at 6 of length 30 ends at 20. An empty remainder adds no
    // range.
    const qsizetype start = std::clamp<qsizetype>(preview.matchStart, prefix, size);
    const qsizetype end = std::clamp<qsizetype>(preview.matchStart + preview.matchLength, start, size);
    if (end > start)
        result.formats.append({int(start), int(end - start), formats.matched});
    return result;
}
