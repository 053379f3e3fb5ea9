// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "workspace/find/KVFindEngine.h"

#include "model/encoding/KVFileEncodingDetector.h"
#include "model/encoding/KVTextCoding.h"
#include "workspace/find/KVFindLog.h"
#include "workspace/find/KVFindRegex.h"
#include "workspace/find/KVFindRegexLiteral.h"
#include "workspace/find/KVFindSearchRun.h"
#include "workspace/find/KVFindTextSearch.h"

#include <QFileInfo>

#include <sched.h>

#include <algorithm>
#include <thread>

namespace KVFindEngine {

// Sets up find work and hands the matching on: hitsInText passes one text to KVFindTextSearch,
// while search passes a whole root to KVFindSearchRun. Both compile a regular expression first and
// lend the pattern out as a raw pointer, null for a literal search. The thread counts derive from
// the processors available. searchableText turns a file's bytes into text, falling back on
// textInDeclaredEncoding when the detected encoding fails.
QList<KVFileLocation> hitsInText(const KVFindParameters& parameters, const QString& path, const QString& text,
                                 platform::Error* error) {
    // This comes before the compile, so an invalid expression leaves `error` untouched when the
    // text is empty.
    if (parameters.searchText().isEmpty() || text.isEmpty())
        return {};
    std::unique_ptr<icu::RegexPattern> pattern;
    if (parameters.useRegex() && !(pattern = KVFindRegex::compile(parameters, error)))
        return {};
    const QString leading =
        parameters.useRegex()
            ? KVFindRegexLiteral::leadingLiteral(parameters.searchText(), parameters.matchCase())
            : QString();
    return KVFindTextSearch::hitsWithPattern(parameters, pattern.get(), leading, path, text);
}

bool isValidSearch(const KVFindParameters& parameters, platform::Error* error) {
    return !parameters.useRegex() || KVFindRegex::compile(parameters, error) != nullptr;
}

bool shouldExclude(const QString& name, const KVPatternList& excludePatterns) {
    // Dot names are left out even when the pattern list is empty.
    if (name.startsWith(QLatin1Char('.')))
        return true;
    for (const std::shared_ptr<const KVPattern>& pattern : excludePatterns)
        if (pattern && pattern->isMatch(name))
            return true;
    return false;
}

int processorsAvailable() {
    cpu_set_t processors;
    CPU_ZERO(&processors);
    // The call fails if the kernel's mask is larger than cpu_set_t; the fallback below may report
    // 0, hence its floor of 1.
    if (sched_getaffinity(0, sizeof processors, &processors) == 0 && CPU_COUNT(&processors) > 0)
        return CPU_COUNT(&processors);
    return std::max(1, int(std::thread::hardware_concurrency()));
}

int defaultThreads() {
    // Integer division: 8 processors give 4 threads, and 1 gives 0, raised to 1.
    return std::max(1, processorsAvailable() / 2);
}

int paneThreads() {
    // std::clamp needs its upper bound to be no less than its lower, which holds as
    // defaultThreads() is at least 1. With 8 processors, 6 is cut to 4; with 2, 0 is raised to 1.
    return std::clamp(processorsAvailable() - 2, 1, defaultThreads());
}

void search(const KVFindParameters& parameters, const KVPatternList& excludePatterns,
            const SearchCallbacks& callbacks) {
    const QFileInfo root(parameters.rootPath());
    if (parameters.rootPath().isEmpty() || !root.exists() || parameters.searchText().isEmpty())
        return;
    std::unique_ptr<icu::RegexPattern> pattern;
    if (parameters.useRegex()) {
        platform::Error error;
        pattern = KVFindRegex::compile(parameters, &error);
        // The caller gets no callback here, only the log line; isValidSearch gives the reason
        // beforehand.
        if (!pattern) { // the same expression fails for every file
            qCWarning(korvaneFindLog, "%s", qPrintable(error.description()));
            return;
        }
    }
    // `pattern` stays owned by this function and outlives the run, which borrows it.
    KVFindSearchRun(parameters, excludePatterns, callbacks, pattern.get())
        .run(parameters.rootPath(), root.isDir());
}

std::optional<QString> searchableText(const QByteArray& bytes, const QString& path, QString* reason) {
    const platform::StringEncoding detected =
        KVFileEncodingDetector::instance().stringEncodingForDataFromPath(bytes, path);
    // No detected encoding becomes a failed result, so both failures reach the Python fallback
    // below.
    platform::Result<QString> text =
        detected ? KVDecodeText(bytes, detected) : platform::Result<QString>(platform::Error{});
    if (text)
        return std::move(text.value());
    if (std::optional<QString> declared = textInDeclaredEncoding(bytes, path))
        return declared;
    // `reason` is written only once both attempts have failed.
    if (reason)
        *reason = detected
                      ? QStringLiteral("“%1” was not searched: its bytes are not valid %2 text.")
                            .arg(path, platform::ianaNameFromStringEncoding(detected).toUpper())
                      : QStringLiteral("“%1” was not searched: its text encoding couldn’t be determined.")
                            .arg(path);
    return std::nullopt;
}

std::optional<QString> textInDeclaredEncoding(const QByteArray& bytes, const QString& path,
                                              platform::StringEncoding* encoding) {
    // The suffix test is case-sensitive: "a.PY" gets no fallback.
    if (!path.endsWith(QLatin1StringView(".py")) && !path.endsWith(QLatin1StringView(".pyw")))
        return std::nullopt;
    const platform::StringEncoding declared =
        KVFileEncodingDetector::stringEncodingFromCodingDeclaration(bytes);
    if (!declared)
        return std::nullopt;
    platform::Result<QString> text = KVDecodeText(bytes, declared);
    if (!text)
        return std::nullopt;
    // Set only after a successful decode, so on failure replaceInFile still holds the detected
    // encoding, which selects its error message.
    if (encoding)
        *encoding = declared;
    return std::move(text.value());
}

} // namespace KVFindEngine
