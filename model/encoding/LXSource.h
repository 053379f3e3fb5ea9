// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "platform/StringEncodings.h"

#include <QString>

// The text of a source file with the string encoding it was read in and is to be written in:
// read from disk, taken over from another tab, or kept for a closed tab with unsaved changes.
class LXSource {
public:
    LXSource() = default;
    LXSource(const QString& text, platform::StringEncoding encoding) : m_text(text), m_encoding(encoding) {}

    static LXSource sourceWithTextEncoding(const QString& text, platform::StringEncoding encoding) {
        return LXSource(text, encoding);
    }

    const QString& text() const { return m_text; }
    void setText(const QString& text) { m_text = text; }
    platform::StringEncoding encoding() const { return m_encoding; }
    void setEncoding(platform::StringEncoding encoding) { m_encoding = encoding; }

    // Debugging text "<LXSource 0x… utf-8 `text`>".
    QString description() const;

    friend bool operator==(const LXSource&, const LXSource&) = default;

private:
    QString m_text;
    platform::StringEncoding m_encoding = platform::NoStringEncoding;
};
