// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "model/locations/KVFileLocation.h"
#include "model/settings/KVUserDefaults.h"
#include "platform/Error.h"
#include "platform/StringEncodings.h"
#include "workspace/find/KVFindParameters.h"

#include <QList>
#include <QString>

#include <atomic>
#include <functional>
#include <optional>

// The search and replace work of find in project, free of widgets so that it runs on a
// background queue. Everything here may be called from any thread.
namespace KVFindEngine {

// The hits of the parameters' search text in one file's text, in text order, each with its
// line number and preview line ("  12: the line"). A regular expression that does not compile
// gives no hits and fills `error`.
QList<KVFileLocation> hitsInText(const KVFindParameters& parameters, const QString& path, const QString& text,
                                 platform::Error* error = nullptr);

// Whether the parameters' search text can be searched for: a regular expression must compile
// (`error` then says why not); literal text always can.
bool isValidSearch(const KVFindParameters& parameters, platform::Error* error = nullptr);

// Whether an entry name is left out of a search: it begins with "." or an exclude pattern
// matches it (the first pattern that matches decides).
bool shouldExclude(const QString& name, const KVPatternList& excludePatterns);

// A whole search under a root (folder or file), depth first, folders listed one at a time.
// The files are read and searched on a pool of worker threads; `deliver` gets each file that
// has hits, in the order of the walk, on the calling thread, as soon as it and every file
// before it are done. A literal, or the plain text a regular expression's every match begins
// with or must hold, that a file's bytes cannot hold skips that file without decoding it.
//
// Each file is read and decoded by the engine in its detected encoding (a byte-order mark, the
// encoding attribute, UTF-8), and a Python file whose bytes are not that encoding in the coding
// declaration of its first two lines; a UTF-8 file is searched in its bytes as they are.
// `unsavedText`, when set, is asked first for each file, from the worker threads several at a
// time: a text it gives (the file's unsaved text in an editor) is searched instead of the file.
// `skipped` gets, on the calling thread and in walk order, each file that could not be searched
// and why, and each searched only in part (after its hits: a match of the expression that gave
// up, at the step limit or out of backtracking memory). A set `cancelled` flag stops before the next file.
//
// With a `hitLimit`, only the first that many hits of the whole search (in walk order) are made
// and delivered; `notShown` gets, in walk order, each file's count of the hits past the limit,
// which are counted but not made, so that a search of any size keeps bounded memory.
struct SearchCallbacks {
    std::function<std::optional<QString>(const QString& path)> unsavedText;
    std::function<void(const QString& path, const QList<KVFileLocation>& hits)> deliver;
    std::function<void(const QString& path, qsizetype hits)> notShown;
    std::function<void(const QString& path, const QString& reason)> skipped;
    const std::atomic<bool>* cancelled = nullptr;
    // Worker threads; 0 for `defaultThreads()`.
    int threads = 0;
    // The hits made in full; 0 for all of them.
    qsizetype hitLimit = 0;
};
// The processors this process may run on: its affinity mask, so that a container given a few
// processors is not oversubscribed; at least 1.
int processorsAvailable();
// The worker threads of a search that names no number: one per two processors available, at
// least 1. More are slower, even on an idle machine: the files come from the one walking thread,
// which hands on every result in walk order, and the workers meet at one lock; on a machine busy
// with other work, a worker or the walking thread put off the processor holds up the others.
int defaultThreads();
// The worker threads of the find pane's search: as many, but on a machine of few processors
// fewer, so that the main thread, which makes the rows of every file handed on, keeps a processor
// of its own and the search leaves room for the editor's own background work (two processors
// fewer than available, at most `defaultThreads()`, at least 1).
int paneThreads();

// The hits the find pane shows of one search; those past it are counted ("N more not shown"),
// so that the memory a search takes and the rows of its results stay bounded.
constexpr qsizetype ShownHitLimit = 20000;

void search(const KVFindParameters& parameters, const KVPatternList& excludePatterns,
            const SearchCallbacks& callbacks);

// The text of a file's bytes for a search: decoded in the detected encoding, else (a Python
// file) in the encoding its coding declaration names; none with the reason when neither works.
std::optional<QString> searchableText(const QByteArray& bytes, const QString& path, QString* reason);

// Python source in another encoding than the detected one says so in its first two lines: the
// text of such a file in the encoding it names (which goes to `encoding`); none for another
// file or when the text does not decode in it.
std::optional<QString> textInDeclaredEncoding(const QByteArray& bytes, const QString& path,
                                              platform::StringEncoding* encoding = nullptr);

// Rewrites one file with the parameters' replacement: the checked hits for a literal search,
// every match for a regular expression. The file is read in its own encoding (byte-order mark
// kept; for a Python file that does not decode in the detected one, the encoding its coding
// line names, as the search read it) and written back in it, atomically, keeping its text-encoding attribute;
// a file that does not decode, whose new text cannot be written in its encoding, or that cannot be written is
// left exactly as it was and the error says why. A literal hit whose characters no longer hold the search
// text (the file changed since the search) is left alone. An empty file, or one the replace does not change,
// is not written. Answers whether the file was rewritten.
platform::Result<bool> replaceInFile(const KVFindParameters& parameters, const QString& path,
                                     const QList<KVFileLocation>& hits);

// The replacement in a text (exposed for tests and the benchmark); `error` for a regular
// expression that does not compile or a bad template.
QString replacedText(const KVFindParameters& parameters, const QString& text,
                     const QList<KVFileLocation>& hits, platform::Error* error = nullptr);

} // namespace KVFindEngine
