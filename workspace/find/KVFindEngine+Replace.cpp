// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "workspace/find/KVFindEngine.h"

#include "model/encoding/KVFileEncodingDetector.h"
#include "model/encoding/KVTextCoding.h"
#include "model/encoding/KVTextFileWriter.h"
#include "platform/FileReader.h"
#include "workspace/find/KVFindRegex.h"
#include "workspace/find/KVFindTextHits.h"

#include <QSet>

#include <algorithm>
#include <numeric>

namespace KVFindEngine {
namespace {

// Whether the ranges of a file's text and those of the editor's differ.
bool editorRangesDiffer(const QString& text) {
    return KVFindTextHits::startsWithByteOrderMark(text) || text.contains(QLatin1String("\r\n"));
}

// Hit ranges count characters as an editor holds the text, where "\r\n" is one line end and a
// leading byte-order mark is no character. This gives the ranges of the file's own text back,
// for ranges in ascending order.
QList<platform::Range> textRangesForEditorRanges(const QString& text, const QList<platform::Range>& ranges) {
    QList<platform::Range> result;
    result.reserve(ranges.size());
    qsizetype textIndex = KVFindTextHits::startsWithByteOrderMark(text) ? 1 : 0;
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

// A regular expression's replacement as ICU takes it, with "\n" and "\t" for a line break and a
// tab (the replace field holds one line; ICU alone would write "n" and "t"). Every other escape,
// "\\" and "\$" among them, is left for ICU.
QString replacementTemplate(const QString& replacement) {
    QString result;
    result.reserve(replacement.size());
    for (qsizetype i = 0; i < replacement.size(); ++i) {
        const QChar c = replacement.at(i);
        if (c != QLatin1Char('\\') || i + 1 == replacement.size()) {
            result.append(c);
            continue;
        }
        const QChar next = replacement.at(++i);
        if (next == QLatin1Char('n'))
            result.append(QLatin1Char('\n'));
        else if (next == QLatin1Char('t'))
            result.append(QLatin1Char('\t'));
        else
            result.append(c).append(next);
    }
    return result;
}

} // namespace

QString replacedText(const KVFindParameters& parameters, const QString& text,
                     const QList<KVFileLocation>& hits, platform::Error* error) {
    if (parameters.useRegex()) {
        std::unique_ptr<icu::RegexPattern> pattern = KVFindRegex::compile(parameters, error);
        if (!pattern)
            return text;
        const icu::UnicodeString input = KVFindRegex::toUnicode(text);
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::RegexMatcher> matcher(pattern->matcher(input, status));
        if (matcher && U_SUCCESS(status))
            KVFindRegex::limitSteps(*matcher, input.length(), status);
        if (!matcher || U_FAILURE(status)) {
            platform::setError(error,
                               KVFindRegex::findError(KVFindRegex::matchFailureReason(QString(), status)));
            return text;
        }
        // Only the matches that are ticked hits are replaced: an unticked hit (or a match the
        // search did not list) keeps its text, written back as a literal replacement.
        QList<platform::Range> editorRanges;
        for (const KVFileLocation& hit : hits)
            editorRanges.append(hit.selectedRange());
        const QList<platform::Range> textRanges =
            editorRangesDiffer(text) ? textRangesForEditorRanges(text, editorRanges) : editorRanges;
        QSet<QPair<quint64, quint64>> ticked;
        for (qsizetype i = 0; i < hits.size() && i < textRanges.size(); ++i) {
            if (hits.at(i).selected() && !hits.at(i).selectedRange().isNotFound())
                ticked.insert({textRanges.at(i).location, textRanges.at(i).length});
        }
        const icu::UnicodeString replacement =
            KVFindRegex::toUnicode(replacementTemplate(parameters.replaceText()));
        icu::UnicodeString output;
        bool matched = false;
        while (U_SUCCESS(status) && (matched = matcher->find(status)) && U_SUCCESS(status)) {
            const int32_t start = matcher->start(status);
            const int32_t end = matcher->end(status);
            if (ticked.contains({quint64(start), quint64(end - start)})) {
                matcher->appendReplacement(output, replacement, status);
            } else {
                QString literal = text.mid(start, end - start);
                literal.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
                    .replace(QLatin1Char('$'), QLatin1String("\\$"));
                matcher->appendReplacement(output, KVFindRegex::toUnicode(literal), status);
            }
        }
        // A match that gave up leaves the file as it was: what it would have matched is unknown.
        if (U_FAILURE(status) && !matched) {
            platform::setError(error,
                               KVFindRegex::findError(KVFindRegex::matchFailureReason(QString(), status)));
            return text;
        }
        if (U_SUCCESS(status))
            matcher->appendTail(output);
        if (U_FAILURE(status)) {
            platform::setError(
                error, KVFindRegex::findError(
                           QStringLiteral("The replacement “%1” is not valid (%2).")
                               .arg(parameters.replaceText(), QString::fromLatin1(u_errorName(status)))));
            return text;
        }
        return KVFindRegex::fromUnicode(output);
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
    const QList<platform::Range> textRanges =
        editorRangesDiffer(text) ? textRangesForEditorRanges(text, editorRanges) : editorRanges;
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
                                     const QList<KVFileLocation>& hits) {
    // A named pipe put in the file's place since the search would block the replace for ever.
    const platform::Result<QByteArray> read = platform::readRegularFile(path);
    if (!read)
        return KVFindRegex::findError(
            QStringLiteral("The file “%1” couldn’t be read: %2").arg(path, read.error().failureReason));
    const QByteArray& bytes = read.value();
    if (bytes.isEmpty())
        return false;

    // The whole file goes to the detector, as when the search read it: it looks at the first
    // bytes only, but needs to know that the file goes on after a character they cut.
    platform::StringEncoding encoding =
        KVFileEncodingDetector::instance().stringEncodingForDataFromPath(bytes, path);
    platform::Result<QString> text =
        encoding ? KVDecodeText(bytes, encoding) : platform::Result<QString>(platform::Error{});
    // As the search read it: a Python file that is no text in the detected encoding is read in
    // the one its coding line names, and written back in that one.
    if (!text) {
        if (std::optional<QString> declared = textInDeclaredEncoding(bytes, path, &encoding))
            text = std::move(*declared);
    }
    if (!text && !encoding)
        return KVFindRegex::findError(
            QStringLiteral("The text encoding of “%1” couldn’t be determined; it was left unchanged.")
                .arg(path));
    if (!text)
        return KVFindRegex::findError(
            QStringLiteral("The file “%1” couldn’t be read in its encoding; it was left unchanged. %2")
                .arg(path, text.error().description()));

    platform::Error replaceError;
    const QString replaced = replacedText(parameters, text.value(), hits, &replaceError);
    if (!replaceError.failureReason.isEmpty()) {
        // The reasons of several files are shown together: each names its file.
        replaceError.failureReason =
            QStringLiteral("“%1” was left unchanged: %2").arg(path, replaceError.failureReason);
        return replaceError;
    }
    if (replaced == text.value())
        return false;

    const platform::Result<void> written = KVWriteTextFile(path, replaced, encoding);
    if (!written)
        return written.error();
    return true;
}

} // namespace KVFindEngine
