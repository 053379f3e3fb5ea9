// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "workspace/find/KVFindAttributes.h"

#include <QColor>
#include <QFontDatabase>

#include <algorithm>

const KVFindAttributes& KVFindAttributes::shared()
{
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
        result.lineNumber.setFont(fixed);
        result.lineNumber.setForeground(QColor(Qt::darkGray));
        result.matched.setFont(bold);
        result.matched.setForeground(QColor(Qt::black));
        return result;
    }();
    return attributes;
}

KVFindFormattedText KVFindFormattedFileTitle(const QString& title)
{
    return KVFindFormattedText{title, {{0, int(title.size()), KVFindAttributes::shared().fileTitle}}};
}

KVFindFormattedText KVFindFormattedPreview(const KVPreviewText& preview)
{
    const KVFindAttributes& formats = KVFindAttributes::shared();
    KVFindFormattedText result{preview.text, {}};
    const int size = int(preview.text.size());
    const int prefix = int(std::clamp<qsizetype>(preview.prefixLength, 0, size));
    result.formats.append({0, prefix, formats.lineNumber});
    result.formats.append({prefix, size - prefix, formats.preview});
    const qsizetype start = std::clamp<qsizetype>(preview.matchStart, prefix, size);
    const qsizetype end = std::clamp<qsizetype>(preview.matchStart + preview.matchLength, start, size);
    if (end > start)
        result.formats.append({int(start), int(end - start), formats.matched});
    return result;
}
