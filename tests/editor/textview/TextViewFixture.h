// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "editor/textview/LXTextView.h"
#include "parsing/grammars/python/LXPythonTokenizerSetUp.h"
#include "parsing/tokenizer/GMTokenizer.h"
#include "parsing/tokenizer/GMWhitespaceState.h"
#include "platform/SettingsStore.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <memory>
#include <set>
#include <utility>
#include <vector>

// A view controller of the Python grammar that records what the view asks of it.
class PythonController : public LXTextViewDelegate {
public:
    QString grammarName() const override { return QStringLiteral("py"); }
    LXGrammarMarkers grammarMarkers() const override {
        LXGrammarMarkers markers;
        markers.statementTerminator = QStringLiteral(":");
        markers.singleLineComment = QStringLiteral("#");
        markers.blockStart = QStringLiteral(":");
        markers.braces = QStringLiteral("( ) [ ] { }");
        return markers;
    }
    void refresh() override { ++refreshes; }
    void setRefreshScope(LXRefreshScope scope) override { refreshScopes.push_back(scope); }
    // Breakpoint lines follow the line changes, as a gutter's owner makes them.
    void textViewDidChangeLines(const LXLineChange& change) override {
        ++lineChanges;
        // The moved lines go into a new set, so the loop never walks a set it is changing. A line
        // for which the change gives no new number is dropped, and two lines that land on the same
        // number become one entry.
        std::set<quint64> followed;
        for (quint64 line : breakpoints)
            if (const std::optional<quint64> moved = change.newLineNumber(line))
                followed.insert(*moved);
        breakpoints = followed;
    }

    // Pending placeholders, as the style layer would flag them.
    QList<LXBackgroundRun> backgroundRunsInRange(platform::Range range) const override {
        // A flag counts by its start alone, in a half-open range: {10, 5} reports a flag starting
        // at 14 but not one at 15, nor one that starts at 9 and reaches into the range.
        QList<LXBackgroundRun> runs;
        for (const platform::Range& flag : flags)
            if (flag.location >= range.location && flag.location < range.location + range.length)
                runs.append({flag, triggerBackgroundFlagColor()});
        return runs;
    }
    void setDefaultAttributesInRange(platform::Range range) override {
        // Clears by start position and ignores the length, so a range that merely covers a flag
        // starting further on leaves it pending.
        flags.removeIf([&](const platform::Range& flag) { return flag.location == range.location; });
    }

    QList<platform::Range> flags;
    int refreshes = 0;
    int lineChanges = 0;
    std::set<quint64> breakpoints;
    std::vector<LXRefreshScope> refreshScopes;
};

// The grammar tokenizer as the highlighter hands it over: Python set-up, whitespace reported.
inline std::shared_ptr<GMTokenizer> pythonTokenizer() {
    auto tokenizer = std::make_shared<GMTokenizer>();
    LXPythonTokenizerSetUp::apply(*tokenizer);
    tokenizer->whitespaceState()->setReportsWhitespaceTokens(true);
    return tokenizer;
}

// Texts are written with the selection marked: "|" is the caret, "«" and "»" bound a selection.
class TextViewTest : public ::testing::Test {
protected:
    // Settings come first, so a view that reads them while being built finds a tab width of 4 with
    // spaces for tabs.
    void SetUp() override {
        auto& settings = platform::SettingsStore::instance();
        settings.setValue(QStringLiteral("LXTabWidth"), 4);
        settings.setValue(QStringLiteral("LXConvertTabsToSpaces"), true);
        view = std::make_unique<LXTextView>();
        view->setViewController(&controller);
        view->setTokenizer(pythonTokenizer());
        view->resize(600, 400);
        view->show();
    }
    void TearDown() override {
        // The view goes before the fixture's controller, whose address it was given in SetUp.
        view.reset();
        auto& settings = platform::SettingsStore::instance();
        settings.setValue(QStringLiteral("LXTabWidth"), QVariant());
        settings.setValue(QStringLiteral("LXConvertTabsToSpaces"), QVariant());
    }

    // Takes the markers out and turns them into a range. With a«bc»d the opening marker is found
    // at 1 and removed, the closing one is then at 3, and the range is {1, 2} in the text abcd. An
    // opening marker needs a closing one after it.
    void set(const QString& marked) {
        QString text = marked;
        qsizetype start = text.indexOf(u'«');
        qsizetype end = -1;
        if (start >= 0) {
            text.remove(start, 1);
            end = text.indexOf(u'»');
            text.remove(end, 1);
        } else {
            // Without either kind of marker the caret goes to the end of the text.
            start = end = text.indexOf(u'|');
            if (start >= 0)
                text.remove(start, 1);
            else
                start = end = text.size();
        }
        view->setPlainText(text);
        // Cleared after the text is in, so changes reported during setPlainText are not counted;
        // breakpoints must therefore be set after this call. The refresh records and flags are
        // left alone.
        controller.breakpoints.clear();
        controller.lineChanges = 0;
        view->setSelectedRange({std::uint64_t(start), std::uint64_t(end - start)});
    }

    QString state() const {
        QString text = view->string();
        const platform::Range r = view->selectedRange();
        if (r.length == 0)
            return text.insert(qsizetype(r.location), u'|');
        // The closing marker goes in first, as the opening one would shift the index after it: {1,
        // 2} in abcd gives abc»d, then a«bc»d.
        text.insert(qsizetype(r.location + r.length), u'»');
        return text.insert(qsizetype(r.location), u'«');
    }

    PythonController controller;
    std::unique_ptr<LXTextView> view;
};
