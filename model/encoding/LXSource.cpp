// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "model/encoding/LXSource.h"

// Name and text share one arg call, so a "%1" inside the text stays literal.
QString LXSource::description() const {
    return QStringLiteral("<LXSource 0x%1 %2 `%3`>")
        .arg(quintptr(this), 0, 16)
        .arg(platform::ianaNameFromStringEncoding(m_encoding), m_text);
}
