// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "platform/StringEncodings.h"
#include "workspace/find/KVFindParameters.h"

#include <QByteArray>
#include <QString>

#include <cstddef>

// What a literal search knows about the bytes a hit needs, so that a file whose bytes cannot
// hold one is passed over before it is decoded.
class KVFindLiteralFilter {
public:
    // `leading` is the text that every match of a regular expression begins with, or empty;
    // `required`, without a leading text, an ASCII text every match holds (in either case
    // without match case), or empty.
    KVFindLiteralFilter(const KVFindParameters& parameters, const QString& leading,
                        const QString& required = QString());

    // Whether a UTF-8 file's bytes can be searched for the needle as they are: a literal with
    // match case, or one of ASCII alone (ASCII letters then match in either case, in a file of
    // ASCII alone: letters beyond ASCII can fold onto ASCII ones).
    bool searchesBytes() const { return m_bytes; }
    // The literal in UTF-8; lower-case without match case.
    const QByteArray& needle() const { return m_needle; }

    // Where in the bytes, in `encoding`, the first hit may begin: npos when they cannot hold
    // one, the needle's first place when it was looked for, else 0.
    std::size_t mayHold(const QByteArray& bytes, platform::StringEncoding encoding) const;

private:
    QByteArray m_needle;
    bool m_active = false;
    bool m_bytes = false;
    bool m_ascii = false;
    bool m_caseSensitive = false;
};
