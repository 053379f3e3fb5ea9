// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "workspace/find/KVFindEngine.h"

#include "editor/support/LXLineEnds.h"
#include "model/encoding/KVFileEncodingDetector.h"
#include "model/encoding/KVTextCoding.h"
#include "platform/ExtendedAttributes.h"
#include "workspace/find/KVFindLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QSaveFile>

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <algorithm>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <cctype>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <numeric>
#include <thread>

namespace KVFindEngine {
namespace {

icu::UnicodeString toUnicode(const QString& text)
{
    return icu::UnicodeString(reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()));
}

// A read-only view of the text for searching: no copy is made.
icu::UnicodeString aliasUnicode(const QString& text)
{
    return icu::UnicodeString(false, reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()));
}

QString fromUnicode(const icu::UnicodeString& text)
{
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

platform::Error findError(const QString& reason)
{
    return platform::Error{QCoreApplication::applicationName(), 0, reason, {}, {}};
}

std::unique_ptr<icu::RegexPattern> compileRegex(const KVFindParameters& parameters, platform::Error* error)
{
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError;
    const uint32_t flags = parameters.matchCase() ? 0 : UREGEX_CASE_INSENSITIVE;
    std::unique_ptr<icu::RegexPattern> pattern(
        icu::RegexPattern::compile(toUnicode(parameters.searchText()), flags, parseError, status));
    if (U_FAILURE(status)) {
        platform::setError(error, findError(QStringLiteral("The regular expression “%1” is not valid (%2).")
                                                .arg(parameters.searchText(), QString::fromLatin1(u_errorName(status)))));
        return nullptr;
    }
    return pattern;
}

// Counts the "\r\n" pairs whose "\n" lies in [from, to).
qsizetype countCarriageReturnLineFeeds(const QString& text, qsizetype from, qsizetype to)
{
    qsizetype count = 0;
    const auto* d = reinterpret_cast<const char16_t*>(text.utf16());
    for (qsizetype i = std::max<qsizetype>(from, 1); i < to; ++i)
        if (d[i] == u'\n' && d[i - 1] == u'\r')
            ++count;
    return count;
}

// Hit ranges count characters as an editor holds the text, where "\r\n" is one line end.
// This gives the ranges of the file's own text back, for ranges in ascending order.
QList<platform::Range> textRangesForEditorRanges(const QString& text, const QList<platform::Range>& ranges)
{
    QList<platform::Range> result;
    result.reserve(ranges.size());
    qsizetype textIndex = 0;
    quint64 editorIndex = 0;
    auto advanceTo = [&](quint64 target) {
        while (editorIndex < target && textIndex < text.size()) {
            const bool pair = text.at(textIndex) == QLatin1Char('\r') && textIndex + 1 < text.size() &&
                              text.at(textIndex + 1) == QLatin1Char('\n');
            textIndex += pair ? 2 : 1;
            ++editorIndex;
        }
        return editorIndex == target ? textIndex : text.size() + 1;
    };
    for (const platform::Range& range : ranges) {
        if (range.isNotFound() || range.location < editorIndex) {
            result.append(range);
            continue;
        }
        const qsizetype start = advanceTo(range.location);
        const quint64 startEditorIndex = editorIndex;
        const qsizetype savedTextIndex = textIndex;
        const qsizetype end = advanceTo(range.location + range.length);
        result.append(platform::Range{quint64(start), quint64(end >= start ? end - start : 0)});
        // The next range may begin inside this one.
        textIndex = savedTextIndex;
        editorIndex = startEditorIndex;
    }
    return result;
}

int decimalDigits(quint64 value)
{
    int digits = 1;
    while (value >= 10) {
        value /= 10;
        ++digits;
    }
    return digits;
}

// The line ends in [from, to) into `lines`, as LXCountLineEnds counts them, and the "\r\n"
// pairs whose "\n" lies there into `pairs`, in one pass that goes over eight characters at a
// time where none of them is a control character or a paragraph separator.
void countLinesAndPairs(const QString& text, qsizetype from, qsizetype to, quint64* lines, qsizetype* pairs)
{
    const auto* d = reinterpret_cast<const char16_t*>(text.utf16());
    const qsizetype n = text.size();
    qsizetype i = from;
    while (i < to) {
#if defined(__SSE2__)
        const __m128i thirteen = _mm_set1_epi16(13);
        const __m128i separator = _mm_set1_epi16(0x2029);
        while (i + 8 <= to) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
            const __m128i control = _mm_cmpeq_epi16(_mm_subs_epu16(v, thirteen), _mm_setzero_si128());
            if (_mm_movemask_epi8(_mm_or_si128(control, _mm_cmpeq_epi16(v, separator))))
                break;
            i += 8;
        }
        if (i >= to)
            break;
#endif
        const char16_t c = d[i];
        if (c == u'\n') {
            ++*lines;
            if (i > 0 && d[i - 1] == u'\r')
                ++*pairs;
        } else if (c == u'\r') {
            if (!(i + 1 < n && d[i + 1] == u'\n'))
                ++*lines; // counted at the line feed
        } else if (c == 0x2029) {
            ++*lines;
        }
        ++i;
    }
}

// Builds hits in order, counting lines incrementally from the previous hit.
class HitMaker {
public:
    HitMaker(const QString& path, const QString& text) : m_path(path), m_text(text) {}

    void add(qsizetype location, qsizetype length)
    {
        countLinesAndPairs(m_text, m_countedTo, location, &m_line, &m_pairsBefore);
        m_countedTo = location;
        if (m_fieldWidth == 0)
            m_fieldWidth = std::max(3, decimalDigits(m_line));

        const qsizetype pairsInside = countCarriageReturnLineFeeds(m_text, location, location + length);
        KVFileLocation hit = KVFileLocation::fileLocationWithURLStringSelectedRange(
            m_path, platform::Range{quint64(location - m_pairsBefore), quint64(length - pairsInside)});
        hit.setLineNumber(m_line);
        hit.setSelected(true);
        hit.setPreview(preview(location, length));
        m_hits.append(std::move(hit));
    }

    QList<KVFileLocation> takeHits() { return std::move(m_hits); }

private:
    KVAttributedText preview(qsizetype location, qsizetype length) const
    {
        qsizetype start = location;
        while (start > 0 && !LXIsLineEnd(m_text.at(start - 1)))
            --start;
        qsizetype end = location + std::max<qsizetype>(length, 1) - 1;
        while (end < m_text.size() && !LXIsLineEnd(m_text.at(end)))
            ++end;
        if (end < m_text.size()) { // take the line end with the line
            if (m_text.at(end) == QLatin1Char('\r') && end + 1 < m_text.size() && m_text.at(end + 1) == QLatin1Char('\n'))
                ++end;
            ++end;
        }
        end = std::min(end, m_text.size());
        qsizetype trimmed = start;
        while (trimmed < end && (m_text.at(trimmed).isSpace() || LXIsLineEnd(m_text.at(trimmed))))
            ++trimmed;

        const Attributes& formats = attributes();
        const QString prefix = QStringLiteral("%1: ").arg(m_line, m_fieldWidth);
        KVAttributedText result;
        result.text = prefix + m_text.mid(trimmed, end - trimmed);
        result.formats.append({0, int(prefix.size()), formats.lineNumber});
        result.formats.append({int(prefix.size()), int(result.text.size() - prefix.size()), formats.preview});
        const qsizetype matchStart = std::max(location, trimmed);
        const qsizetype matchEnd = std::min(location + length, end);
        if (matchEnd > matchStart)
            result.formats.append(
                {int(prefix.size() + matchStart - trimmed), int(matchEnd - matchStart), formats.matched});
        return result;
    }

    const QString& m_path;
    const QString& m_text;
    QList<KVFileLocation> m_hits;
    quint64 m_line = 1;
    qsizetype m_pairsBefore = 0;
    qsizetype m_countedTo = 0;
    int m_fieldWidth = 0;
};

// The hits of one text, with the regular expression compiled already for a regex search.
QList<KVFileLocation> hitsWithPattern(const KVFindParameters& parameters, const icu::RegexPattern* pattern,
                                      const QString& path, const QString& text)
{
    if (parameters.searchText().isEmpty() || text.isEmpty())
        return {};
    HitMaker maker(path, text);
    if (!parameters.useRegex()) {
        const Qt::CaseSensitivity cs = parameters.matchCase() ? Qt::CaseSensitive : Qt::CaseInsensitive;
        const qsizetype length = parameters.searchText().size();
        qsizetype start = 0;
        while (start < text.size()) {
            const qsizetype found = text.indexOf(parameters.searchText(), start, cs);
            if (found < 0)
                break;
            maker.add(found, length);
            start = found + length;
        }
        return maker.takeHits();
    }
    if (!pattern)
        return {};
    const icu::UnicodeString input = aliasUnicode(text);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(pattern->matcher(input, status));
    if (U_FAILURE(status))
        return {};
    int32_t start = 0;
    while (start < input.length()) {
        status = U_ZERO_ERROR;
        if (!matcher->find(start, status) || U_FAILURE(status))
            break;
        const int32_t matchStart = matcher->start(status);
        const int32_t matchEnd = matcher->end(status);
        if (U_FAILURE(status))
            break;
        if (matchEnd == matchStart) {
            start = matchStart + 1;
            continue;
        }
        maker.add(matchStart, matchEnd - matchStart);
        start = matchEnd;
    }
    return maker.takeHits();
}

bool isAsciiCompatible(platform::StringEncoding encoding)
{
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

// The encoding a Python file's coding declaration ("# -*- coding: latin-1 -*-") names in its
// first two lines; 0 when there is none the system knows.
platform::StringEncoding declaredEncoding(const QByteArray& bytes)
{
    qsizetype lineStart = 0;
    for (int line = 0; line < 2 && lineStart < bytes.size(); ++line) {
        qsizetype lineEnd = bytes.indexOf('\n', lineStart);
        if (lineEnd < 0)
            lineEnd = bytes.size();
        const QByteArray text = bytes.mid(lineStart, lineEnd - lineStart).trimmed();
        lineStart = lineEnd + 1;
        if (!text.startsWith('#'))
            continue;
        qsizetype at = text.indexOf("coding");
        if (at < 0 || at + 6 >= text.size() || (text.at(at + 6) != ':' && text.at(at + 6) != '='))
            continue;
        at += 7;
        while (at < text.size() && (text.at(at) == ' ' || text.at(at) == '\t'))
            ++at;
        qsizetype end = at;
        while (end < text.size() && (std::isalnum(static_cast<unsigned char>(text.at(end))) || text.at(end) == '-' ||
                                      text.at(end) == '_' || text.at(end) == '.'))
            ++end;
        const QString name = QString::fromLatin1(text.mid(at, end - at)).toLower();
        if (name.isEmpty())
            return platform::NoStringEncoding;
        QString undashed = name;
        undashed.remove(QLatin1Char('-')).remove(QLatin1Char('_'));
        for (const QString& candidate : {name, QString(name).replace(QLatin1Char('_'), QLatin1Char('-')), undashed})
            if (const platform::StringEncoding encoding = platform::stringEncodingFromIANAName(candidate))
                return encoding;
        return platform::NoStringEncoding;
    }
    return platform::NoStringEncoding;
}

// What a literal search knows about the bytes a hit needs, so that a file whose bytes cannot
// hold one is passed over before it is decoded.
class LiteralFilter {
public:
    explicit LiteralFilter(const KVFindParameters& parameters)
    {
        if (parameters.useRegex() || parameters.searchText().isEmpty())
            return;
        const QString& text = parameters.searchText();
        m_caseSensitive = parameters.matchCase();
        m_ascii = std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
        m_needle = m_ascii ? text.toLatin1() : text.toUtf8();
        if (!m_caseSensitive)
            m_needle = m_needle.toLower();
        m_active = m_ascii || m_caseSensitive;
    }

    // False only when the bytes, in `encoding`, cannot hold a hit.
    bool mayHold(const QByteArray& bytes, platform::StringEncoding encoding) const
    {
        if (!m_active || !isAsciiCompatible(encoding))
            return true;
        if (!m_ascii && encoding != platform::UTF8StringEncoding)
            return true;
        if (m_caseSensitive) {
            if (memmem(bytes.constData(), size_t(bytes.size()), m_needle.constData(), size_t(m_needle.size())))
                return true;
            // A file that begins as UTF-8 may be a Python file in the encoding its coding
            // line names, where the literal's letters beyond ASCII are other bytes.
            if (m_ascii)
                return false;
            const platform::StringEncoding declared = declaredEncoding(bytes);
            return declared && declared != platform::UTF8StringEncoding;
        }
        // Letters beyond ASCII can fold onto ASCII ones ("K", the Kelvin sign, is "k"): only a
        // file of ASCII alone is decided here.
        const auto* b = reinterpret_cast<const unsigned char*>(bytes.constData());
        const auto n = std::size_t(bytes.size());
        const auto m = std::size_t(m_needle.size());
        for (std::size_t i = 0; i < n; ++i)
            if (b[i] >= 0x80)
                return true;
        const auto* needle = reinterpret_cast<const unsigned char*>(m_needle.constData());
        const auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; };
        for (std::size_t i = 0; i + m <= n; ++i) {
            if (lower(b[i]) != needle[0])
                continue;
            std::size_t k = 1;
            while (k < m && lower(b[i + k]) == needle[k])
                ++k;
            if (k == m)
                return true;
        }
        return false;
    }

private:
    QByteArray m_needle;
    bool m_active = false;
    bool m_ascii = false;
    bool m_caseSensitive = false;
};

// Python source in another encoding than the detected one says so in its first two lines.
std::optional<QString> textInDeclaredEncoding(const QByteArray& bytes, const QString& path)
{
    if (!path.endsWith(QLatin1StringView(".py")) && !path.endsWith(QLatin1StringView(".pyw")))
        return std::nullopt;
    const platform::StringEncoding declared = declaredEncoding(bytes);
    if (!declared)
        return std::nullopt;
    platform::Result<QString> text = KVDecodeText(bytes, declared);
    if (!text)
        return std::nullopt;
    return std::move(text.value());
}

// One search: the calling thread walks the tree and hands the results on in walk order, while
// a pool of workers reads and searches the files.
class SearchRun {
public:
    SearchRun(const KVFindParameters& parameters, const KVPatternList& excludePatterns,
              const SearchCallbacks& callbacks, const icu::RegexPattern* pattern)
        : m_parameters(parameters), m_excludePatterns(excludePatterns), m_callbacks(callbacks), m_pattern(pattern),
          m_filter(parameters)
    {
    }

    void run(const QString& root, bool rootIsDir)
    {
        int threads = m_callbacks.threads;
        if (threads <= 0)
            threads = std::clamp(int(std::thread::hardware_concurrency()), 1, 8);
        std::vector<std::thread> workers;
        workers.reserve(std::size_t(threads));
        for (int i = 0; i < threads; ++i)
            workers.emplace_back([this] { work(); });
        if (rootIsDir)
            walkDir(root);
        else
            addFile(root);
        {
            std::lock_guard lock(m_mutex);
            m_walkDone = true;
        }
        m_workAvailable.notify_all();
        handOn(true);
        for (std::thread& worker : workers)
            worker.join();
    }

private:
    struct File {
        QString path;
        bool done = false;
        QList<KVFileLocation> hits;
        QString skipReason;
    };

    bool cancelled() const { return m_callbacks.cancelled && m_callbacks.cancelled->load(); }

    void walkDir(const QString& dirPath)
    {
        if (cancelled())
            return;
        QDir dir(dirPath);
        if (!dir.isReadable()) {
            qCWarning(korvaneFindLog, "%s", qPrintable(QStringLiteral("The folder “%1” couldn’t be read.").arg(dirPath)));
            return;
        }
        const QStringList names = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                                QDir::Unsorted);
        for (const QString& name : names) {
            if (cancelled())
                return;
            if (shouldExclude(name, m_excludePatterns))
                continue;
            const QString path = dir.filePath(name);
            const QFileInfo info(path);
            if (info.isDir()) {
                // A link to a folder is not followed: it could lead outside the project or loop.
                if (!info.isSymLink())
                    walkDir(path);
                continue;
            }
            addFile(path);
        }
        handOn(false);
    }

    void addFile(const QString& path)
    {
        {
            std::lock_guard lock(m_mutex);
            m_files.push_back(File{path, false, {}, {}});
        }
        m_workAvailable.notify_one();
    }

    // Delivers the files that are done, in walk order; with `wait`, until every file is.
    void handOn(bool wait)
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            if (m_handedOn == m_files.size())
                return;
            if (!m_files[m_handedOn].done) {
                if (!wait)
                    return;
                m_fileDone.wait(lock, [this] { return m_files[m_handedOn].done; });
            }
            File& file = m_files[m_handedOn++];
            const QString path = std::move(file.path);
            const QList<KVFileLocation> hits = std::move(file.hits);
            const QString reason = std::move(file.skipReason);
            file = File();
            lock.unlock();
            if (!hits.isEmpty() && !cancelled())
                m_callbacks.deliver(path, hits);
            else if (!reason.isEmpty() && m_callbacks.skipped && !cancelled())
                m_callbacks.skipped(path, reason);
            lock.lock();
        }
    }

    void work()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_workAvailable.wait(lock, [this] { return m_next < m_files.size() || m_walkDone; });
            if (m_next == m_files.size())
                return;
            const std::size_t index = m_next++;
            const QString path = m_files[index].path;
            lock.unlock();
            QString reason;
            QList<KVFileLocation> hits;
            if (!cancelled())
                hits = searchFile(path, &reason);
            lock.lock();
            File& file = m_files[index];
            file.hits = std::move(hits);
            file.skipReason = std::move(reason);
            file.done = true;
            if (index == m_handedOn)
                m_fileDone.notify_one();
        }
    }

    QList<KVFileLocation> searchFile(const QString& path, QString* reason) const
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            *reason = QStringLiteral("The file “%1” couldn’t be read: %2").arg(path, file.errorString());
            return {};
        }
        const QByteArray bytes = file.readAll();
        file.close();
        if (bytes.isEmpty())
            return {};
        const platform::StringEncoding encoding =
            KVFileEncodingDetector::instance().stringEncodingForDataFromPath(bytes, path);
        if (!m_filter.mayHold(bytes, encoding))
            return {};
        std::optional<QString> text;
        if (m_callbacks.sourceForFile) {
            platform::Error error;
            text = m_callbacks.sourceForFile(path, &error);
            // A text the source could not decode may still be searched in the encoding its
            // coding line names; else the source's reason is the one given.
            if (!text && !error.failureReason.isEmpty()) {
                text = textInDeclaredEncoding(bytes, path);
                if (!text)
                    *reason = QStringLiteral("“%1” was not searched: %2").arg(path, error.description());
            }
        } else {
            text = searchableText(bytes, path, reason);
        }
        if (!text)
            return {};
        return hitsWithPattern(m_parameters, m_pattern, path, *text);
    }

    const KVFindParameters& m_parameters;
    const KVPatternList& m_excludePatterns;
    const SearchCallbacks& m_callbacks;
    const icu::RegexPattern* m_pattern;
    const LiteralFilter m_filter;

    std::mutex m_mutex;
    std::condition_variable m_workAvailable;
    std::condition_variable m_fileDone;
    std::deque<File> m_files; // in walk order; a handed-on entry is emptied
    std::size_t m_next = 0;     // the first file no worker has taken
    std::size_t m_handedOn = 0; // the first file not delivered
    bool m_walkDone = false;
};

} // namespace

const Attributes& attributes()
{
    static const Attributes shared = [] {
        Attributes result;
        // The system's fonts need the GUI application; a command-line search has none and
        // draws nothing.
        const bool gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
        QFont system = gui ? QFontDatabase::systemFont(QFontDatabase::GeneralFont) : QFont();
        system.setPixelSize(11);
        QFont bold = system;
        bold.setBold(true);
        QFont fixed = gui ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : QFont();
        fixed.setPixelSize(11);
        result.fileTitle.setFont(bold);
        result.fileTitle.setForeground(QColor(Qt::black));
        result.preview.setFont(system);
        result.preview.setForeground(QColor(Qt::darkGray));
        result.lineNumber.setFont(fixed);
        result.lineNumber.setForeground(QColor(Qt::darkGray));
        result.matched.setFont(bold);
        result.matched.setForeground(QColor(Qt::black));
        return result;
    }();
    return shared;
}

QList<KVFileLocation> hitsInText(const KVFindParameters& parameters, const QString& path, const QString& text,
                                 platform::Error* error)
{
    if (parameters.searchText().isEmpty() || text.isEmpty())
        return {};
    std::unique_ptr<icu::RegexPattern> pattern;
    if (parameters.useRegex() && !(pattern = compileRegex(parameters, error)))
        return {};
    return hitsWithPattern(parameters, pattern.get(), path, text);
}

bool isValidSearch(const KVFindParameters& parameters, platform::Error* error)
{
    return !parameters.useRegex() || compileRegex(parameters, error) != nullptr;
}

bool shouldExclude(const QString& name, const KVPatternList& excludePatterns)
{
    if (name.startsWith(QLatin1Char('.')))
        return true;
    for (const std::shared_ptr<const KVPattern>& pattern : excludePatterns)
        if (pattern && pattern->isMatch(name))
            return true;
    return false;
}

void search(const KVFindParameters& parameters, const KVPatternList& excludePatterns, const SearchCallbacks& callbacks)
{
    const QFileInfo root(parameters.rootPath());
    if (parameters.rootPath().isEmpty() || !root.exists() || parameters.searchText().isEmpty())
        return;
    std::unique_ptr<icu::RegexPattern> pattern;
    if (parameters.useRegex()) {
        platform::Error error;
        pattern = compileRegex(parameters, &error);
        if (!pattern) { // the same expression fails for every file
            qCWarning(korvaneFindLog, "%s", qPrintable(error.description()));
            return;
        }
    }
    SearchRun(parameters, excludePatterns, callbacks, pattern.get()).run(parameters.rootPath(), root.isDir());
}

std::optional<QString> searchableText(const QByteArray& bytes, const QString& path, QString* reason)
{
    const platform::StringEncoding detected = KVFileEncodingDetector::instance().stringEncodingForDataFromPath(bytes, path);
    platform::Result<QString> text = detected ? KVDecodeText(bytes, detected)
                                              : platform::Result<QString>(platform::Error{});
    if (text)
        return std::move(text.value());
    if (std::optional<QString> declared = textInDeclaredEncoding(bytes, path))
        return declared;
    if (reason)
        *reason = detected ? QStringLiteral("“%1” was not searched: its bytes are not valid %2 text.")
                                 .arg(path, platform::ianaNameFromStringEncoding(detected).toUpper())
                           : QStringLiteral("“%1” was not searched: its text encoding couldn’t be determined.").arg(path);
    return std::nullopt;
}

QString replacedText(const KVFindParameters& parameters, const QString& text, const QList<KVFileLocation>& hits,
                     platform::Error* error)
{
    if (parameters.useRegex()) {
        std::unique_ptr<icu::RegexPattern> pattern = compileRegex(parameters, error);
        if (!pattern)
            return text;
        const icu::UnicodeString input = toUnicode(text);
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::RegexMatcher> matcher(pattern->matcher(input, status));
        icu::UnicodeString output;
        if (U_SUCCESS(status))
            output = matcher->replaceAll(toUnicode(parameters.replaceText()), status);
        if (U_FAILURE(status)) {
            platform::setError(error, findError(QStringLiteral("The replacement “%1” is not valid (%2).")
                                                    .arg(parameters.replaceText(), QString::fromLatin1(u_errorName(status)))));
            return text;
        }
        return fromUnicode(output);
    }

    const Qt::CaseSensitivity cs = parameters.matchCase() ? Qt::CaseSensitive : Qt::CaseInsensitive;
    QString result = text;
    // The hits in text order, each with its range in this text.
    QList<qsizetype> order(hits.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        return hits.at(a).selectedRange().location < hits.at(b).selectedRange().location;
    });
    QList<platform::Range> editorRanges;
    for (qsizetype index : order)
        editorRanges.append(hits.at(index).selectedRange());
    const QList<platform::Range> textRanges = text.contains(QLatin1String("\r\n"))
                                                  ? textRangesForEditorRanges(text, editorRanges)
                                                  : editorRanges;
    for (qsizetype i = order.size() - 1; i >= 0; --i) {
        const KVFileLocation& hit = hits.at(order.at(i));
        if (!hit.selected() || hit.selectedRange().isNotFound())
            continue;
        const platform::Range range = textRanges.at(i);
        if (range.end() > quint64(result.size()))
            continue;
        const QStringView found = QStringView(result).mid(qsizetype(range.location), qsizetype(range.length));
        if (found.compare(parameters.searchText(), cs) != 0)
            continue;
        result.replace(qsizetype(range.location), qsizetype(range.length), parameters.replaceText());
    }
    return result;
}

platform::Result<bool> replaceInFile(const KVFindParameters& parameters, const QString& path,
                                     const QList<KVFileLocation>& hits)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return findError(QStringLiteral("The file “%1” couldn’t be read: %2").arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    file.close();
    if (bytes.isEmpty())
        return false;

    // The whole file goes to the detector, as when the search read it: it looks at the first
    // bytes only, but needs to know that the file goes on after a character they cut.
    const platform::StringEncoding encoding =
        KVFileEncodingDetector::instance().stringEncodingForDataFromPath(bytes, path);
    if (encoding == platform::NoStringEncoding)
        return findError(QStringLiteral("The text encoding of “%1” couldn’t be determined; it was left unchanged.").arg(path));
    platform::Result<QString> text = KVDecodeText(bytes, encoding);
    if (!text)
        return findError(QStringLiteral("The file “%1” couldn’t be read in its encoding; it was left unchanged. %2")
                             .arg(path, text.error().description()));

    platform::Error replaceError;
    const QString replaced = replacedText(parameters, text.value(), hits, &replaceError);
    if (!replaceError.failureReason.isEmpty())
        return replaceError;
    if (replaced == text.value())
        return false;

    platform::Result<QByteArray> encoded = KVEncodeText(replaced, encoding);
    if (!encoded)
        return findError(QStringLiteral("The new text of “%1” can’t be written in its encoding; it was left unchanged. %2")
                             .arg(path, encoded.error().description()));

    // The attribute that names the encoding goes with the old file when it is replaced.
    const platform::Result<QByteArray> attribute =
        platform::readExtendedAttribute(path, platform::TextEncodingAttributeName);

    QSaveFile save(path);
    if (!save.open(QIODevice::WriteOnly))
        return findError(QStringLiteral("The file “%1” couldn’t be written: %2").arg(path, save.errorString()));
    if (save.write(encoded.value()) != encoded.value().size()) {
        save.cancelWriting();
        return findError(QStringLiteral("The file “%1” couldn’t be written: %2").arg(path, save.errorString()));
    }
    if (!save.commit())
        return findError(QStringLiteral("The file “%1” couldn’t be written: %2").arg(path, save.errorString()));
    if (attribute) {
        const platform::Result<void> written =
            platform::writeExtendedAttribute(path, platform::TextEncodingAttributeName, attribute.value());
        if (!written)
            qCWarning(korvaneFindLog, "%s", qPrintable(written.error().description()));
    }
    return true;
}

} // namespace KVFindEngine
