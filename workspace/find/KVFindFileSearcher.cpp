// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "workspace/find/KVFindFileSearcher.h"

#include "workspace/find/KVFindFileReader.h"
#include "workspace/find/KVFindRegexLiteral.h"
#include "workspace/find/KVFindTextSearch.h"

#include <bitset>
#include <cstring>

KVFindFileSearcher::Buffers::~Buffers() {
    utext_close(utf8);
}

KVFindFileSearcher::KVFindFileSearcher(const KVFindParameters& parameters, const icu::RegexPattern* pattern,
                                       SourceForFile sourceForFile)
    : m_parameters(parameters), m_pattern(pattern), m_sourceForFile(std::move(sourceForFile)),
      m_leading(parameters.useRegex()
                    ? KVFindRegexLiteral::leadingLiteral(parameters.searchText(), parameters.matchCase())
                    : QString()),
      m_filter(parameters, m_leading) {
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
                                                     QString* reason) const {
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
    // A UTF-8 file: a literal, or a regular expression with a leading text, is looked for in
    // its bytes, the text made for the hits alone; else the text is decoded into memory kept
    // from file to file.
    if (!m_sourceForFile && encoding == platform::UTF8StringEncoding) {
        if (m_filter.searchesBytes()) {
            KVFindUtf8Text utf8(bytes.constData(), std::size_t(bytes.size()));
            if (utf8.isValid() && (m_parameters.matchCase() || utf8.isAscii()))
                return KVFindTextSearch::literalHitsInUtf8(path, utf8, m_filter.needle(),
                                                           !m_parameters.matchCase(), firstPlace);
        } else if (m_pattern && (!m_leading.isEmpty() || m_firstBytes)) {
            // An expression is tried only where its matches can begin: at its leading text, or at
            // the characters of its leading class.
            KVFindUtf8Text utf8(bytes.constData(), std::size_t(bytes.size()));
            if (utf8.isValid()) {
                const KVFindTextSearch::RegexStart begins{m_filter.needle(),
                                                          m_firstBytes ? &*m_firstBytes : nullptr};
                return KVFindTextSearch::regexHitsInUtf8(path, utf8, *m_pattern, begins, firstPlace,
                                                         buffers.utf8, matcher);
            }
        }
        if (KVFindUtf8Text::decodeStrict(bytes, reusedText))
            return KVFindTextSearch::hitsWithPattern(m_parameters, m_pattern, m_leading, path, reusedText,
                                                     &matcher);
    }
    std::optional<QString> text;
    if (m_sourceForFile) {
        platform::Error error;
        text = m_sourceForFile(path, &error);
        // A text the source could not decode may still be searched in the encoding its
        // coding line names; else the source's reason is the one given.
        if (!text && !error.failureReason.isEmpty()) {
            text = KVFindEngine::textInDeclaredEncoding(bytes, path);
            if (!text)
                *reason = QStringLiteral("“%1” was not searched: %2").arg(path, error.description());
        }
    } else {
        text = KVFindEngine::searchableText(bytes, path, reason);
    }
    if (!text)
        return {};
    return KVFindTextSearch::hitsWithPattern(m_parameters, m_pattern, m_leading, path, *text, &matcher);
}
