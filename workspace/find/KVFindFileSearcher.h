// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "model/locations/KVFileLocation.h"
#include "workspace/find/KVFindEngine.h"
#include "workspace/find/KVFindLiteralFilter.h"
#include "workspace/find/KVFindParameters.h"
#include "workspace/find/KVFindTextSearch.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <unicode/regex.h>
#include <unicode/utext.h>

#include <array>
#include <memory>
#include <optional>

// The search of one file of a search: read it, refuse it when binary, pass it over when its
// bytes cannot hold a hit, and find its hits in its bytes or in its decoded text. One is shared
// by every searching thread; each thread brings its own buffers.
class KVFindFileSearcher {
public:
    using UnsavedText = decltype(KVFindEngine::SearchCallbacks::unsavedText);

    // Each searching thread's bytes and text, in memory kept from one file to the next.
    struct Buffers {
        QByteArray bytes;
        QString text;
        std::unique_ptr<icu::RegexMatcher> matcher; // made for the first file a regular expression searches
        UText* utf8 = nullptr;                      // a UTF-8 file's bytes as the matcher reads them
        Buffers() = default;
        Buffers(const Buffers&) = delete;
        Buffers& operator=(const Buffers&) = delete;
        ~Buffers();
    };

    // `pattern` is the compiled expression of a regex search (it must outlive this); a set
    // `unsavedText` gives the text of a file that is searched in place of the file.
    KVFindFileSearcher(const KVFindParameters& parameters, const icu::RegexPattern* pattern,
                       UnsavedText unsavedText);

    // The file's hits; none, with `reason` set, when it could not be searched; those before a
    // match that failed, with `reason` saying why the rest was not searched. `regular`: the walk
    // saw a regular file. `count` gives how many hits are made and gets how many there are.
    QList<KVFileLocation> searchFile(const QString& path, bool regular, Buffers& buffers, QString* reason,
                                     KVFindTextSearch::HitCount& count) const;

private:
    QList<KVFileLocation> searchBytes(const QString& path, bool regular, Buffers& buffers, QString* reason,
                                      KVFindTextSearch::HitCount& count) const;

    const KVFindParameters& m_parameters;
    const icu::RegexPattern* m_pattern;
    const UnsavedText m_unsavedText;
    const QString m_leading; // the text every match of the expression begins with, if any
    // Without a leading text, a text every match holds on the one line it lies on (ASCII; found
    // in either case without match case).
    const QByteArray m_required;
    // Without a leading text, the first bytes of the characters a match may begin with.
    std::optional<std::array<bool, 256>> m_firstBytes;
    const KVFindLiteralFilter m_filter;
};
