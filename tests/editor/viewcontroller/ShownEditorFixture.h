// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "editor/gutter/LXGutterView.h"
#include "editor/highlighting/LXSyntaxHighlighter.h"
#include "editor/textview/LXTextView.h"
#include "editor/themes/KVThemeManager.h"
#include "editor/themes/LXTextStyleFormat.h"
#include "editor/viewcontroller/LXViewController.h"
#include "platform/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <memory>

// A theme in `dir`: keywords in `keywordColour`, strings green, comments italic.
inline void writeTheme(const QDir& dir, const QString& name, const char* keywordColour) {
    QFile file(dir.filePath(name + QStringLiteral(".css")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(".default { color: #000000; background-color: #ffffff; font: 11px monospace; }\n"
                          ".selection { color: #000000; background-color: #b4d5fe; }\n"
                          "keyword, functionKeyword { color: ") +
               keywordColour +
               "; font-style: bold; }\nstring { color: #00aa00; }\ncomment { font-style: italic; }\n");
}

// A shown Python editor styled by a theme of its own, and what it draws its text with.
class ShownEditorFixture : public ::testing::Test {
protected:
    void SetUp() override {
        platform::SettingsStore::instance().setValue(QStringLiteral("LXTabWidth"), 4);
        platform::SettingsStore::instance().setValue(QStringLiteral("LXConvertTabsToSpaces"), true);
        ASSERT_TRUE(themes.isValid());
        writeTheme(QDir(themes.path()), QStringLiteral("Default"), "#ff0000");
        writeTheme(QDir(themes.path()), QStringLiteral("Night"), "#0000ff");
        manager = std::make_unique<KVThemeManager>(themes.path());
        manager->setSelectedTheme(manager->themeNamed(QStringLiteral("Default")));
        controller = LXViewController::initWithDefaultNib();
        controller->gutterView()->setMinimumNumberOfColumns(3);
        controller->view()->resize(500, 300);
        controller->view()->show();
        controller->setGrammarNameAttributeProvider(QStringLiteral("py"), manager.get());
    }

    LXTextView& text() { return *controller->textView(); }

    // The highlighter's runs for the whole text, from a highlighter of its own.
    LXHighlightRuns expectedRuns() {
        LXSyntaxHighlighter highlighter;
        highlighter.setAttributesProvider(manager.get());
        auto runs = highlighter.highlightedStringForStringOfGrammar(text().string(), QStringLiteral("py"));
        return runs.value_or(LXHighlightRuns{});
    }

    // Every character of every run takes the run's style, and nothing else is styled (runs of
    // one style that touch may share a range).
    void expectStyledAsHighlighted() {
        const LXHighlightRuns runs = expectedRuns();
        ASSERT_FALSE(runs.isEmpty());
        // The colour the view paints behind everything is left out of the runs' formats.
        const std::optional<QColor> viewBackground =
            LXQColorOf(controller->defaultAttributes()->backgroundColor);
        std::uint64_t styled = 0;
        for (QTextBlock block = text().document()->begin(); block.isValid(); block = block.next())
            for (const auto& range : block.layout()->formats())
                styled += std::uint64_t(std::max(0, range.length));
        std::uint64_t inRuns = 0;
        for (const LXHighlightRun& run : runs) {
            for (QTextBlock block = text().document()->findBlock(int(run.offset));
                 block.isValid() && std::uint64_t(block.position()) < run.offset + run.length;
                 block = block.next()) {
                const auto from = std::max<std::uint64_t>(run.offset, block.position()) - block.position();
                const auto to =
                    std::min<std::uint64_t>(run.offset + run.length, block.position() + block.length()) -
                    block.position();
                if (to <= from)
                    continue;
                inRuns += to - from;
                for (std::uint64_t k = from; k < to; ++k) {
                    // The run's style, carrying the selector it was highlighted with.
                    QTextCharFormat expected = LXLayoutFormatForStyle(run.style, viewBackground);
                    expected.setProperty(LXViewController::StyleSelectorProperty, run.selector);
                    bool found = false;
                    for (const auto& range : block.layout()->formats())
                        found |= std::uint64_t(range.start) <= k &&
                                 k < std::uint64_t(range.start + range.length) && range.format == expected;
                    EXPECT_TRUE(found) << run.selector.toStdString() << " at " << block.position() + k;
                }
            }
        }
        EXPECT_EQ(styled, inRuns);
    }

    // The foreground drawn at `offset`: that of the last format range covering it (later
    // ranges are drawn over earlier ones).
    QColor colourAt(std::uint64_t offset) {
        const QTextBlock block = text().document()->findBlock(int(offset));
        const auto local = int(offset) - block.position();
        QColor colour;
        for (const auto& range : block.layout()->formats())
            if (local >= range.start && local < range.start + range.length)
                colour = range.format.foreground().color();
        return colour;
    }

    QTemporaryDir themes;
    std::unique_ptr<KVThemeManager> manager;
    std::unique_ptr<LXViewController> controller;
};
