// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "toolkit/views/ZRImageAdditions.h"

#include <QPixmap>
#include <QString>

#include <cstdint>

// An entry of a bar: a title, an image and a tag, enabled from the start.
class ZRBarItem {
public:
    ZRBarItem() = default;
    virtual ~ZRBarItem() = default;
    ZRBarItem(const ZRBarItem&) = delete;
    ZRBarItem& operator=(const ZRBarItem&) = delete;

    bool isEnabled() const { return m_enabled; }
    virtual void setEnabled(bool enabled) { m_enabled = enabled; }
    const QString& title() const { return m_title; }
    virtual void setTitle(const QString& title) { m_title = title; }
    const QPixmap& image() const { return m_image; }
    virtual void setImage(const QPixmap& image) { m_image = image; }
    // Stored only; nothing lays the image out by it.
    const ZREdgeInsets& imageInsets() const { return m_imageInsets; }
    void setImageInsets(const ZREdgeInsets& insets) { m_imageInsets = insets; }
    std::int64_t tag() const { return m_tag; }
    virtual void setTag(std::int64_t tag) { m_tag = tag; }

private:
    bool m_enabled = true;
    QString m_title;
    QPixmap m_image;
    ZREdgeInsets m_imageInsets;
    std::int64_t m_tag = 0;
};
