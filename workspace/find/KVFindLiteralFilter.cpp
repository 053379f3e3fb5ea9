// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "workspace/find/KVFindLiteralFilter.h"

#include "model/encoding/KVFileEncodingDetector.h"
#include "workspace/find/KVFindUtf8Text.h"

#include <algorithm>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Whether the bytes are ASCII alone.
bool isAsciiOnly(const unsigned char* b, std::size_t n) {
    std::size_t i = 0;
#if defined(__SSE2__)
    for (; i + 16 <= n; i += 16)
        if (_mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i))))
            return false;
#endif
    for (; i < n; ++i)
        if (b[i] >= 0x80)
            return false;
    return true;
}

bool isAsciiCompatible(platform::StringEncoding encoding) {
    switch (encoding) {
    case platform::NoStringEncoding: // a Python file's coding declaration names such an encoding
    case platform::ASCIIStringEncoding:
    case platform::UTF8StringEncoding:
    case platform::ISOLatin1StringEncoding:
    case platform::ISOLatin2StringEncoding:
    case platform::WindowsCP1250StringEncoding:
    case platform::WindowsCP1251StringEncoding:
    case platform::WindowsCP1252StringEncoding:
    case platform::WindowsCP1253StringEncoding:
    case platform::WindowsCP1254StringEncoding:
    case platform::MacOSRomanStringEncoding:
        return true;
    default:
        return false;
    }
}

} // namespace

KVFindLiteralFilter::KVFindLiteralFilter(const KVFindParameters& parameters, const QString& leading,
                                         const QString& required) {
    if (parameters.useRegex() && !leading.isEmpty()) {
        // Case is matched and the text is ASCII (as the expression gives it).
        m_needle = leading.toLatin1();
        m_caseSensitive = true;
        m_ascii = true;
        m_active = true;
        return;
    }
    if (parameters.useRegex() && !required.isEmpty()) {
        // ASCII, as the expression gives it; looked for as a literal of the same case setting.
        m_caseSensitive = parameters.matchCase();
        m_needle = m_caseSensitive ? required.toLatin1() : required.toLatin1().toLower();
        m_ascii = true;
        m_active = true;
        return;
    }
    if (parameters.useRegex() || parameters.searchText().isEmpty())
        return;
    const QString& text = parameters.searchText();
    m_caseSensitive = parameters.matchCase();
    m_ascii = std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
    m_needle = m_ascii ? text.toLatin1() : text.toUtf8();
    if (!m_caseSensitive)
        m_needle = m_needle.toLower();
    m_active = m_ascii || m_caseSensitive;
    m_bytes = m_active && text.isValidUtf16();
}

std::size_t KVFindLiteralFilter::mayHold(const QByteArray& bytes, platform::StringEncoding encoding) const {
    if (!m_active || !isAsciiCompatible(encoding))
        return 0;
    if (!m_ascii && encoding != platform::UTF8StringEncoding)
        return 0;
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.constData());
    const auto n = std::size_t(bytes.size());
    if (m_caseSensitive) {
        const std::size_t found = KVFindUtf8Text::findLiteral(b, n, m_needle, 0, false);
        if (found != KVFindUtf8Text::npos || m_ascii)
            return found;
        // A file that begins as UTF-8 may be a Python file in the encoding its coding
        // line names, where the literal's letters beyond ASCII are other bytes.
        const platform::StringEncoding declared =
            KVFileEncodingDetector::stringEncodingFromCodingDeclaration(bytes);
        return declared && declared != platform::UTF8StringEncoding ? 0 : KVFindUtf8Text::npos;
    }
    // Letters beyond ASCII can fold onto ASCII ones ("K", the Kelvin sign, is "k"): only a
    // file of ASCII alone is decided here.
    if (!isAsciiOnly(b, n))
        return 0;
    return KVFindUtf8Text::findLiteral(b, n, m_needle, 0, true);
}
