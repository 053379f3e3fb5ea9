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
#include <QSaveFile>

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>
#include <numeric>

namespace KVFindEngine {
namespace {

icu::UnicodeString toUnicode(const QString& text)
{
    return icu::UnicodeString(reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()));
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
    for (qsizetype i = std::max<qsizetype>(from, 1); i < to; ++i)
        if (text.at(i) == QLatin1Char('\n') && text.at(i - 1) == QLatin1Char('\r'))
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

// Builds hits in order, counting lines incrementally from the previous hit.
class HitMaker {
public:
    HitMaker(const QString& path, const QString& text) : m_path(path), m_text(text) {}

    void add(qsizetype location, qsizetype length)
    {
        m_line += LXCountLineEnds(m_text, m_countedTo, location);
        m_pairsBefore += countCarriageReturnLineFeeds(m_text, m_countedTo, location);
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

void searchPaths(const KVFindParameters& parameters, const KVPatternList& excludePatterns,
                 const SearchCallbacks& callbacks, const QStringList& paths);

void searchDir(const KVFindParameters& parameters, const KVPatternList& excludePatterns,
               const SearchCallbacks& callbacks, const QString& dirPath)
{
    QDir dir(dirPath);
    if (!dir.isReadable()) {
        qCWarning(korvaneFindLog, "%s", qPrintable(QStringLiteral("The folder “%1” couldn’t be read.").arg(dirPath)));
        return;
    }
    const QStringList names = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                            QDir::Unsorted);
    QStringList paths;
    for (const QString& name : names)
        if (!shouldExclude(name, excludePatterns))
            paths.append(dir.filePath(name));
    searchPaths(parameters, excludePatterns, callbacks, paths);
}

void searchPaths(const KVFindParameters& parameters, const KVPatternList& excludePatterns,
                 const SearchCallbacks& callbacks, const QStringList& paths)
{
    for (const QString& path : paths) {
        if (callbacks.cancelled && callbacks.cancelled->load())
            return;
        const QFileInfo info(path);
        if (info.isDir()) {
            // A link to a folder is not followed: it could lead outside the project or loop.
            if (!info.isSymLink())
                searchDir(parameters, excludePatterns, callbacks, path);
            continue;
        }
        platform::Error error;
        const std::optional<QString> text = callbacks.sourceForFile(path, &error);
        if (!text) {
            if (!error.failureReason.isEmpty())
                qCWarning(korvaneFindLog, "%s: %s", qPrintable(path), qPrintable(error.description()));
            continue;
        }
        if (text->isEmpty())
            continue;
        platform::Error searchError;
        QList<KVFileLocation> hits = hitsInText(parameters, path, *text, &searchError);
        if (!searchError.failureReason.isEmpty()) {
            qCWarning(korvaneFindLog, "%s", qPrintable(searchError.description()));
            return; // the same expression fails for every file
        }
        if (!hits.isEmpty())
            callbacks.deliver(path, hits);
    }
}

} // namespace

const Attributes& attributes()
{
    static const Attributes shared = [] {
        Attributes result;
        QFont system = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        system.setPixelSize(11);
        QFont bold = system;
        bold.setBold(true);
        QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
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
    HitMaker maker(path, text);
    if (parameters.searchText().isEmpty() || text.isEmpty())
        return {};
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

    std::unique_ptr<icu::RegexPattern> pattern = compileRegex(parameters, error);
    if (!pattern)
        return {};
    const icu::UnicodeString input = toUnicode(text);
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
    if (parameters.rootPath().isEmpty() || !root.exists())
        return;
    if (root.isDir())
        searchDir(parameters, excludePatterns, callbacks, parameters.rootPath());
    else
        searchPaths(parameters, excludePatterns, callbacks, {parameters.rootPath()});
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
