// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "editor/textview/LXTextView.h"
#include "editor/triggers/LXTrigger.h"

#include <QStringList>

#include <cstdint>
#include <optional>
#include <utility>

// A completion list source that offers the templates whose text begins with the typed prefix
// (in `prefixCase`), as snippets with their placeholders.
class TemplateSource : public LXTextViewListDataSource {
public:
    explicit TemplateSource(QStringList templates, Qt::CaseSensitivity prefixCase = Qt::CaseSensitive)
        : snippets(std::move(templates)), m_case(prefixCase) {}

    bool textViewCompletedString(LXTextView*, const QString& prefix) override {
        matches.clear();
        for (const QString& snippet : snippets)
            if (snippet.startsWith(prefix, m_case))
                matches.append(LXTrigger::triggerWithTemplate(snippet));
        return true;
    }
    std::uint64_t numberOfItemsInTextView(LXTextView*) override { return std::uint64_t(matches.size()); }
    std::optional<LXTrigger> textViewObjectAtIndex(LXTextView*, std::uint64_t index) override {
        if (index >= std::uint64_t(matches.size()))
            return std::nullopt;
        return matches.at(qsizetype(index));
    }

    QStringList snippets;
    QList<LXTrigger> matches;

private:
    Qt::CaseSensitivity m_case;
};
