// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "editor/highlighting/LXHighlightRuns.h"
#include "platform/NotFound.h"

#include <QColor>
#include <QPointer>
#include <QString>
#include <QTextCharFormat>
#include <QTextDocument>

#include <cstdint>
#include <optional>

// Writes a highlight's runs into a text document's line layouts, where the text view draws
// them: the styles lie beside the text, never in it, so a restyle neither changes nor undoes
// what the user wrote. Only the lines whose styles change are laid out and repainted again: a
// key typed in one line leaves the other lines as they are. Every editor and the shell style
// their text through it.
//
// Marking a line's styles changed tells the document's layout, not its listeners; an owner
// that hears of changes through its layout treats the calls here as restyles, not edits.
class LXHighlightRenderer {
public:
    // The property of a layout format that holds its style's selector.
    static constexpr int StyleSelectorProperty = QTextFormat::UserProperty + 0x4C58;

    explicit LXHighlightRenderer(QTextDocument* document) : m_document(document) {}

    // Gives [start, end) of the document the styles of `runs`, whose offsets count from `base`;
    // styles outside the stretch stay. A style's background equal to `viewBackground` is left
    // out, so what the view draws beneath the text shows through. With a `generation`, each line
    // styled whole keeps it as its user state.
    void render(std::uint64_t base, std::uint64_t start, std::uint64_t end, const LXHighlightRuns& runs,
                const std::optional<QColor>& viewBackground, std::optional<int> generation = std::nullopt);
    // Gives every line the one `format`, in place of its styles.
    void renderEverywhere(const QTextCharFormat& format);
    // Lays `format` over `range`, above the styles there.
    void overlay(platform::Range range, const QTextCharFormat& format);
    // An edit inside one line (`added` characters at `position` in place of `removed`): that
    // line's styles move with its text, until the next restyle.
    void followEditInLine(std::uint64_t position, std::uint64_t removed, std::uint64_t added);
    // The selector of the style the character at `index` was last rendered with; empty where the
    // text carries none.
    QString selectorAt(std::uint64_t index) const;

private:
    // Marks [from, from + length) restyled, so the layout lays out and repaints those lines.
    void markRestyled(int from, int length);

    QPointer<QTextDocument> m_document;
};
