// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include <QHash>
#include <QPixmap>
#include <QString>

// The source of page icons: the default icon, and the icons pages have shown in this
// process, by address (the history menus ask for them).
class KVFaviconController {
public:
    static KVFaviconController& instance();

    const QPixmap& defaultFavicon();
    // The icon last seen for the address at 16 × 16, or the default icon.
    QPixmap faviconForURL(const QString& urlString);
    void setFaviconForURL(const QString& urlString, const QPixmap& icon);

private:
    QPixmap m_defaultFavicon;
    QHash<QString, QPixmap> m_icons;
};
