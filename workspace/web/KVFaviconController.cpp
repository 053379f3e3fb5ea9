// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "workspace/web/KVFaviconController.h"

#include "platform/Images.h"

// Keeps one process-wide store of page icons, keyed by address, and falls back to a default image
// that is loaded on first use.
KVFaviconController& KVFaviconController::instance() {
    static KVFaviconController controller;
    return controller;
}

const QPixmap& KVFaviconController::defaultFavicon() {
    if (m_defaultFavicon.isNull())
        m_defaultFavicon = platform::imageNamed(QStringLiteral("default_favicon"));
    return m_defaultFavicon;
}

// An unknown address yields the default icon as loaded. A known icon is scaled to fit 16 × 16 with
// its proportions kept, so a 32 × 16 one comes out 16 × 8.
QPixmap KVFaviconController::faviconForURL(const QString& urlString) {
    const auto found = m_icons.constFind(urlString);
    if (found == m_icons.constEnd() || found->isNull())
        return defaultFavicon();
    return found->scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

void KVFaviconController::setFaviconForURL(const QString& urlString, const QPixmap& icon) {
    if (!urlString.isEmpty() && !icon.isNull())
        m_icons.insert(urlString, icon);
}
