// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "parsing/tokenizer/GMDelimitDescriptor.h"

// Builds a readable text from the object's address, its two markers and its character set, with
// "(null)" standing for no set.
QString GMDelimitDescriptor::description() const {
    return QStringLiteral("<GMDelimitDescriptor 0x%1 %{'%2', %3, '%4'}>")
        .arg(quintptr(this), 0, 16)
        .arg(m_startMarker, m_characterSet ? m_characterSet->description() : QStringLiteral("(null)"),
             m_endMarker);
}
