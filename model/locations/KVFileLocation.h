// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "model/support/KVModel.h"
#include "platform/NotFound.h"

#include <QList>
#include <QString>

#include <compare>
#include <memory>

class QIcon;

// The preview line of a find result ("  12: the line"): its text, where the line-number prefix
// ends and which characters the match covers. The fonts and colours of these parts are the find
// pane's, so that the search and the command-line tool need no GUI library.
struct KVPreviewText {
    QString text;
    qsizetype prefixLength = 0;
    qsizetype matchStart = 0;
    qsizetype matchLength = 0;
};

// A place in a file: its URL string (a path relative to the source folder, or absolute), a line
// number and the selected and visible character ranges ({not found, 0} meaning none). The record
// of tab histories, debugger stops, stack frames, definitions and find results.
class KVFileLocation : public KVModel {
public:
    // No URL string, line 0, no ranges, not selected.
    KVFileLocation() = default;
    // The URL string, line 0, no ranges, selected.
    explicit KVFileLocation(const QString& URLString);

    static KVFileLocation fileLocationWithURLString(const QString& URLString);
    static KVFileLocation fileLocationWithURLStringLineNumber(const QString& URLString, quint64 lineNumber);
    static KVFileLocation fileLocationWithURLStringSelectedRange(const QString& URLString,
                                                                 platform::Range selectedRange);
    static KVFileLocation fileLocationWithURLStringSelectedRangeVisibleRange(const QString& URLString,
                                                                             platform::Range selectedRange,
                                                                             platform::Range visibleRange);

    // Reads "URLString", "lineNumber" and the two range texts; an absent range text is {0, 0}.
    static KVFileLocation fromPlist(const QVariantMap& plist);
    QVariantMap asPlist() const override;

    const QString& URLString() const { return m_URLString; }
    void setURLString(const QString& URLString) { m_URLString = URLString; }
    quint64 lineNumber() const { return m_lineNumber; }
    void setLineNumber(quint64 lineNumber) { m_lineNumber = lineNumber; }
    platform::Range selectedRange() const { return m_selectedRange; }
    void setSelectedRange(platform::Range range) { m_selectedRange = range; }
    platform::Range visibleRange() const { return m_visibleRange; }
    void setVisibleRange(platform::Range range) { m_visibleRange = range; }
    const KVPreviewText& preview() const { return m_preview; }
    void setPreview(const KVPreviewText& preview) { m_preview = preview; }
    // Held by a shared pointer so that a location can be made and copied without the GUI library.
    const std::shared_ptr<const QIcon>& icon() const { return m_icon; }
    void setIcon(std::shared_ptr<const QIcon> icon) { m_icon = std::move(icon); }
    bool selected() const { return m_selected; }
    void setSelected(bool selected) { m_selected = selected; }

    bool hasSelectedRange() const { return !m_selectedRange.isNotFound(); }
    bool hasVisibleRange() const { return !m_visibleRange.isNotFound(); }
    // "main.py:12".
    QString title() const;
    // "<KVFileLocation 0x… main.py:12 sel:{…}  viz:{…}>".
    QString description() const;

    // Orders by URL string (plain, case-sensitive), then by the selected range's location.
    std::weak_ordering compare(const KVFileLocation& other) const;

    // Equal when both are exactly of this class and URL string, line and selected range agree;
    // the visible range, preview, icon and check-box state are not compared.
    friend bool operator==(const KVFileLocation& a, const KVFileLocation& b);

private:
    QString m_URLString;
    quint64 m_lineNumber = 0;
    platform::Range m_selectedRange;
    platform::Range m_visibleRange;
    KVPreviewText m_preview;
    std::shared_ptr<const QIcon> m_icon;
    bool m_selected = false;
};

// The last path component of a path or URL string, trailing slashes ignored ("a/b/" → "b").
QString KVLastPathComponent(const QString& path);
