// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "workspace/find/KVFindFileSearcher.h"

#include "workspace/find/KVFindFileReader.h"
#include "workspace/find/KVFindRegex.h"
#include "workspace/find/KVFindRegexLiteral.h"
#include "workspace/find/KVFindTextSearch.h"

#include <bitset>
#include <cstring>

KVFindFileSearcher::Buffers::~Buffers() {
    utext_close(utf8);
}

KVFindFileSearcher::KVFindFileSearcher(const KVFindParameters& parameters, const icu::RegexPattern* pattern,
                                       UnsavedText unsavedText)
    : m_parameters(parameters), m_pattern(pattern), m_unsavedText(std::move(unsavedText)),
      m_leading(parameters.useRegex()
                    ? KVFindRegexLiteral::leadingLiteral(parameters.searchText(), parameters.matchCase())
                    : QString()),
      m_required(parameters.useRegex() && m_leading.isEmpty()
                     ? KVFindRegexLiteral::requiredLiteral(parameters.searchText()).toLatin1()
                     : QByteArray()),
      m_filter(parameters, m_leading, QString::fromLatin1(m_required)) {
    if (!parameters.useRegex() || !m_leading.isEmpty())
        return;
    if (const std::optional<std::bitset<256>> first =
            KVFindRegexLiteral::firstBytes(parameters.searchText(), parameters.matchCase())) {
        // A character begins at a byte that is no continuation byte (0x80 to 0xBF) in valid UTF-8.
        std::array<bool, 256> table{};
        for (unsigned byte = 0; byte < 256; ++byte)
            table[byte] = first->test(byte) && (byte < 0x80 || byte >= 0xC0);
        m_firstBytes = table;
    }
}

QList<KVFileLocation> KVFindFileSearcher::searchFile(const QString& path, bool regular, Buffers& buffers,
                                                     QString* reason,
                                                     KVFindTextSearch::HitCount& count) const {
    count.found = 0;
    count.failure = U_ZERO_ERROR;
    QList<KVFileLocation> hits;
    // A file with unsaved text is searched in that text, as the editor shows it.
    std::optional<QString> unsaved = m_unsavedText ? m_unsavedText(path) : std::nullopt;
    if (unsaved)
        hits = KVFindTextSearch::hitsWithPattern(m_parameters, m_pattern, m_leading, path, *unsaved,
                                                 &buffers.matcher, &count);
    else
        hits = searchBytes(path, regular, buffers, reason, count);
    // The hits before a match that failed are kept, and the file is said to be searched in part.
    if (U_FAILURE(count.failure) && reason->isEmpty())
        *reason = KVFindRegex::matchFailureReason(path, count.failure);
    return hits;
}

QList<KVFileLocation> KVFindFileSearcher::searchBytes(const QString& path, bool regular, Buffers& buffers,
                                                      QString* reason,
                                                      KVFindTextSearch::HitCount& count) const {
    QByteArray& buffer = buffers.bytes;
    QString& reusedText = buffers.text;
    std::unique_ptr<icu::RegexMatcher>& matcher = buffers.matcher;
    const KVFindFileReader::Read read = KVFindFileReader::readFile(path, regular, buffer);
    if (read.error) {
        char message[256];
        *reason = QStringLiteral("The file “%1” couldn’t be read: %2")
                      .arg(path, QString::fromLocal8Bit(strerror_r(read.error, message, sizeof message)));
        return {};
    }
    if (read.specialType) {
        *reason = KVFindFileReader::specialFileReason(path, read.specialType);
        return {};
    }
    const QByteArray& bytes = buffer;
    if (read.binary || bytes.isEmpty())
        return {};
    const platform::StringEncoding encoding = read.encoding;
    const std::size_t firstPlace = m_filter.mayHold(bytes, encoding);
    if (firstPlace == KVFindUtf8Text::npos)
        return {};
    // A UTF-8 file: a literal, or a regular expression with a leading or a required text or a
    // leading class, is looked for in its bytes, the text made for the hits alone; else the text
    // is decoded into memory kept from file to file.
    if (encoding == platform::UTF8StringEncoding) {
        if (m_filter.searchesBytes()) {
            KVFindUtf8Text utf8(bytes.constData(), std::size_t(bytes.size()));
            if (utf8.isValid() && (m_parameters.matchCase() || utf8.isAscii()))
                return KVFindTextSearch::literalHitsInUtf8(path, utf8, m_filter.needle(),
                                                           !m_parameters.matchCase(), firstPlace, &count);
        } else if (m_pattern && (!m_leading.isEmpty() || !m_required.isEmpty() || m_firstBytes)) {
            // An expression is tried only where its matches can be: at its leading text, on the
            // lines of its required text, or at the characters of its leading class.
            KVFindUtf8Text utf8(bytes.constData(), std::size_t(bytes.size()));
            // Without match case a letter beyond ASCII may fold onto the required text's: only a
            // file of ASCII alone is searched for it in either case.
            const bool required = !m_required.isEmpty() && (m_parameters.matchCase() || utf8.isAscii());
            if (utf8.isValid() && (!m_leading.isEmpty() || required || m_firstBytes)) {
                KVFindTextSearch::RegexStart begins;
                if (required) {
                    begins.required = m_filter.needle();
                    begins.foldRequired = !m_parameters.matchCase();
                } else {
                    begins.leading = m_leading.isEmpty() ? QByteArray() : m_filter.needle();
                    begins.firstBytes = m_firstBytes ? &*m_firstBytes : nullptr;
                }
                // The first place of the required text, or 0 when the filter could not look.
                std::size_t from = firstPlace;
                if (required && from == 0)
                    from = utf8.find(begins.required, 0, begins.foldRequired);
                if (from == KVFindUtf8Text::npos)
                    return {};
                return KVFindTextSearch::regexHitsInUtf8(path, utf8, *m_pattern, begins, from, buffers.utf8,
                                                         matcher, &count);
            }
        }
        if (KVFindUtf8Text::decodeStrict(bytes, reusedText))
            return KVFindTextSearch::hitsWithPattern(m_parameters, m_pattern, m_leading, path, reusedText,
                                                     &matcher, &count);
    }
    const std::optional<QString> text = KVFindEngine::searchableText(bytes, path, reason);
    if (!text)
        return {};
    return KVFindTextSearch::hitsWithPattern(m_parameters, m_pattern, m_leading, path, *text, &matcher,
                                             &count);
}
