// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// The project window's completion candidates and its documentation and definition look-ups.
#include "workspace/window/KVMainWindowController.h"

#include "debug/runner/KVCodeRunner.h"
#include "editor/completion/LXCompletionTextView.h"
#include "editor/textview/LXTextView.h"
#include "editor/viewcontroller/LXViewController.h"
#include "model/settings/KVUserDefaults.h"
#include "platform/AbbreviationScorer.h"
#include "platform/Presenter.h"
#include "platform/SettingsStore.h"
#include "toolkit/tabs/WTTabModel.h"
#include "workspace/web/KVDocumentationURLs.h"
#include "workspace/web/KVWebViewController.h"

#include <QLoggingCategory>
#include <QMimeData>
#include <QUrl>

#include <algorithm>

namespace {

Q_LOGGING_CATEGORY(completionLog, "korvane.workspace.completion")

// Matching passes this fuzziness and keeps what scores at least the threshold.
constexpr double CompletionFuzziness = 0.9;
constexpr double CompletionKeepScore = 0.5;

bool fuzzyMatchingEnabled()
{
    return platform::SettingsStore::instance().boolValue(QStringLiteral("LXAutocompletionFuzzyMatch"));
}

// The start of the line holding `index`.
std::uint64_t lineStartIndex(const QString& text, std::uint64_t index)
{
    const qsizetype at = qsizetype(std::min<std::uint64_t>(index, std::uint64_t(text.size())));
    if (at == 0)
        return 0;
    return std::uint64_t(text.lastIndexOf(QLatin1Char('\n'), at - 1) + 1);
}

// The interpreter's 1-based line of the line that starts at `lineStart`. Counted here rather
// than asked of the text view, whose line of an index at a line's very start is the line
// before, which would pair the column with the wrong line.
std::uint64_t interpreterLineNumber(const QString& text, std::uint64_t lineStart)
{
    return std::uint64_t(QStringView(text).left(qsizetype(lineStart)).count(QLatin1Char('\n'))) + 1;
}

} // namespace

// ---- Data source -----------------------------------------------------------------------------

bool KVMainWindowController::textViewCompletedString(LXTextView* view, const QString& prefix)
{
    return completedStringForTextView(view, prefix).has_value();
}

std::optional<QString> KVMainWindowController::completedStringForTextView(LXTextView* view, const QString& prefix)
{
    if (!view)
        return std::nullopt;
    const LXViewController* editor = selectedSourceViewController();
    const bool isSourceView = editor && editor->textView() == view;
    platform::Range range = view->selectedRange();
    if (!isSourceView && editor) {
        // Another view (the debug console): complete at the end of the debugger's current line.
        if (const std::uint64_t line = editor->textView()->highlightedLineNumber(); line != 0) {
            const platform::Range lineRange = view->rangeOfLine(line);
            if (!lineRange.isNotFound())
                range = {lineRange.location + lineRange.length, 0};
        }
    }
    m_filteredData = textViewFilteredDataForPrefixGivenRangeIncludeDomainSpecific(view, prefix, range, isSourceView);

    if (fuzzyMatchingEnabled()) {
        if (m_filteredData.isEmpty())
            return std::nullopt;
        return m_filteredData.first().string();
    }
    for (const LXTrigger& trigger : std::as_const(m_filteredData)) {
        if (trigger.specifier().startsWith(prefix))
            return trigger.string();
    }
    return std::nullopt;
}

std::uint64_t KVMainWindowController::numberOfItemsInTextView(LXTextView*)
{
    return std::uint64_t(m_filteredData.size());
}

std::optional<LXTrigger> KVMainWindowController::textViewObjectAtIndex(LXTextView*, std::uint64_t index)
{
    // Past the end there is no candidate; the list shows an empty row for it.
    if (index >= std::uint64_t(m_filteredData.size()))
        return std::nullopt;
    return m_filteredData.at(qsizetype(index));
}

// ---- Candidates ------------------------------------------------------------------------------

QList<LXTrigger> KVMainWindowController::textViewFilteredDataForPrefixGivenRangeIncludeDomainSpecific(
    LXTextView* view, const QString& prefix, platform::Range range, bool includeDomainSpecific)
{
    QList<LXTrigger> candidates;
    if (auto jedi = textViewJediFilteredDataForPrefixGivenRange(view, prefix, range))
        candidates.append(*jedi);
    if (auto snippets = customFilteredDataForPrefixIncludeDomainSpecific(prefix, includeDomainSpecific))
        candidates.append(*snippets);
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const LXTrigger& a, const LXTrigger& b) { return a.score() > b.score(); });
    return candidates;
}

std::optional<QList<LXTrigger>>
KVMainWindowController::textViewJediFilteredDataForPrefixGivenRange(LXTextView* view, const QString& prefix,
                                                                    platform::Range range)
{
    if (!view || prefix.isEmpty())
        return std::nullopt;
    const QString text = view->string();
    if (text.isEmpty())
        return std::nullopt;
    KVCodeRunner* runner = completionRunner();
    if (!runner)
        return std::nullopt;

    const std::uint64_t location = std::min<std::uint64_t>(range.location, std::uint64_t(text.size()));
    const std::uint64_t lineStart = lineStartIndex(text, location);
    const std::uint64_t line = interpreterLineNumber(text, lineStart);
    const std::uint64_t column = location - lineStart;
    const WTTabModel* selected = selectedTabModel();
    const QString path = selected ? absolutePathForTabModel(selected) : QString();
    std::uint64_t insertionIndex = location;
    if (const auto* completing = qobject_cast<const LXCompletionTextView*>(view)) {
        if (!completing->currentCompletionRange().isNotFound())
            insertionIndex = completing->currentCompletionRange().location;
    }

    const QVariant answer = runner->completionsForLineColPathLineStartIndexInsertionIndexSelectionIndex(
        text, line, column, path, lineStart, insertionIndex, location);
    if (answer.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    const QVariantList completions = answer.toList();
    if (completions.isEmpty())
        return std::nullopt;

    QList<LXTrigger> triggers;
    for (const QVariant& completion : completions) {
        const QString string = completion.toString();
        if (string.isEmpty())
            continue;
        LXTrigger trigger = string.endsWith(QLatin1Char(')')) ? LXTrigger::triggerWithTemplate(string)
                                                              : LXTrigger::triggerWithStringRanges(string, {});
        const QString& specifier = trigger.specifier();
        if (specifier.size() < prefix.size())
            continue;
        const double score = platform::scoreAbbreviation(specifier, prefix, CompletionFuzziness);
        if (score < CompletionKeepScore)
            continue;
        setScoreOnTrigger(score, trigger);
        triggers.append(trigger);
    }
    return triggers;
}

std::optional<QList<LXTrigger>>
KVMainWindowController::customFilteredDataForPrefixIncludeDomainSpecific(const QString& prefix,
                                                                         bool includeDomainSpecific)
{
    if (prefix.isEmpty())
        return std::nullopt;
    const bool fuzzy = fuzzyMatchingEnabled();
    const QString lowerPrefix = prefix.toLower();
    QList<LXTrigger> kept;
    for (LXTrigger& trigger : currentTriggers(includeDomainSpecific)) {
        const QString& specifier = trigger.specifier();
        if (specifier.size() < prefix.size())
            continue;
        if (!fuzzy) {
            if (specifier.startsWith(prefix))
                kept.append(trigger);
            continue;
        }
        if (trigger.wantsExactMatch()) {
            if (prefix.size() >= 2 && specifier.startsWith(prefix)) {
                setScoreOnTrigger(1.0, trigger);
                kept.append(trigger);
            }
            continue;
        }
        const double score = platform::scoreAbbreviation(specifier.toLower(), lowerPrefix, CompletionFuzziness,
                                                         platform::AbbreviationScoreOption::LongCandidatesPenalisedLess);
        if (score >= CompletionKeepScore) {
            setScoreOnTrigger(score, trigger);
            kept.append(trigger);
        }
    }
    return kept;
}

QList<LXTrigger>& KVMainWindowController::currentTriggers(bool)
{
    return allTriggers();
}

QList<LXTrigger>& KVMainWindowController::allTriggers()
{
    return pythonTriggers();
}

QList<LXTrigger>& KVMainWindowController::pythonTriggers()
{
    static QList<LXTrigger> triggers = [] {
        const char* const table[][2] = {
            {"dir()", "dir"},
            {"def ${function}(${arg}):", "def"},
            {"def ${function}(${arg}):", "function"},
            {"def ${method}(self${, }):", "def"},
            {"def ${method}(self${, }):", "method"},
            {"def __init__(self${, }):", "init"},
            {"def __del__(self):", "del"},
            {"def __cmp__(self, ${other}):", "cmp"},
            {"def __getattr__(self, ${name}):", "getattr"},
            {"def __setattr__(self, ${name}, ${value}):", "setattr"},
            {"def __hash__(self):", "hash"},
            {"def __repr__(self):", "repr"},
            {"def __str__(self):", "str"},
            {"def __unicode__(self):", "unicode"},
            {"__file__", "file"},
            {"__builtins__", "builtins"},
            {"__package__", "package"},
            {"__class__", "class"},
            {"__bases__", "bases"},
            {"__dict__", "dict"},
            {"__name__", "name"},
            {"__main__", "main"},
            {"__debug__", "debug"},
            {"if __name__ == '__main__':", "main"},
            {"class ${MyClass}(${object}):", "class"},
            {"for ${i} in range(${n}):", "range"},
            {"for ${i} in range(${n}):", "forin"},
            {"for ${obj} in ${iterable}:", "forin"},
            {"if ${test}:", "if"},
            {"elif ${test}:", "elif"},
            {"else:", "else"},
            {"while ${test}:", "while"},
            {"from ${module} import ${*}", "from"},
            {"import ${module}", "import"},
            {"import ${module} as ${foo}", "importas"},
            {"print(${value})", "print"},
        };
        QList<LXTrigger> list;
        list.reserve(std::size(table));
        for (const auto& entry : table)
            list.append(LXTrigger::triggerWithTemplateSpecifier(QString::fromUtf8(entry[0]),
                                                                QString::fromUtf8(entry[1])));
        return list;
    }();
    return triggers;
}

void KVMainWindowController::setScoreOnTrigger(double score, LXTrigger& trigger)
{
    trigger.setScore(trigger.string().startsWith(QLatin1Char('_')) ? score - 0.01 : score);
}

// ---- Delegate --------------------------------------------------------------------------------

bool KVMainWindowController::textViewWriteDataToPasteboard(LXTextView*, QMimeData& data)
{
    const QString address = documentationHomeURLString();
    data.setUrls({QUrl(address)});
    data.setText(address);
    return true;
}

void KVMainWindowController::textViewWantsDocumentationForStringInRange(LXTextView* view, const QString& word,
                                                                        platform::Range)
{
    const LXViewController* editor = selectedSourceViewController();
    if (!view || !editor || editor->textView() != view)
        return;
    // The word goes into the query percent-encoded, so "&" or "#" in it cannot change the address.
    const QString address = KVDocumentationURLs::documentationSearchURLString(documentationHomeURLString(), word);
    platform::Error error;
    if (!addTabWithContentsOfURLString(address, KVTabModelTypeWebLocation, &error)) {
        qCWarning(completionLog, "%s", qUtf8Printable(error.description()));
        return;
    }
    const WTTabModel* selected = selectedTabModel();
    if (auto* web = selected ? qobject_cast<KVWebViewController*>(selected->representedObject()) : nullptr)
        web->setInitialFindPanelTerm(word);
}

void KVMainWindowController::textViewWantsHeaderSourceForStringInRange(LXTextView* view, const QString& word,
                                                                       platform::Range range)
{
    const LXViewController* editor = selectedSourceViewController();
    if (!view || !editor || editor->textView() != view)
        return;
    searchPythonSourceForInRange(word, range);
}

void KVMainWindowController::searchPythonSourceForInRange(const QString& word, platform::Range range)
{
    LXViewController* editor = selectedSourceViewController();
    if (!editor)
        return;
    LXTextView* textView = editor->textView();
    const QString text = textView->string();
    if (text.isEmpty())
        return;
    const std::uint64_t location = std::min<std::uint64_t>(range.location, std::uint64_t(text.size()));
    const std::uint64_t lineStart = lineStartIndex(text, location);
    const std::uint64_t line = interpreterLineNumber(text, lineStart);
    const std::uint64_t column = location - lineStart;
    const QString path = absolutePathForTabModel(selectedTabModel());

    KVCodeRunner* runner = completionRunner();
    const QVariantList answers = runner ? runner->definitionsForLineColPath(text, line, column, path) : QVariantList();
    const std::optional<KVFileLocation> definition =
        !answers.isEmpty() && answers.first().canConvert<KVFileLocation>()
            ? std::optional<KVFileLocation>(answers.first().value<KVFileLocation>())
            : std::nullopt;
    if (!definition || definition->URLString() == QLatin1String("__builtin__") ||
        !definition->URLString().endsWith(QLatin1String(".py"))) {
        platform::Presenter::instance().beep();
        return;
    }

    navigateToFileLocationInCurrentTab(*definition);
    // Once the definition's file is laid out, flash the word on its line.
    const quint64 definitionLine = definition->lineNumber();
    QPointer<LXTextView> shown(textView);
    platform::runOnMainQueueAfter(0, this, [shown, word, definitionLine] {
        if (!shown)
            return;
        const platform::Range lineRange = shown->rangeOfLine(definitionLine);
        if (lineRange.isNotFound())
            return;
        const QString lineText = shown->string().mid(qsizetype(lineRange.location), qsizetype(lineRange.length));
        const qsizetype at = lineText.indexOf(word);
        if (at >= 0)
            shown->showFindIndicatorForRange({lineRange.location + std::uint64_t(at), std::uint64_t(word.size())});
    });
}

QString KVMainWindowController::documentationHomeURLString() const
{
    return KVUserDefaults::instance().documentationHomeURLString();
}
